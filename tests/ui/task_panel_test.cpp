/*
 * Edits user and system tasks in the task panel and checks the result in the files, in the task
 * list and in the lookup by name. Task files made by a test are written enciphered, read by the
 * store and then loaded by the panel, in that order. Saves are judged by the raw bytes on disk as
 * well as by their deciphered text.
 */
#include "fixture.h"

#include "core/files.h"
#include "core/protected_file.h"
#include "ui/help_panels.h"
#include "ui/task_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSaveFile>

namespace orv::ui::test {
namespace {

class TaskPanelTest : public StartedWindowFixture {
protected:
    void SetUp() override {
        StartedWindowFixture::SetUp();
        window.show();
        window.open_panel(Panel::Tasks);
        panel = qobject_cast<TaskPanel*>(window.panel(Panel::Tasks));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use panel
        // without a check.
        ASSERT_NE(panel, nullptr);
    }

    QString task_path(int n) const { return home.file(QStringLiteral("tasks/user%1.ovc").arg(n)); }
    QByteArray raw(int n) const {
        QFile f(task_path(n));
        // The marker keeps a file that cannot be opened from passing as an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The same call serves both directions: put_task enciphers with it and this deciphers with it.
    QString plain(int n) const { return QString::fromUtf8(file_crypt_bytes(raw(n), {})); }
    void put_task(int n, const QString& content) {
        QSaveFile f(task_path(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file_crypt_bytes(content.toUtf8(), {}));
        ASSERT_TRUE(f.commit());
    }
    // User tasks start at row 7, after seven other rows: user1 is 6 + 1, and user100 would be 106,
    // the last of the 107 rows.
    void pick_user(int n) { child<QComboBox>("Task_Combo")->setCurrentIndex(6 + n); }
    QPlainTextEdit* text() { return child<QPlainTextEdit>("Task_text"); }

    TaskPanel* panel = nullptr;
};

TEST_F(TaskPanelTest, PickedUserTaskIsEditedAndSavedEnciphered) {
    QComboBox* combo = child<QComboBox>("Task_Combo");
    ASSERT_EQ(combo->count(), 107);
    pick_user(1);
    EXPECT_EQ(child<QLineEdit>("task_label")->text(), "user1");
    EXPECT_EQ(child<QLabel>("task_id")->text(), "user1");
    EXPECT_FALSE(text()->isReadOnly());
    EXPECT_TRUE(child("task_lock")->isVisible());
    EXPECT_FALSE(child("task_locked")->isVisible());

    type("task_label", "Price List");
    const QString file = tmp.filePath("prices.txt");
    write_text(file, "Prices:\r\nwidget $5\r\n");
    ASSERT_TRUE(panel->load_file(file));
    // The editor shows plain breaks and drops the file's closing one; the save below puts CR LF
    // back and ends the last line.
    EXPECT_EQ(text()->toPlainText(), "Prices:\nwidget $5");
    text()->appendPlainText("gadget $7");
    const QByteArray before = raw(1);
    click("task_save");

    EXPECT_NE(raw(1), before);
    // A user task file holds the label, then the lock line, empty here, then the text.
    EXPECT_EQ(plain(1), "Price List\r\n[]\r\nPrices:\r\nwidget $5\r\ngadget $7\r\n");
    EXPECT_FALSE(raw(1).contains("widget"));
    EXPECT_EQ(combo->itemText(7), "Price List=user1");
    EXPECT_EQ(combo->currentIndex(), -1); // the editor is emptied after a save
    EXPECT_TRUE(text()->toPlainText().isEmpty());
    // The lookup ignores case and returns the text without its last line break.
    EXPECT_EQ(engine.tasks.find_task_text("price list"), "Prices:\r\nwidget $5\r\ngadget $7");

    // A system task saves into its text file.
    combo->setCurrentIndex(int(engine.tasks.list.Task_Combo().indexOf("header=header")));
    EXPECT_EQ(text()->toPlainText(), "Thank you for your inquiry.");
    EXPECT_FALSE(child("task_lock")->isVisible());
    text()->setPlainText("Thanks for asking.");
    click("task_save");
    QFile header(home.file("tasks/header.txt"));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    // Read without deciphering, since a system task is stored as plain text.
    EXPECT_EQ(header.readAll(), "Thanks for asking.\r\n");
}

TEST_F(TaskPanelTest, LockedTasksShowTheirLockAndStayUnwritten) {
    const QString mine = engine.settings.support_fingerprint;
    ASSERT_FALSE(mine.isEmpty());
    // Three kinds of lock: one without a fingerprint, one with this installation's and one with
    // another's.
    put_task(2, "Everyone\r\n[lock]\r\nfixed\r\n");
    put_task(3, "Mine\r\n[lock]^" + mine + "\r\nmine\r\n");
    put_task(4, "Theirs\r\n[lock]^FP-ELSEWHERE\r\ntheirs\r\n");
    // The files were written past the store, so it has to read them before the panel lists them.
    engine.tasks.store.read_user_tasks();
    panel->load();

    pick_user(2);
    EXPECT_EQ(text()->toPlainText(), "fixed");
    EXPECT_TRUE(text()->isReadOnly());
    EXPECT_TRUE(child<QLineEdit>("task_label")->isReadOnly());
    EXPECT_TRUE(child("task_locked")->isVisible());
    EXPECT_EQ(child<QLabel>("task_locked")->text(), "Task is locked and cannot be edited");
    EXPECT_FALSE(child("task_loadfile")->isEnabled());
    EXPECT_FALSE(child("task_lock")->isEnabled());
    const QByteArray before = raw(2);
    click("task_save");
    // The click on save must leave the locked file byte for byte the same.
    EXPECT_EQ(raw(2), before);

    pick_user(3);
    EXPECT_FALSE(text()->isReadOnly());
    EXPECT_TRUE(child("task_lock")->isVisible());
    EXPECT_TRUE(child<QCheckBox>("task_lock")->isChecked());

    pick_user(4);
    EXPECT_FALSE(text()->isReadOnly());
    EXPECT_FALSE(child("task_lock")->isVisible());
}

TEST_F(TaskPanelTest, ListingButtonsInsertIntoTheTaskText) {
    // The listings are opened with a user task in the editor, and both must insert into that same
    // text widget.
    pick_user(5);
    click("task_keys");
    ASSERT_TRUE(child("keyhelp")->isVisible());
    EXPECT_EQ(qobject_cast<HelpPanel*>(child("keyhelp"))->editor(), text());
    click("task_cmds");
    ASSERT_TRUE(child("cmdhelp")->isVisible());
    EXPECT_EQ(qobject_cast<HelpPanel*>(child("cmdhelp"))->editor(), text());
}

} // namespace
} // namespace orv::ui::test
