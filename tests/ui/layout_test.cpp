// Every panel as a person sees it, at the default size and at the smallest the window allows:
// no visible label, button, check box or card is smaller than it asks to be (its text would be
// cut) or has no height, the install wizard page by page too. CTest runs it at 1x and at 2x
// scaling on a desktop-sized screen.
#include "fixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace orv::ui::test {
namespace {

// What a person cannot read: widget, its size and the size it asks for.
QStringList cut_widgets(QWidget* root) {
    QStringList cut;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        auto* label = qobject_cast<QLabel*>(w);
        auto* button = qobject_cast<QAbstractButton*>(w);
        const bool card = w->property("role").toString() == QLatin1String("card");
        if (!label && !button && !card && !qobject_cast<QGroupBox*>(w)) continue;
        const QString text = label ? label->text() : button ? button->text() : QString();
        if ((label || button) && text.isEmpty() && !(button && !button->icon().isNull())) continue;
        // A text that may be long by nature shows whole in its tooltip.
        if (w->property("elides").toBool() && !w->toolTip().isEmpty()) continue;
        const QSize hint = w->sizeHint();
        const QSize size = w->size();
        bool short_of_it = size.height() <= 0 || size.width() <= 0;
        if (label && label->wordWrap())
            short_of_it |= size.height() < label->heightForWidth(size.width());
        else if (label || button)
            short_of_it |= size.width() < hint.width() || size.height() < hint.height();
        else // a card with wrapping text needs less height the wider it is
            short_of_it |= size.height() < (w->hasHeightForWidth() ? w->heightForWidth(size.width())
                                                                   : w->minimumSizeHint().height());
        if (!short_of_it) continue;
        const QSize least = w->minimumSizeHint();
        cut << QStringLiteral("%1 \"%2\" %3x%4, asks %5x%6 (at least %7x%8)")
                   .arg(w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className())
                                                  : w->objectName(),
                        text.left(40))
                   .arg(size.width())
                   .arg(size.height())
                   .arg(hint.width())
                   .arg(hint.height())
                   .arg(least.width())
                   .arg(least.height());
    }
    return cut;
}

// Layouts settle in rounds: a round's geometry changes post the next round's requests.
void settle() {
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

class Layout : public StartedWindowFixture {
protected:
    void SetUp() override {
        StartedWindowFixture::SetUp();
        window.show();
        window.layout_main_window();
        // The new home's wizard opens once start-up is over; the panels are looked at without
        // it first, then the wizard page by page.
        settle();
        installer.wizard.exit();
    }

    // Each panel the window can show, opened the way its button opens it, then the wizard's
    // pages.
    void each_panel(const std::function<void(const QString&)>& look) {
        for (int i = 0; i < Tagentpnl::kTabCount; ++i) {
            if (Panel(i) == Panel::None) continue;
            window.open_panel(Panel(i));
            look(window.panel_caption());
        }
        window.open_support(true);
        look(QStringLiteral("OutMsg"));
        window.open_log_panel();
        look(QStringLiteral("Logs"));
        window.open_comm_logs();
        look(QStringLiteral("Communication Logs"));
        window.open_debug_panel();
        look(QStringLiteral("Debug"));
        window.open_panel(Panel::None);
        look(QStringLiteral("no panel"));
        // The sidebar's other face: the Assistants and their services.
        auto* overview = window.findChild<QAbstractButton*>(QStringLiteral("show_ctrl_panel"));
        overview->click();
        look(QStringLiteral("the Overview"));
        overview->click();
        window.findChild<QAbstractButton*>(QStringLiteral("show_matrix_pnl"))->click();

        // "Test connection" with its findings beside the fields (empty hosts fail at once).
        window.open_panel(Panel::Server);
        click("test_connection");
        look(QStringLiteral("Server, Test connection's findings"));
        window.open_support(false);
        click("support_etest");
        look(QStringLiteral("Email Engine Test"));
        window.hide_panel();

        installer.wizard.reopen();
        look(QStringLiteral("the wizard's welcome page"));
        click("wiz_accept");
        for (int step = 1; step <= 5; ++step) {
            look(QStringLiteral("wizard step %1").arg(step));
            if (step == 3) {
                click("wiz_test_connection");
                look(QStringLiteral("wizard step 3, Test connection's findings"));
            }
            click("wiz_next");
        }
        look(QStringLiteral("the wizard's self-test"));
        installer.state.self_test_done();
        look(QStringLiteral("the wizard's next steps"));
        installer.wizard.exit();
    }

    // `fits`: the panel needs no scrolling either.
    void expect_nothing_cut(const QString& size_name, bool fits) {
        each_panel([&](const QString& panel) {
            settle();
            const QStringList cut = cut_widgets(&window);
            EXPECT_TRUE(cut.isEmpty()) << qPrintable(size_name) << ", " << qPrintable(panel)
                                       << ":\n  " << qPrintable(cut.join(QStringLiteral("\n  ")));
            if (!fits) return;
            for (QScrollArea* a :
                 window.findChildren<QScrollArea*>(QStringLiteral("panel_scroll"))) {
                if (!a->isVisible()) continue;
                EXPECT_TRUE(a->verticalScrollBar()->maximum() == 0 &&
                            a->horizontalScrollBar()->maximum() == 0)
                    << qPrintable(panel) << " scrolls at the " << qPrintable(size_name) << ": "
                    << a->widget()->minimumSizeHint().width() << "x"
                    << a->widget()->heightForWidth(a->viewport()->width()) << " in "
                    << a->viewport()->width() << "x" << a->viewport()->height();
            }
        });
    }
};

TEST_F(Layout, NothingIsCutAtTheDefaultSize) {
    ASSERT_GE(window.screen()->availableGeometry().width(), 1200)
        << "run on a desktop-sized screen";
    EXPECT_EQ(window.size(),
              QSize(Tagentpnl::kSidebarWidth + Tagentpnl::kPanelWidth, Tagentpnl::kHeight));
    expect_nothing_cut(QStringLiteral("default size"), true);
}

TEST_F(Layout, NothingIsCutAtTheMinimumSize) {
    window.resize(window.minimumSize());
    settle();
    ASSERT_EQ(window.size(), window.minimumSize());
    expect_nothing_cut(QStringLiteral("minimum size"), false);
}

TEST_F(Layout, NothingIsCutDocked) {
    window.set_docked(true);
    settle();
    const QStringList cut = cut_widgets(&window);
    EXPECT_TRUE(cut.isEmpty()) << qPrintable(cut.join(QStringLiteral("\n  ")));
}

} // namespace
} // namespace orv::ui::test
