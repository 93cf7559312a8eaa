// The attachment index over the attachment directories, the nine attachment slots of the
// message being built, and the HTML files the `create` command fills from protected templates.
#pragma once

#include "core/core.h"
#include "lang/stores.h"

#include <QHash>

namespace orv {

class Executor;
class Keys;
class ProtectedFiles;

class Attachments : public AttachmentStore {
public:
    explicit Attachments(Core& core);

    // What filling a template needs: the protected templates, the key scanner and the executor
    // whose line breaks become <br> while a template is filled. Until set, no template is filled.
    void use_templates(ProtectedFiles& files, Keys& keys, Executor& executor);
    // The protected files given to use_templates, or nullptr.
    ProtectedFiles* protected_files() const { return files_; }

    // The directories indexed: the non-empty entries of attach_path, or the local "attach/" of
    // the data home when there are none. Each ends with "/".
    QStringList directories() const;
    // The local "attach/" of the data home.
    QString local_directory() const;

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
    // Puts the indexed file into the first empty slot of 1..9 of the CmdMsg: "" when done,
    // "error" when the name is not in the index, "toomanyattach" when all nine are taken
    // (attach_slot 0).
    QString attach_file(WorkState& ws, const QString& name);

    // Fills the template `name` selects into "create/" + message ID + "_" + slot + "_" + the
    // template's indexed name with "html" for its extension, and puts that file into slot
    // attach_slot. The file name is built from the index, never from `name`. True when the file
    // was written. On any failure (GOP1/GOP2 reported by the protected files, DC1 unreadable or
    // empty template, DC2 not written) the slot is emptied, so the enciphered template itself
    // is never sent. attach_names is rebuilt from the filled slots either way.
    bool create_from_template(WorkState& ws, const QString& name) override;
    // The created file's name for a template's indexed name ("offer.ovc" -> "12_3_offer.html").
    static QString created_name(int msg_id, int slot, const QString& template_name);

    // The lower-cased names of the ".ovc" files of every attachment directory, in directory
    // order, also written to "tasks/templates.txt". Throws FileError.
    QStringList list_templates();

private:
    // The index position of a name, or -1.
    qsizetype lookup(const QString& name) const;
    static void drop_slot(WorkState& ws, int slot);
    static void rebuild_attach_names(WorkState& ws);

    Core& core_;
    ProtectedFiles* files_ = nullptr;
    Keys* keys_ = nullptr;
    Executor* executor_ = nullptr;
    QStringList withpaths_;
    QStringList names_;
    QHash<QString, qsizetype> by_name_; // lower-case file name -> first entry
};

} // namespace orv
