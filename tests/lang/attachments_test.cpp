#include "lang/attachments.h"

#include "../core/fixture.h"

using namespace orv;
using orv::test::CoreFixture;

namespace {

// Two attachment directories, the first with a space in its own name; both hold a brochure.
class AttachmentsTest : public CoreFixture {
protected:
    AttachmentsTest()
        : one(shared.filePath("dir one") + '/'), two(shared.filePath("two") + '/'), store(core) {
        QDir().mkpath(one);
        QDir().mkpath(two + "sub");
        for (const QString& f :
             {one + "Brochure.PDF", one + "price list.txt", one + "readme", one + "offer.ovc",
              two + "brochure.pdf", two + "extra.doc", two + "sub/hidden.pdf",
              shared.filePath("outside.txt"), home.file("outside.txt")})
            write_text(f, "x");
        core.settings.attach_path = {shared.filePath("dir one"), "", two};
        store.rebuild_attachment_index();
    }

    static QString caret(QString path) { return path.replace(' ', '^'); }
    QString in_one(const char* f) const { return caret(one + f); }
    QString in_two(const char* f) const { return caret(two + f); }

    QTemporaryDir shared;
    const QString one, two;
    Attachments store;
};

} // namespace

TEST_F(AttachmentsTest, IndexListsEveryFileOfEachDirectoryInOrder) {
    EXPECT_EQ(store.attach_withpaths(),
              QStringList({in_one("Brochure.PDF"), in_one("offer.ovc"), in_one("price list.txt"),
                           in_one("readme"), in_two("brochure.pdf"), in_two("extra.doc")}));
    const QStringList names{"brochure.pdf", "offer.ovc",    "price^list.txt",
                            "readme",       "brochure.pdf", "extra.doc"};
    EXPECT_EQ(store.attachments(), names);
    EXPECT_EQ(file_bytes("attach/attach.txt"), names.join("\r\n").toUtf8() + "\r\n");

    // No directories set: the data home's own folder, and the setting stays as it was.
    core.settings.attach_path.clear();
    write_text(home.file("attach/local file.doc"), "x");
    store.rebuild_attachment_index();
    EXPECT_EQ(store.attach_withpaths(), QStringList({caret(home.file("attach/attach.txt")),
                                                     caret(home.file("attach/local file.doc"))}));
    EXPECT_TRUE(core.settings.attach_path.isEmpty());
}

TEST_F(AttachmentsTest, FindAttachmentTrimsAddsTheTemplateExtensionAndTakesTheFirstDirectory) {
    const struct {
        const char *name, *file; // file in the first directory, "2:" in the second, "" none
    } rows[] = {
        {"brochure.pdf", "Brochure.PDF"},
        {"BROCHURE.PDF.", "Brochure.PDF"},
        {"brochure.pdf, ", "Brochure.PDF"},
        {"offer", "offer.ovc"},
        {"Price List.txt", "price list.txt"},
        {"price^list.txt", "price list.txt"},
        {"extra.doc", "2:extra.doc"},
        {"readme", ""}, // looked for as readme.ovc
        {"hidden.pdf", ""},
        {"", ""},
    };
    for (const auto& r : rows) {
        const QString f = QString::fromUtf8(r.file);
        const QString want = f.isEmpty()          ? QString()
                             : f.startsWith("2:") ? caret(two + f.mid(2))
                                                  : caret(one + f);
        EXPECT_EQ(store.find_attachment(r.name), want) << r.name;
    }
    EXPECT_TRUE(ui.boxes.isEmpty());
    core.settings.support_popupmsgs = true;
    store.find_attachment("hidden.pdf");
    EXPECT_EQ(ui.boxes,
              QStringList{"Warning - Unknown attachment [hidden.pdf], file could not be found!"});
}

TEST_F(AttachmentsTest, NineSlotsThenTooMany) {
    const char* names[] = {"brochure.pdf", "offer.ovc.", "Price List.txt", "readme", "extra.doc",
                           "brochure.pdf", "offer.ovc",  "extra.doc",      "readme"};
    const QString paths[] = {in_one("Brochure.PDF"), in_one("offer.ovc"), in_one("price list.txt"),
                             in_one("readme"),       in_two("extra.doc"), in_one("Brochure.PDF"),
                             in_one("offer.ovc"),    in_two("extra.doc"), in_one("readme")};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(store.attach_file(names[i]), "") << names[i];
        EXPECT_EQ(core.ws.attach_slot, i + 1);
        EXPECT_EQ(core.ws.attach_files[i], paths[i]);
    }
    const QString listed = "brochure.pdf , offer.ovc , Price List.txt , readme , extra.doc , "
                           "brochure.pdf , offer.ovc , extra.doc , readme ";
    EXPECT_EQ(core.ws.attach_names, listed);

    EXPECT_EQ(store.attach_file("extra.doc"), "toomanyattach");
    EXPECT_EQ(core.ws.attach_slot, 0);
    EXPECT_EQ(core.ws.attach_names, listed);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(core.ws.attach_files[i], paths[i]);
}

TEST_F(AttachmentsTest, AttachTakesTheFirstEmptySlotAndOnlyIndexedNames) {
    core.ws.attach_files[0] = "earlier";
    EXPECT_EQ(store.attach_file("hidden.pdf"), "error"); // in a subfolder, not indexed
    EXPECT_EQ(store.attach_file("offer"), "error");      // attach takes names as they are
    EXPECT_EQ(store.attach_file("extra.doc"), "");
    EXPECT_EQ(core.ws.attach_slot, 2);
    EXPECT_EQ(core.ws.attach_files[1], in_two("extra.doc"));

    // A file added later is attachable only once the index knows it.
    write_text(two + "late.pdf", "x");
    EXPECT_EQ(store.attach_file("late.pdf"), "error");
    core.settings.set_autoupdate = true;
    EXPECT_EQ(store.attach_file("late.pdf"), "");
    EXPECT_EQ(core.ws.attach_files[2], in_two("late.pdf"));
    EXPECT_EQ(core.ws.attach_names, "extra.doc , late.pdf ");
}

// An `attach` name only ever selects an index entry: parent steps, paths (even of indexed or
// existing files) and NULs are not file names of the index.
TEST_F(AttachmentsTest, AttachNamesNeverReachAFileOutsideTheIndex) {
    const QString nul(QChar(0));
    const QStringList names{
        "../outside.txt",
        "../../outside.txt",
        shared.filePath("outside.txt"),
        home.file("outside.txt"),
        one + "offer.ovc",
        "dir one/offer.ovc",
        "sub/hidden.pdf",
        "two/extra.doc",
        "./extra.doc",
        "offer.ovc" + nul,
        "offer.ovc" + nul + "../../outside.txt",
        "offer" + nul,
        "..",
        ".",
        nul,
    };
    for (const QString& n : names) {
        EXPECT_FALSE(store.in_index(n)) << qPrintable(n);
        EXPECT_EQ(store.find_attachment(n), "") << qPrintable(n);
        EXPECT_EQ(store.attach_file(n), "error") << qPrintable(n);
    }
    for (const QString& slot : core.ws.attach_files)
        EXPECT_EQ(slot, "");
    EXPECT_EQ(core.ws.attach_names, "");
    EXPECT_FALSE(store.create_from_template("offer"));
}
