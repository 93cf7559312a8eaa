// The pppd phone book against stand-in pon and poff scripts and a made-up process table.
#include "assist/pppd_dialer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// The status is the exit status of the dial, and connect_errors is the text its connect script
// left behind, empty where the status alone decides.
struct ExitCase {
    const char* name;
    int status;
    const char* connect_errors;
    int number;
};

void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

class PppdExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(PppdExitTest, ErrorNumber) {
    EXPECT_EQ(pppd_exit_error(GetParam().status, QString::fromLatin1(GetParam().connect_errors)),
              GetParam().number);
}

// Status 8 is the one where the text matters. The last result word wins, so BUSY followed by NO
// CARRIER gives 679 and not 676, and a text without such a word, like "alarm", gives 678. The
// other statuses have a fixed number, with 635 for the general failure.
INSTANTIATE_TEST_SUITE_P(
    Statuses, PppdExitTest,
    ::testing::Values(
        ExitCase{"LinkUp", 0, "", 0}, ExitCase{"Busy", 8, "chat: ATDT5550100\r\nBUSY\r\n", 676},
        ExitCase{"NoCarrier", 8, "NO CARRIER", 679}, ExitCase{"NoDialTone", 8, "NO DIALTONE", 680},
        ExitCase{"ScriptTimedOut", 8, "alarm", 678},
        ExitCase{"TheLastWordCounts", 8, "BUSY\nredial\nNO CARRIER\n", 679},
        ExitCase{"WeFailedToLogIn", 19, "", 691}, ExitCase{"PeerRefusedUs", 11, "", 691},
        ExitCase{"ModemHungUp", 16, "", 679}, ExitCase{"PeerStoppedAnswering", 15, "", 678},
        ExitCase{"FatalError", 1, "", 635}),
    [](const auto& p) { return std::string(p.param.name); });

class PppdDialerTest : public ::testing::Test {
protected:
    // Builds a small system under the temporary directory: peer files, a process table with one
    // process, and the two scripts. Each test then changes only the files it is about.
    PppdDialerTest() {
        QDir root(tmp.path());
        root.mkpath("peers");
        root.mkpath("proc/1");
        // The five files have the same content, so only their names can decide which of them are
        // entries.
        for (const char* f : {"office", "home~", ".hidden", "-option", "backup.dpkg-old"})
            write("peers/" + QString::fromLatin1(f),
                  "user \"jane\"\n/dev/ttyS0\nconnect \"/usr/sbin/chat -T 555-0100 -f x\"\n");
        // The length is given because the text ends in a NUL, as each argument does in a real
        // cmdline file. Without it QByteArray would stop at the first NUL, which matters even more
        // for the several arguments of pppd further down.
        write("proc/1/cmdline", QByteArray("/sbin/init\0", 11));
        // The script finds its files next to itself, adds its arguments to pon.log and exits with
        // the number in pon.status. A test chooses the outcome by writing that one file.
        write("pon", "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/pon.log\"\nexit $(cat "
                     "\"$(dirname \"$0\")/pon.status\")\n");
        // Like pon, but it first prints poff.say. That file is absent unless a test writes it,
        // hence the discarded error output.
        write("poff", "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/poff.log\"\ncat \"$(dirname "
                      "\"$0\")/poff.say\" 2>/dev/null\n"
                      "exit $(cat \"$(dirname \"$0\")/poff.status\")\n");
        // A file made by write() is not executable, and a script that is not cannot be started.
        QFile::setPermissions(path("pon"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(path("poff"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        write("pon.status", "0");
        write("poff.status", "0");
        paths.peers = path("peers");
        paths.connect_errors = path("connect-errors");
        paths.pon = path("pon");
        paths.poff = path("poff");
        paths.proc = path("proc");
    }
    QString path(const QString& rel) const { return tmp.path() + "/" + rel; }
    // Opening for writing empties the file first, so a second call replaces the content. The file
    // is closed on return, before a script can read it. The assertion leaves only this helper: the
    // caller goes on, with the failure recorded.
    void write(const QString& rel, const QByteArray& bytes) {
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Lets the dial's process end; its state is then the entry's.
    int settle(PppdDialer& d, const QString& name) {
        // Returned as it is if no state could ever be read, so the caller's comparison fails
        // instead of seeing a leftover value.
        int state = -1;
        QElapsedTimer t;
        t.start();
        // The test has no event loop of its own, so events are handled here for the dial to get
        // on. The limit of ten seconds turns a dial that never ends into a failure instead of a
        // hang.
        while (t.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (d.state(name, state) && state != ras::kConnectDevice) break;
        }
        return state;
    }

    QTemporaryDir tmp;
    // A test changes these before it builds its dialer from them.
    PppdDialer::Paths paths;
};

TEST_F(PppdDialerTest, EntriesAreThePeerFilesThatCanBeNamedSafely) {
    PppdDialer d(paths);
    QStringList names;
    ASSERT_TRUE(d.entries(names));
    EXPECT_EQ(names, QStringList({"office"}));
    DialEntry e;
    ASSERT_TRUE(d.entry("office", e));
    EXPECT_EQ(e.user, "jane");
    EXPECT_EQ(e.device_name, "/dev/ttyS0");
    EXPECT_EQ(e.phone, "555-0100");
    // The peer file exists, yet asking for it by name is refused as well: on a command line a name
    // that begins with a dash would be read as an option.
    EXPECT_FALSE(d.entry("-option", e));

    // A computer without pppd has a phone book with no entries, which is no failure.
    paths.peers = path("nowhere");
    PppdDialer none(paths);
    EXPECT_TRUE(none.entries(names));
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(PppdDialerTest, BusyLineFromTheConnectScript) {
    write("pon.status", "8");
    write("connect-errors", "ATDT5550100\nBUSY\n");
    PppdDialer d(paths);
    QString why;
    // True means only that the dial was started. Its outcome comes later, through state() and
    // last_error().
    ASSERT_TRUE(d.dial("office", why)) << qPrintable(why);
    EXPECT_EQ(settle(d, "office"), ras::kDisconnected);
    int error = 0;
    ASSERT_TRUE(d.last_error("office", error));
    EXPECT_EQ(error, ras::kLineBusy);
    QFile log(path("pon.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log has one line per call, so this also shows that pon was called just once, with the
    // entry before the option.
    EXPECT_EQ(log.readAll(), "office updetach\n");
}

TEST_F(PppdDialerTest, ARunningPppdIsAConnectionAndHangingUpEndsIt) {
    PppdDialer d(paths);
    QDir(tmp.path()).mkpath("proc/4242");
    write("proc/4242/cmdline", QByteArray("/usr/sbin/pppd\0call\0office\0updetach\0", 37));
    int state = 0;
    ASSERT_TRUE(d.state("office", state));
    EXPECT_EQ(state, ras::kConnected);
    QString why;
    // The process table alone makes the entry connected; this dialer never dialled it. A second
    // dial is refused with a reason.
    EXPECT_FALSE(d.dial("office", why));
    EXPECT_TRUE(why.contains("already connected")) << qPrintable(why);
    // poff exits with 0 here and the made-up process stays in the table, so success does not wait
    // for the process to go.
    EXPECT_TRUE(d.hang_up("office", why)) << qPrintable(why);

    write("poff.status", "1");
    write("poff.say", "No pppd is running for office.\n");
    EXPECT_FALSE(d.hang_up("office", why));
    // On failure the reason is what poff printed, without its line end.
    EXPECT_EQ(why, "No pppd is running for office.");
    EXPECT_FALSE(d.state("unknown", state));
}

// A script that cannot be started is reported by dial() itself, with the path in the reason, and
// not as a connection error afterwards.
TEST_F(PppdDialerTest, PonThatCannotStartIsADialThatCannotStart) {
    paths.pon = path("no-such-pon");
    PppdDialer d(paths);
    QString why;
    EXPECT_FALSE(d.dial("office", why));
    EXPECT_TRUE(why.contains("no-such-pon")) << qPrintable(why);
}

} // namespace
