// Small builders and bindings the panels share, so every panel looks and saves alike.
#pragma once

#include "assist/doors/panel_door.h"
#include "core/settings.h"

#include <QString>
#include <exception>
#include <utility>
#include <vector>

class QCheckBox;
class QFormLayout;
class QFrame;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace orv::ui {

QLabel* label(const QString& text, const char* name = nullptr, const char* role = nullptr);
QPushButton* button(const QString& text, const char* role = nullptr);
QPushButton* named_button(const QString& text, const char* name, const char* role = nullptr);
// A flat tool button whose hint is its tool and status tip.
QToolButton* tool_button(const QString& text, const char* name, const QString& hint);
// A white rounded card with a bold title; returns the card and its body layout.
std::pair<QFrame*, QVBoxLayout*> card(const QString& title);
// The card's look on a frame of a class of its own; returns its body layout.
QVBoxLayout* make_card(QFrame* frame, const QString& title);
// A list that takes the room its panel has to spare, and no more than a few lines when it has
// none: its rows scroll, where the panel would have to.
QListWidget* list_view(const char* name);
// Caption rows: the captions right-aligned, the fields as wide as the room they have.
QFormLayout* caption_form();
// A card whose fields come in caption rows.
std::pair<QFrame*, QFormLayout*> form_card(const QString& title);
// A service's state line: orange while the service is switched on, silver while off, with the
// hint saying which.
void show_service_state(QLabel* line, bool on, const QString& on_hint, const QString& off_hint);
// The style sheet reads the properties it selects on only when told to look again.
void repolish(QWidget* w);
// Sets such a property, and has the style look again only when it changed.
void set_style_flag(QWidget* w, const char* property, bool on);

// A button's work; a failure it does not handle goes to the door, which hands it to the
// program-wide handler once that is installed and only shows it before.
template <class Work> void guarded(PanelDoor& door, Work&& work) {
    try {
        std::forward<Work>(work)();
    } catch (const std::exception& e) {
        // Exceptions must not cross Qt's signal code; hand them on here instead.
        door.unhandled(QString::fromUtf8(e.what()));
    }
}

// Widgets bound to settings: loaded when a panel opens, written back only by its save.
class Bindings {
public:
    QLineEdit* text(QFormLayout* form, const QString& caption, const char* name,
                    QString Settings::*field);
    QCheckBox* flag(QLayout* into, const QString& caption, const char* name, bool Settings::*field);
    // Whole minutes held as text, as the data file keeps them.
    QSpinBox* minutes(QFormLayout* form, const QString& caption, const char* name,
                      QString Settings::*field);

    void load(const Settings& s) const;
    void store(Settings& s) const;

private:
    std::vector<std::pair<QLineEdit*, QString Settings::*>> texts_;
    std::vector<std::pair<QCheckBox*, bool Settings::*>> flags_;
    std::vector<std::pair<QSpinBox*, QString Settings::*>> minutes_;
};

} // namespace orv::ui
