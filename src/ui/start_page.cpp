/*
 * Builds a checklist page from a fixed table of steps and keeps its marks in line with the setup
 * state read through the WindowDoor. The constructor lays out one row per table entry, stores the
 * row's widgets in steps_ and ends with a refresh(), so the marks are filled in from the start.
 * Nothing here listens for changed settings: after a change the page is current again only once
 * refresh() is called. A row's button changes nothing in the page; it emits panel_requested with
 * that row's panel.
 */
#include "ui/start_page.h"

#include "assist/doors/window_door.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {

namespace {

struct StepDef {
    const char* text;
    const char* button;
    Panel panel;
};

// The order counts twice: it numbers the steps on screen, and refresh() matches its flags to the
// rows by index. A row added, removed or moved here needs the same change in missing[] there.
const StepDef kSteps[] = {
    {"Your name and addresses", "Personal", Panel::Me},
    {"The Assistant: name, mailbox, security code", "Assistant", Panel::Agent},
    {"The mail servers it reads and sends through", "Server", Panel::Server},
    {"Your company's details", "Company", Panel::Company},
    {"When to check, how to process the mail", "Control", Panel::Controls},
};

} // namespace

StartPage::StartPage(WindowDoor& door, QWidget* parent) : QWidget(parent), door_(door) {
    setObjectName(QStringLiteral("no_panel"));
    auto* v = new QVBoxLayout(this);
    v->addStretch(1);
    auto* brand = label(QStringLiteral("Orvane Assist"), nullptr, "empty_brand");
    brand->setAlignment(Qt::AlignCenter);
    v->addWidget(brand);
    summary_ = label(QString(), "start_summary", "empty_hint");
    summary_->setAlignment(Qt::AlignCenter);
    summary_->setWordWrap(true);
    v->addWidget(summary_);
    v->addSpacing(8);

    auto [steps, body] = card(QStringLiteral("Getting started"));
    steps->setObjectName(QStringLiteral("start_steps"));
    steps->setMinimumWidth(460);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    int row = 0;
    for (const StepDef& s : kSteps) {
        // The shown number is row + 1, so row 0 reads "1. Your name and addresses", and its button
        // gets the name "start_Personal". The mark stays blank until refresh() sets it.
        Step step{
            label(QString(), nullptr, "card_title"),
            label(QString::number(row + 1) + QStringLiteral(". ") + QLatin1String(s.text)),
            named_button(QLatin1String(s.button), (QByteArray("start_") + s.button).constData())};
        // The lambda runs long after the loop has ended, so it takes the panel by value.
        const Panel panel = s.panel;
        connect(step.open, &QPushButton::clicked, this,
                [this, panel] { emit panel_requested(panel); });
        grid->addWidget(step.mark, row, 0);
        grid->addWidget(step.text, row, 1);
        grid->addWidget(step.open, row, 2);
        steps_.push_back(step);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    body->addLayout(grid);
    auto* last = label(QStringLiteral("Then tick \"Enable Checking\" in the Overview."), nullptr,
                       "empty_hint");
    last->setWordWrap(true);
    body->addWidget(last);
    v->addWidget(steps, 0, Qt::AlignHCenter);
    v->addStretch(2);
    refresh();
}

void StartPage::refresh() {
    // The flags below follow the rows of kSteps. The server row joins two gaps: with pop missing
    // and smtp filled in it still counts as missing.
    const SetupGaps gaps = door_.setup_gaps();
    // The processing choice has no wrong answer: that step is never missing.
    const bool missing[] = {gaps.owner, gaps.agent, gaps.pop || gaps.smtp,
                            !door_.company_complete(), false};
    bool any = false;
    // The bound is the number of rows, so missing[] must have at least as many entries as kSteps.
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        steps_[i].mark->setText(missing[i] ? QStringLiteral("\u2022") : QStringLiteral("\u2714"));
        steps_[i].mark->setToolTip(missing[i] ? QStringLiteral("Still to fill in")
                                              : QStringLiteral("Complete"));
        any |= missing[i];
    }
    summary_->setText(any ? QStringLiteral("Fill in the steps below; the Assistant checks its "
                                           "mail once they are complete.")
                          : QStringLiteral("Everything is set up. Choose a panel from the menu "
                                           "on the left."));
}

} // namespace orv::ui
