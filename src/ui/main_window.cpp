/*
 * Builds the main window and routes what happens in it between the sidebar, the panels, the tray,
 * the wizard and the engine's doors. Each change of page ends in show_page(): open_panel() brings
 * it the tab pages, while the log, communication, debug and self-test pages have openers of their
 * own. The engine's state arrives through WindowDoor's signals, but the logs are polled by a
 * timer. An open wizard changes what the empty panel area shows and whether docking is allowed, so
 * follow_wizard() brings the window in line after each change of the wizard.
 */
#include "ui/main_window.h"

#include "assist/engine.h"
#include "setup/installer.h"
#include "ui/agent_panel.h"
#include "ui/commands_panel.h"
#include "ui/company_panel.h"
#include "ui/control_panel.h"
#include "ui/docking.h"
#include "ui/item_panel.h"
#include "ui/log_panels.h"
#include "ui/me_panel.h"
#include "ui/self_test_card.h"
#include "ui/self_test_group.h"
#include "ui/server_panel.h"
#include "ui/sidebar.h"
#include "ui/start_page.h"
#include "ui/status_area.h"
#include "ui/style_sheet.h"
#include "ui/task_panel.h"
#include "ui/test_panel.h"
#include "ui/tray.h"
#include "ui/watch_panel.h"
#include "ui/widgets.h"
#include "ui/wizard_pad.h"
#include "ui/wizard_panel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orv::ui {

namespace {

// Captions of the panel name label, by main tab index.
const std::array<const char*, Tagentpnl::kTabCount> kCaptions = {
    "Me",       "Agent", "Server",   "Cmds/Vars", "Tasks", "Item",
    "Controls", "Test",  "Settings", "",          "Watch", "Company",
};

} // namespace

// ---------------------------------------------------------------------------------------------

Tagentpnl::Tagentpnl(Engine& engine, Installer& installer, QWidget* parent)
    : QMainWindow(parent), engine_(engine), installer_(installer), doors_(engine.doors()) {
    setObjectName(QStringLiteral("Tagentpnl"));
    setWindowTitle(QStringLiteral("Orvane Assist"));
    setStyleSheet(window_style_sheet());

    auto* central = new QWidget;
    auto* h = new QHBoxLayout(central);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // The sidebar has to exist before connect_sidebar(), and both it and the panel area before the
    // first open_panel() below, which sets the stack and the header.
    sidebar_ = new Sidebar(doors_.roster, kSidebarWidth);
    connect_sidebar();
    panel_area_ = build_panel_area();
    h->addWidget(sidebar_);
    h->addWidget(panel_area_, 1);
    setCentralWidget(central);
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setObjectName(QStringLiteral("status_line"));

    // "Enable Checking" may change by a click or by a settings read; both end here.
    connect(&doors_.window, &WindowDoor::checking_changed, sidebar_, &Sidebar::apply_checking);
    // show_displays() also writes to tray_, which is made further down, so nothing in between may
    // set off this signal.
    connect(&doors_.window, &WindowDoor::displays_changed, this, &Tagentpnl::show_displays);
    connect(&doors_.window, &WindowDoor::log_tabs_set, this, &Tagentpnl::show_log_tabs);
    refresh_assistant();
    // No roster is known here, so the tabs start from an empty one; log_tabs_set brings the names
    // later.
    show_log_tabs({});
    sidebar_->show_menu();
    open_panel(Panel::None);
    resize(kSidebarWidth + kPanelWidth, kHeight);

    tray_ = new Tray(this);
    connect(tray_, &Tray::read_now_requested, this,
            [this] { guarded(doors_.window, [this] { doors_.window.read_now(); }); });
    connect(tray_, &Tray::show_requested, this, &Tagentpnl::bring_to_front);

    // The keys of the window itself; the navigation buttons carry their own.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &Tagentpnl::hide_panel);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this,
            [this] { guarded(doors_.window, [this] { doors_.window.read_now_from_clock(); }); });

    // Four times a second. A tick costs little while the logs stand still, because each view first
    // compares revisions.
    log_timer_.setInterval(250);
    connect(&log_timer_, &QTimer::timeout, this, &Tagentpnl::refresh_logs);
    log_timer_.start();

    // A child of the window but in no layout, so it has to be placed by hand: in follow_wizard()
    // and after every resize.
    pad_ = new WizardPad(this);
    Wizard& wizard = installer_.wizard;
    connect(pad_, &QPushButton::clicked, this,
            [this] { guarded(doors_.wizard, [this] { installer_.wizard.back_pad(); }); });
    connect(&wizard, &Wizard::panel_requested, this, &Tagentpnl::open_panel);
    connect(&wizard, &Wizard::changed, this, &Tagentpnl::follow_wizard);
    connect(&wizard, &Wizard::quit_requested, this, &Tagentpnl::quit_now);
    // Once start-up is over, or the checking timer it starts last would run under the wizard.
    connect(&doors_.window, &WindowDoor::wizard_requested, this, [this] {
        // A zero timer runs from the event loop, after the code that raised the signal has
        // returned. With this as its context, the call is dropped if the window is gone by then.
        QTimer::singleShot(0, this, [this] {
            guarded(doors_.wizard, [this] { installer_.wizard.open_on_first_run(); });
        });
    });
    // The wizard's present state has to be read once, as changed tells only of what comes later.
    follow_wizard();
}

Tagentpnl::~Tagentpnl() = default;

const Doors& Tagentpnl::doors() const {
    return doors_;
}

Notifier& Tagentpnl::notifier() const {
    // The tray is made in the constructor and owned by the window, so the reference is good for as
    // long as the window lives.
    return *tray_;
}

void Tagentpnl::bring_to_front() {
    // Brings back a hidden or minimized window; raise() and activateWindow() alone would leave it
    // out of sight.
    showNormal();
    raise();
    activateWindow();
}

void Tagentpnl::connect_sidebar() {
    connect(sidebar_->status_area(), &StatusArea::clock_released, this, [this] {
        guarded(doors_.window, [this] { doors_.window.read_now_from_clock(); });
        emit read_now_requested();
    });
    connect(sidebar_->status_area(), &StatusArea::failure_clicked, this,
            &Tagentpnl::open_log_panel);
    connect(sidebar_, &Sidebar::panel_requested, this, &Tagentpnl::open_panel);
    connect(sidebar_, &Sidebar::support_requested, this, &Tagentpnl::open_support);
    connect(sidebar_, &Sidebar::logs_requested, this, &Tagentpnl::open_log_panel);
    connect(sidebar_, &Sidebar::debug_requested, this, &Tagentpnl::open_debug_panel);
    connect(sidebar_, &Sidebar::reset_requested, this, &Tagentpnl::manual_reset);
    connect(sidebar_, &Sidebar::dock_requested, this, &Tagentpnl::dock_clicked);
    connect(sidebar_, &Sidebar::minimize_requested, this, &QWidget::showMinimized);
    // Goes through closeEvent(), so the engine can still refuse, unlike quit_now().
    connect(sidebar_, &Sidebar::exit_requested, this, &QWidget::close);
    connect(sidebar_, &Sidebar::assistant_changed, this, [this] {
        reload_panel();
        refresh_assistant();
    });
}

void Tagentpnl::refresh_assistant() {
    sidebar_->refresh_assistant(doors_.window.checking());
}

void Tagentpnl::reload_panel() {
    // The cast gives null for no panel and for the log panels, which are not PanelFrames and have
    // nothing to load.
    if (auto* p = qobject_cast<PanelFrame*>(current_panel())) p->load();
}

void Tagentpnl::manual_reset() {
    guarded(doors_.window, [this] { doors_.window.manual_reset(); });
}

void Tagentpnl::set_wizard_visible(bool visible) {
    // The window's own copy, read by the start page's handler and by dock_clicked() to turn clicks
    // away while the wizard is open.
    wizard_visible_ = visible;
    sidebar_->set_wizard_visible(visible);
}

// Runs on every change of the wizard, so each step has to bear repeating: it sets the whole state
// anew, and only the move to the front depends on what was there before.
void Tagentpnl::follow_wizard() {
    const Wizard& wizard = installer_.wizard;
    set_wizard_visible(wizard.open());
    // The pad is given no step below 1, even when the wizard's shown step is 0.
    pad_->set_step(std::max(1, wizard.shown_step()));
    pad_->setVisible(wizard.open() && wizard.pad_shown());
    if (pad_->isVisible()) pad_->place();
    // The wizard comes to the front when it opens and when the owner comes back from a panel.
    const bool front = wizard.open() && !wizard.pad_shown();
    // Acts only when the wizard passes from not in front to in front. On the first such change the
    // empty panel is asked for and show_page() puts the wizard page there; on the next,
    // wizard_in_front_ is already true and the page stays as it is. Without that memory each
    // change of the wizard would close the panel the owner has open.
    if (front && !wizard_in_front_) open_panel(Panel::None);
    wizard_in_front_ = front;
    // The server panel's frame the wizard points the owner to.
    if (PanelFrame* server = panel(Panel::Server)) {
        const Wizard::Frame marked = wizard.marked_frame();
        const std::pair<const char*, Wizard::Frame> frames[] = {
            {"server_pop", Wizard::Frame::Pop3},
            {"server_smtp", Wizard::Frame::Smtp},
            {"server_connection", Wizard::Frame::Connection}};
        // All three frames are set each time, so an old mark goes when the wizard moves on: from
        // Pop3 to Smtp, "server_pop" is turned off and "server_smtp" on. A closed wizard clears
        // them all.
        for (const auto& [name, frame] : frames) {
            QWidget* w = server->findChild<QWidget*>(QLatin1String(name));
            const bool on = wizard.open() && marked == frame;
            if (w) set_style_flag(w, "marked", on);
        }
    }
}

void Tagentpnl::quit_now() {
    hide();
    // Ends the event loop directly. No close event is sent, so engine_.FormClose() is not asked
    // through closeEvent().
    QCoreApplication::exit(0);
}

void Tagentpnl::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Resizing moves the window's edges but not the pad, which no layout manages.
    if (pad_ && pad_->isVisible()) pad_->place();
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
    hh->addWidget(sys_pnlname_);
    // The Ignored policy below keeps a long title from setting a least width for the window.
    sys_pnltitle_ = label(QString(), "sys_pnltitle", "panel_title");
    // Only a narrow window cuts it: the hint holds it whole.
    sys_pnltitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    sys_pnltitle_->setProperty("elides", true);
    hh->addSpacing(10);
    hh->addWidget(sys_pnltitle_, 1, Qt::AlignVCenter);
    hide_panel_btn_ =
        tool_button(QStringLiteral("\u2715"), "hide_panel", QStringLiteral("Hide Current Panel"));
    connect(hide_panel_btn_, &QToolButton::clicked, this, &Tagentpnl::hide_panel);
    hh->addWidget(hide_panel_btn_);
    v->addWidget(header);

    stack_ = new QStackedWidget;
    stack_->setObjectName(QStringLiteral("main_tabset"));
    stack_->setContentsMargins(18, 16, 18, 16);
    v->addWidget(stack_, 1);

    // The index is the Panel value, so tab_pages_[int(p)] is the page of p; show_page() and
    // panel() rely on that.
    for (int i = 0; i < kTabCount; ++i) {
        QWidget* page = nullptr;
        if (Panel(i) == Panel::None) {
            start_page_ = new StartPage(doors_.window);
            // The steps are the navigation's own buttons: the same rules hold for them.
            connect(start_page_, &StartPage::panel_requested, this, [this](Panel p) {
                if (!wizard_visible_) open_panel(p);
            });
            page = start_page_;
        } else {
            PanelFrame* p = make_panel(Panel(i));
            // A save may change what the sidebar shows of the Assistant.
            connect(p, &PanelFrame::saved, this, &Tagentpnl::refresh_assistant);
            page = p;
        }
        tab_pages_[i] = page;
        stack_->addWidget(page);
    }
    // These pages are in the stack but not in tab_pages_, so panel() can't find them and
    // open_panel() can't open them. Their pointers are handed to show_page() instead.
    log_panel_ = new LogPanel(doors_.logs);
    connect(log_panel_, &LogPanel::comm_logs_requested, this, &Tagentpnl::open_comm_logs);
    comm_panel_ = new CommLogsPanel(doors_.logs);
    connect(comm_panel_, &CommLogsPanel::back_requested, this, &Tagentpnl::open_log_panel);
    testpnl_ = new DebugPanel(doors_.logs);
    wizard_page_ = new WizardPanel(installer_, doors_);
    auto* etest = new PanelFrame(QStringLiteral("etest_page"),
                                 QStringLiteral("Four real messages through the Assistant's "
                                                "servers; the next mail check reads the last"));
    etest->body()->addWidget(
        new SelfTestGroup(installer_.self_test, installer_.state, doors_.self_test));
    etest->body()->addStretch(1);
    self_test_page_ = etest;
    // Adding a page to the stack also gives it its owner; until then these widgets have no parent.
    for (QWidget* w : std::initializer_list<QWidget*>{log_panel_, comm_panel_, testpnl_,
                                                      wizard_page_, self_test_page_})
        stack_->addWidget(w);
    return area;
}

// Makes a new panel at each call, with just the doors it works through. The caller has to put it
// in the stack, which then owns it.
PanelFrame* Tagentpnl::make_panel(Panel which) {
    switch (which) {
    case Panel::Me:
        return new MePanel(doors_.me);
    case Panel::Agent:
        return new AgentPanel(doors_.agent);
    case Panel::Server:
        return new ServerPanel(doors_.server);
    case Panel::Commands:
        return new CommandsPanel(doors_.commands, doors_.person);
    case Panel::Tasks:
        return new TaskPanel(doors_.tasks, doors_.templates, doors_.help, doors_.person);
    case Panel::Item:
        return new ItemPanel(doors_.items, doors_.person.dialogs());
    case Panel::Controls:
        return new ControlPanel(doors_.controls);
    case Panel::Test:
        return new TestPanel(doors_.test, doors_.help);
    case Panel::Support: {
        // support_ and etest_card_ are kept as members because open_support() changes them later,
        // so this case has to have run before it.
        support_ = new SupportPanel(doors_.support, doors_.gateways, doors_.person.dialogs());
        // After the interface options.
        etest_card_ = new SelfTestCard(installer_, doors_);
        connect(etest_card_, &SelfTestCard::test_requested, this, &Tagentpnl::open_self_test);
        support_->body()->insertWidget(1, etest_card_);
        return support_;
    }
    case Panel::Company:
        return new CompanyPanel(doors_.company);
    case Panel::Watch:
        return new WatchPanel(doors_.watch);
    case Panel::None:
        break;
    }
    // The empty panel area is the start page, made apart.
    return nullptr;
}

// The order of the steps matters. The wizard page takes the empty page's place first, so that all
// later tests see the page that will really show; the tests on the page being left must come
// before the stack is switched.
void Tagentpnl::show_page(QWidget* page, const QString& caption, Panel tab) {
    // An open wizard stands behind every panel: closing the panel shows it again.
    if (page == tab_pages_[int(Panel::None)] && installer_.wizard.open() &&
        !installer_.wizard.pad_shown())
        page = wizard_page_;
    // A docked window has no panel area, so a real page undocks it first. Opening Me while docked
    // runs set_docked(false), which comes back here with the empty page; docked_ is false by then,
    // so it goes no deeper, and Me is shown after it returns.
    if (docked_ && page != tab_pages_[int(Panel::None)]) set_docked(false);
    // Leaving the self-test's own page closes the test; the wizard's stays with the wizard.
    if (stack_->currentWidget() == self_test_page_ && page != self_test_page_ &&
        !installer_.wizard.open())
        installer_.self_test.close();
    open_tab_ = tab;
    // Has to be read before the switch below, after which the two would always be equal.
    const bool changed = stack_->currentWidget() != page;
    stack_->setCurrentWidget(page);
    // No slide for a page that is already showing, for the empty page, or while the window is
    // hidden, as it is during construction.
    if (changed && page != tab_pages_[int(Panel::None)] && isVisible() &&
        doors_.window.sliding_panels())
        slide_in(page);
    sys_pnlname_->setText(caption);
    // Pages that are not PanelFrames, such as the logs, have a caption but no title.
    const auto* frame = qobject_cast<const PanelFrame*>(page);
    sys_pnltitle_->setText(frame ? frame->title() : QString());
    sys_pnltitle_->setToolTip(sys_pnltitle_->text());
    // With no panel open the empty page speaks for itself; an empty title bar would not. The
    // wizard has a title of its own.
    panel_header_->setVisible(page != tab_pages_[int(Panel::None)] && page != wizard_page_);
    // Read again at every showing, as its contents may have changed behind a panel.
    if (page == start_page_) start_page_->refresh();
}

void Tagentpnl::slide_in(QWidget* page) {
    // Down from above the panel area into its place; the area clips what is still above it.
    auto* slide = new QPropertyAnimation(page, "pos", page);
    slide->setObjectName(QStringLiteral("panel_slide"));
    // The page's place is known only after the stack has made it current. A page 500 high at y 16
    // starts at y -484 and slides down to 16.
    const QPoint place = page->pos();
    slide->setStartValue(QPoint(place.x(), place.y() - page->height()));
    slide->setEndValue(place);
    slide->setDuration(220);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    // The animation deletes itself at its end; being a child of the page, it also goes if the page
    // is deleted first.
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void Tagentpnl::open_panel(Panel which) {
    const int i = int(which);
    // Panel values also arrive by signal, and one outside the tabs would index past tab_pages_ and
    // kCaptions.
    if (i < 0 || i >= kTabCount) return;
    // Loaded before it is shown, so the panel comes up with present values. This happens on every
    // opening, even when the panel is already the current one.
    if (PanelFrame* p = panel(which)) p->load();
    show_page(tab_pages_[i], QLatin1String(kCaptions[i]), which);
}

QString Tagentpnl::panel_caption() const {
    return sys_pnlname_->text();
}

QWidget* Tagentpnl::current_panel() const {
    QWidget* w = stack_->currentWidget();
    // The empty page and the wizard count as no panel, so callers have one null test for both.
    return w == tab_pages_[int(Panel::None)] || w == wizard_page_ ? nullptr : w;
}

PanelFrame* Tagentpnl::panel(Panel which) const {
    const int i = int(which);
    if (i < 0 || i >= kTabCount) return nullptr;
    return qobject_cast<PanelFrame*>(tab_pages_[i]);
}

void Tagentpnl::open_self_test() {
    guarded(doors_.self_test, [this] { installer_.self_test.open(); });
    // The page has no tab of its own, hence Panel::None. Leaving it closes the test again in
    // show_page(), unless the wizard is open.
    show_page(self_test_page_, QStringLiteral("Email Engine Test"), Panel::None);
}

void Tagentpnl::open_support(bool user_options) {
    // One panel serves both sets of options, so the choice is made before it opens. Opening
    // Panel::Support straight through open_panel() keeps the choice made last.
    support_->show_user_options(user_options);
    // The card belongs with the Runtime settings; OutMsg fills the panel on its own.
    etest_card_->setVisible(!user_options);
    open_panel(Panel::Support);
}

// The log, communication and debug panels are outside the main tab set: no tab is chosen.
void Tagentpnl::open_log_panel() {
    // Nothing is loaded here: the timer refreshes the log panels even while they are hidden.
    show_page(log_panel_, QStringLiteral("Logs"), Panel::None);
}
void Tagentpnl::open_comm_logs() {
    show_page(comm_panel_, QStringLiteral("Communication Logs"), Panel::None);
}
void Tagentpnl::open_debug_panel() {
    show_page(testpnl_, QStringLiteral("Debug"), Panel::None);
}

// --- modes -----------------------------------------------------------------------------------

void Tagentpnl::show_displays() {
    const Displays& d = doors_.window.displays();
    StatusArea* status = sidebar_->status_area();
    // The status area goes first, because the tray then takes its state from it.
    status->show_displays(d, doors_.window.dialup_mode());
    // A failure of the pass takes the place of the status line in the tray.
    tray_->show_state(status->state(), d.pass.failure.isEmpty() ? d.status_line : d.pass.failure);
    set_working(d.working);
}

void Tagentpnl::set_working(bool running) {
    setWindowTitle(running ? QStringLiteral("Orvane [working...]")
                           : QStringLiteral("Orvane Assist"));
}

void Tagentpnl::layout_main_window() {
    refresh_assistant();
    // Run even when the window is not docked: it also closes the open panel and gives
    // dock_window() the sizes again.
    set_docked(false);
}

void Tagentpnl::dock_clicked() {
    // With the wizard in front, show_page() would put its page in for the empty one and undock the
    // window in the middle of docking.
    if (wizard_visible_) return;
    set_docked(!docked_);
}

void Tagentpnl::set_docked(bool docked) {
    // Set before open_panel(), which reads it in show_page(). If undocking left it true until
    // later, the wizard page would call for undocking again and again.
    docked_ = docked;
    // Docking and undocking both close the open panel, so a caller that wants a page has to show
    // it afterwards.
    open_panel(Panel::None);
    panel_area_->setVisible(!docked);
    sidebar_->set_docked(docked);
    dock_window(*this, docked, WindowSize{kSidebarWidth, kPanelWidth, kHeight});
}

// --- status ----------------------------------------------------------------------------------

void Tagentpnl::show_wait(const QString& activity) {
    sidebar_->show_wait(activity);
}

void Tagentpnl::hide_wait() {
    sidebar_->hide_wait();
}

void Tagentpnl::set_status_text(const QString& text) {
    sidebar_->status_area()->set_status_text(text);
}

void Tagentpnl::set_status_note(const QString& text) {
    sidebar_->set_status_note(text);
}

void Tagentpnl::show_mail_activity(MailIcon icon) {
    StatusArea* status = sidebar_->status_area();
    status->show_mail_activity(icon);
    // The state is read after the status area has taken the new icon, so the tray shows the same
    // one.
    tray_->show_state(status->state(), doors_.window.displays().status_line);
}

void Tagentpnl::show_error_icon(const QString& hint) {
    sidebar_->show_error_icon(hint);
}

// --- logs ------------------------------------------------------------------------------------

void Tagentpnl::show_log_tabs(const QStringList& roster_names) {
    log_panel_->show_log_tabs(roster_names);
}

void Tagentpnl::refresh_logs() {
    // Goes over all three panels, shown or not, so that each is up to date when it opens.
    for (LogViewsPanel* p :
         std::initializer_list<LogViewsPanel*>{log_panel_, comm_panel_, testpnl_})
        p->refresh();
}

// --- actions ---------------------------------------------------------------------------------

void Tagentpnl::closeEvent(QCloseEvent* event) {
    // The engine decides: on false the event is ignored and the window stays open. It is asked
    // again at each attempt to close.
    if (engine_.FormClose())
        event->accept();
    else
        event->ignore();
}

} // namespace orv::ui
