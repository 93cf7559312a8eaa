/*
 * Lays out the window's side column and turns its buttons into signals; what they open is left to
 * whoever listens. Two panels, the Assistant's and the navigation menu, share the scrolling middle
 * part, and show_sidebar_panel() decides which of them shows. Navigation buttons and their
 * shortcuts take one path: the click asks begin_navigation(), which may refuse while the wizard is
 * on screen, and then the button's own action emits its signal. The remaining methods let the
 * owner push state in: checking, waiting, status, errors and docking.
 */
#include "ui/sidebar.h"

#include "ui/assistant_panel.h"
#include "ui/status_area.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <vector>

namespace orv::ui {

Sidebar::Sidebar(RosterDoor& roster, int width, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(width);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 10);
    v->setSpacing(10);

    auto* brand_row = new QHBoxLayout;
    auto* brand_col = new QVBoxLayout;
    brand_col->setSpacing(0);
    brand_col->addWidget(label(QStringLiteral("Orvane Assist"), "brand"));
    brand_col->addWidget(label(QStringLiteral("e-mail assistant  " ORVANE_VERSION), "brand_sub"));
    brand_row->addLayout(brand_col, 1);
    // Starts hidden; show_error_icon() brings it up, and nothing in this class hides it again. A
    // click leads to the same signal as the Debug button.
    error_icon_ = tool_button(QStringLiteral("!"), "error_icon", QString());
    error_icon_->hide();
    connect(error_icon_, &QToolButton::clicked, this, &Sidebar::debug_requested);
    brand_row->addWidget(error_icon_);
    v->addLayout(brand_row);

    status_area_ = new StatusArea;
    v->addWidget(status_area_);

    Wait_panel_ = new QFrame;
    Wait_panel_->setObjectName(QStringLiteral("Wait_panel"));
    auto* wl = new QHBoxLayout(Wait_panel_);
    wl->setContentsMargins(10, 6, 10, 6);
    wl->addWidget(label(QStringLiteral("Please Wait:")));
    wait_activity_ = label(QStringLiteral("Processing"), "wait_activity");
    wait_activity_->setWordWrap(true); // "loading Assistant: " and a name can be long
    wl->addWidget(wait_activity_, 1);
    Wait_panel_->hide();
    v->addWidget(Wait_panel_);

    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(6);
    assistant_toggle_ = tool_button(QStringLiteral("Overview"), "show_ctrl_panel",
                                    QStringLiteral("The Assistant and its checking"));
    menu_toggle_ = tool_button(QStringLiteral("Menu"), "show_matrix_pnl", QStringLiteral("Panels"));
    for (QToolButton* t : {assistant_toggle_, menu_toggle_}) {
        t->setCheckable(true);
        t->setAutoRaise(false);
        t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        toggles->addWidget(t);
    }
    // clicked carries the state after the click: pressing a raised toggle gives true and opens its
    // panel, pressing a lowered one gives false and closes both. setChecked() does not emit
    // clicked, so show_sidebar_panel() can set both toggles without being called again. An
    // exclusive button group would not allow both to be up.
    connect(assistant_toggle_, &QToolButton::clicked, this,
            [this](bool on) { show_sidebar_panel(on ? Shown::Assistant : Shown::Neither); });
    connect(menu_toggle_, &QToolButton::clicked, this,
            [this](bool on) { show_sidebar_panel(on ? Shown::Menu : Shown::Neither); });
    v->addLayout(toggles);

    ctrl_panel_ = new AssistantPanel(roster);
    connect(ctrl_panel_, &AssistantPanel::assistant_changed, this, &Sidebar::assistant_changed);
    // Also sets setup_group_, data_group_ and checking_note_, which apply_checking() uses without
    // a null check.
    matrix_pnl_ = build_matrix_pnl();
    // The sidebar is as high as the window; on a short screen its panels scroll, never squeeze.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sidebar_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* middle = new QWidget;
    middle->setObjectName(QStringLiteral("ctrl_content"));
    auto* mv = new QVBoxLayout(middle);
    mv->setContentsMargins(0, 0, 0, 0);
    mv->setSpacing(10);
    mv->addWidget(ctrl_panel_);
    mv->addWidget(matrix_pnl_);
    // Takes up the spare height, so a short panel stays at the top instead of being stretched.
    mv->addStretch(1);
    scroll->setWidget(middle);
    // The only item in the column with a stretch factor: it gets the spare height and keeps the
    // rows below it at the bottom edge.
    v->addWidget(scroll, 1);

    auto* dock_row = new QHBoxLayout;
    dock_row->addWidget(label(QStringLiteral("Status"), "dock_status_caption"));
    dock_status_ = label(QStringLiteral("Ready"), "dock_status");
    dock_row->addWidget(dock_status_, 1);
    // A layout cannot be hidden, so the row gets a widget of its own that set_docked() can show
    // and hide whole.
    dock_status_row_ = new QWidget;
    dock_status_row_->setObjectName(QStringLiteral("dock_status_row"));
    dock_status_row_->setLayout(dock_row);
    dock_row->setContentsMargins(2, 0, 2, 0);
    dock_status_row_->hide();
    v->addWidget(dock_status_row_);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    auto* support = tool_button(QStringLiteral("Debug"), "show_support",
                                QStringLiteral("Trace and error logs"));
    connect(support, &QToolButton::clicked, this, &Sidebar::debug_requested);
    bottom->addWidget(support);
    bottom->addStretch(1);
    dock_btn_ = tool_button(QStringLiteral("\u21e5"), "dock", QStringLiteral("Dock Orvane"));
    connect(dock_btn_, &QToolButton::clicked, this, &Sidebar::dock_requested);
    bottom->addWidget(dock_btn_);
    auto* minimize = tool_button(QStringLiteral("\u2013"), "minimize", QStringLiteral("Minimize"));
    connect(minimize, &QToolButton::clicked, this, &Sidebar::minimize_requested);
    bottom->addWidget(minimize);
    auto* appexit = tool_button(QStringLiteral("X"), "appexit",
                                QStringLiteral("Exit Orvane **all pending tasks will be lost**"));
    // Tab and Space on the way through the panels must never end the program.
    appexit->setFocusPolicy(Qt::NoFocus);
    connect(appexit, &QToolButton::clicked, this, &Sidebar::exit_requested);
    bottom->addWidget(appexit);
    v->addLayout(bottom);
}

// Builds the navigation menu from small tables, one for each group, so a new button is one more
// line in a table. The groups stand in the order of the calls, with the checking note between
// Processing and the two groups it explains.
QFrame* Sidebar::build_matrix_pnl() {
    auto* f = new QFrame;
    f->setObjectName(QStringLiteral("matrix_pnl"));
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(10, 6, 10, 10);
    v->setSpacing(4);

    // opens_tab marks the buttons that the wizard blocks. Control has true and is refused while
    // the wizard shows; Logs has false and still works.
    struct Nav {
        const char* caption;
        std::function<void()> open;
        bool opens_tab;
        const char* keys; // the shortcut, anywhere in the window
    };
    // Returns a closure that holds the panel by value, so it stays valid after this method has
    // returned.
    auto tab = [this](orv::Panel p) { return [this, p] { emit panel_requested(p); }; };
    // Returns the box around title and buttons, so that a caller can hide the whole group through
    // one pointer.
    auto group = [this, v](const char* title, const std::vector<Nav>& buttons) {
        auto* box = new QWidget;
        auto* bv = new QVBoxLayout(box);
        bv->setContentsMargins(0, 0, 0, 0);
        bv->setSpacing(4);
        bv->addWidget(label(QLatin1String(title), nullptr, "group"));
        auto* grid = new QGridLayout;
        grid->setSpacing(4);
        int n = 0;
        for (const Nav& nav : buttons) {
            auto* b = button(QLatin1String(nav.caption));
            const QKeySequence keys(QLatin1String(nav.keys));
            b->setToolTip(keys.toString(QKeySequence::NativeText));
            connect(b, &QPushButton::clicked, this,
                    [this, open = nav.open, opens_tab = nav.opens_tab] {
                        if (begin_navigation(opens_tab)) open();
                    });
            // A group that checking hides is out of reach of its keys too.
            auto* shortcut = new QShortcut(keys, this);
            connect(shortcut, &QShortcut::activated, b, [box, b] {
                // isHidden() is true when the box itself was hidden, as apply_checking() does.
                // isVisible() would also be false when just the menu around it is closed, and the
                // keys would then go dead. Going through click() keeps the wizard check in force.
                if (!box->isHidden()) b->click();
            });
            // Two buttons to a row: the fifth one, n = 4, lands in row 2, column 0.
            grid->addWidget(b, n / 2, n % 2);
            ++n;
        }
        bv->addLayout(grid);
        v->addWidget(box);
        return box;
    };

    group("Processing", {
                            {"Control", tab(orv::Panel::Controls), true, "Alt+C"},
                            {"OutMsg", [this] { emit support_requested(true); }, false, "Alt+O"},
                            {"Runtime", [this] { emit support_requested(false); }, false, "Alt+R"},
                            {"Watch", tab(orv::Panel::Watch), true, "Alt+W"},
                            {"Logs", [this] { emit logs_requested(); }, false, "Alt+L"},
                        });
    checking_note_ = label(QStringLiteral("Checking is enabled: disable checking on the Assistant "
                                          "panel (Overview) before editing these settings."),
                           "checking_note", "note");
    checking_note_->setWordWrap(true);
    checking_note_->hide();
    v->addWidget(checking_note_);
    setup_group_ = group("Setup", {
                                      {"Personal", tab(orv::Panel::Me), true, "Alt+P"},
                                      {"Assistant", tab(orv::Panel::Agent), true, "Alt+A"},
                                      {"Server", tab(orv::Panel::Server), true, "Alt+S"},
                                      {"Company", tab(orv::Panel::Company), true, "Alt+M"},
                                      {"Cmds", tab(orv::Panel::Commands), true, "Alt+D"},
                                  });
    data_group_ = group("Data", {
                                    {"Tasks", tab(orv::Panel::Tasks), true, "Alt+K"},
                                    {"Items", tab(orv::Panel::Item), true, "Alt+I"},
                                    {"Test", tab(orv::Panel::Test), true, "Alt+T"},
                                });
    v->addSpacing(4);
    auto* reset = button(QStringLiteral("Manual Reset"), "danger");
    reset->setObjectName(QStringLiteral("reset"));
    // Passes false, so the wizard does not block a reset. Unlike the table's buttons it has no
    // shortcut.
    connect(reset, &QPushButton::clicked, this, [this] {
        if (begin_navigation(false)) emit reset_requested();
    });
    v->addWidget(reset);
    return f;
}

void Sidebar::show_menu() {
    show_sidebar_panel(Shown::Menu);
}

// Sets both panels and both toggles together, so that they cannot disagree; Neither closes both.
// The Assistant panel is refreshed before it appears, so it does not come up with old contents.
void Sidebar::show_sidebar_panel(Shown which) {
    if (which == Shown::Assistant) ctrl_panel_->refresh();
    ctrl_panel_->setVisible(which == Shown::Assistant);
    matrix_pnl_->setVisible(which == Shown::Menu);
    assistant_toggle_->setChecked(which == Shown::Assistant);
    menu_toggle_->setChecked(which == Shown::Menu);
}

// The wizard check comes first, so a refused click leaves the sidebar as it was. The menu replaces
// the Assistant panel only if that one is showing; if both are closed and a shortcut was used,
// both stay closed.
bool Sidebar::begin_navigation(bool opens_tab) {
    if (opens_tab && wizard_visible_) return false;
    // The panels open beside the sidebar, never over it: the menu stays for the next click.
    if (ctrl_panel_->isVisible()) show_sidebar_panel(Shown::Menu);
    return true;
}

// Hiding the two boxes also switches off their shortcuts, which test for it. The Processing group
// and the reset button stay in reach while checking is on.
void Sidebar::apply_checking(bool on) {
    setup_group_->setVisible(!on);
    data_group_->setVisible(!on);
    checking_note_->setVisible(on);
    ctrl_panel_->show_checking(on);
}

void Sidebar::refresh_assistant(bool checking) {
    ctrl_panel_->refresh();
    apply_checking(checking);
}

void Sidebar::show_wait(const QString& activity) {
    // Set before the panel shows, so that the immediate repaint already has the new text.
    wait_activity_->setText(activity);
    Wait_panel_->show();
    // Shown before long work on the one thread; paint it now, the loop will not get to it.
    Wait_panel_->repaint();
}

void Sidebar::hide_wait() {
    Wait_panel_->hide();
}

// The docked line is written even while it is hidden, so it is up to date at the moment of
// docking.
void Sidebar::set_status_note(const QString& text) {
    status_area_->set_status_note(text);
    dock_status_->setText(text);
}

void Sidebar::show_error_icon(const QString& hint) {
    error_icon_->setToolTip(hint);
    error_icon_->setStatusTip(hint);
    error_icon_->show();
}

// Changes only the sidebar's own look; a click on the button just emits dock_requested. The hint
// and the arrow name the next action, so they are the opposite of the present state.
void Sidebar::set_docked(bool docked) {
    dock_status_row_->setVisible(docked);
    const QString hint = docked ? QStringLiteral("Undock Orvane") : QStringLiteral("Dock Orvane");
    dock_btn_->setToolTip(hint);
    dock_btn_->setStatusTip(hint);
    dock_btn_->setText(docked ? QStringLiteral("\u21e4") : QStringLiteral("\u21e5"));
}

} // namespace orv::ui
