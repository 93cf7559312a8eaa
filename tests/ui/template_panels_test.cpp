/*
 * Runs the enterprise path dialog and the template editor against real files in temporary folders.
 * Dialog answers come from a script and are used up in order, while the record keeps what was
 * asked. A template goes from a picked HTML file, through filling in its variables, to an
 * enciphered file in the attach folder that the attachment index knows. Closed dialogs are deleted
 * later, so a test lets the pending deletions run before it checks that a dialog is gone or opens
 * the next one.
 */
#include "ui/template_panels.h"

#include "../core/fixture.h"
#include "core/protected_file.h"
#include "fixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

namespace orv::ui::test {
namespace {

// The started window with protected templates wired as the engine wires them; the dialogs answer
// from the port's script and note what they were asked.
class TemplatePanels : public StartedWindowFixture {
protected:
    TemplatePanels() : protect(engine.core, needs) {
        // The lookup and the rebuild go to the engine's own attachments, so a template stored by a
        // test turns up in the index that the test then asks.
        needs.find = [this](const QString& n) { return engine.attachments.find_attachment(n); };
        needs.rebuild = [this] { engine.attachments.rebuild_attachment_index(); };
        engine.attachments.use_templates(protect, engine.keys, engine.executor);
        engine.settings.Co_name = "Acme Tools";
    }

    TemplatesDoor& door() { return engine.doors().templates; }
    // The titles of the folder dialogs asked so far.
    QStringList titles() const {
        QStringList out;
        for (const QString& line : ui.record.filter("folder dialog: "))
            out << line.mid(QStringLiteral("folder dialog: ").size());
        return out;
    }

    // Fails unless the window has exactly one child of this type. A closed dialog that is still
    // waiting for deletion counts too, which is why settle() comes before a dialog is opened
    // again.
    template <class W> W* only() {
        const auto all = window.findChildren<W*>();
        EXPECT_EQ(all.size(), 1);
        return all.isEmpty() ? nullptr : all.first();
    }
    // A missing parent or child is reported by name and gives null. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    template <class W = QWidget> W* in(QWidget* parent, const char* name) {
        W* w = parent ? parent->findChild<W*>(QLatin1String(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void press(QWidget* parent, const char* name) {
        if (auto* b = in<QAbstractButton>(parent, name)) b->click();
    }
    // No event loop runs in these tests, so objects given to deleteLater() stay alive until their
    // deletion events are sent here. After that a QPointer to a closed dialog reads null.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static QStringList rows(QListWidget* l) {
        QStringList out;
        for (int i = 0; l && i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    // Returns the deciphered content of a file in the attach folder, or a marker when it cannot be
    // opened, so a missing file does not look like an empty one.
    QByteArray stored(const QString& name) const {
        QFile f(home.file("attach/") + name);
        if (!f.open(QIODevice::ReadOnly)) return "<missing>";
        return file_crypt_bytes(f.readAll(), QByteArray());
    }
    // The file the next file dialog answers.
    QString pick(const QString& name, const QStringList& lines) {
        const QString picked_file = outside.filePath(name);
        write_lines(picked_file, lines);
        // This replaces the whole list, so answers left from an earlier dialog cannot reach the
        // next one.
        ui.script.answers = {picked_file};
        return picked_file;
    }

    QTemporaryDir outside;
    // Declared before protect, because members are built in this order and protect's constructor
    // is handed this object.
    orv::test::FakeFileNeeds needs;
    ProtectedFiles protect;
    qsizetype trace_before_save = 0;
};

TEST_F(TemplatePanels, EnterprisePathsAddDeleteAndCloseAndSave) {
    Settings& s = engine.settings;
    s.attach_path.clear();
    const QString shared_a = outside.filePath("a"), shared_b = outside.filePath("b");
    QDir().mkpath(shared_a);
    QDir().mkpath(shared_b);
    write_text(shared_b + "/catalogue.pdf", "x");
    write_text(shared_b + "/deal.ovc", "x");

    open_enterprise_paths(door(), ui, &window);
    QPointer<EnterprisePaths> panel = only<EnterprisePaths>();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    auto* dirs = in<QListWidget>(panel, "attach_dirs");
    QLabel* sign = in<QLabel>(panel, "ent_sign");
    EXPECT_TRUE(sign->isHidden());

    // The first four answers serve the four presses of "ent_add" and the fifth the browse for the
    // task path. The third repeats the first with a slash at the end.
    ui.script.answers = {shared_a, shared_b, shared_a + "/", "", outside.filePath("tasks")};
    for (int i = 0; i < 4; ++i)
        press(panel, "ent_add"); // a, b, a again and a cancelled dialog
    // Paths are listed with a closing slash, so "a" and "a/" are the same entry; the cancelled
    // dialog adds nothing.
    EXPECT_EQ(rows(dirs), QStringList({shared_a + "/", shared_b + "/"}));
    EXPECT_FALSE(sign->isHidden()); // "Saving to Enterprise Path"
    EXPECT_EQ(sign->text(), "Saving to Enterprise Path");
    dirs->setCurrentRow(0);
    press(panel, "ent_delete");
    EXPECT_EQ(rows(dirs), QStringList{shared_b + "/"});
    press(panel, "task_path_browse");
    // The typed path must not survive: the local button empties it, and the save below stores an
    // empty item_path.
    in<QLineEdit>(panel, "item_path")->setText("/somewhere/else/");
    press(panel, "item_path_local");
    EXPECT_EQ(titles().first(), "Set Attachment Directories ");

    // The length of the trace before the save lets the later mid() leave just the lines that came
    // after it.
    trace_before_save = trace().size();
    const qsizetype statuses_before = ui.record.filter("status: ").size();
    press(panel, "ent_save");
    settle();
    // The save closes the dialog, and its deletion has just been carried out.
    EXPECT_FALSE(panel);
    EXPECT_EQ(s.attach_path, QStringList{shared_b + "/"});
    EXPECT_EQ(s.task_path, outside.filePath("tasks") + "/");
    EXPECT_EQ(s.item_path, "");
    EXPECT_EQ(engine.attachments.attachments(), QStringList({"catalogue.pdf", "deal.ovc"}));
    // The name is found without its extension, in the shared folder that was just saved.
    EXPECT_EQ(engine.attachments.find_attachment("deal"), shared_b + "/deal.ovc");
    const QStringList saving = trace().mid(trace_before_save);
    ASSERT_GE(saving.size(), 2);
    EXPECT_EQ(saving.first(), "HTML --> SCFG");
    EXPECT_EQ(saving.last(), "HTML <-- SCFG");
    EXPECT_EQ(value("FA", "ap1"), shared_b + "/");
    EXPECT_EQ(value("FA", "ap2"), outside.filePath("tasks") + "/");
    EXPECT_EQ(ui.record.filter("status: ").mid(statuses_before),
              QStringList({"status: Saving and Updating, please wait...", "status: Ready"}));

    // Back to the local folder; closing without saving changes nothing.
    open_enterprise_paths(door(), ui, &window);
    panel = only<EnterprisePaths>();
    dirs = in<QListWidget>(panel, "attach_dirs");
    dirs->setCurrentRow(0);
    press(panel, "ent_delete");
    press(panel, "ent_local");
    // The second press must not list the local folder twice.
    press(panel, "ent_local");
    EXPECT_EQ(rows(dirs), QStringList{engine.attachments.local_directory()});
    EXPECT_TRUE(in<QLabel>(panel, "ent_sign")->isHidden());
    // Rejecting drops the edited list: the settings and the door still point at the shared folder.
    panel->reject();
    settle();
    EXPECT_EQ(s.attach_path, QStringList{shared_b + "/"});
    EXPECT_TRUE(door().saving_to_enterprise_path());

    open_enterprise_paths(door(), ui, &window);
    panel = only<EnterprisePaths>();
    in<QListWidget>(panel, "attach_dirs")->setCurrentRow(0);
    // The same edit as before, this time saved, so the local folder takes the shared one's place.
    press(panel, "ent_delete");
    press(panel, "ent_local");
    press(panel, "ent_save");
    settle();
    EXPECT_EQ(s.attach_path, QStringList{engine.attachments.local_directory()});
    EXPECT_FALSE(door().saving_to_enterprise_path());
}

// The import asks for the template's own variables in the editor; the answers, an edit of the raw
// text and the company card all end up in the stored template.
TEST_F(TemplatePanels, TheEditorAsksForTheVariablesAndSavesTheImport) {
    // The company variable is filled from Co_name, set to "Acme Tools" in the constructor. That
    // leaves the product and the photo for the list.
    pick("offer.htm", {"<h1>##t_company</h1>", "<p>##t_product</p><img src=\"##i_photo(60x90)\">"});
    open_template_import(door(), ui, &window);
    QPointer<TemplateEditor> editor = only<TemplateEditor>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), "Template Editor");
    EXPECT_EQ(ui.boxes,
              QStringList{"Note: This template requires some variables to be filled in."});
    auto* vars = in<QListWidget>(editor, "tmpl_vars");
    EXPECT_EQ(rows(vars), QStringList({"##t_product", "##i_photo(60x90)"}));

    vars->setCurrentRow(1);
    EXPECT_EQ(in<QLabel>(editor, "tmpl_kind")->text(), "Image");
    // The size in the help text comes from the brackets in the variable's name, ##i_photo(60x90).
    EXPECT_TRUE(in<QLabel>(editor, "tmpl_help")->text().endsWith("must be 60x90 (height x width)"));
    auto* value = in<QLineEdit>(editor, "tmpl_value");
    EXPECT_EQ(value->text(), "http://");
    value->setText("http://example.com/w.png");
    // An update puts the value into the text and takes the variable off the list.
    press(editor, "tmpl_update");
    EXPECT_EQ(rows(vars), QStringList{"##t_product"});

    // The raw text, edited by hand, brings a variable of its own.
    auto* toggle = in<QAbstractButton>(editor, "tmpl_toggle");
    toggle->click();
    // The button names the view it leads to, not the one on show.
    EXPECT_EQ(toggle->text(), "Edit HTML Variables");
    auto* html = in<QPlainTextEdit>(editor, "tmpl_html");
    EXPECT_EQ(html->toPlainText(),
              "<h1>Acme Tools</h1>\n<p>##t_product</p><img src=\"http://example.com/w.png\">");
    html->appendPlainText("<p>##t_note</p>");
    toggle->click();
    EXPECT_EQ(toggle->text(), "Edit Template HTML");
    // Going back to the variables searches the edited text again, which is how ##t_note joins the
    // product that is still open.
    EXPECT_EQ(rows(vars), QStringList({"##t_product", "##t_note"}));
    vars->setCurrentRow(0);
    value->setText("Blue widget");
    press(editor, "tmpl_update");

    press(editor, "tmpl_save");
    settle();
    EXPECT_FALSE(editor);
    // An edited import is stored as "edited_" plus the file's name with the extension .ovc.
    // ##t_note was never answered and stays in the text as it was; the line breaks become CR LF.
    EXPECT_EQ(stored("edited_offer.ovc"),
              "<h1>Acme Tools</h1>\r\n<p>Blue widget</p><img "
              "src=\"http://example.com/w.png\">\r\n<p>##t_note</p>\r\n");
    EXPECT_TRUE(engine.attachments.in_index("edited_offer.ovc"));
}

TEST_F(TemplatePanels, ExitAsksBeforeTheImportIsGivenUp) {
    pick("offer.htm", {"<p>##t_product</p>"});
    open_template_import(door(), ui, &window);
    QPointer<TemplateEditor> editor = only<TemplateEditor>();
    ASSERT_TRUE(editor);
    // One answer for each press of exit: the first keeps the editor, the second gives the import
    // up.
    ui.answers = {false, true};
    press(editor, "tmpl_exit");
    settle();
    // Checked after settle(), so a deletion wrongly queued by the "no" would show here.
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    press(editor, "tmpl_exit");
    settle();
    EXPECT_FALSE(editor);
    const QString asked =
        "ask: Exiting now will stop the template import procedure and all updates will be "
        "lost. Do you want to continue?";
    EXPECT_EQ(ui.record.filter("ask: "), QStringList({asked + " -> no", asked + " -> yes"}));
    // Neither the edited name nor the plain one may be left behind.
    EXPECT_FALSE(QFile::exists(home.file("attach/edited_offer.ovc")));
    EXPECT_FALSE(QFile::exists(home.file("attach/offer.ovc")));
}

TEST_F(TemplatePanels, ATemplateWithNothingToAskIsStoredWithoutTheEditor) {
    pick("plain.htm", {"<p>[firstnm]</p>"});
    open_template_import(door(), ui, &window);
    EXPECT_TRUE(window.findChildren<TemplateEditor*>().isEmpty());
    // [firstnm] is not one of the ## variables, so it is kept as it stands and the name gets no
    // "edited_" in front.
    EXPECT_EQ(stored("plain.ovc"), "<p>[firstnm]</p>\r\n");
    ui.script.answers = {""}; // a cancelled file dialog does nothing
    open_template_import(door(), ui, &window);
    EXPECT_TRUE(window.findChildren<TemplateEditor*>().isEmpty());
}

TEST_F(TemplatePanels, AStoredTemplateOpensInTheEditorAndIsSavedBack) {
    write_lines(outside.filePath("quote.htm"), {"<p>##t_left</p>"});
    // The template is enciphered straight into the attach folder, past the import, so the index
    // has to be rebuilt before the editor can offer it.
    ASSERT_TRUE(
        file_crypt(outside.filePath("quote.htm"), home.file("attach/quote.ovc"), QByteArray()));
    write_text(home.file("attach/brochure.pdf"), "x");
    engine.attachments.rebuild_attachment_index();

    ui.script.answers = {"quote.ovc"};
    open_template_editor(door(), ui, &window);
    // The PDF is in the same folder and must not be offered as a template.
    EXPECT_EQ(ui.script.offered, QStringList{"quote.ovc"});
    QPointer<TemplateEditor> editor = only<TemplateEditor>();
    ASSERT_TRUE(editor);
    auto* vars = in<QListWidget>(editor, "tmpl_vars");
    vars->setCurrentRow(0);
    in<QLineEdit>(editor, "tmpl_value")->setText("Three left");
    press(editor, "tmpl_update");
    press(editor, "tmpl_save");
    settle();
    EXPECT_FALSE(editor);
    // A stored template goes back under its own name, unlike an edited import.
    EXPECT_EQ(stored("quote.ovc"), "<p>Three left</p>\r\n");
}

} // namespace
} // namespace orv::ui::test
