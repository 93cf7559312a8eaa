// The attachment index over the attachment directories, and the nine attachment slots of the
// message being built.
#pragma once

#include "core/core.h"
#include "lang/stores.h"

#include <QHash>

namespace orv {

class Attachments : public AttachmentStore {
public:
    explicit Attachments(Core& core);

    // The directories indexed: the non-empty entries of attach_path, or the local "attach/" of
    // the data home when there are none. Each ends with "/".
    QStringList directories() const;

    // Lists every file of each directory (not its subfolders), in directory order, then by
    // name; writes the lower-cased names to "attach/attach.txt". Throws FileError.
    void rebuild_attachment_index() override;
    // Full paths with every space written as "^", and their lower-cased file names.
    const QStringList& attach_withpaths() const { return withpaths_; }
    const QStringList& attachments() const { return names_; }

    // A name from a CmdMsg only ever selects an entry of the index: it is compared with the
    // indexed file names and never used as a path. Trailing [ , ; : . and blanks are dropped,
    // case is ignored, and a blank inside the name matches the "^" it is indexed as.
    bool in_index(const QString& name) override;
    // The indexed path for the name, with ".ovc" added when it has no extension; empty when the
    // index has none (with a box while pop-ups are on).
    QString find_attachment(const QString& name) override;
    // Puts the indexed file into the first empty slot of 1..9: "" when done, "error" when the
    // name is not in the index, "toomanyattach" when all nine are taken (attach_slot 0).
    QString attach_file(const QString& name);
    // Not yet: template creation comes with the protected templates.
    bool create_from_template(const QString& name) override;

private:
    // The index position of a name, or -1.
    qsizetype lookup(const QString& name) const;

    Core& core_;
    QStringList withpaths_;
    QStringList names_;
    QHash<QString, qsizetype> by_name_; // lower-case file name -> first entry
};

} // namespace orv
