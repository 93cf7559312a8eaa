#include "lang/attachments.h"

#include "core/protected_file.h"
#include "lang_fixture.h"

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
        settings.attach_path = {shared.filePath("dir one"), "", two};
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
    settings.attach_path.clear();
    write_text(home.file("attach/local file.doc"), "x");
    store.rebuild_attachment_index();
    EXPECT_EQ(store.attach_withpaths(), QStringList({caret(home.file("attach/attach.txt")),
                                                     caret(home.file("attach/local file.doc"))}));
    EXPECT_TRUE(settings.attach_path.isEmpty());
}

// Only plain files and links to them count; hidden files, folders, links to folders and broken
// links do not.
TEST_F(AttachmentsTest, IndexTakesPlainFilesAndLinksToThemOnly) {
    write_text(two + ".hidden.pdf", "x");
    ASSERT_TRUE(QFile::link(one + "readme", two + "link.pdf"));
    ASSERT_TRUE(QFile::link(two + "sub", two + "dirlink"));
    ASSERT_TRUE(QFile::link(two + "nowhere", two + "broken.pdf"));
    settings.attach_path = {two};
    store.rebuild_attachment_index();
    EXPECT_EQ(store.attachments(), QStringList({"brochure.pdf", "extra.doc", "link.pdf"}));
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
    settings.support_popupmsgs = true;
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
        EXPECT_EQ(store.attach_file(ws, names[i]), "") << names[i];
        EXPECT_EQ(ws.attach_slot, i + 1);
        EXPECT_EQ(ws.attach_files[i], paths[i]);
    }
    const QString listed = "brochure.pdf , offer.ovc , Price List.txt , readme , extra.doc , "
                           "brochure.pdf , offer.ovc , extra.doc , readme ";
    EXPECT_EQ(ws.attach_names, listed);

    EXPECT_EQ(store.attach_file(ws, "extra.doc"), "toomanyattach");
    EXPECT_EQ(ws.attach_slot, 0);
    EXPECT_EQ(ws.attach_names, listed);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(ws.attach_files[i], paths[i]);
}

TEST_F(AttachmentsTest, AttachTakesTheFirstEmptySlotAndOnlyIndexedNames) {
    ws.attach_files[0] = "earlier";
    EXPECT_EQ(store.attach_file(ws, "hidden.pdf"), "error"); // in a subfolder, not indexed
    EXPECT_EQ(store.attach_file(ws, "offer"), "error");      // attach takes names as they are
    EXPECT_EQ(store.attach_file(ws, "extra.doc"), "");
    EXPECT_EQ(ws.attach_slot, 2);
    EXPECT_EQ(ws.attach_files[1], in_two("extra.doc"));

    // A file added later is attachable only once the index knows it.
    write_text(two + "late.pdf", "x");
    EXPECT_EQ(store.attach_file(ws, "late.pdf"), "error");
    settings.set_autoupdate = true;
    EXPECT_EQ(store.attach_file(ws, "late.pdf"), "");
    EXPECT_EQ(ws.attach_files[2], in_two("late.pdf"));
    EXPECT_EQ(ws.attach_names, "extra.doc , late.pdf ");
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
        EXPECT_EQ(store.attach_file(ws, n), "error") << qPrintable(n);
    }
    for (const QString& slot : ws.attach_files)
        EXPECT_EQ(slot, "");
    EXPECT_EQ(ws.attach_names, "");
    EXPECT_FALSE(store.create_from_template(ws, "offer")); // no protected templates given
}

TEST_F(AttachmentsTest, TemplateListTakesEveryDirectoryInOrder) {
    write_text(one + "Quote.OVC", "x");
    write_text(two + "later.ovc", "x");
    write_text(two + "sub/deep.ovc", "x");
    write_text(two + "offer.ovc.bak", "x");
    const QStringList want{"quote.ovc", "offer.ovc", "later.ovc"}; // in listing order, as the index
    EXPECT_EQ(store.list_templates(), want);
    EXPECT_EQ(file_bytes("tasks/templates.txt"), "quote.ovc\r\noffer.ovc\r\nlater.ovc\r\n");
}

namespace {

// The command language with protected templates wired as the engine wires them, two catalogue
// items and a counter that takes a new value once per message value, as the counters do.
class CreateTest : public orv::test::LangFixture {
protected:
    CreateTest() : protect(core, protect_needs) {
        protect_needs.find = [this](const QString& n) { return files.find_attachment(n); };
        protect_needs.rebuild = [this] { files.rebuild_attachment_index(); };
        files.use_templates(protect, keys, exec);
        key_sources.gcv = [this](WorkState& w) {
            if (w.counter_value.isEmpty()) w.counter_value = "A-" + QString::number(++taken);
            return w.counter_value;
        };
        write_lines(home.file("data/items.ovc"),
                    {"W-100", "$120", "http://example.com/w100",
                     "\"Blue widget\",\"Made of steel\"", "W-200", "$80", "http://example.com/w200",
                     "\"Green widget\""});
        items.load_catalogue();
        settings.blankURL = "http://example.com/blank.gif";
        settings.file_val = "11"; // the message gets ID 12
        store_template("offer.ovc", kOffer);
    }

    // Enciphers the lines into the local attachment folder and indexes them.
    void store_template(const QString& name, const QStringList& lines) {
        const QString plain = tmp.filePath("plain.htm");
        write_lines(plain, lines);
        ASSERT_TRUE(file_crypt(plain, home.file("attach/") + name, QByteArray()));
        files.rebuild_attachment_index();
    }
    // The files "create/" holds besides the template working copy.
    QStringList created() const {
        QStringList l = QDir(home.file("create")).entryList(QDir::Files, QDir::Name);
        l.removeAll("working.ovc");
        return l;
    }
    static QString cmdmsg(const QStringList& commands) {
        return "Sally\r\n1234\r\nemail Ann Smith <ann@example.com>\r\n" + commands.join("\r\n") +
               "\r\nmsg Regards, Jane Doe\r\nend\r\n";
    }

    static inline const QStringList kOffer{
        "<html><title>[item] for [firstnm]</title>",
        "<tr><td>[item_1]</td><td>[price]</td><td>[description]</td></tr>",
        "<tr><td>[item_2]</td><td>[price_2]</td><td><img src=\"[itemurl_2]\"></td></tr>",
        "<p>[itemurl_3] [[counter]] [first nm] a[b c</p>",
        "</html>",
    };
    orv::test::FakeFileNeeds protect_needs;
    ProtectedFiles protect;
    int taken = 0;
};

} // namespace

// Two creates from one template in one message: each starts again at the first used item and
// takes its own counter value, and the message keeps the last one it took.
TEST_F(CreateTest, CreateFillsTheTemplateForTheUsedItems) {
    const auto r =
        decode(cmdmsg({"use W-100", "use W-200", "msg ref [counter]", "attach brochure.pdf",
                       "create Offer.", "create offer", "msg again [counter]"}));
    EXPECT_EQ(r.errors, "");
    auto page = [](const char* counter) {
        return QByteArray(
                   "<html><title>W-100 for Ann</title>\r\n"
                   "<tr><td>W-100</td><td>$120</td><td>Blue widget<br>Made of steel</td></tr>\r\n"
                   "<tr><td>W-200</td><td>$80</td><td><img "
                   "src=\"http://example.com/w200\"></td></tr>\r\n"
                   "<p>http://example.com/blank.gif [") +
               counter + "] [first nm] a[b c</p>\r\n</html>\r\n";
    };
    EXPECT_EQ(created(), QStringList({"12_2_offer.html", "12_3_offer.html"}));
    EXPECT_EQ(file_bytes("create/12_2_offer.html"), page("A-2"));
    EXPECT_EQ(file_bytes("create/12_3_offer.html"), page("A-3"));

    EXPECT_EQ(ws.attach_files[0], home.file("attach/brochure.pdf"));
    EXPECT_EQ(ws.attach_files[1], home.file("create/12_2_offer.html"));
    EXPECT_EQ(ws.attach_files[2], home.file("create/12_3_offer.html"));
    EXPECT_EQ(ws.attach_slot, 3);
    EXPECT_EQ(ws.attach_names, "brochure.pdf , 12_2_offer.html , 12_3_offer.html ");
    EXPECT_TRUE(r.reply.contains("ref A-1 ")) << qPrintable(r.reply.join('|'));
    EXPECT_TRUE(r.reply.contains("again A-3 ")) << qPrintable(r.reply.join('|'));
    EXPECT_FALSE(exec.html_template_mode);
}

// However a create fails, the slot it took is given up: the enciphered template never goes out
// in place of the page.
TEST_F(CreateTest, AFailedCreateReportsAndLeavesNoTemplateInTheSlot) {
    settings.support_popupmsgs = true;
    const QString gone = home.file("attach/gone.ovc");
    const struct {
        const char* name;
        std::function<void()> setup;
        const char* errors;
        const char* warning; // "" none
        const char* box;
    } rows[] = {
        {"cipher failure",
         [&] {
             store_template("gone.ovc", kOffer);
             QFile::remove(gone);
         }, // indexed, then gone
         "\r\n\"Import : Global Error: Cannot access drive, Please check your computer and call "
         "tech support [GOP2]\",",
         "Global Error: Drive access error [GOP2]",
         "File Import Error [GOP2] - please call tech support!"},
        {"empty template", [&] { store_template("gone.ovc", {}); },
         "\r\n\"File error : Could not find ovHTML template [%1] [DC1]\",", "",
         "File error: Could not find ovHTML template [%1] [DC1]"},
        {"not written",
         [&] {
             store_template("gone.ovc", kOffer);
             QDir().mkpath(home.file("create/12_2_gone.html"));
         },
         "\r\n\"Create File : Could not create ov_HTML file from [gone.ovc] [DC2]\",",
         "File Error: Could not create ovHTML file from [gone.ovc] [DC2]",
         "File Error: Could not create ovHTML file from [gone.ovc] [DC2]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(home.file("create")).removeRecursively();
        QDir().mkpath(home.file("create"));
        core.logs.error_memo.clear();
        ui.boxes.clear();
        settings.file_val = "11";
        row.setup();
        const auto r =
            decode(cmdmsg({"attach brochure.pdf", "create gone", "attach price list.txt"}));
        EXPECT_EQ(r.errors, QString(row.errors).replace("%1", gone));
        EXPECT_EQ(ui.boxes, QStringList{QString(row.box).replace("%1", gone)});
        EXPECT_EQ(core.logs.error_memo.lines(),
                  *row.warning ? QStringList{row.warning} : QStringList());
        EXPECT_EQ(ws.attach_files[0], home.file("attach/brochure.pdf"));
        // The slot given up is the next one taken.
        EXPECT_EQ(ws.attach_files[1], home.file("attach/price^list.txt"));
        EXPECT_EQ(ws.attach_files[2], "");
        EXPECT_EQ(ws.attach_names, "brochure.pdf , price list.txt ");
        EXPECT_EQ(created(), QStringList());
    }
}

// A template the index does not know is reported by the protected files (GOP1), and its slot is
// given up as well.
TEST_F(CreateTest, AnUnknownTemplateIsReportedByTheProtectedFiles) {
    core.logs.error_memo.clear();
    ws.attach_files[0] = home.file("attach/brochure.pdf");
    ws.attach_slot = 1;
    EXPECT_FALSE(files.create_from_template(ws, "nosuch, "));
    EXPECT_EQ(ws.errors, "\r\n\"Create : Unknown HTML template [nosuch]\",");
    EXPECT_EQ(core.logs.error_memo.lines(), QStringList{"Warning: Unknown template [GOP1]"});
    EXPECT_EQ(ws.attach_files[0], "");
    EXPECT_EQ(ws.attach_names, "");
    EXPECT_EQ(created(), QStringList());
}

// `attach` and `create` names only select index entries: parent steps and absolute paths reach
// neither a template outside the attachment directories nor a place outside "create/".
TEST_F(CreateTest, PathsInCreateAndAttachNamesNeverReachAFile) {
    QTemporaryDir away;
    const QString outside = away.filePath("outside.htm");
    write_lines(outside, {"secret"});
    const QString evil = away.filePath("evil.ovc");
    // Valid templates in the data home and beside it, but in no attachment directory.
    for (const QString& at : {home.file("offer.ovc"), home.file("tasks/offer.ovc"), evil})
        ASSERT_TRUE(file_crypt(outside, at, QByteArray()));
    const QString up = QDir(home.file("attach")).relativeFilePath(away.filePath("evil"));
    const QStringList names{"../offer",
                            "../tasks/offer",
                            up,
                            home.file("offer.ovc"),
                            evil,
                            home.file("attach/offer.ovc"),
                            "./offer",
                            "attach/offer",
                            "offer/../offer",
                            "../create/x",
                            "/tmp/x"};
    QStringList lines;
    for (const QString& n : names)
        lines << "create " + n << "attach " + n;
    lines << "attach ../outside.htm"
          << "attach " + outside;
    const auto r = decode(cmdmsg(lines));
    for (const QString& slot : ws.attach_files)
        EXPECT_EQ(slot, "");
    EXPECT_EQ(r.errors.count("bad attachment name/ path"), lines.size());
    EXPECT_EQ(created(), QStringList());

    // Straight into the create step, as if an `attach` had let the name through.
    for (const QString& n : names) {
        ws.attach_files[0] = home.file("attach/offer.ovc");
        ws.attach_slot = 1;
        EXPECT_FALSE(files.create_from_template(ws, n)) << qPrintable(n);
        EXPECT_EQ(ws.attach_files[0], "") << qPrintable(n);
    }
    EXPECT_EQ(created(), QStringList());
    EXPECT_EQ(QDir(away.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"evil.ovc", "outside.htm"}));
}
