// The key help panel and the command help panel: small tool windows that put a key, a variable
// or an embedded command at the caret of the editor that opened them.
#pragma once

#include <QFrame>
#include <QPointer>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace orv {
class HelpDoor;
}

namespace orv::ui {

class HelpPanel : public QFrame {
    Q_OBJECT
public:
    enum class Kind { Keys, Commands };

    // Object names of the two panels: "keyhelp" and "cmdhelp".
    static QString name_of(Kind kind);

    HelpPanel(HelpDoor& door, Kind kind, QWidget* parent = nullptr);

    // The window's panel of that kind (made on first use), opened for the editor.
    static HelpPanel* open(HelpDoor& door, Kind kind, QWidget* editor);
    // Hides every help panel of the window the widget is in.
    static void close_all(QWidget* anywhere_in_window);

    // Shows the panel; what it inserts from now on lands in this editor (a QPlainTextEdit,
    // QTextEdit or QLineEdit).
    void open_for(QWidget* editor);
    QWidget* editor() const { return editor_; }
    Kind kind() const { return kind_; }

    // Puts the selected entry at the editor's caret, by way of the clipboard, whose content it
    // replaces; then closes when "Close on select" is on. False when nothing is selected or the
    // editor is gone or read-only.
    bool insert_selected();
    // Key panel only: the variables in place of the keys.
    void set_show_vars(bool on);

private:
    void fill();

    HelpDoor& door_;
    Kind kind_;
    QPointer<QWidget> editor_;
    QListWidget* list_ = nullptr;
    QCheckBox* close_on_select_ = nullptr;
    QCheckBox* show_vars_ = nullptr;
};

} // namespace orv::ui
