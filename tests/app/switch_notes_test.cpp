// A run without a window that will read or answer nothing says which switch stops it and how to
// turn it on, instead of ending in silence.
#include "app/switch_notes.h"

#include "program.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// The notes are worked out from a Settings and an Options value alone, so this test needs no
// program, home or mailbox. It compares the same switched-off settings for a single pass and for
// the schedule.
TEST(SwitchNotes, EachSwitchThatStopsTheRunIsNamedWithItsKeyAndTheWayToTurnItOn) {
    Settings on;
    on.ctrl_agentmonitor = on.Ctrl_monitor = on.Ctrl_processonline = true;
    Options once;
    once.once = once.headless = true;
    Options headless;
    headless.headless = true;
    // The home has a blank and an apostrophe in it, the two characters that break a command pasted
    // into a shell without quoting.
    headless.home = QStringLiteral("/srv/jane's home");

    EXPECT_EQ(idle_switch_notes(on, once), QStringList());
    EXPECT_EQ(idle_switch_notes(on, headless), QStringList());

    Settings off = on;
    off.ctrl_agentmonitor = off.Ctrl_monitor = false;
    off.Ctrl_processonline = false;
    off.Ctrl_noprocessing = true;
    const QStringList for_once = idle_switch_notes(off, once);
    // The size is asserted before the entries are read by index, since a shorter list would be
    // read past its end. Three switches are off, yet a single pass gets two notes.
    ASSERT_EQ(for_once.size(), 2) << qPrintable(for_once.join('\n'));
    EXPECT_EQ(for_once[0], "\"Monitor Email Account for Parlix messages\" is off ([CT] Rt in "
                           "0A5.adf), so the main Assistant's mailbox is not read; turn it on on "
                           "the Controls panel, or with: orvane --set CT.Rt=true");
    EXPECT_TRUE(for_once[1].startsWith("\"No processing\" is chosen ([CT] pl in 0A5.adf)"));
    EXPECT_TRUE(for_once[1].endsWith("orvane --set CT.pr=true"));

    // Checking matters to the schedule only; the command names the home it was given.
    const QStringList for_headless = idle_switch_notes(off, headless);
    ASSERT_EQ(for_headless.size(), 3);
    EXPECT_TRUE(for_headless[1].startsWith("\"Enable Checking\" is off ([CT] MMP in 0A5.adf)"));
    // In a shell an apostrophe cannot stand inside single quotes, so the text closes them, adds an
    // escaped apostrophe and opens them again: jane's becomes 'jane'\''s'.
    EXPECT_TRUE(
        for_headless[1].endsWith("or with: orvane --home '/srv/jane'\\''s home' --set CT.MMP=true"))
        << qPrintable(for_headless[1]);
}

TEST(SwitchNotes, AFreshHomeSaysSoOnStandardError) {
    QTemporaryDir home, config;
    const QStringList env{"ORVANE_SECRET_SERVICE=off", "XDG_CONFIG_HOME=" + config.path()};
    // Only the mailbox switch has to be turned off by hand. "No processing" and checking being off
    // are already the state of a fresh home, and the later checks expect notes for them too.
    const Ran off = run_program({"--home", home.path(), "--set", "CT.Rt=false"}, {}, env);
    ASSERT_EQ(off.code, 0) << off.err.constData();

    // A pass that had nothing to do still ends with status 0; the notes are advice, not an error.
    const Ran once = run_program({"--home", home.path(), "--headless", "--once"}, {}, env);
    EXPECT_EQ(once.code, 0) << once.err.constData();
    EXPECT_TRUE(once.err.contains("orvane: \"Monitor Email Account for Parlix messages\" is off "
                                  "([CT] Rt in 0A5.adf)"))
        << once.err.constData();
    EXPECT_TRUE(once.err.contains("or with: orvane --home " + home.path().toUtf8() +
                                  " --set CT.Rt=true\n"));
    EXPECT_TRUE(once.err.contains("\"No processing\" is chosen"));

    // The schedule says it at its start, with the time, and goes on running.
    QProcess p;
    // The process is run directly here because it does not end by itself, and its output has to be
    // read while it runs.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("ORVANE_SECRET_SERVICE", "off");
    e.insert("XDG_CONFIG_HOME", config.path());
    p.setProcessEnvironment(e);
    p.start(ORVANE_BIN, {"--home", home.path(), "--headless"});
    p.waitForStarted();
    QByteArray err;
    QElapsedTimer waited;
    waited.start();
    // The wait ends when the note has come, after 20 seconds, or as soon as the process is gone,
    // so an early exit does not cost the full time.
    while (!err.contains("\"Enable Checking\" is off") && waited.elapsed() < 20000 &&
           p.state() == QProcess::Running) {
        p.waitForReadyRead(500);
        err += p.readAllStandardError();
    }
    // On Unix this sends SIGTERM, and the status 0 checked below shows that the schedule ends in
    // order on it. Output written up to the end is added before the remaining notes are looked
    // for.
    p.terminate();
    p.waitForFinished(10000);
    err += p.readAllStandardError();
    EXPECT_TRUE(err.contains("\"Enable Checking\" is off ([CT] MMP in 0A5.adf)"))
        << err.constData();
    EXPECT_TRUE(err.contains("\"Monitor Email Account for Parlix messages\" is off"));
    EXPECT_EQ(p.exitCode(), 0) << err.constData();
}

} // namespace
