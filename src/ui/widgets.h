// Small builders and bindings the panels share, so every panel looks and saves alike.
#pragma once

#include "core/settings.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QFormLayout;
class QFrame;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

namespace orv {
class Engine;
}

namespace orv::ui {

QLabel* label(const QString& text, const char* name = nullptr, const char* role = nullptr);
QPushButton* button(const QString& text, const char* role = nullptr);
QPushButton* named_button(const QString& text, const char* name, const char* role = nullptr);
// A flat tool button whose hint is its tool and status tip.
QToolButton* tool_button(const QString& text, const char* name, const QString& hint);
// A white rounded card with a bold title; returns the card and its body layout.
std::pair<QFrame*, QVBoxLayout*> card(const QString& title);
// A card whose fields come in caption rows.
std::pair<QFrame*, QFormLayout*> form_card(const QString& title);

// A button's work; a failure it does not handle goes to the program-wide handler once that is
// installed, and is only shown before.
void guarded(Engine& engine, const std::function<void()>& work);
// A settings save between the caller's own trace lines (not every caller's pair is symmetric).
void save_between(Engine& engine, const QString& before, const QString& after);
// The task and template texts are stored with the owner's data when their store is there.
void save_task_files(Engine& engine);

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
