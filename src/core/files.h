// Whole-file reads and writes of line lists, and the data home every path is formed from.
#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace orv {

// A data or log file that could not be written. Carries the path so the handler can name it.
class FileError : public std::runtime_error {
public:
    FileError(const QString& path, const QString& reason);
    const QString& path() const { return path_; }

private:
    QString path_;
};

// Writes the lines, each followed by CR LF, replacing the file atomically (a reader never sees a
// half-written file). New files are created mode 0600. Throws FileError.
void write_lines(const QString& path, const QStringList& lines);
// Same, with the text written as it stands.
void write_text(const QString& path, const QString& text);

// A text as its file holds it: with CR LF after the last line too (an empty text stays empty).
QString file_text(const QString& text);
// The folder with a "/" at its end.
QString with_slash(QString dir);

// How a store's files reach the disk, where a test puts a failing writer instead.
class LineWriter {
public:
    virtual ~LineWriter() = default;
    // As write_lines. Throws FileError.
    virtual void write_lines(const QString& path, const QStringList& lines) = 0;
};
// The writer of the disk: write_lines itself.
LineWriter& disk_writer();
// For a file saved again and again (the settings, at every message ID): as write_lines, but the
// previous version stays beside it as path + "~", and its file is overwritten by the next save,
// so a save neither creates nor deletes a file. Throws FileError.
void write_lines_keeping_previous(const QString& path, const QStringList& lines);
// Reads a whole text file as it stands: UTF-8, or Latin-1 where older files are not valid UTF-8.
bool read_text_file(const QString& path, QString& out);
// Reads a whole text file as lines (CR LF, LF or CR). Returns false when it cannot be read.
// A file read again unchanged (same inode, size and change time) comes from memory.
bool read_lines(const QString& path, QStringList& out);

// What tells one version of a file or folder from the next.
struct FileStamp {
    bool exists = false;
    qint64 mtime_ns = 0, ctime_ns = 0, size = 0;
    quint64 inode = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp file_stamp(const QString& path);

// While one stands (a mail pass), each file is looked at for outside changes once: its stamp,
// and a read through read_lines, come from that first look until the pass ends. What the
// program writes through these helpers is looked at again; a change it makes otherwise says so
// with file_changed. Outside a pass every look goes to the disk.
class PassLook {
public:
    PassLook();
    ~PassLook();
    PassLook(const PassLook&) = delete;
    PassLook& operator=(const PassLook&) = delete;
};
// The program changed the file or folder at `path`: it and its folder are looked at again.
void file_changed(const QString& path);

// The folder all data lives in; `path()` ends in "/".
class DataHome {
public:
    DataHome() = default;
    explicit DataHome(const QString& dir);

    // --home, else $ORVANE_HOME, else $XDG_DATA_HOME/orvane-assist, else
    // ~/.local/share/orvane-assist.
    static QString resolve(const QString& from_command_line);

    const QString& path() const { return path_; }
    QString file(const QString& relative) const { return path_ + relative; }

    // Creates the home and its fixed subfolders, makes the home and every folder of the program
    // in it mode 0700 (also in a home made with other modes), and checks that it can be written.
    // On failure returns false with a one-line reason.
    bool ensure(QString* error) const;

private:
    QString path_;
};

} // namespace orv
