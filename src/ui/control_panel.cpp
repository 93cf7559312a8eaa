#include "ui/control_panel.h"

#include "assist/engine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {

ControlPanel::ControlPanel(Engine& engine, QWidget* parent)
    : PanelFrame(QStringLiteral("Control"), QStringLiteral("Mail processing options"), parent), engine_(engine) {
    auto [reading, reading_body] = card(QStringLiteral("Reading CmdMsgs"));
    fields_.flag(reading_body, QStringLiteral("Read the plain text of HTML mail"), "Ctrl_readplaintext",
                 &Settings::Ctrl_readplaintext);
    auto* note = label(QStringLiteral("Most phones send what you type as plain text with an HTML copy. When this is "
                                      "on, such a CmdMsg is read from its plain text; mail that is only HTML is "
                                      "still ignored."),
                       "Ctrl_readplaintext_note", "note");
    note->setWordWrap(true);
    reading_body->addWidget(note);
    body()->addWidget(reading);
    body()->addStretch(1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* save_btn = named_button(QStringLiteral("Save"), "ctrl_save", "primary");
    connect(save_btn, &QPushButton::clicked, this, &ControlPanel::save);
    row->addWidget(save_btn);
    body()->addLayout(row);
}

void ControlPanel::load() {
    fields_.load(engine_.core.settings);
}

void ControlPanel::save() {
    guarded(engine_, [this] {
        fields_.store(engine_.core.settings);
        save_between(engine_, QStringLiteral("CTLR --> SCFG"), QStringLiteral("CTLR <-- SCFG"));
        load();
        Q_EMIT saved();
    });
}

} // namespace orv::ui
