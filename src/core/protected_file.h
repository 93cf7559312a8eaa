// Protected files (task files and HTML templates): enciphered on disk, read and written only
// through a plain working copy.
#pragma once

#include "core/core.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

namespace orv {

// Files are enciphered in blocks of this size: i and j of RC4 restart at every block while the
// permutation carries on. Past the first block this is not plain RC4, and existing files only
// read right when both directions follow the rule.
inline constexpr qint64 kCryptBlock = 8192;

// RC4 keyed with the SHA-1 digest of the passphrase, under the block rule; enciphering and
// deciphering are the same call. Streams through one block-sized buffer, so memory does not grow
// with the file. The source is opened before the destination is touched, and the destination is
// replaced only once the whole source went through: on any failure an existing destination keeps
// its previous content and a new one is not left behind. Returns false with a one-line reason in
// *error (when given). Never throws. A working copy (made again from its protected file whenever
// it is needed) is instead written in place without a flush to disk, and removed on failure.
bool file_crypt(const QString& source, const QString& destination, const QByteArray& passphrase,
                QString* error = nullptr, bool working_copy = false);
// Same, from an open device, from its current position to its end. A read that fails midway fails
// the whole call.
bool file_crypt(QIODevice& source, const QString& destination, const QByteArray& passphrase,
                QString* error = nullptr, bool working_copy = false);
// The same transform in memory.
QByteArray file_crypt_bytes(const QByteArray& data, const QByteArray& passphrase);

// What protected files need of the layers above: the attachment index that stored files join and
// templates are found in, and the installation's passphrase.
class ProtectedFileNeeds {
public:
    virtual ~ProtectedFileNeeds() = default;
    virtual void rebuild_attachment_index() = 0;
    // The indexed full path of a template file name (spaces may be written as "^"); empty when
    // the index has none.
    virtual QString find_attachment(const QString& name) = 0;
    // The key of every protected file of this installation.
    virtual QByteArray passphrase() = 0;
};

// The four operations that move text between protected files and their working copies. None lets
// an exception out: a failed file step is reported as a drive problem ("Import") with the
// operation's code into `problems` (the problem text of the CmdMsg being decoded, or the caller's
// own), its line in the warning and trace logs, and a box while pop-ups are on.
class ProtectedFiles {
public:
    ProtectedFiles(Core& core, ProtectedFileNeeds& needs);

    // Stores a template picked by the owner, enciphered, in the first attachment directory as
    // its name less the last four characters plus ".ovc", then rebuilds the index. FOE1.
    void import_protected_file(const QString& source, QString& problems);
    // Enciphers the task working copy into destination and rebuilds the index. With mode "gui"
    // the working copy is first written from `editor_lines` (the task editor's); with "direct"
    // the caller wrote it. STO1.
    void store_task_file(const QString& destination, const QString& mode, QString& problems,
                         const QStringList& editor_lines = {});
    // True when the template working copy now holds the template. Unknown name: GOP1, a file
    // failure: GOP2.
    bool open_html_template(const QString& name, QString& problems);
    // True when the task working copy now holds the task. GTO1.
    bool open_task_file(const QString& path, QString& problems);

    QString task_working_copy() const;
    QString template_working_copy() const;
    QByteArray passphrase() const { return needs_.passphrase(); }

private:
    bool crypt(const QString& from, const QString& to, bool working_copy = false);

    Core& core_;
    ProtectedFileNeeds& needs_;
};

} // namespace orv
