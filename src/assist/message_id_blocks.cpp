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
    blocks_.insert(k, Block{id, id + kBlock - 1});
    return true;
}

QString MessageIdBlocks::to_write(const QString& path, const QString& value) {
    const auto it = blocks_.constFind(key(path));
    if (it == blocks_.constEnd()) return value;
    if (value.trimmed() == QString::number(it->last)) return QString::number(it->top);
    blocks_.remove(key(path));
    return value;
}

QString MessageIdBlocks::read_back(const QString& path, const QString& in_file) {
    const auto it = blocks_.constFind(key(path));
    if (it == blocks_.constEnd()) return in_file;
    if (in_file.trimmed() == QString::number(it->top)) return QString::number(it->last);
    blocks_.remove(key(path));
    return in_file;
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
