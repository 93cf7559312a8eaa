/*
 * Pins down how a typed customer name is checked, split and capitalised, and how an address line
 * is taken apart. NameCheck reports its refusals through message boxes, which the tests read back
 * from the fake ui. NamePart and ParseAddress meet in ws.name: one falls back to it, the other
 * fills it. Settings switch the capitals and the blank form line, so a changed setting holds for
 * the later lines of a test.
 */
#include "lang/names.h"

#include "../core/fixture.h"

using namespace orv;
using orv::test::CoreFixture;

using NamesTest = CoreFixture;

TEST(ReservedWordsTest, TheListAsKept) {
    // Duplicates count towards the 143 entries: "sales" and "location" are in the list twice, so
    // removing repeats or sorting would break these checks.
    const QStringList& w = reserved_words();
    EXPECT_EQ(w.size(), 143);
    EXPECT_EQ(w.first(), "about");
    EXPECT_EQ(w.last(), "visit");
    EXPECT_EQ(w.count("sales"), 2);
    EXPECT_EQ(w.count("location"), 2);
}

TEST_F(NamesTest, NameCheckAcceptsAndRefusesWithItsMessages) {
    // These values are lower case while the rows use capitals, so "Springfield" and "Sally" are
    // refused only if case is ignored. Words from the settings give id 2, those of the general
    // list id 1.
    settings.Co_name = "acme widgets";
    settings.co_city = "springfield";
    settings.agent_name = "sally";
    struct Row {
        const char* name;
        bool ok;
        const char* message;
    } rows[] = {
        {"Jane Doe", true, ""},
        {"jane doe", true, ""},
        {"Jane Doe.", true, ""}, // the trailing full stop is trimmed
        {"Jane", false, "Sorry, you MUST enter a first AND last name in this field"},
        {"J Doe", false, "Sorry, you MUST enter a FULL first name"},
        {"Jane D", false, "Sorry, you MUST enter a FULL last name"},
        {"Jane van Doe", false, "Sorry, you can only enter a first and last name in this field"},
        {"Sales Doe", false,
         "Sorry, you have entered a reserved word for your first or last name [id 1]"},
        {"Jane Thanks", false,
         "Sorry, you have entered a reserved word for your first or last name [id 1]"},
        {"Jane Do$e", false, "Sorry, your name cannot contain a \"$\", please reenter you name"},
        {"Jane_Doe", false, "Sorry, your name cannot contain a \"_\", please reenter you name"},
        {"Jane Springfield", false,
         "Sorry, you have entered a reserved word for your first or last name [id 2]"},
        {"Sally Doe", false,
         "Sorry, you have entered a reserved word for your first or last name [id 2]"},
        {"   ", false, ""},
        {"", false, ""},
    };
    for (const Row& r : rows) {
        // Boxes pile up in the fake, so without this a row would also see the messages of the rows
        // before it.
        ui.boxes.clear();
        EXPECT_EQ(NameCheck(core, QString::fromUtf8(r.name)), r.ok) << r.name;
        EXPECT_EQ(ui.boxes.join('|'), QString::fromUtf8(r.message)) << r.name;
    }
}

TEST_F(NamesTest, NamePartAndCapitalise) {
    settings.support_autocaps = true;
    // The first word is the first name. The rest is joined without spaces before it is
    // capitalised, so "van doe" becomes "Vandoe".
    EXPECT_EQ(NamePart(settings, "jane van doe", "first", ws.name), "Jane");
    EXPECT_EQ(NamePart(settings, "jane van doe", "last", ws.name), "Vandoe");
    EXPECT_EQ(NamePart(settings, "", "first", ws.name), "Sir/ Madam");
    EXPECT_EQ(NamePart(settings, "", "last", ws.name), "");
    settings.support_blanking = true;
    EXPECT_EQ(NamePart(settings, "", "first", ws.name), "Name:______________________________");
    ws.name = "ann lee";
    // An empty name takes its part from the last argument, "ann lee" here. A name that is given
    // but has no last part, like "cher", gives an empty string and does not fall back.
    EXPECT_EQ(NamePart(settings, "", "last", ws.name), "Lee");
    EXPECT_EQ(NamePart(settings, "cher", "last", ws.name), "");

    // Only a letter right after a single space is raised: in "a  b" the second space takes that
    // place and b stays small.
    EXPECT_EQ(Capitalise(settings, "a  b"), "A  b");
    EXPECT_EQ(Capitalise(settings, "mary ann smith"), "Mary Ann Smith");
    EXPECT_EQ(Capitalise(settings, "x "), "X ");
    settings.support_autocaps = false;
    EXPECT_EQ(Capitalise(settings, "mary ann"), "mary ann");
}

TEST_F(NamesTest, ParseAddressAndCleanValue) {
    settings.support_autocaps = true;
    struct Row {
        const char* in;
        bool ok;
        const char* address;
        const char* name;
    } rows[] = {
        {"ann smith <ann@example.com>", true, "ann@example.com", "Ann Smith"},
        {" \"Bob\" <b o b@x.y> ,", true, "bob@x.y", "\"Bob\""}, // quotes are not trimmed
        {"bare@example.com,", true, "bare@example.com", "Sir/ Madam"},
        {"Open <open@x.y", true, "open@x.y", "Open"},
        {"no address here", false, "no address here", "before"},
        // Outlook's link after the address it shows, in brackets or bare; other link text
        // names the link's address.
        {"Customer Name <cust@example.com<mailto:cust@example.com>>", true, "cust@example.com",
         "Customer Name"},
        {"cust@example.com<MAILTO:cust@example.com>", true, "cust@example.com", "Sir/ Madam"},
        {"Ann<mailto:ann@example.com>", true, "ann@example.com", "Ann"},
    };
    for (const Row& r : rows) {
        // A known name goes in before each row, so the failing row can show that a refused line
        // leaves both ws.name and its own text as they were.
        ws.name = "before";
        QString a = QString::fromUtf8(r.in);
        EXPECT_EQ(ParseAddress(settings, ws, a), r.ok) << r.in;
        EXPECT_EQ(a, QString::fromUtf8(r.address)) << r.in;
        EXPECT_EQ(ws.name, QString::fromUtf8(r.name)) << r.in;
    }
    // Signs and spaces go from both ends only, the space inside the name stays. A value made of
    // signs alone ends up empty.
    EXPECT_EQ(CleanValue("  --Ann Lee!!  "), "Ann Lee");
    EXPECT_EQ(CleanValue("<>"), "");
    EXPECT_EQ(CleanValue(""), "");
}
