/*
 * Builds three panels of log views over one LogsDoor and brings them up to date when asked. Each
 * constructor lays out its cards and gets its views from add_view, which records them in the base
 * class so that one refresh() reaches them all. The logs push nothing to the panels: a caller has
 * to run refresh(), and the buttons that change a log run it themselves. LogPanel adds the
 * counters and the master log tabs, where the tabs after the first show selected lines in a plain
 * text edit that follows the master log by its revision.
 */
#include "ui/log_panels.h"

#include "assist/doors/logs_door.h"
#include "core/logs.h"
#include "ui/log_view.h"
#include "ui/panel_frame.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace orv::ui {

LogViewsPanel::LogViewsPanel(LogsDoor& door, const char* object_name, QWidget* parent)
    : QWidget(parent), door_(door) {
    setObjectName(QLatin1String(object_name));
}

// The view is made without a parent, and the layout or stack the caller puts it in takes
// ownership; views_ keeps plain pointers for refresh(). The view holds a reference to the log, so
// the log has to outlive the panel.
LogView* LogViewsPanel::add_view(const LogList& log, const QString& name) {
    auto* view = new LogView(log, name);
    views_.push_back(view);
    return view;
}

// Cheap enough to run often, since a view whose log has the revision it last showed returns at
// once.
void LogViewsPanel::refresh() {
    for (LogView* v : views_)
        v->refresh();
}

// --- logs ------------------------------------------------------------------------------------

LogPanel::LogPanel(LogsDoor& door, QWidget* parent) : LogViewsPanel(door, "log_panel", parent) {
    auto* v = new QVBoxLayout(scrolling_content(this));
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);

    // The counters of the transcripts and statistics.
    auto [stats, stats_body] = card(QString());
    auto* sh = new QHBoxLayout;
    stats_body->addLayout(sh);
    // The order must match door_.message_counts(), because refresh() pairs the two by index: its
    // third string goes to "On Hold:". A new counter needs its place in both.
    const std::pair<const char*, const char*> counters[] = {
        {"Read:", "stat_read"},       {"Sent:", "stat_sent"}, {"On Hold:", "stat_hold"},
        {"Ignored:", "stat_ignored"}, {"SMS:", "stat_sms"},   {"Trans:", "stat_trans"},
        {"Faxes:", "stat_faxes"},
    };
    for (const auto& [caption, name] : counters) {
        auto* col = new QVBoxLayout;
        col->setSpacing(0);
        col->addWidget(label(QLatin1String(caption), nullptr, "stat_caption"));
        counts_.push_back(label(QStringLiteral("0"), name, "stat_value"));
        col->addWidget(counts_.back());
        sh->addLayout(col, 1);
    }
    v->addWidget(stats);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto [warn, warn_body] = card(QStringLiteral("Warning Log"));
    warn_body->addWidget(add_view(door_.log(LogKind::Warning), QStringLiteral("error_memo")), 1);
    auto* clear_warn = button(QStringLiteral("Clear Warning Log"));
    // The refresh empties the view at once instead of at the window's next timer tick.
    connect(clear_warn, &QPushButton::clicked, this, [this] {
        door_.clear_warnings();
        refresh();
    });
    warn_body->addWidget(clear_warn, 0, Qt::AlignLeft);
    row->addWidget(warn, 1);
    auto [server, server_body] = card(QStringLiteral("Server Engine Log"));
    server_body->addWidget(add_view(door_.log(LogKind::Server), QStringLiteral("Server_log")), 1);
    row->addWidget(server, 1);
    v->addLayout(row, 2);

    auto [master, master_body] = card(QString());
    logtab_ = new QTabBar;
    logtab_->setObjectName(QStringLiteral("logtab"));
    logtab_->setDrawBase(false);
    logtab_->setExpanding(false);
    // The bar has no tabs yet, so no signal can reach show_log_tab() before the stack and
    // Active_log_ are made below.
    connect(logtab_, &QTabBar::currentChanged, this, &LogPanel::show_log_tab);
    master_body->addWidget(logtab_);
    master_stack_ = new QStackedWidget;
    // Page 0 is the whole master log and follows it as any other LogView. Page 1 is shared by the
    // Assistants' tabs.
    master_stack_->addWidget(add_view(door_.log(LogKind::Master), QStringLiteral("Agent_log")));
    // Not a LogView, as its lines are a selection and not a LogList of their own. It is therefore
    // not in views_, and LogPanel::refresh() has to look after it.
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
            [this] { guarded(door_, [this] { door_.save_master_log(); }); });
    auto* clear_master = button(QStringLiteral("Clear Master Log"));
    // Clearing moves the log's revision, so this refresh also reads an Assistant's tab again when
    // one is chosen.
    connect(clear_master, &QPushButton::clicked, this, [this] {
        guarded(door_, [this] { door_.clear_master_log(); });
        refresh();
    });
    mb->addWidget(save_master);
    mb->addWidget(clear_master);
    mb->addStretch(1);
    master_body->addLayout(mb);
    v->addWidget(master, 3);

    auto* bottom = new QHBoxLayout;
    auto* save_logs = button(QStringLiteral("Save Logs"));
    connect(save_logs, &QPushButton::clicked, this,
            [this] { guarded(door_, [this] { door_.save_logs(); }); });
    auto* comm = button(QStringLiteral("Communication logs"));
    connect(comm, &QPushButton::clicked, this, &LogPanel::comm_logs_requested);
    bottom->addWidget(save_logs);
    bottom->addWidget(comm);
    bottom->addStretch(1);
    v->addLayout(bottom);
}

void LogPanel::show_log_tabs(const QStringList& roster_names) {
    // Removing and adding tabs moves the current index, which would run show_log_tab() on a
    // half-built bar. With the signal blocked, the stack has to be set back to page 0 by hand at
    // the end.
    const QSignalBlocker block(logtab_);
    while (logtab_->count() > 0)
        logtab_->removeTab(0);
    for (const QString& t : Logs::log_tabs(roster_names))
        logtab_->addTab(t);
    logtab_->setCurrentIndex(0);
    master_stack_->setCurrentIndex(0);
}

void LogPanel::show_log_tab(int index) {
    // QTabBar gives -1 when it has no tab; that counts as the whole master log too.
    if (index <= 0) {
        master_stack_->setCurrentIndex(0);
        return;
    }
    const LogList& master = door_.log(LogKind::Master);
    // show_lines() keeps a view at its end only when it is there already. An emptied view is, so
    // the new tab opens at its last line and not at the old tab's scroll position.
    Active_log_->clear();
    show_lines(*Active_log_, door_.master_log_view(logtab_->tabText(index)));
    // Remembers which state of the master log these lines came from: taken at revision 7, they
    // stay until refresh() finds another number.
    active_log_revision_ = master.revision();
    master_stack_->setCurrentWidget(Active_log_);
}

void LogPanel::refresh() {
    LogViewsPanel::refresh();
    const QStringList counts = door_.message_counts();
    // Stops at the shorter of the two lists: with five strings for the seven labels, the last two
    // keep their text.
    for (std::size_t i = 0; i < counts_.size() && i < std::size_t(counts.size()); ++i)
        counts_[i]->setText(counts[qsizetype(i)]);
    const int tab = logtab_->currentIndex();
    // Tab 0 needs nothing here, since the base class has already refreshed its LogView. For the
    // others the lines are selected again only after the master log has moved.
    if (tab > 0 && door_.log(LogKind::Master).revision() != active_log_revision_) show_log_tab(tab);
}

// --- communication logs ----------------------------------------------------------------------

CommLogsPanel::CommLogsPanel(LogsDoor& door, QWidget* parent)
    : LogViewsPanel(door, "comm_logs", parent) {
    auto* v = new QVBoxLayout(scrolling_content(this));
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    auto [proc, proc_body] = card(QStringLiteral("Process Log"));
    proc_body->addWidget(add_view(door_.log(LogKind::Process), QStringLiteral("comm_memo")), 1);
    v->addWidget(proc, 1);
    auto [raw, raw_body] = card(QStringLiteral("Raw Socket Traffic Log "));
    raw_body->addWidget(add_view(door_.log(LogKind::Raw), QStringLiteral("raw_memo")), 1);
    v->addWidget(raw, 1);
    auto* back = button(QStringLiteral("\u2039 Logs"));
    // The panel doesn't know the stack it stands in, so it asks by signal and the window changes
    // the page.
    connect(back, &QPushButton::clicked, this, &CommLogsPanel::back_requested);
    v->addWidget(back, 0, Qt::AlignLeft);
}

// --- debug -----------------------------------------------------------------------------------

DebugPanel::DebugPanel(LogsDoor& door, QWidget* parent) : LogViewsPanel(door, "testpnl", parent) {
    auto* v = new QVBoxLayout(scrolling_content(this));
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);

    auto [trace, trace_body] = card(QStringLiteral("Trace Log"));
    trace_body->addWidget(add_view(door_.log(LogKind::Trace), QStringLiteral("testmemo")), 1);
    auto* tools = new QHBoxLayout;
    auto* testclear = new QCheckBox(QStringLiteral("Clear for each OutMsg"));
    testclear->setObjectName(QStringLiteral("testclear"));
    testclear->setChecked(door_.clear_trace_each_outmsg());
    // clicked comes from the user and not from setChecked(), so showing the door's setting above
    // never writes it back.
    connect(testclear, &QCheckBox::clicked, this, [this](bool on) {
        door_.set_clear_trace_each_outmsg(on);
        refresh();
    });
    auto* array = button(QStringLiteral("Array"));
    array->setObjectName(QStringLiteral("array"));
    array->setToolTip(QStringLiteral("Write the outbox into the trace log"));
    // The outbox goes into the trace log, and the refresh shows it in the view above at once.
    connect(array, &QPushButton::clicked, this, [this] {
        door_.dump_outbox();
        refresh();
    });
    auto* trace_lists = new QCheckBox(QStringLiteral("Enable Trace"));
    trace_lists->setObjectName(QStringLiteral("support_trace"));
    trace_lists->setToolTip(
        QStringLiteral("The checking timer also checks the command lists every second"));
    trace_lists->setChecked(door_.trace_lists());
    connect(trace_lists, &QCheckBox::clicked, this, [this](bool on) { door_.set_trace_lists(on); });
    tools->addWidget(testclear);
    tools->addWidget(trace_lists);
    tools->addStretch(1);
    tools->addWidget(array);
    trace_body->addLayout(tools);
    v->addWidget(trace, 3);

    auto [err, err_body] = card(QStringLiteral("Error Log"));
    err_body->addWidget(add_view(door_.log(LogKind::Error), QStringLiteral("error_log")), 1);
    // Spare height is shared 3 to 2 between the trace and error cards.
    v->addWidget(err, 2);
}

} // namespace orv::ui
