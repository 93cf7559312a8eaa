/*
 * Checks a table of numbered variables kept in a text file: a heading line, then three lines for
 * each variable, holding label=varN, description and default. Loading builds the table from the
 * shared or the local file, substitution replaces a token by a value or default, and the editor
 * writes changes back. Values live in a WorkState, here ws from the core fixture, and not in the
 * table. A test loads a file before it looks anything up.
 */
#include "lang/variables.h"

#include "../core/fixture.h"

using namespace orv;
using orv::test::CoreFixture;

namespace {

const char* const kVarsFile = "tasks/vars.ovc";

class VariablesTest : public CoreFixture {
protected:
    VariablesTest() : vars(core) {}

    // A variables file from its lines, loaded.
    void load_file(const QStringList& lines) {
        write_lines(home.file(kVarsFile), lines);
        vars.load_variables();
    }

    // substitute_variable rewrites its argument in place, so the token is copied first and the
    // rewritten text returned. Its flag goes to last_result, which holds until the next call.
    QString sub(const QString& token) {
        QString t = token;
        last_result = vars.substitute_variable(ws, t);
        return t;
    }

    Variables vars;
    bool last_result = false;
};

// Builds 1 + 3 * 200 = 601 lines. For n = 5 the block is var5=var5, undefined and an empty
// default, each ended by CRLF.
QByteArray default_file_bytes() {
    QByteArray b = "Orvane variables - do not manually edit\r\n";
    for (int n = 0; n < 200; ++n)
        b += "var" + QByteArray::number(n) + "=var" + QByteArray::number(n) +
             "\r\nundefined\r\n\r\n";
    return b;
}

} // namespace

TEST_F(VariablesTest, NewFileHoldsTwoHundredDefaultVariablesAndIsNeverOverwritten) {
    ASSERT_FALSE(exists(kVarsFile));
    EXPECT_TRUE(vars.create_default_variables());
    EXPECT_EQ(file_bytes(kVarsFile), default_file_bytes());

    // A file with one variable of its own makes an overwrite show: the second create call must
    // return false and leave these bytes.
    write_text(home.file(kVarsFile),
               "Orvane variables - do not manually edit\r\nmine=var0\r\nd\r\nv\r\n");
    EXPECT_FALSE(vars.create_default_variables());
    EXPECT_EQ(file_bytes(kVarsFile),
              "Orvane variables - do not manually edit\r\nmine=var0\r\nd\r\nv\r\n");
}

TEST_F(VariablesTest, LoadCreatesAMissingLocalFileAndBuildsTheTable) {
    vars.load_variables();
    EXPECT_EQ(file_bytes(kVarsFile), default_file_bytes());
    EXPECT_EQ(vars.count(), 200);
    EXPECT_FALSE(vars.locked());
    EXPECT_EQ(vars.var_data().size(), 601);
    EXPECT_EQ(vars.var_combo().size(), 200);
    EXPECT_EQ(vars.var_combo()[0], "var0=var0");
    EXPECT_EQ(vars.var_combo()[199], "var199=var199");
    EXPECT_EQ(vars.var_list()[17], "var17");

    QString label, description, def;
    ASSERT_TRUE(vars.lookup_variable(17, label, description, def));
    EXPECT_EQ(label, "var17");
    EXPECT_EQ(description, "undefined");
    EXPECT_EQ(def, "");
    EXPECT_FALSE(vars.lookup_variable(200, label, description, def));
    EXPECT_FALSE(vars.lookup_variable(-1, label, description, def));
}

TEST_F(VariablesTest, TheSharedTaskDirectoryCopyIsReadWhenItExists) {
    const QString shared = tmp.path() + "/shared";
    QDir().mkpath(shared);
    settings.task_path = shared;
    // Setting the directory is not enough: the path stays local until vars.ovc is there, and a
    // later call then picks the shared file.
    EXPECT_EQ(vars.variables_file_path(), vars.local_variables_file()); // no shared copy yet

    write_lines(shared + "/vars.ovc",
                {"Orvane variables - do not manually edit", "Size=var0", "d", "XL"});
    EXPECT_EQ(vars.variables_file_path(), shared + "/vars.ovc");
    vars.load_variables();
    EXPECT_FALSE(exists(kVarsFile)); // the local copy is only created when it is the one read
    EXPECT_EQ(vars.count(), 1);
    EXPECT_EQ(sub("[size]"), "XL");

    // The editor saves to the local file and leaves the shared one alone.
    ASSERT_TRUE(vars.save_variable(0, "Size", "shirt size", "M"));
    // The local file did not exist before; the save creates it from the table that was loaded from
    // the shared copy.
    EXPECT_EQ(file_bytes(kVarsFile),
              "Orvane variables - do not manually edit\r\nSize=var0\r\nshirt size\r\nM\r\n");
    QFile f(shared + "/vars.ovc");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "Orvane variables - do not manually edit\r\nSize=var0\r\nd\r\nXL\r\n");
}

TEST_F(VariablesTest, FindSetAndClear) {
    // Five entries: Price and price differ in case alone, nosys has nothing after the equals sign,
    // and var1x is not var plus a number.
    load_file({"Orvane variables - do not manually edit", "var0=var0", "undefined", "",
               "Price=var1", "d", "", "price=var2", "second of that label", "", "nosys=", "d", "",
               "odd=var1x", "d", ""});

    // price finds the first of the two alike labels, and the second is reached by var2. Entries
    // with a blank or malformed system name are not found even by their label, and pric shows that
    // part of a label is no match.
    struct Row {
        const char* word;
        int n; // -1: none
        const char* system_name;
    } rows[] = {
        {"var0", 0, "var0"}, {"VAR0", 0, "var0"}, {"price", 1, "var1"}, {"PRICE", 1, "var1"},
        {"var2", 2, "var2"}, {"nosys", -1, ""},   {"odd", -1, ""},      {"var3", -1, ""},
        {"", -1, ""},        {"pric", -1, ""},
    };
    for (const Row& r : rows) {
        const auto found = vars.find_variable(QString::fromUtf8(r.word));
        if (r.n < 0) {
            EXPECT_FALSE(found.has_value()) << r.word;
        } else {
            ASSERT_TRUE(found.has_value()) << r.word;
            EXPECT_EQ(found->n, r.n) << r.word;
            EXPECT_EQ(found->system_name, r.system_name) << r.word;
        }
    }

    // Trailing punctuation and blanks are cut, leaving 12.50, while the marks inside "a, b.c"
    // stay. The numbers -1 and 5 lie outside the five entries and are ignored.
    vars.set_variable(ws, 1, "12.50.;, :[ ");
    vars.set_variable(ws, 2, "a, b.c");
    vars.set_variable(ws, -1, "x");
    vars.set_variable(ws, 5, "x");
    EXPECT_EQ(ws.var_values.value(1), "12.50");
    EXPECT_EQ(ws.var_values.value(2), "a, b.c");
    EXPECT_EQ(vars.count(), 5);
    for (int n : {0, 3, 4})
        EXPECT_EQ(ws.var_values.value(n), "") << n;
    // Setting variable 2 grew the list to places 0 to 2; had number 5 been accepted it would be
    // longer. Places 3 and 4 read as blank without existing.
    EXPECT_EQ(ws.var_values.size(), 3); // nothing past the table
}

TEST_F(VariablesTest, SubstituteVariable) {
    // clang-format off
    load_file({"Orvane variables - do not manually edit",
               "mylabel=var0", "nothing here", "",  // no value, no default
               "Colour=var1", "d", "red",           // a default
               "nosys=", "d", "x",                  // no system name
               "badsys=var 3", "d", "x",            // not "var" and a number
               "far=var999", "d", "x",              // past the table
               "colour=var5", "second of the label", "blue",
               "my var=var6", "d", "spaced"});
    // clang-format on
    vars.set_variable(ws, 6, "given");
    // A missing or malformed system name gives the error, and a number past the seven entries
    // gives the warning. With pop-ups off neither is shown, and the token stays unreplaced either
    // way.
    const QString kErr = "Error, invalid var data [missing system label]";
    const QString kWarn = "Warning, out of limit var detected, var will be ignored";

    // The order of choice is value, default, then blanking. With neither value nor default,
    // [mylabel] becomes its own name and a ruled line when blanking is on, and empty text when it
    // is off; both count as replaced.
    struct Row {
        const char* token;
        bool blanking;
        bool popups;
        const char* out;
        bool replaced;
        QString box;
    } rows[] = {
        {"[mylabel]", true, false, "[mylabel]:_______________ ", true, ""},
        {"[mylabel]", false, false, "", true, ""},
        {"[MyLabel]", false, false, "", true, ""},
        {"[var0]", true, false, "[var0]:_______________ ", true, ""},
        {"[COLOUR]", false, false, "red", true, ""}, // the first of two alike labels
        {"[var5]", false, false, "blue", true, ""},
        {"[my var]", false, false, "given", true, ""}, // a value wins over the default
        {"[var6]", false, false, "given", true, ""},
        {"colour", false, false, "red", true, ""}, // a name without brackets is taken whole
        {"[nosys]", false, true, "[nosys]", false, kErr},
        {"[nosys]", false, false, "[nosys]", false, ""},
        {"[badsys]", false, true, "[badsys]", false, kErr},
        {"[far]", false, true, "[far]", false, kWarn},
        {"[far]", true, false, "[far]", false, ""},
        {"[unknown]", true, true, "[unknown]", false, ""},
        {"[]", true, true, "[]", false, ""},
        {"[", true, true, "[", false, ""},
    };
    for (const Row& r : rows) {
        settings.support_blanking = r.blanking;
        settings.support_popupmsgs = r.popups;
        // Boxes pile up across calls, so they are emptied for each row; an empty box column then
        // proves that none was shown.
        ui.boxes.clear();
        EXPECT_EQ(sub(QString::fromUtf8(r.token)), QString::fromUtf8(r.out)) << r.token;
        EXPECT_EQ(last_result, r.replaced) << r.token;
        EXPECT_EQ(ui.boxes.join('|'), r.box) << r.token;
    }
}

TEST_F(VariablesTest, ALockedFileCannotBeEdited) {
    // The ov_secure heading locks the table: values are still read, but a save is refused and
    // neither the file nor the lines in memory change.
    const QStringList lines = {"ov_secure Orvane variables", "Size=var0", "d", "XL"};
    load_file(lines);
    EXPECT_TRUE(vars.locked());
    EXPECT_EQ(sub("[size]"), "XL"); // still read
    EXPECT_FALSE(vars.save_variable(0, "Other", "d", "S"));
    EXPECT_EQ(file_bytes(kVarsFile), "ov_secure Orvane variables\r\nSize=var0\r\nd\r\nXL\r\n");
    EXPECT_EQ(vars.var_data(), lines);

    // Loading an ordinary heading with the same object lifts the lock, so the lock follows the
    // file last loaded.
    load_file({"Orvane variables - do not manually edit", "Size=var0", "d", "XL"});
    EXPECT_FALSE(vars.locked());
}

TEST_F(VariablesTest, EditorSaveWritesTheThreeLinesAndRebuildsTheTable) {
    vars.load_variables();
    WorkState earlier; // a CmdMsg decoded before the save
    vars.set_variable(earlier, 5, "typed");

    const auto picked = vars.editor_pick(5);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->n, 5);
    EXPECT_EQ(picked->label, "var5");
    EXPECT_EQ(picked->system_name, "var5");
    EXPECT_EQ(picked->description, "undefined");
    EXPECT_EQ(picked->default_value, "");
    EXPECT_FALSE(vars.editor_pick(200).has_value());
    EXPECT_FALSE(vars.editor_pick(-1).has_value());

    ASSERT_TRUE(vars.save_variable(5, "Colour", "the colour", "green"));
    // The rest of the file must come through unchanged. The search text starts with var5=, which
    // var15= and var55= do not contain, so replace() touches one block.
    QByteArray expected = default_file_bytes();
    expected.replace("var5=var5\r\nundefined\r\n\r\n", "Colour=var5\r\nthe colour\r\ngreen\r\n");
    EXPECT_EQ(file_bytes(kVarsFile), expected);
    // The label changes but the system name stays var5, so both names lead to the same entry
    // below.
    EXPECT_EQ(vars.var_combo()[5], "Colour=var5");
    EXPECT_EQ(vars.var_list()[5], "Colour");
    EXPECT_EQ(vars.table()[5].default_value, "green");
    EXPECT_EQ(earlier.var_values.value(5), "typed"); // the CmdMsg's own, not the table's
    ASSERT_TRUE(vars.find_variable("colour").has_value());
    EXPECT_EQ(vars.find_variable("colour")->n, 5);
    EXPECT_EQ(sub("[Colour]"), "green");
    EXPECT_EQ(sub("[var5]"), "green");

    // A line break in a field would shift every later variable by a line.
    ASSERT_TRUE(vars.save_variable(6, "two\r\nlines", "a\nb", "c\rd"));
    // CRLF, LF and CR each become one blank, so the count stays 601 and variable 7 keeps its
    // place.
    EXPECT_EQ(vars.var_data().size(), 601);
    EXPECT_EQ(vars.var_combo()[6], "two lines=var6");
    EXPECT_EQ(vars.editor_pick(6)->description, "a b");
    EXPECT_EQ(vars.editor_pick(6)->default_value, "c d");
    EXPECT_EQ(vars.var_combo()[7], "var7=var7");

    EXPECT_FALSE(vars.save_variable(200, "x", "y", "z"));
    EXPECT_FALSE(vars.save_variable(-1, "x", "y", "z"));
}

TEST_F(VariablesTest, AShortFileIsReadAndPaddedWhenSaved) {
    // Variable 1 ends after its label line; the absent description and default read as empty.
    load_file({"Orvane variables - do not manually edit", "a=var0", "d", "v", "b=var1"});
    EXPECT_EQ(vars.count(), 2);
    EXPECT_EQ(vars.table()[1].default_value, "");
    EXPECT_EQ(vars.editor_pick(1)->description, "");

    ASSERT_TRUE(vars.save_variable(1, "b", "desc", "dv"));
    // The save fills the gap, giving 1 + 3 * 2 = 7 lines.
    EXPECT_EQ(
        file_bytes(kVarsFile),
        "Orvane variables - do not manually edit\r\na=var0\r\nd\r\nv\r\nb=var1\r\ndesc\r\ndv\r\n");

    // A heading alone loads as a table with no variables, and a lookup in it finds nothing.
    load_file({"Orvane variables - do not manually edit"});
    EXPECT_EQ(vars.count(), 0);
    EXPECT_FALSE(vars.find_variable("a").has_value());
}
