/*
 * Swaps a counter text between the last ID used, which memory holds, and the top of its block,
 * which the file holds.
 */
#include "assist/message_id_blocks.h"

namespace orv {

bool MessageIdBlocks::take(const QString& path, int id) {
    const QString k = key(path);
    paths_.insert(k, path);
    const auto it = blocks_.find(k);
    if (it != blocks_.end() && id > it->last && id <= it->top) {
        it->last = id;
        return false;
    }
    // Taking 250 reserves 250 to 349: 251 to 349 then return false, while 350, or an ID not above
    // the last one, opens a new block.
    blocks_.insert(k, Block{id, id + kBlock - 1});
    return true;
}

QString MessageIdBlocks::other_end(const QString& path, const QString& text, int Block::*from,
                                   int Block::*to) {
    const auto it = blocks_.constFind(key(path));
    if (it == blocks_.constEnd()) return text;
    if (text.trimmed() == QString::number((*it).*from)) return QString::number((*it).*to);
    // The counter was changed elsewhere, so the block no longer describes it and the next take()
    // must reserve again.
    blocks_.remove(key(path));
    return text;
}

QString MessageIdBlocks::to_write(const QString& path, const QString& value) {
    return other_end(path, value, &Block::last, &Block::top);
}

QString MessageIdBlocks::read_back(const QString& path, const QString& in_file) {
    return other_end(path, in_file, &Block::top, &Block::last);
}

QHash<QString, MessageIdBlocks::Block> MessageIdBlocks::take_all() {
    QHash<QString, Block> out;
    for (auto it = blocks_.constBegin(); it != blocks_.constEnd(); ++it)
        out.insert(paths_.value(it.key()), *it);
    blocks_.clear();
    paths_.clear();
    return out;
}

} // namespace orv
