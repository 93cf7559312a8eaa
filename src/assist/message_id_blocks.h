// Message IDs handed out from a block reserved in each data file: the file holds the block's
// top, so only the first ID of a block costs a save, and a kill loses at most the rest of one
// block, never hands an ID out twice. The end of a pass writes the last ID used back.
#pragma once

#include <QHash>
#include <QString>

namespace orv {

class MessageIdBlocks {
public:
    static constexpr int kBlock = 100;

    struct Block {
        int last = 0, top = 0;
    };

    // `id` was just taken for the data file at `path`. True when it lies outside the block the
    // file holds: a new block is reserved from it, to be saved before the ID is used.
    bool take(const QString& path, int id);
    // The counter text a save writes for the counter `value` in memory: the block's top while
    // the block stands, else the value itself (a counter set by hand ends its block).
    QString to_write(const QString& path, const QString& value);
    // The counter as memory holds it for the text `in_file` read from the file: the last ID
    // used while the file holds the block's top, else what the file says (changed outside).
    QString read_back(const QString& path, const QString& in_file);
    // A reservation whose save failed: the next ID tries again.
    void drop(const QString& path) { blocks_.remove(key(path)); }
    // Every block standing, by path; none stands afterwards.
    QHash<QString, Block> take_all();

private:
    // `text` as the other end of the block for `path` when it is the block's `from`; any other
    // text ends the block and is kept.
    QString other_end(const QString& path, const QString& text, int Block::*from, int Block::*to);
    static QString key(const QString& path) { return path.toLower(); }
    QHash<QString, Block> blocks_;
    QHash<QString, QString> paths_; // key -> the path as last given
};

} // namespace orv
