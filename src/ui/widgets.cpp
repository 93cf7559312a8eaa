/*
 * Builds the labels, buttons, cards and forms the panels are made of, and ties input widgets to
 * members of Settings. The builders return widgets without a parent, which the caller must put
 * into a layout; names and roles become object names and a property for the style sheet. Bindings
 * remembers each widget with a pointer to its Settings member, so one load and one store serve a
 * whole panel.
 */
#include "ui/widgets.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv::ui {

QLabel* label(const QString& text, const char* name, const char* role) {
    auto* l = new QLabel(text);
    if (name) l->setObjectName(QLatin1String(name));
    // Set before the widget is first shown, so the style sheet finds the role when it polishes the
    // widget and no repolish is needed.
    if (role) l->setProperty("role", QLatin1String(role));
    return l;
}

QPushButton* button(const QString& text, const char* role) {
    auto* b = new QPushButton(text);
    b->setCursor(Qt::PointingHandCursor);
    if (role) b->setProperty("role", QLatin1String(role));
    return b;
}

QPushButton* named_button(const QString& text, const char* name, const char* role) {
    QPushButton* b = button(text, role);
    b->setObjectName(QLatin1String(name));
    return b;
}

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

QVBoxLayout* make_card(QFrame* frame, const QString& title) {
    frame->setProperty("role", QStringLiteral("card"));
    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(12, 10, 12, 12);
    v->setSpacing(8);
    // Only a null title leaves the heading out; an empty but non-null string would still add a
    // label.
    if (!title.isNull()) v->addWidget(label(title, nullptr, "card_title"));
    return v;
}

std::pair<QFrame*, QVBoxLayout*> card(const QString& title) {
    auto* f = new QFrame;
    return {f, make_card(f, title)};
}

QListWidget* list_view(const char* name) {
    auto* l = new QListWidget;
    l->setObjectName(QLatin1String(name));
    l->setUniformItemSizes(true);
    // Ignored makes the layout disregard the list's own size hint, so the minimum below is the
    // only height it insists on.
    l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    l->setMinimumHeight(96);
    return l;
}

QFormLayout* caption_form() {
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

std::pair<QFrame*, QFormLayout*> form_card(const QString& title) {
    auto [f, v] = card(title);
    QFormLayout* form = caption_form();
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(6);
    v->addLayout(form);
    return {f, form};
}

void show_service_state(QLabel* line, bool on, const QString& on_hint, const QString& off_hint) {
    // 33023 is orange (#ff8000) in the colour's own byte order.
    line->setStyleSheet(on ? QStringLiteral("color: #ff8000") : QStringLiteral("color: silver"));
    line->setToolTip(on ? on_hint : off_hint);
}

void repolish(QWidget* w) {
    w->style()->unpolish(w);
    w->style()->polish(w);
}

void set_style_flag(QWidget* w, const char* property, bool on) {
    // A property never set reads as false, so a first call with false returns here and leaves it
    // unset.
    if (w->property(property).toBool() == on) return;
    w->setProperty(property, on);
    repolish(w);
}

// The layout's widget comes to own the edit; Bindings keeps a plain pointer, so load and store may
// be called only while the widgets live.
QLineEdit* Bindings::text(QFormLayout* form, const QString& caption, const char* name,
                          QString Settings::*field) {
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    form->addRow(caption, e);
    texts_.emplace_back(e, field);
    return e;
}

QCheckBox* Bindings::flag(QLayout* into, const QString& caption, const char* name,
                          bool Settings::*field) {
    auto* c = new QCheckBox(caption);
    c->setObjectName(QLatin1String(name));
    into->addWidget(c);
    flags_.emplace_back(c, field);
    return c;
}

// The box holds 0 to 99, and load and store convert between that number and the text in Settings.
QSpinBox* Bindings::minutes(QFormLayout* form, const QString& caption, const char* name,
                            QString Settings::*field) {
    auto* s = new QSpinBox;
    s->setObjectName(QLatin1String(name));
    s->setRange(0, 99);
    s->setSuffix(QStringLiteral(" min"));
    s->setMaximumWidth(110);
    form->addRow(caption, s);
    minutes_.emplace_back(s, field);
    return s;
}

// Filling sends the widgets' change signals, so handlers connected to them run during the load.
void Bindings::load(const Settings& s) const {
    for (const auto& [e, field] : texts_)
        e->setText(s.*field);
    for (const auto& [c, field] : flags_)
        c->setChecked(s.*field);
    // " 15 " becomes 15, while empty or non-numeric text becomes 0. A number outside the range is
    // clamped, so "120" shows as 99 and would be stored as "99".
    for (const auto& [spin, field] : minutes_)
        spin->setValue((s.*field).trimmed().toInt());
}

// Overwrites only the bound members and takes texts as typed, without trimming.
void Bindings::store(Settings& s) const {
    for (const auto& [e, field] : texts_)
        s.*field = e->text();
    for (const auto& [c, field] : flags_)
        s.*field = c->isChecked();
    for (const auto& [spin, field] : minutes_)
        s.*field = QString::number(spin->value());
}

} // namespace orv::ui
