/*
 * Tests the mail settings by sending three or four numbered messages over SMTP and then starting a
 * mail cycle that should bring one of them back over POP3. Progress goes into the rows of the
 * shared SetupState, and rows_changed() announces it. Meanwhile a timer copies new lines of the
 * warning log into those rows while the group is shown. empty_warnings() sets the mark in the log
 * from which lines count as new, so it runs when the group opens and again when a test starts.
 */
#include "setup/self_test.h"

#include "assist/doors/self_test_door.h"
#include "core/logs.h"
#include "core/mail_account.h"
#include "mail/mail_server.h"
#include "mail/outgoing_message.h"
#include "mail/smtp.h"

#include <algorithm>
#include <stdexcept>

namespace orv {

namespace {

using Row = SelfTestRows::Row;
using Status = SelfTestRows::Status;
using Connection = SelfTestRows::Connection;

// The warnings list follows the log about as often as the window repaints its logs.
constexpr int kMirrorMs = 250;

} // namespace

const QString& SelfTest::offline_text() {
    static const QString text = QStringLiteral(
        "You must be online to run this test, please check your internet connection.");
    return text;
}

const QString& SelfTest::missing_text() {
    static const QString text =
        QStringLiteral("Missing SMTP or POP3 settings detected, test has been stopped. Use the "
                       "last Step button to check your settings.");
    return text;
}

SelfTest::SelfTest(SelfTestDoor& door, SetupState& state, UiPort& ui)
    : door_(door), state_(state), ui_(ui) {
    mirror_timer_.setInterval(kMirrorMs);
    connect(&mirror_timer_, &QTimer::timeout, this, &SelfTest::mirror_test_warnings);
    // Hooked to the state and not to close(), so the timer also stops when the group is hidden
    // some other way. open() starts it again.
    connect(&state_, &SetupState::changed, this, [this] {
        if (!state_.self_test_shown()) mirror_timer_.stop();
    });
}

void SelfTest::empty_warnings() {
    state_.rows.warnings.clear();
    const LogList& log = door_.warning_log();
    // The log itself is left alone; only the mark moves. With 12 lines in it now, the 13th is the
    // first to be shown.
    warnings_from_ = log_size_ = log.size();
    log_revision_ = log.revision();
}

void SelfTest::open() {
    SelfTestRows& rows = state_.rows;
    rows.reset();
    rows.note.clear();
    rows.connection = door_.online_now() ? Connection::Ready : Connection::NoConnection;
    empty_warnings();
    state_.show_group(true);
    // Started after the group is shown: a change announced while it was still hidden would stop
    // the timer again.
    mirror_timer_.start();
}

void SelfTest::close() {
    state_.show_group(false);
}

void SelfTest::mirror_test_warnings() {
    if (!state_.self_test_shown()) return;
    const LogList& log = door_.warning_log();
    // Each line added moves the revision by one; more than that means "Clear Warning Log"
    // emptied the log meanwhile, and whatever it holds now is new.
    if (log.revision() - log_revision_ > quint64(std::max<qsizetype>(0, log.size() - log_size_)))
        warnings_from_ = 0;
    // Noted even when nothing new is shown, since the next look compares with this one.
    log_size_ = log.size();
    log_revision_ = log.revision();
    const QStringList since = log.lines().mid(warnings_from_);
    // Without this the rows would be announced anew at each tick.
    if (since == state_.rows.warnings) return;
    state_.rows.warnings = since;
    stop_test_display();
    state_.rows_changed();
}

void SelfTest::stop_test_display() {
    SelfTestRows& rows = state_.rows;
    // One warning leaves the display as it is; the second turns it to Stopped. This touches the
    // rows only: it does not end a run in progress, and the caller announces the change.
    if (rows.warnings.size() < 2) return;
    rows.connection = Connection::Stopped;
    rows.reset();
}

// An empty result means message #4 can be sent. Fields holding only blanks count as missing.
QString SelfTest::remote_gap() const {
    const Settings& s = door_.settings();
    if (s.support_etestmail.trimmed().isEmpty())
        return QStringLiteral("Message #4 was not sent: no remote test Assistant is set up (its "
                              "address, name and code are on the Settings panel).");
    if (s.support_etestname.trimmed().isEmpty() || s.support_etestcode.trimmed().isEmpty())
        return QStringLiteral("Message #4 was not sent: the remote test Assistant needs a name "
                              "and a security code beside its address (Settings panel).");
    return {};
}

void SelfTest::run_engine_test() {
    // A call that comes in while a test is still running returns without touching the rows.
    if (running_ || !door_.may_start()) return;
    SelfTestRows& rows = state_.rows;
    // Shown first, so that it is what remains when the online check below fails.
    rows.connection = Connection::NoConnection;
    state_.rows_changed();
    if (!door_.online_now()) {
        ui_.show_message(UiPort::Box::Info, offline_text());
        return;
    }
    rows.connection = Connection::Running;
    state_.rows_changed();
    if (door_.setup_gaps().any()) {
        ui_.show_message(UiPort::Box::Info, missing_text());
        return;
    }
    running_ = true;
    // Clears running_ on each way out from here, an exception included; otherwise no further test
    // could start.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{running_};
    empty_warnings();
    rows.reset();
    rows.note.clear();
    rows.highlight(Row::Smtp, true);
    state_.rows_changed();

    const Settings s = door_.settings();
    const QString end = door_.end_label();
    struct Mail {
        QString to;
        QStringList body;
    };
    // The order matters: the position plus one is the number shown in the rows, subjects and log,
    // and send() treats 3 as the loop-back message, the one addressed to the Assistant's own
    // mailbox.
    QList<Mail> mails{
        {s.me_mobile, {QStringLiteral("Your mobile email address is okay")}},
        {s.me_email, {QStringLiteral("Your office email address is okay")}},
        {s.agent_monitoremail, {s.agent_name, s.agent_code, QStringLiteral("ov! etest"), end}},
    };
    const QString gap = remote_gap();
    // A missing remote Assistant does not fail the test. Three messages go out instead of four,
    // and the gap becomes the note below.
    if (gap.isEmpty())
        mails.append(
            {s.support_etestmail,
             {s.support_etestname, s.support_etestcode, QStringLiteral("reply"),
              QStringLiteral("email ") + s.me_name + QStringLiteral(" <") + s.me_email + u'>',
              QStringLiteral("about Orvane Assist Additional Set-up Information"),
              QStringLiteral("do orvane"), QStringLiteral("end")}});
    // The first failure ends the run: the remaining messages are not sent and the POP3 part does
    // not start.
    for (int n = 1; n <= int(mails.size()); ++n) {
        if (send(n, mails[n - 1].to, mails[n - 1].body)) continue;
        // The test stopped here: the rows say so, and the warning says why.
        rows.reset();
        rows.connection = Connection::Stopped;
        // Brings in the warning just logged without waiting for the next tick. It may find nothing
        // to do, so the rows are announced afterwards in either case.
        mirror_test_warnings();
        state_.rows_changed();
        return;
    }
    rows.note = gap;
    if (!gap.isEmpty()) door_.server_log(gap);

    rows.set(Row::Smtp, Status::Completed);
    rows.highlight(Row::Smtp, false);
    rows.set(Row::Pop3, Status::StartingPop3);
    rows.highlight(Row::Pop3, true);
    state_.rows_changed();
    door_.prepare_mail_cycle();
    // The run ends in this state; the loop-back message is not awaited here.
    rows.set(Row::Pop3, Status::WaitingLoopBack);
    state_.rows_changed();
}

// Sends message `n`, counted from 1. A bad port, a failed connection, an unusable recipient and a
// refused mail all end up in `r`, so one place below reports them.
bool SelfTest::send(int n, const QString& to, const QStringList& body) {
    SelfTestRows& rows = state_.rows;
    const Settings& s = door_.settings();
    rows.set(Row::Smtp, Status::Configuring, n);
    state_.rows_changed();
    OutgoingMessage msg;
    msg.set_subject(QStringLiteral("Orvane test message #%1").arg(n));
    msg.set_from(MailAddress{{}, s.agent_monitoremail.trimmed()});
    msg.set_to(parse_addresses(to));
    msg.set_body(body);
    rows.set(Row::Smtp, Status::Sending, n);
    state_.rows_changed();

    MailResult r;
    // Declared before the client, which works on it, so that it is destroyed after the client.
    const auto stream = door_.streams().make_stream();
    SmtpClient smtp(*stream);
    try {
        const MailServer server = resolve_server(mail_account(s, AccountOf::Smtp));
        r = smtp.connect(server, s.SMTP_AuthType == 1 ? SmtpAuth::Login : SmtpAuth::None);
    } catch (const std::invalid_argument&) {
        // A port that cannot be used is thrown as an exception; it becomes an ordinary failed
        // result here, and the send is skipped.
        r = {MailStatus::BadArgument,
             {},
             QStringLiteral("the SMTP port \"%1\" is not a number from 1 to 65535")
                 .arg(s.SMTP_port)};
    }
    if (r.ok()) {
        door_.show_sending(n == 3 ? QStringLiteral("test LBmsg sent")
                                  : QStringLiteral("test msg sent"));
        SmtpEnvelope env;
        env.from = msg.from().address;
        env.to = msg.envelope_recipients();
        // When `to` yields no recipient, nothing is sent and the text entered is named in the
        // error.
        r = env.to.isEmpty() ? MailResult{MailStatus::BadArgument,
                                          {},
                                          QStringLiteral("\"%1\" is no e-mail address").arg(to)}
                             : smtp.send(env, msg.serialize());
    }
    // The connection is finished before any result is reported. QUIT needs a live connection,
    // while close() follows in every case.
    if (smtp.connected()) smtp.quit();
    smtp.close();
    if (r.ok()) {
        door_.server_log(QStringLiteral("Sent test%1").arg(n));
        door_.server_log(QStringLiteral("To: Undisclosed"));
        return true;
    }
    // Without an error text the server's reply is used, with its line breaks folded into spaces to
    // fit one log line.
    const QString why = r.error.isEmpty() ? r.reply.simplified() : r.error;
    // `why` is filled in last, so a percent sign in a server's reply is not taken for a place
    // mark.
    const QString line =
        QStringLiteral("Warning: Test message #%1 could not be sent: %2 [ET1]").arg(n).arg(why);
    door_.server_log(line);
    door_.report_failure(
        QStringLiteral("The e-mail engine test could not send message #%1 (%2). Check the SMTP "
                       "settings of the Assistant and run the test again.")
            .arg(n)
            .arg(why),
        line, QStringLiteral("ET --> SMTP error (test message #%1)[Exit] [ET1]").arg(n));
    return false;
}

} // namespace orv
