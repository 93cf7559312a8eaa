/*
 * Builds the card that starts the mail engine test and shows how it goes. The constructor makes
 * the widgets with placeholder text; refresh() then copies the row statuses, the connection line,
 * the notes and the warnings out of the shared set-up state. It runs at the end of construction,
 * whenever the state signals a change, and after a click on the run button, so the card keeps no
 * test results of its own.
 */
#include "ui/self_test_group.h"

#include "assist/doors/self_test_door.h"
#include "setup/self_test.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {

namespace {

using Row = SelfTestRows::Row;

// The position here is also the grid row and the index into captions_ and statuses_, so this order
// is the order on screen. The loops that count to 4 and the arrays in the class must change with
// its size.
constexpr std::array<Row, 4> kRows = {Row::Generation, Row::Smtp, Row::Pop3, Row::Parlix};

} // namespace

SelfTestGroup::SelfTestGroup(SelfTest& test, SetupState& state, SelfTestDoor& door, QWidget* parent)
    : QFrame(parent), test_(test), state_(state), door_(door) {
    setObjectName(QStringLiteral("etest_group"));
    setProperty("role", QStringLiteral("card"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 12, 14, 14);
    v->setSpacing(8);
    v->addWidget(label(QStringLiteral("Email Engine Test "), "etest_caption", "card_title"));
    QLabel* intro = label(QStringLiteral("We will now test the mail handling functions within "
                                         "your package, an active internet connection is "
                                         "required for this step."),
                          "etest_intro");
    intro->setWordWrap(true);
    v->addWidget(intro);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    for (int i = 0; i < 4; ++i) {
        // Object names count from 1, the arrays from 0: i = 2 gives etest_row3 and etest_status3
        // for the Pop3 row.
        captions_[i] = label(SelfTestRows::caption(kRows[i]),
                             QByteArray("etest_row") + QByteArray::number(i + 1), "etest_row");
        statuses_[i] =
            label(QStringLiteral("*"), QByteArray("etest_status") + QByteArray::number(i + 1),
                  "etest_status");
        grid->addWidget(captions_[i], i, 0);
        grid->addWidget(statuses_[i], i, 1);
    }
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);

    auto* run_row = new QHBoxLayout;
    connection_ = label(QString(), "etest_connection", "etest_connection");
    run_row->addWidget(connection_, 1);
    run_ = named_button(QStringLiteral("Run test"), "etest_run", "primary");
    run_->setToolTip(QStringLiteral("Sends the test messages through the Assistant's SMTP server; "
                                    "the next mail check reads the loop-back message"));
    connect(run_, &QPushButton::clicked, this, [this] {
        guarded(door_, [this] { test_.run_engine_test(); });
        refresh();
    });
    run_row->addWidget(run_);
    v->addLayout(run_row);

    note_ = label(QString(), "etest_note", "note");
    note_->setWordWrap(true);
    v->addWidget(note_);
    done_ = label(QString(), "etest_done", "wiz_completed");
    done_->setWordWrap(true);
    v->addWidget(done_);

    v->addWidget(label(QStringLiteral("Warnings and Errors (check the Orvane Manual for details "
                                      "about each error)"),
                       "etest_warnings_caption"));
    warnings_ = new QPlainTextEdit;
    warnings_->setObjectName(QStringLiteral("etest_warnings"));
    warnings_->setReadOnly(true);
    warnings_->setMaximumHeight(90);
    v->addWidget(warnings_);

    // Has to stay last: refresh() uses the labels, the list and the button without checking for
    // null.
    connect(&state_, &SetupState::changed, this, &SelfTestGroup::refresh);
    refresh();
}

void SelfTestGroup::refresh() {
    const SelfTestRows& rows = state_.rows;
    for (int i = 0; i < 4; ++i) {
        statuses_[i]->setText(rows.status_text(kRows[i]));
        set_style_flag(captions_[i], "highlighted", rows.line(kRows[i]).highlighted);
    }
    connection_->setText(rows.connection_text());
    set_style_flag(connection_, "stopped", rows.connection == SelfTestRows::Connection::Stopped);
    note_->setText(rows.note);
    note_->setVisible(!rows.note.isEmpty());
    // Where the group stays on screen once the test is over (the Settings panel's page).
    done_->setText(state_.completed_note());
    done_->setVisible(!state_.completed_note().isEmpty());
    const QString text = rows.warnings.join(u'\n');
    // Setting the text anew would reset the cursor, the selection and the scroll position, so an
    // unchanged list is left alone when something else in the state changes.
    if (warnings_->toPlainText() != text) warnings_->setPlainText(text);
    // Keeps a second run from being started here; the button comes back with the first refresh()
    // that finds the test no longer running.
    run_->setEnabled(!test_.running());
}

} // namespace orv::ui
