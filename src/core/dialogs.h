// What the program asks a person to choose: a file to open or to save, a folder, one name of a
// list. The window answers with the desktop's dialogs; runs without a window and the tests answer
// from a script.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>

namespace orv {

class Dialogs {
public:
    struct FileQuestion {
        QString title;
        QString folder;  // where the dialog starts; empty leaves it to the dialog
        QString name;    // the file name offered (a save), empty for none
        QString filters; // "Text files (*.txt);;All files (*)"
    };

    virtual ~Dialogs() = default;
    // Each answer is empty when the person cancels.
    virtual QString open_file(const FileQuestion& q) = 0;
    virtual QString save_file(const FileQuestion& q) = 0;
    virtual QString folder(const QString& title) = 0;
    virtual QString pick(const QString& title, const QString& caption,
                         const QStringList& names) = 0;
};

// Takes the answers in turn from a script, whatever the question; an empty script cancels. Each
// question is noted as a line in the record it was handed ("save dialog: master_log.txt").
class ScriptedDialogs : public Dialogs {
public:
    explicit ScriptedDialogs(QStringList& record) : record_(record) {}

    std::deque<QString> answers;
    // The names the last pick offered.
    QStringList offered;

    QString open_file(const FileQuestion& q) override;
    QString save_file(const FileQuestion& q) override;
    QString folder(const QString& title) override;
    QString pick(const QString& title, const QString& caption, const QStringList& names) override;

private:
    QString answer(const QString& line);
    QStringList& record_;
};

} // namespace orv
