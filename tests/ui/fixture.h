// An engine on a fresh data home with a recording port, and its main window.
#pragma once

#include "assist/engine.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

// Readable failure output for texts.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace orv::ui::test {

class WindowFixture : public ::testing::Test {
protected:
    WindowFixture() : home(ready_home(tmp)), engine(home, ui), window(engine) {}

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
    Engine engine;
    Tagentpnl window;
};

} // namespace orv::ui::test
