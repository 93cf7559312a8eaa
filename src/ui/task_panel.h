// "Tasks": the task editor. The owner picks a system or user task from the task list, edits its
// label and text, secures it, and saves; the tools beside it insert keys and commands, load a
// text file, and open the enterprise paths and the HTML template import.
#pragma once

#include "assist/doors/tasks_door.h"
#include "ui/panel_frame.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orv {
class HelpDoor;
class TemplatesDoor;
class UiPort;
} // namespace orv

namespace orv::ui {

class TaskPanel : public PanelFrame {
    Q_OBJECT
public:
    TaskPanel(TasksDoor& door, TemplatesDoor& templates, HelpDoor& help, UiPort& person,
              QWidget* parent = nullptr);

    // The task list and the editor as the task store holds them.
    void load() override;

    // As the owner's pick of line `index` in the task list.
    void pick(int index);
    // "Save" and "Save label".
    void save();
    void save_label();
    // "Load file" once the owner chose the file: its text into the editor. False when the
    // editor is read-only or the file cannot be read (the owner is told).
    bool load_file(const QString& path);

private:
    template <class Work> void act(Work&& work);
    // Store -> widgets; the widgets write their edits straight back into the store's editor.
    void show_editor();
    void fill_list();

    TasksDoor& door_;
    TemplatesDoor& templates_;
    HelpDoor& help_;
    UiPort& person_;
    std::unique_ptr<TaskEditorModel> model_;
    bool showing_ = false; // widgets are being filled, not edited
    QComboBox* combo_ = nullptr;
    QLineEdit* label_ = nullptr;
    QLabel* id_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QCheckBox* lock_ = nullptr;
    QCheckBox* trim_ = nullptr;
    QLabel* lock_sign_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* save_label_ = nullptr;
    QPushButton* load_file_ = nullptr;
};

} // namespace orv::ui
