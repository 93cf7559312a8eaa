/*
 * Drives the global error handler with logs filled beforehand and checks what it leaves behind:
 * the report and log files, the boxes shown to the user and the calls that restart the mail cycle.
 * The fixture supplies the settings, the recording UI and a home folder, while a counting recovery
 * object takes the place of the real one. Further cases cover a program that is closing, a file
 * that cannot be written and a reset that throws.
 */
#include "core/error_handler.h"

#include "fixture.h"

using namespace orv;
using orv::test::CoreFixture;

namespace {

// Counts the resets; a reset can be made to fail.
struct CountingRecovery : ErrorRecovery {
    void reset_mail_cycle() override {
        // Throws before counting, so resets holds only the resets that went through.
        if (fail_reset) throw std::runtime_error("reset failed");
        ++resets;
    }
    void set_last_check_minute(int minute) override { last_check_minute = minute; }
    bool fail_reset = false;
    int resets = 0;
    // Starts at -1 so that the expected 1 can only come from a call.
    int last_check_minute = -1;
};

class ErrorHandlerTest : public CoreFixture {
protected:
    ErrorHandlerTest() : handler(core, recovery) {
        // Each log gets its own text, so a log saved to the wrong file shows up. The second part
        // of the message contains a line break, which the report keeps, spreading the last message
        // over two lines.
        core.last_module = "Get Mail";
        core.last_message = {"Ann <ann@example.com>", "Sally\r\n1234"};
        core.logs.comm_memo.add("+OK ready");
        core.logs.raw_memo.add("PASS ****");
        core.logs.dial_text.add("visit");
        core.trace("GM [begin]");
    }

    // Must stay above handler: members are built in this order and destroyed in reverse, and the
    // handler is constructed with this object.
    CountingRecovery recovery;
    GlobalErrorHandler handler;
};

} // namespace

TEST_F(ErrorHandlerTest, ReportsSavesAndResets) {
    // This line must not turn up in log_errors.txt below, since a report covers only the current
    // error.
    core.logs.error_log.add("from an earlier error");
    handler.handle("Access violation");

    EXPECT_EQ(
        file_bytes("log_errors.txt"),
        "Global Error: Access violation [EAP1]\r\nLast Module: Get Mail\r\nTrace Dump: [BGN]\r\n"
        "GM [begin]\r\n[END]\r\nlast message: Ann <ann@example.com> Sally\r\n1234\r\n");
    EXPECT_EQ(file_bytes("log_Err_comm.txt"), "+OK ready\r\n");
    EXPECT_EQ(file_bytes("log_Err_rawcomm.txt"), "PASS ****\r\n");
    EXPECT_EQ(file_bytes("log_Err_server.txt"), "visit\r\n");
    EXPECT_EQ(file_bytes("log_Err_trace.txt"), "GM [begin]\r\n");
    // Here the trace is followed by a line for the error itself, which log_Err_trace.txt does not
    // have.
    EXPECT_EQ(file_bytes("debug.txt"),
              "GM [begin]\r\nerror logged: Access violation  9:05:07 AM\r\n");
    EXPECT_EQ(core.logs.error_memo.lines(),
              QStringList({"Global Error [EAP1] 12/20/26 :9:05:07 AM"}));

    // Pop-ups and results are off: only the closing warning shows.
    EXPECT_EQ(ui.boxes,
              QStringList({"Warning - An error has occured, please contact tech support. [EAP1]"}));
    EXPECT_TRUE(ui.record.contains("error icon: A serious error has occured!"));
    EXPECT_EQ(recovery.resets, 1);
    EXPECT_EQ(recovery.last_check_minute, 1);
}

// With both switches on, two more boxes come before the closing warning, and each of the three
// beeps.
TEST_F(ErrorHandlerTest, PopupsAndResultsAddTheirBoxes) {
    settings.support_popupmsgs = true;
    core.logs.sw.support_results = true;
    handler.handle("Boom");
    EXPECT_EQ(ui.boxes,
              QStringList({"Global Error: Boom [EAP1]",
                           "Warning - Error Condition [EAP1] Detected!- Saved log data to: [" +
                               home.path() + "errors.txt]",
                           "Warning - An error has occured, please contact tech support. [EAP1]"}));
    EXPECT_EQ(ui.record.count("beep"), 3);
}

TEST_F(ErrorHandlerTest, WhileClosingNothingHappens) {
    core.flags.closing = true;
    handler.handle("Boom");
    EXPECT_TRUE(ui.record.isEmpty());
    EXPECT_FALSE(exists("log_errors.txt"));
    EXPECT_FALSE(exists("debug.txt"));
    EXPECT_EQ(recovery.resets, 0);
    EXPECT_TRUE(core.logs.error_memo.empty());
}

TEST_F(ErrorHandlerTest, FilesThatCannotBeWrittenAreNotedAndTheHandlerGoesOn) {
    // A folder with the report's name makes opening the file for writing fail. The later log files
    // and the reset must still follow.
    ASSERT_TRUE(QDir(home.path()).mkpath("log_errors.txt"));
    handler.handle("Boom");
    EXPECT_TRUE(core.logs.error_memo.lines().contains("Error: Could not save [" +
                                                      home.file("log_errors.txt") + "] [EAP1]"));
    EXPECT_TRUE(exists("log_Err_trace.txt"));
    EXPECT_EQ(recovery.resets, 1);
}

// The exception leaves handle() half way. If the handler kept a mark that it was still busy, the
// second call would do nothing and resets would stay at 0 instead of reaching 1.
TEST_F(ErrorHandlerTest, AFailingResetDoesNotDisableTheHandler) {
    recovery.fail_reset = true;
    EXPECT_THROW(handler.handle("first"), std::runtime_error);
    recovery.fail_reset = false;
    handler.handle("second");
    EXPECT_EQ(recovery.resets, 1);
}
