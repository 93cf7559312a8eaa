/*
 * Runs the owner's system commands and checks where their answers go, what they save and what they
 * log. Some tests call the executor directly on a prepared work state, in output or embedded mode.
 * Others pass a whole message through run or the decoder, with the Assistant's name and the code
 * on its first two lines. Settings, outbox, logs and the fake admin are shared within a test, so
 * the rows of a table build on each other and their order matters.
 */
#include "lang_fixture.h"

using namespace orv;

namespace {

using Mode = Executor::Mode;

// The mobile and the forward address are both set and differ, so a reply sent to the wrong one of
// the two shows up in the To checks.
class SystemCommandsTest : public orv::test::LangFixture {
protected:
    SystemCommandsTest() {
        settings.me_mobile = "jane.mobile@example.com";
        settings.me_fwd = "boss@example.com";
    }
    // A work state as a customer's CmdMsg leaves it, before the system command.
    void customer_message() {
        // The reset comes first, then the customer's values. The trailing space in the subject
        // matters: listings append to it, and the expected subjects count that space.
        ws.ResetWorkState();
        ws.test_reply.clear();
        ws.system_msg = false;
        ws.msgto = "ann@one.example";
        ws.subj = "Quote ";
    }
    // In this mode the command's text goes to ws.test_reply, and the returned string is expected
    // to be empty.
    QString out(const QString& command, const QString& arg) {
        return exec.execute(ws, command, arg, Mode::Output);
    }
    // Here the text comes back as the return value and ws.test_reply stays empty, as when a
    // command stands inside a customer's text.
    QString text(const QString& command, const QString& arg) {
        return exec.execute(ws, command, arg, Mode::CmdText);
    }
    // An outbox entry as QMAIL leaves it.
    void queue(int id, OutStatus status, const char* to = "ann@one.example") {
        // Entries are appended directly, so their index follows the order of the calls. The tests
        // look entries up by that index, while the commands look them up by msgID.
        OutMsg m;
        m.msgID = id;
        m.status = status;
        m.msgto = to;
        m.subj = "Your quote";
        m.body = "Dear Ann";
        m.dated = "20/12/2026 @ 09:00:00";
        m.attach = ",,,,,,,,";
        m.statusmsg = QString(to) + ", about: Your quote, status: " + out_status_word(status);
        outbox.entries().append(m);
    }
    // Keeps the order of the trace lines, which lets a caller check that the opening trace comes
    // before the closing one.
    QStringList traces_with(const QString& part) const {
        QStringList l;
        for (const QString& t : core.logs.testmemo.lines())
            if (t.contains(part)) l << t;
        return l;
    }
};

const char kMobile[] = "jane.mobile@example.com";
const char kOwner[] = "boss@example.com"; // the forward address, set

} // namespace

// Each command's reply in both modes. In output mode its text is one line of the reply; embedded
// in a text it is returned instead, and the listings then leave the customer's To and subject.
TEST_F(SystemCommandsTest, RepliesGoToTheOwnerUnderASystemSubject) {
    // Two kinds of command show here. An ov! answer replaces the subject and goes to the mobile
    // address in both modes. A listing appends to the customer's subject, so "Quote " and " Keys
    // Help |" give "Quote  Keys Help |" with two spaces. Apart from holds, the listings mark a
    // system message even when embedded.
    struct Row {
        const char* command;
        const char* arg;
        const char* to;      // in output mode; "" leaves the customer's
        const char* subject; // in output mode
        bool system_output, system_cmdtext;
        bool header_in_cmdtext; // To and subject change when embedded too
    } rows[] = {
        {"ov!", "ping ", kMobile, "<Sally> System Message", true, true, true},
        {"ov!", " , PING. ", kMobile, "<Sally> System Message", true, true, true},
        {"ov!", "nonsense ", kMobile, "<Sally> System Message", true, true, true},
        {"holds", "", kOwner, "Quote <---Messages currently being held--->", true, false, false},
        {"keys", "", kOwner, "Quote  Keys Help |", true, true, false},
        {"cmds", "", kOwner, "Quote  Commands Help |", true, true, false},
        {"vars", "", kOwner, "Quote  Variable Help |", true, true, false},
        {"varsin", "quote ", kMobile, "Quote  Vars in quote |", true, true, false},
        {"docs", "", kOwner, "Quote  Document Help |", true, true, false},
        {"watchlist", "", kOwner, "Quote <Watch List>", true, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.command + std::string(" ") + r.arg);
        // Starts over for each mode, because the command may have changed To, subject and the
        // system flag, and a listing would append to the subject it left behind.
        customer_message();
        EXPECT_EQ(out(r.command, r.arg), "");
        ASSERT_EQ(ws.test_reply.size(), 1);
        const QString line = ws.test_reply[0];
        EXPECT_EQ(ws.msgto, QLatin1String(r.to));
        EXPECT_EQ(ws.subj, QLatin1String(r.subject));
        EXPECT_EQ(ws.system_msg, r.system_output);

        customer_message();
        // The embedded text must equal the line that output mode put into the reply, so both modes
        // have to build it the same way.
        EXPECT_EQ(text(r.command, r.arg), line);
        EXPECT_TRUE(ws.test_reply.isEmpty());
        EXPECT_EQ(ws.msgto,
                  r.header_in_cmdtext ? QLatin1String(r.to) : QLatin1String("ann@one.example"));
        EXPECT_EQ(ws.subj,
                  r.header_in_cmdtext ? QLatin1String(r.subject) : QLatin1String("Quote "));
        EXPECT_EQ(ws.system_msg, r.system_cmdtext);
    }
    // Without a forward address the owner address is the mobile one.
    settings.me_fwd.clear();
    customer_message();
    out("keys", "");
    EXPECT_EQ(ws.msgto, kMobile);
}

TEST_F(SystemCommandsTest, OvSubCommands) {
    customer_message();
    out("ov!", "ping ");
    EXPECT_EQ(ws.test_reply, QStringList{"I`m here... (" + clock::time_now() + ")"});

    // Two errors show that the log comes back as one reply entry joined with CR LF, not as one
    // entry per error.
    core.logs.error_log.add("Error one");
    core.logs.error_log.add("Error two");
    customer_message();
    out("ov!", "errors ");
    EXPECT_EQ(ws.test_reply, QStringList{"Error one\r\nError two"});

    customer_message();
    out("ov!", "config ");
    EXPECT_EQ(ws.test_reply, QStringList{admin.settings_file_text()});

    customer_message();
    out("ov!", "");
    EXPECT_EQ(ws.test_reply, QStringList{""}); // one line, even empty
    EXPECT_TRUE(ws.errors.isEmpty());
}

TEST_F(SystemCommandsTest, EtestGreetsAndMovesTheSelfTestRows) {
    for (bool wizard : {false, true}) {
        SCOPED_TRACE(wizard);
        // Both the self-test state and the checking flag are reset, so loop_backs must go from 0
        // to 1 in each round and the flag can only come from this etest. It is raised only when
        // the wizard started the test.
        self_test = {};
        self_test.wizard = wizard;
        admin.checking = false;
        customer_message();
        out("ov!", "etest ");
        EXPECT_EQ(ws.subj, "Orvane Assistant Sally signing in");
        EXPECT_EQ(ws.msgto, kMobile);
        EXPECT_EQ(self_test.loop_backs, 1);
        EXPECT_EQ(admin.checking, wizard);
    }
    // The reply left by the last round is checked. Its lines are parted by LF CR, in that order,
    // inside a single reply entry, and with no guide address set the constant takes its place.
    EXPECT_EQ(
        ws.test_reply,
        QStringList{
            "Hi Jane,\n\rI`m Sally your personal Orvane Assistant reporting for work.\n\r"
            "Please download the Parlix Guide (" +
            SystemCommands::kNoGuideAddress +
            ") for more information about putting me to work.\n\rHope you have a nice day.\n\r"
            "Warmest Regards,\n\rSally"});
    // An address in the settings replaces the constant. The command word comes without its
    // trailing space this time and must still be recognised.
    settings.support_guideurl = "https://docs.example.com/parlix";
    customer_message();
    out("ov!", "etest");
    EXPECT_TRUE(ws.test_reply[0].contains("Parlix Guide (https://docs.example.com/parlix) for"))
        << qPrintable(ws.test_reply[0]);
}

// The settings commands change the setting, save at once between their trace pair, add nothing
// to the reply and need no signature.
TEST_F(SystemCommandsTest, SettingsCommandsSaveBetweenTheirTraces) {
    // The rows run in order on the same settings: fwd_off clears the address fwd_on has just set,
    // and syswakeup turns both flags back from syssleep. The spaces and the full stop around the
    // first address must be trimmed away, or the comparison fails.
    struct Row {
        const char* line;
        const char* tag;
        std::function<bool(const Settings&)> changed;
    } rows[] = {
        {"fwd_on  new.boss@example.com. ", "CMD fwd_on",
         [](const Settings& s) { return s.me_fwd == "new.boss@example.com"; }},
        {"fwd_off", "CMD fwd_off", [](const Settings& s) { return s.me_fwd.isEmpty(); }},
        {"syssleep", "CMD syssleep",
         [](const Settings& s) { return s.Ctrl_noprocessing && !s.Ctrl_processonline; }},
        {"syswakeup", "CMD syswakeup",
         [](const Settings& s) { return s.Ctrl_processonline && !s.Ctrl_noprocessing; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        // Emptied per row, since the exact match below would otherwise also find the trace pairs
        // of earlier commands.
        core.logs.testmemo.clear();
        const int saves = settings_store.saves;
        const auto result = run(QString("Sally\n1234\n") + r.line + "\n");
        EXPECT_TRUE(r.changed(settings));
        EXPECT_EQ(settings_store.saves, saves + 2); // the message ID's save, then the command's
        const QStringList traces = traces_with("CMD ");
        EXPECT_TRUE(traces ==
                    QStringList({QString(r.tag) + " --> SCFG", QString(r.tag) + " <-- SCFG"}))
            << qPrintable(traces.join('\n'));
        EXPECT_EQ(result.status, "send");
        EXPECT_TRUE(body(result.reply).isEmpty());
        EXPECT_TRUE(result.errors.isEmpty()) << qPrintable(result.errors);
    }
    // An address that is none would take every notice with it.
    const int saves = settings_store.saves;
    // The table left the forward address empty, so it is set again; otherwise an unchanged address
    // could not be told from a cleared one.
    settings.me_fwd = "boss@example.com";
    const auto bad = run("Sally\n1234\nfwd_on boss.example.com\n");
    EXPECT_EQ(bad.errors, "\r\n\"command : bad forward address, not changed [boss.example.com]\",");
    EXPECT_EQ(settings.me_fwd, "boss@example.com");
    // Only the message ID's save is counted: a refused address must not cause the command's own
    // save.
    EXPECT_EQ(settings_store.saves, saves + 1);
}

TEST_F(SystemCommandsTest, MsgsendAndMsgdelMarkTheEntryWhateverItsStatus) {
    queue(5, OutStatus::Hold);
    queue(6, OutStatus::Send);
    queue(7, OutStatus::Hold);
    // Blanking in place keeps 7 at index 2, which the rows below rely on. The msgID of the blanked
    // entry stays, so msgsend 6 still finds it.
    outbox.DRW(1); // 6 is blanked, not removed: it is not the last
    settings.support_popupmsgs = true;
    // A fixed time makes the sendwhen check exact; with a running clock the second could change
    // between the command and the comparison.
    clock::set_fixed(QDateTime(QDate(2026, 12, 20), QTime(14, 30, 0)));
    // The number is read after a leading # and a trailing full stop are dropped, so "#7." means 7.
    struct Row {
        const char* line;
        int index;
        const char* status;
        const char* subject;
    } rows[] = {
        {"msgsend 5", 0, "release", "<Sally> Sent held message #5"},
        {"msgdel #7.", 2, "delete", "<Sally> Deleted message #7"},
        {"msgsend 6", 1, "release", "<Sally> Sent held message #6"}, // the blanked entry
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        // The email command first makes Ann the recipient. The notice about the held message must
        // still go to the owner's mobile address, not to her.
        const auto result =
            run(QString("Sally\n1234\nemail ann@one.example\n") + r.line + "\nend\n");
        const OutMsg& m = outbox.entries()[r.index];
        EXPECT_EQ(out_status_word(m.status), r.status);
        EXPECT_EQ(m.sendwhen, clock::time_now());
        EXPECT_EQ(result.status, "send"); // a system message needs no signature
        EXPECT_TRUE(result.errors.isEmpty()) << qPrintable(result.errors);
        EXPECT_TRUE(result.reply.contains("To: jane.mobile@example.com"));
        EXPECT_TRUE(result.reply.contains(QString("Subject: ") + r.subject));
    }
    // Both commands only change the status and the time; the entry stays in the outbox, even after
    // msgdel.
    EXPECT_EQ(outbox.entries().size(), 3);
    // Only the two msgsend rows show a box, msgdel shows none. The second text ends after the
    // colon because the body of entry 6 was blanked.
    EXPECT_EQ(ui.boxes,
              QStringList({"Releasing held message: Dear Ann", "Releasing held message: "}));
}

// An ID no entry has: the problem, nothing changed. The owner named the Assistant with its code,
// so the reply is no unsigned mail: it tells the owner what went wrong.
TEST_F(SystemCommandsTest, AnUnknownIdIsReportedAndChangesNothing) {
    queue(5, OutStatus::Hold);
    // "5x" is the telling case: entry 5 exists, so reading just the leading digits would release
    // it. An empty argument is reported with empty brackets.
    for (const char* arg : {"99", "abc", "5x", ""}) {
        SCOPED_TRACE(arg);
        const auto result = run(QString("Sally\n1234\nmsgsend ") + arg + "\n");
        const QString problem = QString("email message not found [") + arg + "]";
        EXPECT_EQ(result.errors, "\r\n\"command : " + problem + "\",");
        EXPECT_EQ(result.status, "send");
        EXPECT_EQ(outbox.entries()[0].status, OutStatus::Hold);
        // The problem is the whole body, and it carries the same words as the entry in the error
        // list.
        EXPECT_EQ(body(result.reply), QStringList{problem});
        EXPECT_TRUE(result.reply.contains("To: jane.mobile@example.com"));
        EXPECT_TRUE(result.reply.contains("Subject: <Sally> System Message"));
    }
    const auto del = run("Sally\n1234\nmsgdel 42\n");
    EXPECT_EQ(del.errors, "\r\n\"command : email message not found [42]\",");
    EXPECT_EQ(outbox.entries()[0].status, OutStatus::Hold);
}

TEST_F(SystemCommandsTest, WatchAddsOnceAndDelwatchRemoves) {
    Settings& s = settings;
    // Set directly, not by a command, so it does not count as a save of the watch file.
    s.watch_address = {"old@two.example"};
    struct Row {
        const char* lines;
        QStringList list;
        int saves; // saves of the watch file so far
    } rows[] = {
        {"watch co\nmsg Jane", {"old@two.example"}, 0}, // no email before it
        {"email Ann <ann@one.example>\nwatch co\nmsg Jane",
         {"old@two.example", "*@one.example"},
         1},
        {"email ann@one.example\nwatch co\nmsg Jane",
         {"old@two.example", "*@one.example"},
         1}, // again
        {"email Ann@One.example\nwatch\nmsg Jane",
         {"old@two.example", "*@one.example", "Ann@One.example"},
         2},
        {"email ANN@ONE.EXAMPLE\nwatch\nmsg Jane",
         {"old@two.example", "*@one.example", "Ann@One.example"},
         2},
        {"email ann@one.example\nwatch all\nmsg Jane",
         {"old@two.example", "*@one.example", "Ann@One.example"},
         2},
        {"delwatch  OLD@two. example", {"*@one.example", "Ann@One.example"}, 3},
        {"email ann@one.example\ndelwatch", {"*@one.example"}, 4},
        {"delwatch nobody@three.example", {"*@one.example"}, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.lines);
        const auto result = run(QString("Sally\n1234\n") + r.lines + "\n");
        EXPECT_EQ(s.watch_address, r.list);
        EXPECT_EQ(admin.saved_watch.size(), r.saves);
        EXPECT_EQ(result.status, "send");
        EXPECT_TRUE(result.errors.isEmpty()) << qPrintable(result.errors);
    }
    // "watch all" sets this flag instead of adding to the list, which is why its row changes
    // neither the list nor the save count.
    EXPECT_TRUE(admin.watch_all_set);
    EXPECT_EQ(admin.saved_watch.last(), QStringList{"*@one.example"});

    // watch is no system message: unsigned, it is unsigned mail.
    EXPECT_EQ(run("Sally\n1234\nemail cy@four.example\nwatch\n").status, "ignored_sec");

    // Makes the fake admin's save fail with this path. The path must then appear both in the error
    // returned to the owner and in the warning in the error log.
    admin.fail_watch_save = home.file("wadds.ovc");
    const auto failed = run("Sally\n1234\nemail dee@five.example\nwatch\nmsg Jane\n");
    EXPECT_EQ(failed.errors,
              "\r\n\"command : the watch list could not be saved, please try again [" +
                  home.file("wadds.ovc") + "]\",");
    EXPECT_TRUE(core.logs.error_memo.lines().contains("Warning: Could not write the watch list [" +
                                                      home.file("wadds.ovc") + "] [CMD_e1]"))
        << qPrintable(core.logs.error_memo.lines().join('\n'));
}

// Decoding with only a listing command: a system message, queued as "send" without the owner's
// name in it.
TEST_F(SystemCommandsTest, AListingAloneIsSentWithoutSignature) {
    settings.file_val = "10";
    EXPECT_EQ(decoder.DMC(ws, split_lines("Sally\n1234\nkeys\n")), OutStatus::Send);
    ASSERT_EQ(outbox.entries().size(), 1);
    EXPECT_EQ(outbox.entries()[0].status, OutStatus::Send);
    EXPECT_EQ(outbox.entries()[0].msgto, kOwner);
    // No customer's subject came before it, so the listing's own part, with its leading space, is
    // the whole subject.
    EXPECT_EQ(outbox.entries()[0].subj, " Keys Help |");
    EXPECT_TRUE(outbox.entries()[0].body.contains("Parlix KEYS"));
    // A customer's reply may embed the held list; it stays a customer's reply.
    decoder.DMC(ws, split_lines("Sally\n1234\nemail ann@one.example\nmsg see <holds>\n"));
    // Sent on its own, holds marks a system message; inside <holds> it must not, or a customer's
    // reply would pass without a signature.
    EXPECT_FALSE(ws.system_msg);
    EXPECT_EQ(outbox.entries()[1].msgto, "ann@one.example");
}
