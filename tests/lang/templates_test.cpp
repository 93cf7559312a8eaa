/*
 * Runs a template import against real files in temporary folders. A picked or stored template is
 * read into lines, its company placeholders are filled from the settings, and the ## words left
 * over are listed as variables. When none are left, begin() stores the template at once; otherwise
 * the caller answers through fill() and then calls save(). The checks read back the stored copy,
 * the attachment index, the boxes and the error log.
 */
#include "lang/templates.h"

#include "../core/fixture.h"
#include "core/protected_file.h"
#include "lang/attachments.h"

using namespace orv;
using orv::test::CoreFixture;

namespace {

// An import over the local attachment folder, with the protected files wired to the index as
// the engine wires them and a company card to fill in.
class TemplateImportTest : public CoreFixture {
protected:
    // Members are built in declaration order whatever this list says, so needs already exists when
    // protect is given it, and protect when imp is. Moving those declarations would hand out
    // objects not yet built.
    TemplateImportTest() : files(core), protect(core, needs), imp(core, protect) {
        needs.find = [this](const QString& n) { return files.find_attachment(n); };
        needs.rebuild = [this] { files.rebuild_attachment_index(); };
        Settings& s = settings;
        s.Co_name = "Acme Tools";
        // No second address line is set, so ##t_address2 fills in as nothing and the search test
        // expects two blanks between street and city.
        s.co_address1 = "1 Main St";
        s.co_city = "Springfield";
        s.co_state = "IL";
        s.co_zip = "62701";
        s.co_country = "USA";
        s.co_phone = "555 0100";
        s.co_fax = "555 0101";
        s.co_email = "info@acme.example";
        s.co_web = "www.acme.example";
        s.co_logo = "acme.example/logo.png";
        QDir().mkpath(picked.path());
    }

    // A file the owner picks, outside the data home, written as it stands.
    QString pick(const QString& name, const QByteArray& bytes) {
        const QString path = picked.filePath(name);
        QFile f(path);
        // ASSERT_TRUE cannot be used in a function that returns a value. The file is flushed and
        // closed as f leaves scope, so the caller can read the path at once.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The plain bytes of a stored template.
    QByteArray stored(const QString& name) const {
        QFile f(home.file("attach/") + name);
        if (!f.open(QIODevice::ReadOnly)) return "<missing>";
        return file_crypt_bytes(f.readAll(), QByteArray());
    }

    QTemporaryDir picked;
    Attachments files;
    orv::test::FakeFileNeeds needs;
    ProtectedFiles protect;
    TemplateImport imp;
};

} // namespace

// Placeholders in any letter case are filled, every other word becomes a variable once, and all
// else of a line (tags, case, blanks at either end) comes through as it was.
TEST_F(TemplateImportTest, SearchFillsTheCompanyCardAndListsTheVariables) {
    const struct {
        const char *line, *scanned;
    } rows[] = {
        {"<h1>##T_Company</h1>", "<h1>Acme Tools</h1>"},
        {"<p>##t_address1 ##t_address2 ##t_city ##t_state ##t_zip ##t_country</p>",
         "<p>1 Main St  Springfield IL 62701 USA</p>"},
        {"<td>##t_phone</td><td>##t_FAX</td><td>##t_email</td>",
         "<td>555 0100</td><td>555 0101</td><td>info@acme.example</td>"},
        {"<a href=\"##l_website\">Web</a> <a href=\"##L_EMAIL\">Mail</a>",
         "<a href=\"http://www.acme.example\">Web</a> <a "
         "href=\"mailto:info@acme.example\">Mail</a>"},
        {"<img src=\"##i_logo\"><img src=\"##i_photo(120x80)\">",
         "<img src=\"http://acme.example/logo.png\"><img src=\"##i_photo(120x80)\">"},
        {"Dear ##t_customer", "Dear ##t_customer"},
        {"  MiXeD <b>##l_order</b> ##t_customer ##t_company  ",
         "  MiXeD <b>##l_order</b> ##t_customer Acme Tools  "},
        {"no markers # here, # # ", "no markers # here, # # "},
        {"##t_city", "Springfield"},
    };
    for (const auto& r : rows)
        imp.template_data << r.line;
    imp.scan_template("search");
    for (qsizetype i = 0; i < qsizetype(std::size(rows)); ++i)
        EXPECT_EQ(imp.template_data[i], rows[i].scanned) << rows[i].line;
    // The order is that of first appearance: the photo marker from the fifth row, the customer
    // from the sixth, the order link from the seventh. ##t_customer stands in two rows but is
    // listed once, and filled company markers are left out.
    EXPECT_EQ(imp.variables, QStringList({"##i_photo(120x80)", "##t_customer", "##l_order"}));
}

TEST_F(TemplateImportTest, PickingAVariableShowsItsKindHelpAndPreset) {
    // The letter after ## picks the kind: t, i and l give Text, Image and Link, and a capital L
    // counts too. Other forms, even a bare ##, are Unknown and get no help. For ##i_photo(120x80)
    // the help names photo and quotes 120x80 apart from it.
    const struct {
        const char *variable, *kind, *help, *preset;
    } rows[] = {
        {"##t_customer", "Text",
         "Variable ##t_customer is a text variable, please enter the text that describes customer  "
         "in the "
         "Variable Value field above.",
         ""},
        {"##i_photo(120x80)", "Image",
         "Variable ##i_photo(120x80) is a link to an image file located on the internet, please "
         "enter the URL (web "
         "address) for the photo image in the Variable Value field above. Note, the size of this "
         "image must be "
         "120x80 (height x width)",
         "http://"},
        {"##L_order", "Link",
         "Variable ##L_order is a link to web page or email address, please enter the link for the "
         "order image in "
         "the Variable Value field above.",
         ""},
        {"##x_other", "Unknown", "", ""},
        {"##", "Unknown", "", ""},
    };
    for (const auto& r : rows) {
        imp.select(r.variable);
        EXPECT_EQ(imp.selected, r.variable);
        EXPECT_EQ(imp.kind, r.kind) << r.variable;
        EXPECT_EQ(imp.help, r.help) << r.variable;
        EXPECT_EQ(imp.value, r.preset) << r.variable;
    }
}

// The import of a template with variables of its own: the answers go in (a variable only where
// the whole word is that variable), and the filled copy is stored as "edited_" + name.
TEST_F(TemplateImportTest, AnsweredVariablesAreStoredAsTheEditedTemplate) {
    settings.support_popupmsgs = true;
    const QByteArray source = "<html><h1>##t_company</h1>\n"
                              "<p>##t_name and ##t_names ##t_name</p><img src=\"##i_pic(10x20)\">\n"
                              "</html>";
    const QString path = pick("offer.htm", source);
    ASSERT_EQ(imp.begin(path), TemplateImport::Step::NeedsValues);
    EXPECT_EQ(ui.boxes,
              QStringList({"Template vars: ##t_name\r\n##t_names\r\n##i_pic(10x20)",
                           "Note: This template requires some variables to be filled in."}));
    // offer.ovc is the name a template without variables would get; nothing may be stored while
    // answers are awaited.
    EXPECT_FALSE(QFile::exists(home.file("attach/offer.ovc")));

    // ##t_name occurs twice and both are replaced, while the longer ##t_names keeps its text. The
    // answer for ##t_absent matches nothing and has no effect.
    imp.fill({{"##t_name", "Widget"},
              {"##i_pic(10x20)", "http://example.com/p.png"},
              {"##t_absent", "x"}});
    // An answered variable leaves the list and an unanswered one stays, yet save() still goes
    // ahead with it in the text.
    EXPECT_EQ(imp.variables, QStringList{"##t_names"});
    EXPECT_EQ(imp.selected, "");
    ui.boxes.clear();
    EXPECT_TRUE(imp.save());

    // Saved lines end in CRLF, the last one too, though the source had bare LF and no final line
    // end.
    const QByteArray filled =
        "<html><h1>Acme Tools</h1>\r\n"
        "<p>Widget and ##t_names Widget</p><img src=\"http://example.com/p.png\">\r\n"
        "</html>\r\n";
    EXPECT_EQ(stored("edited_offer.ovc"), filled);
    EXPECT_EQ(file_bytes("create/edited_offer.htm"), filled);
    EXPECT_EQ(ui.boxes, QStringList{"File: " + home.file("create/edited_offer.htm") +
                                    " has been successfully added to Orvane"});
    EXPECT_TRUE(files.in_index("edited_offer.ovc")); // findable at once
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), source);
}

// Nothing to ask: a template without markers is stored byte for byte; one whose only markers
// are company placeholders is stored filled, since stored as picked its placeholders would
// reach every recipient.
TEST_F(TemplateImportTest, WithoutVariablesTheTemplateIsStoredAtOnce) {
    // Each stored name is the picked name less its last four characters plus .ovc, so plain.htm
    // gives plain.ovc and card.html gives card..ovc.
    const struct {
        const char *file, *bytes, *stored_as, *stored;
    } rows[] = {
        {"plain.htm", "<p>As it is</p>\n<p>no line end", "plain.ovc",
         "<p>As it is</p>\n<p>no line end"},
        {"card.html", "<p>##t_company</p>\n<a href=\"##l_email\">", "card..ovc",
         "<p>Acme Tools</p>\r\n<a href=\"mailto:info@acme.example\">\r\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file);
        EXPECT_EQ(imp.begin(pick(r.file, r.bytes)), TemplateImport::Step::Stored);
        EXPECT_EQ(stored(r.stored_as), r.stored);
        EXPECT_TRUE(files.in_index(r.stored_as));
    }
    EXPECT_EQ(ui.boxes.size(), 2); // the two success boxes; no pop-ups asked for
    EXPECT_FALSE(QFile::exists(home.file("create/plain.htm")));
}

TEST_F(TemplateImportTest, AStoredTemplateIsEditedAndSavedBackUnderItsOwnName) {
    const QString plain = picked.filePath("quote.htm");
    write_lines(plain, {"<p>##t_left for ##t_company</p>"});
    // The template is planted in its stored form, and the index is rebuilt afterwards so that
    // open_stored() can find it.
    ASSERT_TRUE(file_crypt(plain, home.file("attach/quote.ovc"), QByteArray()));
    files.rebuild_attachment_index();

    // The capital, the trailing dot and the blank make no difference: this still opens quote.ovc.
    ASSERT_TRUE(imp.open_stored("Quote. "));
    EXPECT_EQ(imp.variables, QStringList{"##t_left"});
    imp.fill({{"##t_left", "Three left"}});
    EXPECT_TRUE(imp.save());
    EXPECT_EQ(stored("quote.ovc"), "<p>Three left for Acme Tools</p>\r\n");
    // A single file in the folder shows that save() replaced the stored template and added no
    // edited_ copy.
    EXPECT_EQ(QDir(home.file("attach")).entryList({"*.ovc"}, QDir::Files),
              QStringList{"quote.ovc"});

    EXPECT_FALSE(imp.open_stored("nosuch"));
    EXPECT_TRUE(core.logs.error_memo.lines().contains("Warning: Unknown template [GOP1]"))
        << qPrintable(core.logs.error_memo.lines().join('|'));
}

TEST_F(TemplateImportTest, APickedFileThatCannotBeReadIsTheImportsFailure) {
    settings.support_popupmsgs = true;
    // Nothing was written under this name, so reading fails: begin() reports Failed, shows the
    // error box and stores nothing.
    EXPECT_EQ(imp.begin(picked.filePath("gone.htm")), TemplateImport::Step::Failed);
    EXPECT_EQ(ui.boxes, QStringList{"File Output Error [FOE1] - Please contact tech tech support"});
    EXPECT_FALSE(QFile::exists(home.file("attach/gone.ovc")));
}
