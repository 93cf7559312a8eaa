// An engine on a fresh data home with a recording port, and its main window.
#pragma once

#include "../assist/fake_connections.h"
#include "../mail/printers.h"
#include "../test_engine.h"
#include "core/ini.h"
#include "setup/installer.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace orv {
inline void PrintTo(Panel p, std::ostream* os) {
    *os << "Panel " << int(p);
}
} // namespace orv

namespace orv::ui::test {

// Counts the task file saves in the engine's place.
struct CountingTaskFiles : TaskFileSaver {
    void save_task_files() override { ++saves; }
    int saves = 0;
};

class WindowFixture : public ::testing::Test {
protected:
    WindowFixture()
        // The window never depends on this machine's network or phone book.
        : home(ready_home(tmp)),
          engine(home, ui, setup_state.ports(), orv::test::fake_connections(dialer, watcher)),
          installer(engine.doors(), setup_state), window(engine, installer) {}

    static DataHome ready_home(const QTemporaryDir& dir) {
        DataHome h(dir.path());
        QString why;
        EXPECT_TRUE(h.ensure(&why)) << qPrintable(why);
        return h;
    }

    template <class W = QWidget> W* child(const char* name) {
        W* w = window.findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QAbstractButton* button(const QString& text) {
        for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
            if (b->text() == text) return b;
        ADD_FAILURE() << "no button " << qPrintable(text);
        return nullptr;
    }

    // The navigation panel, shown whether or not it was.
    void show_menu() {
        if (!window.findChild<QWidget*>(QStringLiteral("matrix_pnl"))->isVisible())
            button(QStringLiteral("Menu"))->click();
    }

    QString view_text(const char* name) {
        window.refresh_logs();
        QPlainTextEdit* v = child<QPlainTextEdit>(name);
        return v ? v->toPlainText() : QStringLiteral("<missing>");
    }

    QTemporaryDir tmp;
    DataHome home;
    RecordingUi ui;
    // Set while the engine is built, so declared before it.
    orv::test::FakeDialer* dialer;
    orv::test::FakeWatcher* watcher;
    SetupState setup_state;
    orv::test::TestEngine engine;
    Installer installer;
    Tagentpnl window;
};

// The window over an engine that has started on the fresh home: the data file, the default files
// and the roster exist, and the trace starts empty.
class StartedWindowFixture : public WindowFixture {
protected:
    void SetUp() override {
        engine.apply_system_changes = false;
        engine.FormCreate();
        window.refresh_assistant();
        engine.core.logs.testmemo.clear();
    }

    void type(const char* name, const QString& text) {
        if (QLineEdit* e = child<QLineEdit>(name)) e->setText(text);
    }
    void click(const char* name) {
        if (QAbstractButton* b = child<QAbstractButton>(name)) b->click();
    }
    QString value(const QString& section, const QString& key,
                  const QString& file = QStringLiteral("0A5.adf")) {
        IniFile ini;
        EXPECT_TRUE(ini.load(home.file(file))) << qPrintable(file);
        return ini.value(section, key);
    }
    QStringList items(const char* list_name) {
        QStringList out;
        if (QListWidget* l = child<QListWidget>(list_name))
            for (int i = 0; i < l->count(); ++i)
                out << l->item(i)->text();
        return out;
    }
    const QStringList& trace() const { return engine.core.logs.testmemo.lines(); }
    // The data files in the home, by name.
    QStringList adf_files() const {
        return QDir(home.path()).entryList({QStringLiteral("*.adf")}, QDir::Files, QDir::Name);
    }
};

} // namespace orv::ui::test
