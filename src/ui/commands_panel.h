// "Cmds": the owner's command labels: the nine ready-made sets, the action list decoding uses,
// and the editor that renames one label at a time; on its second page the variable editor.
#pragma once

#include "ui/panel_frame.h"

#include <array>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace orv {
class CommandsDoor;
class UiPort;
} // namespace orv

namespace orv::ui {

class CommandsPanel : public PanelFrame {
    Q_OBJECT
public:
    CommandsPanel(CommandsDoor& door, UiPort& person, QWidget* parent = nullptr);
    ~CommandsPanel() override;
    void load() override;

    // The labels page or the variables page; while the variables page shows, the panel's save
    // button saves the picked variable.
    void show_variables_page(bool on);
    bool variables_page_shown() const;

    // "Save Variable": the picked variable from the fields. False when nothing is picked, the
    // file is locked, or it cannot be written (the owner is told, and the fields keep the entry).
    bool save_variable();

private:
    template <class Work> void act(Work&& work);
    void show_view();
    void load_labels();
    // Refills the pick list and shows the variable at `index` (the first when out of range).
    void load_variables(int index);
    void show_pick(int index);
    QWidget* build_labels_page();
    QWidget* build_variables_page();

    CommandsDoor& door_;
    UiPort& person_;
    QButtonGroup* sets_ = nullptr;
    QLabel* set_caption_ = nullptr;
    QListWidget* preview_ = nullptr;
    QListWidget* actionlist_ = nullptr;
    QListWidget* cmd_combo_ = nullptr;
    QLabel* selected_ = nullptr;
    QLabel* help_line_ = nullptr; // the chosen command's help
    QLineEdit* cmd_label_ = nullptr;

    QTabBar* pages_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* variables_page_ = nullptr;
    QComboBox* var_combo_ = nullptr;
    QLabel* var_number_ = nullptr;
    QLineEdit* var_label_ = nullptr;
    QLineEdit* var_system_ = nullptr;
    QLineEdit* var_description_ = nullptr;
    QLineEdit* var_default_ = nullptr;
    QLabel* var_locked_ = nullptr;
    QPushButton* var_save_ = nullptr;
};

} // namespace orv::ui
