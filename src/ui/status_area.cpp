#include "ui/status_area.h"

#include "ui/clock_face.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace orv::ui {

StatusArea::StatusArea(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("status_area"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(10, 10, 10, 10);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(4);

    status_clock_ = new ClockFace;
    connect(status_clock_, &ClockFace::released, this, &StatusArea::clock_released);
    g->addWidget(status_clock_, 0, 0, 4, 1, Qt::AlignTop);

    clk_statenote_ = label(QStringLiteral("Ready"), "clk_statenote");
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
}

void StatusArea::show_displays(const Displays& d, bool dialup) {
    status_clock_->show_state(d);
    // The cycle's and the schedule's texts; what the pass writes in between stays until the
    // next of theirs.
    if (d.status_line != shown_status_) {
        shown_status_ = d.status_line;
        Sys_scroll_->setText(d.status_line);
    }
    clk_dialstate_->setText(d.dial_state);
    clk_dialstate_->setVisible(dialup && !d.dial_state.isEmpty());
    clk_stateerr_->setText(d.dial_error);
    clk_stateerr_->setVisible(dialup && !d.dial_error.isEmpty());
    clk_count_->setText(d.wait_count);
    clk_count_->setVisible(d.dot_visible && !d.wait_count.isEmpty());
}

void StatusArea::set_status_text(const QString& text) {
    Sys_scroll_->setText(text);
}

void StatusArea::set_status_note(const QString& text) {
    clk_note_->setText(text);
}

void StatusArea::show_mail_activity(MailIcon icon) {
    // The connection picture of the clock area, as a word.
    switch (icon) {
    case MailIcon::Get:
        clk_statenote_->setText(QStringLiteral("Receiving"));
        break;
    case MailIcon::Process:
        clk_statenote_->setText(QStringLiteral("Processing"));
        break;
    case MailIcon::Send:
        clk_statenote_->setText(QStringLiteral("Sending"));
        break;
    case MailIcon::NotConnected:
        clk_statenote_->setText(QStringLiteral("Ready"));
        break;
    }
}

} // namespace orv::ui
