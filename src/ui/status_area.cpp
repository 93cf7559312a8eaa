/*
 * Joins what arrives by separate calls into one display: snapshots through show_displays(), the
 * mail activity through show_mail_activity(), and plain texts through the two setters. The first
 * two keep what they bring in pass_, hold_, connected_ and activity_ and then call show_state(),
 * which works out the icon, the word and its look from all four. Either may therefore come first
 * or be repeated alone. Clicks on the clock and on the failure line leave as signals.
 */
#include "ui/status_area.h"

#include "ui/clock_face.h"
#include "ui/widgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace orv::ui {

namespace {

// For an assistant "A" that is reading message 2 of 5 this gives "A: message 2 of 5". With no
// total yet, only the name is returned; if that is empty too, show_displays() hides the line.
QString progress_text(const Displays::Pass& p) {
    QString t = p.assistant;
    if (p.of <= 0) return t;
    if (!t.isEmpty()) t += QStringLiteral(": ");
    switch (p.step) {
    case PassStep::Reading:
        return t + QStringLiteral("message %1 of %2").arg(p.n).arg(p.of);
    case PassStep::Watching:
        return t + QStringLiteral("watch mailbox %1 of %2").arg(p.n).arg(p.of);
    case PassStep::Sending:
        return t + QStringLiteral("sending %1 of %2").arg(p.n).arg(p.of);
    }
    return t;
}

// Starts hidden because it has no text yet; show_displays() brings it up when there is something
// to say.
QLabel* line(const char* name, const QString& hint = {}) {
    QLabel* l = label(QString(), name);
    l->setWordWrap(true);
    l->setToolTip(hint);
    l->hide();
    return l;
}

} // namespace

StatusArea::StatusArea(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("status_area"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(10, 10, 10, 10);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(3);

    status_clock_ = new ClockFace;
    connect(status_clock_, &ClockFace::released, this, &StatusArea::clock_released);
    // The clock spans rows 0 to 4, beside the five lines of the second column.
    g->addWidget(status_clock_, 0, 0, 5, 1, Qt::AlignTop);

    auto* state_row = new QHBoxLayout;
    state_row->setSpacing(6);
    state_icon_ = new StateIcon;
    clk_statenote_ = label(QStringLiteral("Ready"), "clk_statenote");
    state_row->addWidget(state_icon_);
    state_row->addWidget(clk_statenote_, 1);

    clk_stateerr_ = label(QString(), "clk_stateerr");
    clk_stateerr_->setToolTip(QStringLiteral("The last dial-up error number"));
    clk_stateerr_->hide();
    clk_dialstate_ = label(QString(), "clk_dialstate");
    clk_dialstate_->setToolTip(QStringLiteral("The dial-up entry's state"));
    clk_dialstate_->hide();
    clk_count_ = label(QString(), "clk_count");
    clk_count_->setToolTip(
        QStringLiteral("Seconds counted while waiting for the dial-up connection"));
    clk_count_->hide();
    auto* dial_row = new QHBoxLayout;
    dial_row->setSpacing(6);
    dial_row->addWidget(clk_dialstate_);
    dial_row->addWidget(clk_stateerr_);
    dial_row->addWidget(clk_count_);
    dial_row->addStretch(1);

    clk_note_ = label(QString(), "clk_note");
    clk_note_->setWordWrap(true);
    clk_progress_ = line("clk_progress", QStringLiteral("The Assistant being served and how far "
                                                        "the pass has come"));
    clk_nextcheck_ = line("clk_nextcheck");

    g->addLayout(state_row, 0, 1);
    g->addLayout(dial_row, 1, 1);
    g->addWidget(clk_note_, 2, 1);
    g->addWidget(clk_progress_, 3, 1);
    g->addWidget(clk_nextcheck_, 4, 1, Qt::AlignTop);
    g->setColumnStretch(1, 1);
    // The last row beside the clock takes the spare height, so the lines above it stay together
    // when others are hidden.
    g->setRowStretch(4, 1);

    clk_failure_ = line("clk_failure");
    clk_failure_->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter() picks the click out of the label's events.
    clk_failure_->installEventFilter(this);
    g->addWidget(clk_failure_, 5, 0, 1, 2);

    Sys_scroll_ = label(QStringLiteral("Idle"), "Sys_scroll");
    // A long status text wraps within the sidebar, and shows whole in its hint.
    Sys_scroll_->setWordWrap(true);
    Sys_scroll_->setToolTip(Sys_scroll_->text());
    g->addWidget(Sys_scroll_, 6, 0, 1, 2);
    // Needs the icon and the word label in place. With the initial members it settles on Ready and
    // sets the word's hint.
    show_state();
}

// Only a left-button release on the failure line is consumed; everything else goes on to the base
// class.
bool StatusArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == clk_failure_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit failure_clicked();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void StatusArea::show_displays(const Displays& d, bool dialup) {
    status_clock_->show_state(d);
    // The cycle's and the schedule's texts; what the pass writes in between stays until the
    // next of theirs.
    if (d.status_line != shown_status_) {
        // This remembers the last line taken from a snapshot, not what the label shows. If
        // set_status_text() has since written another text, a snapshot with an unchanged
        // status_line leaves that text alone.
        shown_status_ = d.status_line;
        set_status_text(d.status_line);
    }
    clk_dialstate_->setText(d.dial_state);
    clk_dialstate_->setVisible(dialup && !d.dial_state.isEmpty());
    clk_stateerr_->setText(d.dial_error);
    clk_stateerr_->setVisible(dialup && !d.dial_error.isEmpty());
    clk_count_->setText(d.wait_count);
    // Unlike the two dial-up lines above, the count follows dot_visible and not the dialup
    // argument.
    clk_count_->setVisible(d.dot_visible && !d.wait_count.isEmpty());

    // Kept because show_state() also runs from show_mail_activity(), which has no snapshot at
    // hand.
    pass_ = d.pass;
    hold_ = d.hold;
    connected_ = d.picture == Displays::Picture::Connected;
    const QString progress = d.pass.running ? progress_text(d.pass) : QString();
    clk_progress_->setText(progress);
    clk_progress_->setVisible(!progress.isEmpty());
    // The next check is worth showing only while one is planned to run.
    const bool planned = d.hold == Displays::Hold::None && !d.next_check.isEmpty();
    // Set even when no time is planned; the line is then hidden, so the unfinished sentence is not
    // seen.
    clk_nextcheck_->setText(QStringLiteral("Next check at ") + d.next_check);
    clk_nextcheck_->setVisible(planned && !d.pass.running);
    if (d.pass.failure.isEmpty()) {
        clk_failure_->hide();
    } else {
        const QString at = d.pass.failed_at.time().toString(QStringLiteral("hh:mm"));
        // Both values go into one arg() call, which fills the markers in a single pass. With
        // chained calls, a "%2" inside the first value would be taken for a marker.
        clk_failure_->setText(QStringLiteral("Problem at %1: %2").arg(at, d.pass.failure));
        clk_failure_->setToolTip(QStringLiteral("%1 %2\nClick to open the Logs. This stays until a "
                                                "mail pass runs through without a problem.")
                                     .arg(at, d.pass.failure));
        clk_failure_->show();
    }
    // Comes last because it reads the three members stored above.
    show_state();
}

void StatusArea::set_status_text(const QString& text) {
    Sys_scroll_->setText(text);
    Sys_scroll_->setToolTip(text);
}

void StatusArea::set_status_note(const QString& text) {
    clk_note_->setText(text);
}

void StatusArea::show_mail_activity(MailIcon icon) {
    activity_ = icon;
    show_state();
}

// A mail activity wins over everything else. Without one the order is: a running pass that is
// connected, then a kept failure, then missing data. So an old failure gives way to Connected
// during a new pass, and a failure together with missing data shows as Failed.
void StatusArea::show_state() {
    State s = state_of(activity_);
    if (activity_ == MailIcon::NotConnected) {
        if (pass_.running && connected_)
            s = State::Connected;
        else if (!pass_.failure.isEmpty())
            s = State::Failed;
        else if (hold_ == Displays::Hold::MissingData)
            s = State::Held;
    }
    state_ = s;
    state_icon_->set_state(s);
    clk_statenote_->setText(state_word(s));
    const char* look = s == State::Failed ? "failed" : s == State::Held ? "held" : "";
    // Qt does not apply style rules again by itself when a dynamic property changes, hence the
    // repolish(); the comparison spares that work when the look is the same. At first the property
    // is unset and reads as empty, which equals the plain look.
    if (clk_statenote_->property("state").toString() != QLatin1String(look)) {
        clk_statenote_->setProperty("state", QLatin1String(look));
        repolish(clk_statenote_);
    }
    clk_statenote_->setToolTip(s == State::Held
                                   ? QStringLiteral("Checking is held: the status line says "
                                                    "which data is missing")
                                   : state_word(s));
}

} // namespace orv::ui
