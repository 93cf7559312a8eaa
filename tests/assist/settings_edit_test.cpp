// The gate for the window's settings changes: refused while a pass is on the stack (the cycle's
// pass over the Assistants, or the busy mark of a mailbox being read), through again after.
#include "../test_engine.h"

#include "fake_connections.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

class SettingsEditTest : public ::testing::Test {
protected:
    SettingsEditTest() {
        FakeDialer* dialer = nullptr;
        FakeWatcher* watcher = nullptr;
        // No mailbox: the pass runs through without a server.
        engine = started_engine(tmp.path(), ui, dialer, watcher);
        engine->data_file.SCFG();
        ui.boxes.clear();
    }

    // What a panel's save does: a field and the data file.
    bool save_city(const QString& city) {
        return engine->settings_edit.apply([&](Settings& s) {
            s.co_city = city;
            engine->data_file.SCFG();
        });
    }

    QTemporaryDir tmp;
    RecordingUi ui;
    std::unique_ptr<orv::test::TestEngine> engine;
};

TEST_F(SettingsEditTest, ChangeDuringThePassOverTheAssistantsIsRefusedAndWorksAfter) {
    bool tried = false, ran = true;
    QString city_seen;
    // The pass sets the master log tabs while it is on the stack, as a window click would come.
    QObject::connect(&engine->displays, &Displays::log_tabs_set, [&] {
        if (tried) return;
        tried = true;
        EXPECT_TRUE(engine->settings_edit.pass_running());
        ran = save_city(QStringLiteral("Springfield"));
        city_seen = engine->settings.co_city;
    });
    engine->mail_pass_once();
    ASSERT_TRUE(tried);
    EXPECT_FALSE(ran);
    EXPECT_EQ(city_seen, QString());
    EXPECT_EQ(ui.boxes, QStringList{SettingsEdit::refusal_text()});
    EXPECT_EQ(engine->settings.co_city, QString());

    ui.boxes.clear();
    EXPECT_FALSE(engine->settings_edit.pass_running());
    EXPECT_TRUE(save_city(QStringLiteral("Springfield")));
    EXPECT_EQ(engine->settings.co_city, QStringLiteral("Springfield"));
    EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_F(SettingsEditTest, MailboxBeingReadRefusesEveryChange) {
    engine->core.flags.busy = true;
    EXPECT_FALSE(engine->settings_edit.allowed());
    EXPECT_FALSE(save_city(QStringLiteral("Springfield")));
    EXPECT_EQ(engine->settings.co_city, QString());
    EXPECT_EQ(ui.boxes, QStringList({SettingsEdit::refusal_text(), SettingsEdit::refusal_text()}));
    EXPECT_EQ(SettingsEdit::refusal_text(),
              QStringLiteral("Orvane is processing mail - your changes were not saved; try again "
                             "when the pass has ended."));

    engine->core.flags.busy = false;
    ui.boxes.clear();
    EXPECT_TRUE(engine->settings_edit.allowed());
    EXPECT_TRUE(save_city(QStringLiteral("Springfield")));
    EXPECT_TRUE(ui.boxes.isEmpty());
}

} // namespace
