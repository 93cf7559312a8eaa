// The eleven system and card texts of an Assistant's task folder ("header", "footer", "quote",
// "mycard" ...): their built-in defaults, their files and the texts in memory.
#pragma once

#include "core/core.h"
#include "core/files.h"

#include <QHash>

namespace orv {

class SystemTexts {
public:
    explicit SystemTexts(Core& core) : core_(core) {}

    // The eleven texts by name, in the order their files are read.
    static const QStringList& system_text_names();
    // "URL" -> "URL.txt"; empty for a name that is none of the eleven.
    static QString system_file_name(const QString& name);
    // The built-in text of a system text; agentintro carries the owner's address as it is now.
    QString default_text(const QString& name) const;

    // Writes the eleven default files into core.home.file(folder) with CR LF line ends, creating
    // the folder. Throws FileError.
    void write_default_texts(const QString& folder = QStringLiteral("tasks/"));
    // Reads the eleven texts from core.home.file(folder); a file that cannot be read gives its
    // default text in memory and nothing is written, so the owner's other texts stay as they are.
    // The first overload reads the Assistant's own task folder. Returns at once when the folder
    // is unchanged since the texts were last read from it.
    void load_system_texts();
    void load_system_texts(const QString& folder);
    // True once the texts were read from a folder.
    bool loaded() const { return loaded_; }

    // The in-memory text, unexpanded; empty for an unknown name. Names match in any case.
    QString system_text(const QString& name) const;
    // Replaces one of the eleven texts in memory (the card editors); false for an unknown name.
    bool set_system_text(const QString& name, const QString& text);
    // All eleven texts into the Assistant's task folder. Throws FileError.
    void write_system_texts();
    // The five texts a shared task directory keeps for every installation, into `dir`. Throws
    // FileError.
    void write_shared_texts(const QString& dir) const;

private:
    Core& core_;
    QHash<QString, QString> texts_; // system text name -> text
    QString texts_dir_;
    FileStamp texts_stamp_;
    bool loaded_ = false;
};

} // namespace orv
