// What was already done with the messages a visit leaves on a POP3 server, by their UIDL, so the
// next visit neither answers nor forwards them again. One small file per mailbox.
#pragma once

#include "core/files.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace orv {

class LeftMail {
public:
    enum class Mark {
        None,
        Left,          // processed and kept on the server on purpose: skip it
        DeletePending, // processed (its answer is safe): delete it without processing it again
        Broken,        // could not be fetched or read: the owner was told; never fetched again
    };

    // Loads the memory of one mailbox (host, port and user name it). A missing or unreadable file
    // is an empty memory.
    void open(const DataHome& home, const QString& host, const QString& port, const QString& user);
    // What was done with the message of this id (untrusted: from the server's UIDL); None when
    // nothing is remembered of it.
    Mark mark(const QString& uid) const;
    // Kept in memory until save(); None forgets the id, an empty id is ignored.
    void set(const QString& uid, Mark mark);
    // Forgets every id the server no longer lists, so the file stays as small as the mailbox.
    void keep_only(const QStringList& uids_on_server);
    // Writes the file when something changed. Throws FileError.
    void save();

    const QString& path() const { return path_; }
    // The mailbox's short name, the same for every visit to it.
    const QString& id() const { return id_; }

private:
    QString path_;
    QString id_;
    QHash<QString, Mark> marks_;
    bool dirty_ = false;
};

} // namespace orv
