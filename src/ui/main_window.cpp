#include "ui/main_window.h"

#include "assist/engine.h"
#include "ui/agent_panel.h"
#include "ui/assistant_panel.h"
#include "ui/clock_face.h"
#include "ui/control_panel.h"
#include "ui/commands_panel.h"
#include "ui/company_panel.h"
#include "ui/control_panel.h"
#include "ui/item_panel.h"
#include "ui/log_view.h"
#include "ui/me_panel.h"
#include "ui/server_panel.h"
#include "ui/task_panel.h"
#include "ui/test_panel.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv::ui {

namespace {

// Captions of the panel name label, by main tab index.
const std::array<const char*, Tagentpnl::kTabCount> kCaptions = {
    "Me",       "Agent", "Server",   "Cmds/Vars", "Tasks", "Item",
    "Controls", "Test",  "Settings", "",          "Watch", "Company",
};

// Panels not yet filled: object name and the line under the panel name.
struct PanelDef {
    const char* name;
    const char* title;
};
const std::array<PanelDef, Tagentpnl::kTabCount> kPanels = {{
    {"me", "Personal data"},
    {"Agent", "The Assistant"},
    {"server", "Mail servers and connection"},
    {"commands", "Command labels and variable names"},
    {"task", "Tasks and HTML templates"},
    {"item", "Item catalogue"},
    {"Control", "Mail processing options"},
    {"test", "Try a CmdMsg without mail"},
    {"support", "Program options"},
    {"", ""},
    {"watch", "Watch mailbox"},
    {"company", "Company details"},
}};

const char* const kStyle = R"(
QMainWindow, #panel_area { background: #f3f5f8; }
QWidget { font-size: 10pt; }
QStatusBar { background: #eef1f5; color: #52606d; border-top: 1px solid #dde3ea; }
QStatusBar[docked="true"] { background: #1d2733; color: #8fa1b3; border-top: 1px solid #263342; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle { background: #c9d1db; border-radius: 3px; }
QScrollBar::handle:vertical { min-height: 24px; }
QScrollBar::handle:horizontal { min-width: 24px; }
QScrollBar::handle:hover { background: #aab5c2; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
#sidebar QScrollBar::handle { background: #3b5068; }

#sidebar { background: #1d2733; }
#sidebar QLabel { color: #dfe6ee; background: transparent; }
#sidebar QCheckBox { color: #dfe6ee; }
#sidebar QLabel#brand { font-size: 13pt; font-weight: 600; color: #ffffff; }
#sidebar QLabel#brand_sub { color: #8696a7; font-size: 8pt; }

#status_area, #ctrl_panel, #matrix_pnl {
  background: #263342; border: 1px solid #314255; border-radius: 8px;
}
#sidebar QLabel#clk_statenote { color: #6ee7a8; font-weight: 600; font-size: 11pt; }
#sidebar QLabel#clk_stateerr { color: #ff8a80; font-weight: 600; }
#sidebar QLabel#clk_dialstate, #sidebar QLabel#clk_count { color: #f5b942; }
#sidebar QLabel#clk_note, #sidebar QLabel#dock_status_caption { color: #8fa1b3; }
#sidebar QLabel#Sys_scroll {
  color: #c5d1dd; background: #1d2733; border-radius: 4px; padding: 4px 8px;
}
#sidebar QLabel#dock_status { color: #6ee7a8; font-weight: 600; }

#Wait_panel { background: #f5b942; border-radius: 8px; }
#sidebar #Wait_panel QLabel { color: #2b2100; font-weight: 600; }

#sidebar QLabel[role="group"] {
  color: #8696a7; font-size: 8.5pt; font-weight: 600; padding-top: 4px;
}
#sidebar QLabel[role="note"] { color: #f5b942; font-size: 8.5pt; }
#sidebar QLabel#main_name { color: #ffffff; font-size: 11pt; font-weight: 600; }
#sidebar QLabel#main_address, #sidebar QLabel#main_owner { color: #a9b8c7; }

#sidebar QPushButton {
  background: #314255; color: #e9eff5; border: none; border-radius: 5px; padding: 6px 8px;
  text-align: left;
}
#sidebar QPushButton:hover { background: #3b5068; }
#sidebar QPushButton:pressed { background: #3b82f6; }
#sidebar QPushButton[role="danger"] { background: #4a2f35; color: #ffc9c9; text-align: center; }
#sidebar QPushButton[role="danger"]:hover { background: #6a3540; }
#sidebar QPushButton[role="primary"] { background: #3b82f6; color: #ffffff; text-align: center; }
#sidebar QPushButton[role="primary"]:hover { background: #2f6fde; }

#sidebar QToolButton {
  background: transparent; color: #c5d1dd; border: 1px solid #314255; border-radius: 5px;
  padding: 4px 8px;
}
#sidebar QToolButton:hover { background: #314255; }
#sidebar QToolButton:checked { background: #3b82f6; color: #ffffff; border-color: #3b82f6; }
#sidebar QToolButton#appexit:hover { background: #c0392b; border-color: #c0392b; color: #ffffff; }
#sidebar QToolButton#error_icon { color: #ff8a80; border-color: #ff8a80; font-weight: 700; }

#ctrl_panel QScrollArea, #ctrl_content { background: transparent; }
#sidebar QListWidget {
  background: #1d2733; color: #dfe6ee; border: 1px solid #314255; border-radius: 4px;
}

#panel_header { background: #ffffff; border-bottom: 1px solid #dde3ea; }
#sys_pnlname { font-size: 14pt; font-weight: 600; color: #1d2733; }
#hide_panel {
  background: transparent; border: 1px solid transparent; border-radius: 5px; padding: 3px 8px;
  color: #52606d;
}
#hide_panel:hover { background: #eef1f5; border-color: #d9dfe7; }

QFrame[role="card"] { background: #ffffff; border: 1px solid #dde3ea; border-radius: 8px; }
QFrame[role="card"] QLabel { background: transparent; }
QLabel[role="card_title"] { font-weight: 600; color: #1d2733; }
QLabel[role="panel_title"] { color: #52606d; font-size: 10.5pt; }
QLabel[role="stat_caption"] { color: #7b8794; font-size: 8.5pt; }
QLabel[role="stat_value"] { color: #1d2733; font-size: 14pt; font-weight: 600; }
QLabel[role="empty_brand"] { color: #c3ccd6; font-size: 20pt; font-weight: 600; }
QLabel[role="empty_hint"] { color: #9aa5b1; }
QLabel[role="lock_sign"] { color: #b4232a; font-weight: 600; }

#panel_area QPushButton {
  background: #ffffff; border: 1px solid #cfd6df; border-radius: 5px; padding: 5px 12px;
  color: #1d2733;
}
#panel_area QPushButton:hover { background: #eef3fb; border-color: #3b82f6; }
#panel_area QPushButton:pressed { background: #dbe7fb; }

#panel_area QPushButton[role="primary"] {
  background: #3b82f6; color: #ffffff; border-color: #3b82f6; font-weight: 600;
}
#panel_area QPushButton[role="primary"]:hover { background: #2f6fde; }
#panel_area QPushButton:checked { background: #1d2733; color: #ffffff; border-color: #1d2733; }
#panel_area QPushButton:disabled { color: #9aa5b1; border-color: #e1e6ec; }
#panel_area QLineEdit {
  background: #ffffff; border: 1px solid #cfd6df; border-radius: 4px; padding: 4px 6px;
  color: #1d2733; selection-background-color: #3b82f6;
}
#panel_area QLineEdit:focus { border-color: #3b82f6; }
#panel_area QPushButton[role="choice"] { padding: 5px 4px; }
#panel_area QLineEdit:disabled, #panel_area QLineEdit:read-only { background: #eef1f5; color: #7b8794; }
#panel_area QListWidget {
  background: #fbfcfd; border: 1px solid #dde3ea; border-radius: 4px; color: #25313d;
  selection-background-color: #3b82f6; selection-color: #ffffff;
}
#panel_area QLabel:disabled { color: #a9b3be; }
#sidebar QCheckBox:disabled { color: #5f7286; }
#sidebar QPushButton:disabled { background: #263342; color: #5f7286; }
QPlainTextEdit {
  background: #fbfcfd; border: 1px solid #dde3ea; border-radius: 4px; color: #25313d;
  font-family: "DejaVu Sans Mono", monospace; font-size: 9pt;
  selection-background-color: #3b82f6;
}
QTabBar::tab {
  background: #eef1f5; color: #52606d; border: 1px solid #dde3ea; border-bottom: none;
  border-top-left-radius: 5px; border-top-right-radius: 5px; padding: 4px 12px; margin-right: 2px;
}
QTabBar::tab:selected { background: #ffffff; color: #1d2733; font-weight: 600; }
)";

QToolButton* tool_button(const QString& text, const char* name, const QString& hint) {
    auto* b = new QToolButton;
    b->setText(text);
    b->setObjectName(QLatin1String(name));
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setAutoRaise(true);
    return b;
}

QScreen* screen_of(const QWidget* w) {
    QScreen* s = w->screen();
    return s ? s : QGuiApplication::primaryScreen();
}

} // namespace

// ---------------------------------------------------------------------------------------------

Tagentpnl::Tagentpnl(Engine& engine, QWidget* parent) : QMainWindow(parent), engine_(engine) {
    setObjectName(QStringLiteral("Tagentpnl"));
    setWindowTitle(QStringLiteral("Orvane Assist"));
    setStyleSheet(QLatin1String(kStyle));

    auto* central = new QWidget;
    auto* h = new QHBoxLayout(central);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    sidebar_ = build_sidebar();
    panel_area_ = build_panel_area();
    h->addWidget(sidebar_);
    h->addWidget(panel_area_, 1);
    setCentralWidget(central);
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setObjectName(QStringLiteral("status_line"));

    // "Enable Checking" may change by a click or by a settings read; both end here.
    connect(&engine_.reactions, &SwitchReactions::checking_changed, this, &Tagentpnl::apply_checking);
    connect(&engine_.displays, &Displays::changed, this, &Tagentpnl::show_displays);
    connect(&engine_.displays, &Displays::log_tabs_set, this, &Tagentpnl::show_log_tabs);
    refresh_assistant();
    show_log_tabs({});
    show_sidebar_panel(matrix_pnl_);
    open_panel(kNoPanel);
    resize(kSidebarWidth + kPanelWidth, kHeight);

    log_timer_.setInterval(250);
    connect(&log_timer_, &QTimer::timeout, this, &Tagentpnl::refresh_logs);
    log_timer_.start();
}

Tagentpnl::~Tagentpnl() = default;

// --- sidebar ---------------------------------------------------------------------------------

QWidget* Tagentpnl::build_sidebar() {
    auto* side = new QFrame;
    side->setObjectName(QStringLiteral("sidebar"));
    side->setFixedWidth(kSidebarWidth);
    auto* v = new QVBoxLayout(side);
    v->setContentsMargins(12, 12, 12, 10);
    v->setSpacing(10);

    auto* brand_row = new QHBoxLayout;
    auto* brand_col = new QVBoxLayout;
    brand_col->setSpacing(0);
    brand_col->addWidget(label(QStringLiteral("Orvane Assist"), "brand"));
    brand_col->addWidget(label(QStringLiteral("e-mail assistant  " ORVANE_VERSION), "brand_sub"));
    brand_row->addLayout(brand_col, 1);
    error_icon_ = tool_button(QStringLiteral("!"), "error_icon", QString());
    error_icon_->hide();
    connect(error_icon_, &QToolButton::clicked, this, &Tagentpnl::open_debug_panel);
    brand_row->addWidget(error_icon_);
    v->addLayout(brand_row);

    v->addWidget(build_status_area());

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
    connect(assistant_toggle_, &QToolButton::clicked, this,
            [this](bool on) { show_sidebar_panel(on ? ctrl_panel_ : nullptr); });
    connect(menu_toggle_, &QToolButton::clicked, this,
            [this](bool on) { show_sidebar_panel(on ? matrix_pnl_ : nullptr); });
    v->addLayout(toggles);

    ctrl_panel_ = new AssistantPanel(engine_);
    connect(ctrl_panel_, &AssistantPanel::assistant_changed, this, [this] {
        reload_panel();
        refresh_assistant();
    });
    matrix_pnl_ = build_matrix_pnl();
    v->addWidget(ctrl_panel_);
    v->addWidget(matrix_pnl_);
    v->addStretch(1);

    auto* dock_row = new QHBoxLayout;
    dock_row->addWidget(label(QStringLiteral("Status"), "dock_status_caption"));
    dock_status_ = label(QStringLiteral("Ready"), "dock_status");
    dock_row->addWidget(dock_status_, 1);
    auto* dock_box = new QWidget;
    dock_box->setObjectName(QStringLiteral("dock_status_row"));
    dock_box->setLayout(dock_row);
    dock_row->setContentsMargins(2, 0, 2, 0);
    dock_box->hide();
    v->addWidget(dock_box);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    auto* support = tool_button(QStringLiteral("Debug"), "show_support",
                                QStringLiteral("Trace and error logs"));
    connect(support, &QToolButton::clicked, this, &Tagentpnl::open_debug_panel);
    bottom->addWidget(support);
    bottom->addStretch(1);
    dock_btn_ = tool_button(QStringLiteral("\u21e5"), "dock", QStringLiteral("Dock Orvane"));
    connect(dock_btn_, &QToolButton::clicked, this, &Tagentpnl::dock_clicked);
    bottom->addWidget(dock_btn_);
    auto* minimize = tool_button(QStringLiteral("\u2013"), "minimize", QStringLiteral("Minimize"));
    connect(minimize, &QToolButton::clicked, this, &QWidget::showMinimized);
    bottom->addWidget(minimize);
    auto* appexit = tool_button(QStringLiteral("X"), "appexit",
                                QStringLiteral("Exit Orvane **all pending tasks will be lost**"));
    connect(appexit, &QToolButton::clicked, this, &QWidget::close);
    bottom->addWidget(appexit);
    v->addLayout(bottom);
    return side;
}

QWidget* Tagentpnl::build_status_area() {
    auto* area = new QFrame;
    area->setObjectName(QStringLiteral("status_area"));
    auto* g = new QGridLayout(area);
    g->setContentsMargins(10, 10, 10, 10);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(4);

    status_clock_ = new ClockFace;
    connect(status_clock_, &ClockFace::released, this, [this] {
        guarded([this] { engine_.schedule.read_now(true); });
        emit read_now_requested();
    });
    g->addWidget(status_clock_, 0, 0, 4, 1, Qt::AlignTop);

    clk_statenote_ = label(QStringLiteral("Ready"), "clk_statenote");
    clk_stateerr_ = label(QString(), "clk_stateerr");
    clk_stateerr_->setToolTip(QStringLiteral("The last dial-up error number"));
    clk_stateerr_->hide();
    clk_dialstate_ = label(QString(), "clk_dialstate");
    clk_dialstate_->setToolTip(QStringLiteral("The dial-up entry's state"));
    clk_dialstate_->hide();
    clk_count_ = label(QString(), "clk_count");
    clk_count_->setToolTip(QStringLiteral("Seconds counted while waiting for the dial-up connection"));
    clk_count_->hide();
    clk_note_ = label(QString(), "clk_note");
    clk_note_->setWordWrap(true);
    auto* dial_row = new QHBoxLayout;
    dial_row->setSpacing(6);
    dial_row->addWidget(clk_dialstate_);
    dial_row->addWidget(clk_stateerr_);
    dial_row->addWidget(clk_count_);
    dial_row->addStretch(1);
    g->addWidget(clk_statenote_, 0, 1);
    g->addLayout(dial_row, 1, 1);
    g->addWidget(clk_note_, 2, 1, 2, 1, Qt::AlignTop);
    g->setColumnStretch(1, 1);

    Sys_scroll_ = label(QStringLiteral("Idle"), "Sys_scroll");
    // Long status texts are clipped, never allowed to widen the sidebar.
    Sys_scroll_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    g->addWidget(Sys_scroll_, 4, 0, 1, 2);
    return area;
}

QFrame* Tagentpnl::build_matrix_pnl() {
    auto* f = new QFrame;
    f->setObjectName(QStringLiteral("matrix_pnl"));
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(10, 6, 10, 10);
    v->setSpacing(4);

    struct Nav {
        const char* caption;
        std::function<void()> open;
        bool by_index;
    };
    auto by_index = [this](int i) { return [this, i] { open_panel(i); }; };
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
            connect(b, &QPushButton::clicked, this,
                    [this, open = nav.open, idx = nav.by_index] { navigate(open, idx); });
            grid->addWidget(b, n / 2, n % 2);
            ++n;
        }
        bv->addLayout(grid);
        v->addWidget(box);
        return box;
    };

    group("Processing", {
                            {"Control", by_index(6), true},
                            {"OutMsg", [this] { open_support(true); }, false},
                            {"Runtime", [this] { open_support(false); }, false},
                            {"Watch", by_index(10), true},
                            {"Logs", [this] { open_log_panel(); }, false},
                        });
    checking_note_ = label(QStringLiteral("Checking is enabled: disable checking on the Assistant "
                                          "panel (Overview) before editing these settings."),
                           "checking_note", "note");
    checking_note_->setWordWrap(true);
    checking_note_->hide();
    v->addWidget(checking_note_);
    setup_group_ = group("Setup", {
                                      {"Personal", by_index(0), true},
                                      {"Assistant", by_index(1), true},
                                      {"Server", by_index(2), true},
                                      {"Company", by_index(11), true},
                                      {"Cmds", by_index(3), true},
                                  });
    data_group_ = group("Data", {
                                    {"Tasks", by_index(4), true},
                                    {"Items", by_index(5), true},
                                    {"Test", by_index(7), true},
                                });
    v->addSpacing(4);
    auto* reset = button(QStringLiteral("Manual Reset"), "danger");
    reset->setObjectName(QStringLiteral("reset"));
    connect(reset, &QPushButton::clicked, this,
            [this] { navigate([this] { manual_reset(); }, false); });
    v->addWidget(reset);
    return f;
}

void Tagentpnl::show_sidebar_panel(QWidget* which) {
    if (which == ctrl_panel_) ctrl_panel_->refresh();
    ctrl_panel_->setVisible(which == ctrl_panel_);
    matrix_pnl_->setVisible(which == matrix_pnl_);
    assistant_toggle_->setChecked(which == ctrl_panel_);
    menu_toggle_->setChecked(which == matrix_pnl_);
}

void Tagentpnl::navigate(const std::function<void()>& open, bool by_index) {
    if (by_index && wizard_visible_) return;
    show_sidebar_panel(nullptr);
    open();
}

void Tagentpnl::apply_checking(bool on) {
    setup_group_->setVisible(!on);
    data_group_->setVisible(!on);
    checking_note_->setVisible(on);
    ctrl_panel_->show_checking(on);
}

void Tagentpnl::refresh_assistant() {
    ctrl_panel_->refresh();
    apply_checking(engine_.core.settings.Ctrl_monitor);
}

void Tagentpnl::reload_panel() {
    if (auto* p = qobject_cast<PanelFrame*>(current_panel())) p->load();
}

void Tagentpnl::manual_reset() {
    guarded([this] { engine_.cycle.RECK(true); });
}

// --- panel area ------------------------------------------------------------------------------

QWidget* Tagentpnl::build_panel_area() {
    auto* area = new QFrame;
    area->setObjectName(QStringLiteral("panel_area"));
    auto* v = new QVBoxLayout(area);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* header = new QFrame;
    panel_header_ = header;
    header->setObjectName(QStringLiteral("panel_header"));
    header->setFixedHeight(52);
    auto* hh = new QHBoxLayout(header);
    hh->setContentsMargins(18, 0, 12, 0);
    sys_pnlname_ = label(QString(), "sys_pnlname");
    hh->addWidget(sys_pnlname_, 1);
    hide_panel_btn_ =
        tool_button(QStringLiteral("\u2715"), "hide_panel", QStringLiteral("Hide Current Panel"));
    connect(hide_panel_btn_, &QToolButton::clicked, this, &Tagentpnl::hide_panel);
    hh->addWidget(hide_panel_btn_);
    v->addWidget(header);

    stack_ = new QStackedWidget;
    stack_->setObjectName(QStringLiteral("main_tabset"));
    stack_->setContentsMargins(18, 16, 18, 16);
    v->addWidget(stack_, 1);

    for (int i = 0; i < kTabCount; ++i) {
        QWidget* page = nullptr;
        if (i == kNoPanel) {
            auto* empty = new QWidget;
            empty->setObjectName(QStringLiteral("no_panel"));
            auto* ev = new QVBoxLayout(empty);
            ev->addStretch(2);
            auto* b = label(QStringLiteral("Orvane Assist"), nullptr, "empty_brand");
            b->setAlignment(Qt::AlignCenter);
            ev->addWidget(b);
            auto* hint = label(QStringLiteral("Choose a panel from the menu on the left."), nullptr,
                               "empty_hint");
            hint->setAlignment(Qt::AlignCenter);
            ev->addWidget(hint);
            ev->addStretch(3);
            page = empty;
        } else {
            PanelFrame* p = make_panel(i);
            connect(p, &PanelFrame::saved, this, &Tagentpnl::refresh_assistant);
            page = p;
        }
        tab_pages_[i] = page;
        stack_->addWidget(page);
    }
    log_panel_ = build_log_panel();
    comm_panel_ = build_comm_panel();
    testpnl_ = build_testpnl();
    for (QWidget* w : {log_panel_, comm_panel_, testpnl_})
        stack_->addWidget(w);
    return area;
}

PanelFrame* Tagentpnl::make_panel(int tab_index) {
    switch (tab_index) {
    case 0:
        return new MePanel(engine_);
    case 1:
        return new AgentPanel(engine_);
    case 2:
        return new ServerPanel(engine_);
    case 3:
        return new CommandsPanel(engine_);
    case 4:
        return new TaskPanel(engine_);
    case 5:
        return new ItemPanel(engine_);
    case 6:
        return new ControlPanel(engine_);
    case 7:
        return new TestPanel(engine_);
    case 8:
        support_ = new SupportPanel(engine_);
        return support_;
    case 11:
        return new CompanyPanel(engine_);
    default:
        return new PanelFrame(QLatin1String(kPanels[tab_index].name),
                              QLatin1String(kPanels[tab_index].title));
    }
}

LogView* Tagentpnl::add_view(const LogList& log, const QString& name) {
    auto* view = new LogView(log, name);
    views_.push_back(view);
    return view;
}

QWidget* Tagentpnl::build_log_panel() {
    Logs& logs = engine_.core.logs;
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("log_panel"));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);

    // The counters of the transcripts and statistics.
    auto [stats, stats_body] = card(QString());
    auto* sh = new QHBoxLayout;
    stats_body->addLayout(sh);
    const std::pair<const char*, const char*> counters[] = {
        {"Read:", "stat_read"},       {"Sent:", "stat_sent"}, {"On Hold:", "stat_hold"},
        {"Ignored:", "stat_ignored"}, {"SMS:", "stat_sms"},   {"Trans:", "stat_trans"},
        {"Faxes:", "stat_faxes"},
    };
    for (const auto& [caption, name] : counters) {
        auto* col = new QVBoxLayout;
        col->setSpacing(0);
        col->addWidget(label(QLatin1String(caption), nullptr, "stat_caption"));
        col->addWidget(label(QStringLiteral("0"), name, "stat_value"));
        sh->addLayout(col, 1);
    }
    v->addWidget(stats);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto [warn, warn_body] = card(QStringLiteral("Warning Log"));
    warn_body->addWidget(add_view(logs.error_memo, QStringLiteral("error_memo")), 1);
    auto* clear_warn = button(QStringLiteral("Clear Warning Log"));
    connect(clear_warn, &QPushButton::clicked, this, [this] {
        engine_.core.logs.error_memo.clear();
        refresh_logs();
    });
    warn_body->addWidget(clear_warn, 0, Qt::AlignLeft);
    row->addWidget(warn, 1);
    auto [server, server_body] = card(QStringLiteral("Server Engine Log"));
    server_body->addWidget(add_view(logs.dial_text, QStringLiteral("Server_log")), 1);
    row->addWidget(server, 1);
    v->addLayout(row, 2);

    auto [master, master_body] = card(QString());
    logtab_ = new QTabBar;
    logtab_->setObjectName(QStringLiteral("logtab"));
    logtab_->setDrawBase(false);
    logtab_->setExpanding(false);
    connect(logtab_, &QTabBar::currentChanged, this, &Tagentpnl::show_log_tab);
    master_body->addWidget(logtab_);
    master_stack_ = new QStackedWidget;
    master_stack_->addWidget(add_view(logs.Agent_log, QStringLiteral("Agent_log")));
    Active_log_ = new QPlainTextEdit;
    Active_log_->setObjectName(QStringLiteral("Active_log"));
    Active_log_->setReadOnly(true);
    Active_log_->setUndoRedoEnabled(false);
    Active_log_->setLineWrapMode(QPlainTextEdit::NoWrap);
    master_stack_->addWidget(Active_log_);
    master_body->addWidget(master_stack_, 1);
    auto* mb = new QHBoxLayout;
    auto* save_master = button(QStringLiteral("Save Master Log"));
    connect(save_master, &QPushButton::clicked, this,
            [this] { guarded([this] { engine_.core.logs.save_master_log(*engine_.core.ui); }); });
    auto* clear_master = button(QStringLiteral("Clear Master Log"));
    connect(clear_master, &QPushButton::clicked, this, [this] {
        guarded([this] { engine_.core.logs.clear_master_log(*engine_.core.ui); });
        refresh_logs();
    });
    mb->addWidget(save_master);
    mb->addWidget(clear_master);
    mb->addStretch(1);
    master_body->addLayout(mb);
    v->addWidget(master, 3);

    auto* bottom = new QHBoxLayout;
    auto* save_logs = button(QStringLiteral("Save Logs"));
    connect(save_logs, &QPushButton::clicked, this,
            [this] { guarded([this] { engine_.core.logs.save_logs(); }); });
    auto* comm = button(QStringLiteral("Communication logs"));
    connect(comm, &QPushButton::clicked, this, &Tagentpnl::open_comm_logs);
    bottom->addWidget(save_logs);
    bottom->addWidget(comm);
    bottom->addStretch(1);
    v->addLayout(bottom);
    return panel;
}

QWidget* Tagentpnl::build_comm_panel() {
    Logs& logs = engine_.core.logs;
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("comm_logs"));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    auto [proc, proc_body] = card(QStringLiteral("Process Log"));
    proc_body->addWidget(add_view(logs.comm_memo, QStringLiteral("comm_memo")), 1);
    v->addWidget(proc, 1);
    auto [raw, raw_body] = card(QStringLiteral("Raw Socket Traffic Log "));
    raw_body->addWidget(add_view(logs.raw_memo, QStringLiteral("raw_memo")), 1);
    v->addWidget(raw, 1);
    auto* back = button(QStringLiteral("\u2039 Logs"));
    connect(back, &QPushButton::clicked, this, &Tagentpnl::open_log_panel);
    v->addWidget(back, 0, Qt::AlignLeft);
    return panel;
}

QWidget* Tagentpnl::build_testpnl() {
    Logs& logs = engine_.core.logs;
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("testpnl"));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);

    auto [trace, trace_body] = card(QStringLiteral("Trace Log"));
    trace_body->addWidget(add_view(logs.testmemo, QStringLiteral("testmemo")), 1);
    auto* tools = new QHBoxLayout;
    auto* testclear = new QCheckBox(QStringLiteral("Clear for each OutMsg"));
    testclear->setObjectName(QStringLiteral("testclear"));
    testclear->setChecked(logs.sw.testclear);
    connect(testclear, &QCheckBox::clicked, this, [this](bool on) {
        engine_.core.logs.set_testclear(on);
        refresh_logs();
    });
    auto* array = button(QStringLiteral("Array"));
    array->setObjectName(QStringLiteral("array"));
    array->setToolTip(QStringLiteral("Write the outbox into the trace log"));
    connect(array, &QPushButton::clicked, this, [this] {
        engine_.outbox.DumpOutbox();
        refresh_logs();
    });
    auto* trace_lists = new QCheckBox(QStringLiteral("Enable Trace"));
    trace_lists->setObjectName(QStringLiteral("support_trace"));
    trace_lists->setToolTip(QStringLiteral("The checking timer also checks the command lists every second"));
    trace_lists->setChecked(logs.sw.support_trace);
    connect(trace_lists, &QCheckBox::clicked, this, [this](bool on) { engine_.core.logs.sw.support_trace = on; });
    tools->addWidget(testclear);
    tools->addWidget(trace_lists);
    tools->addStretch(1);
    tools->addWidget(array);
    trace_body->addLayout(tools);
    v->addWidget(trace, 3);

    auto [err, err_body] = card(QStringLiteral("Error Log"));
    err_body->addWidget(add_view(logs.error_log, QStringLiteral("error_log")), 1);
    v->addWidget(err, 2);
    return panel;
}

// --- panels ----------------------------------------------------------------------------------

void Tagentpnl::show_page(QWidget* page, const QString& caption, int tab_index) {
    if (docked_ && page != tab_pages_[kNoPanel]) set_docked(false);
    tab_index_ = tab_index;
    stack_->setCurrentWidget(page);
    sys_pnlname_->setText(caption);
    // With no panel open the empty page speaks for itself; an empty title bar would not.
    panel_header_->setVisible(page != tab_pages_[kNoPanel]);
}

void Tagentpnl::open_panel(int tab_index) {
    if (tab_index < 0 || tab_index >= kTabCount) return;
    if (PanelFrame* p = panel(tab_index)) p->load();
    show_page(tab_pages_[tab_index], QLatin1String(kCaptions[tab_index]), tab_index);
}

QString Tagentpnl::panel_caption() const {
    return sys_pnlname_->text();
}

QWidget* Tagentpnl::current_panel() const {
    QWidget* w = stack_->currentWidget();
    return w == tab_pages_[kNoPanel] ? nullptr : w;
}

PanelFrame* Tagentpnl::panel(int tab_index) const {
    if (tab_index < 0 || tab_index >= kTabCount) return nullptr;
    return qobject_cast<PanelFrame*>(tab_pages_[tab_index]);
}

void Tagentpnl::open_support(bool user_options) {
    support_->show_user_options(user_options);
    open_panel(8);
}

// The log, communication and debug panels are outside the main tab set: no tab is chosen.
void Tagentpnl::open_log_panel() {
    show_page(log_panel_, QStringLiteral("Logs"), kNoPanel);
}
void Tagentpnl::open_comm_logs() {
    show_page(comm_panel_, QStringLiteral("Communication Logs"), kNoPanel);
}
void Tagentpnl::open_debug_panel() {
    show_page(testpnl_, QStringLiteral("Debug"), kNoPanel);
}

// --- modes -----------------------------------------------------------------------------------

void Tagentpnl::show_displays() {
    const Displays& d = engine_.displays;
    status_clock_->show_state(d);
    // The cycle's and the schedule's texts; what the pass writes in between stays until the
    // next of theirs.
    if (d.status_line != shown_status_) {
        shown_status_ = d.status_line;
        Sys_scroll_->setText(d.status_line);
    }
    const bool dialup = engine_.core.settings.dialup_mode;
    clk_dialstate_->setText(d.dial_state);
    clk_dialstate_->setVisible(dialup && !d.dial_state.isEmpty());
    clk_stateerr_->setText(d.dial_error);
    clk_stateerr_->setVisible(dialup && !d.dial_error.isEmpty());
    clk_count_->setText(d.wait_count);
    clk_count_->setVisible(d.dot_visible && !d.wait_count.isEmpty());
    set_working(d.working);
}

void Tagentpnl::set_working(bool running) {
    setWindowTitle(running ? QStringLiteral("Orvane [working...]")
                           : QStringLiteral("Orvane Assist"));
}

void Tagentpnl::layout_main_window() {
    refresh_assistant();
    set_docked(false);
}

void Tagentpnl::dock_clicked() {
    if (wizard_visible_) return;
    set_docked(!docked_);
}

void Tagentpnl::set_docked(bool docked) {
    docked_ = docked;
    open_panel(kNoPanel);
    panel_area_->setVisible(!docked);
    if (QWidget* row = sidebar_->findChild<QWidget*>(QStringLiteral("dock_status_row")))
        row->setVisible(docked);
    const QString hint = docked ? QStringLiteral("Undock Orvane") : QStringLiteral("Dock Orvane");
    dock_btn_->setToolTip(hint);
    dock_btn_->setStatusTip(hint);
    dock_btn_->setText(docked ? QStringLiteral("\u21e4") : QStringLiteral("\u21e5"));
    statusBar()->setProperty("docked", docked);
    statusBar()->style()->unpolish(statusBar());
    statusBar()->style()->polish(statusBar());

    const QRect avail = screen_of(this)->availableGeometry();
    // The frame around the client area, known once the window manager has framed the window.
    const QSize frame = frameGeometry().size() - geometry().size();
    if (docked) {
        const int h = qMin(kHeight, avail.height() - 2 * kDockMargin - frame.height());
        setFixedSize(kSidebarWidth, h);
        move(avail.x() + avail.width() - kDockMargin - (kSidebarWidth + frame.width()),
             avail.y() + kDockMargin);
    } else {
        setMinimumSize(kSidebarWidth + 420, 480);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        const QSize size(qMin(kSidebarWidth + kPanelWidth, avail.width() - frame.width()),
                         qMin(kHeight, avail.height() - frame.height()));
        resize(size);
        QRect r(QPoint(0, 0), size + frame);
        r.moveCenter(avail.center());
        move(r.topLeft());
    }
}

// --- status ----------------------------------------------------------------------------------

void Tagentpnl::show_wait(const QString& activity) {
    wait_activity_->setText(activity);
    Wait_panel_->show();
    // Shown before long work on the one thread; paint it now, the loop will not get to it.
    Wait_panel_->repaint();
}

void Tagentpnl::hide_wait() {
    Wait_panel_->hide();
}

void Tagentpnl::set_status_text(const QString& text) {
    Sys_scroll_->setText(text);
}

void Tagentpnl::set_status_note(const QString& text) {
    clk_note_->setText(text);
    dock_status_->setText(text);
}

void Tagentpnl::show_mail_activity(UiPort::MailIcon icon) {
    // The connection picture of the clock area, as a word.
    switch (icon) {
    case UiPort::MailIcon::Get: clk_statenote_->setText(QStringLiteral("Receiving")); break;
    case UiPort::MailIcon::Process: clk_statenote_->setText(QStringLiteral("Processing")); break;
    case UiPort::MailIcon::Send: clk_statenote_->setText(QStringLiteral("Sending")); break;
    case UiPort::MailIcon::NotConnected: clk_statenote_->setText(QStringLiteral("Ready")); break;
    }
}

void Tagentpnl::show_error_icon(const QString& hint) {
    error_icon_->setToolTip(hint);
    error_icon_->setStatusTip(hint);
    error_icon_->show();
}

// --- logs ------------------------------------------------------------------------------------

void Tagentpnl::show_log_tabs(const QStringList& roster_names) {
    const QSignalBlocker block(logtab_);
    while (logtab_->count() > 0)
        logtab_->removeTab(0);
    for (const QString& t : Logs::log_tabs(roster_names))
        logtab_->addTab(t);
    logtab_->setCurrentIndex(0);
    master_stack_->setCurrentIndex(0);
}

void Tagentpnl::show_log_tab(int index) {
    if (index <= 0) {
        master_stack_->setCurrentIndex(0);
        return;
    }
    const LogList& master = engine_.core.logs.Agent_log;
    Active_log_->clear();
    show_lines(*Active_log_, engine_.core.logs.master_log_view(logtab_->tabText(index)));
    active_log_revision_ = master.revision();
    master_stack_->setCurrentWidget(Active_log_);
}

void Tagentpnl::refresh_logs() {
    for (LogView* v : views_)
        v->refresh();
    const int tab = logtab_->currentIndex();
    if (tab > 0 && engine_.core.logs.Agent_log.revision() != active_log_revision_)
        show_log_tab(tab);
}

// --- actions ---------------------------------------------------------------------------------

void Tagentpnl::guarded(const std::function<void()>& work) {
    ui::guarded(engine_, work);
}

void Tagentpnl::closeEvent(QCloseEvent* event) {
    if (engine_.FormClose())
        event->accept();
    else
        event->ignore();
}

} // namespace orv::ui
