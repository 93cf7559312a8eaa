#include "core/ini.h"

#include "fixture.h"

using namespace orv;
using orv::test::CoreFixture;

using IniTest = CoreFixture;

TEST_F(IniTest, KeysChangeInPlaceNewKeysEndTheirSectionNewSectionsEndTheFile) {
    IniFile ini;
    ini.set_lines({"[SYS]", "agentname=Sally", "mymail=a@b.c", "", "[CT]", "MMP=false", "; note"});
    ini.set("sys", "MYMAIL", "x@y.z");    // in place, names matched without regard to case
    ini.set("SYS", "agentcode", "12_34"); // after the section's last entry
    ini.set("CT", "tm", "3");
    ini.set("Pop3", "ServerName", "pop.example.com");
    EXPECT_EQ(ini.lines(), QStringList({"[SYS]", "agentname=Sally", "MYMAIL=x@y.z",
                                        "agentcode=12_34", "", "[CT]", "MMP=false", "tm=3",
                                        "; note", "[Pop3]", "ServerName=pop.example.com"}));
    ini.save(home.file("a.adf"));
    EXPECT_TRUE(file_bytes("a.adf").startsWith("[SYS]\r\nagentname=Sally\r\nMYMAIL=x@y.z\r\n"));
}

TEST_F(IniTest, ReadingTrimsBlanksAndOnePairOfQuotes) {
    IniFile ini;
    ini.set_lines({" [ Sys ] ", "  Name =  Sally Doe  ", "q=\"a, b\"", "half=\"a\",b",
                   "empty=", "garbage line", "[Other]", "Name=other"});
    EXPECT_EQ(ini.get("SYS", "name"), "Sally Doe");
    EXPECT_EQ(ini.get("sys", "q"), "a, b");
    EXPECT_EQ(ini.get("sys", "half"), "\"a\",b");
    EXPECT_EQ(ini.get("sys", "empty"), "");
    EXPECT_EQ(ini.get("sys", "missing"), std::nullopt);
    EXPECT_EQ(ini.get("nosuch", "name"), std::nullopt);
    EXPECT_EQ(ini.get("other", "NAME"), "other");
}

TEST_F(IniTest, ValuesStayOnOneLineAndMissingFilesAreEmpty) {
    IniFile ini;
    EXPECT_FALSE(ini.load(home.file("none.adf")));
    EXPECT_TRUE(ini.lines().isEmpty());
    ini.set("A", "k", "one\r\n[B]\r\nx=2");
    EXPECT_EQ(ini.lines(), QStringList({"[A]", "k=one  [B]  x=2"}));
    EXPECT_FALSE(ini.has_section("B"));
}

// A value with blanks or quotes around it is written inside one more pair of quotes, so that
// reading, which takes both off, gives back what was written.
TEST_F(IniTest, EveryValueReadsBackAsItWasSet) {
    const QString values[] = {
        "plain", " blanks around ", "\"quoted\"", "\"a b\",\"c d\"", "\"\"", "\"",
        "",      "\"half\" quoted", "tab\t",      "\"a\",b"};
    IniFile ini;
    for (const QString& v : values) {
        ini.set("S", "k", v);
        EXPECT_EQ(ini.get("S", "k"), v) << qPrintable(v);
    }
    ini.set("S", "k", "plain");
    EXPECT_EQ(ini.lines(), QStringList({"[S]", "k=plain"})); // the usual value stays as it is
}

// A whole image written at once gives the file that writing its keys one by one gives, on the
// files owners and older versions leave: keys out of order, comments, a section twice, keys
// before any section, a key written twice in one image.
TEST_F(IniTest, AnImageWrittenAtOnceGivesTheLinesOfOneWriteAfterAnother) {
    const QList<IniFile::Entry> image = {{"SYS", "agentname", "Sally"},
                                         {"SYS", "agentcode", "12 34"},
                                         {"CT", "tm", "3"},
                                         {"Pop3", "ServerName", "pop.example.com"},
                                         {"sys", "MYMAIL", " x@y.z "},
                                         {"Pop3", "Port", "110"},
                                         {"CT", "MMP", "true"},
                                         {"SYS", "agentname", "Sal"},
                                         {"Co", "name", "one\r\ntwo"}};
    const QList<QStringList> files = {
        {},
        {"[SYS]", "agentname=Old", "mymail=a@b.c", "", "[CT]", "MMP=false", "; note", ""},
        {"stray=1", "[ct]", "; first", "tm=1", "[SYS]", "x=1", "[CT]", "tm=9", "MMP=false"},
        {"[Pop3]", "[Other]", "k=v", "[SYS]", "agentname=A", "agentname=B", "garbage"},
        {"[Co]", "name=x"}};
    for (const QStringList& lines : files) {
        IniFile one_by_one, at_once;
        one_by_one.set_lines(lines);
        at_once.set_lines(lines);
        for (const IniFile::Entry& e : image)
            one_by_one.set(e.section, e.key, e.value);
        at_once.set_all(image);
        EXPECT_EQ(at_once.lines(), one_by_one.lines()) << qPrintable(lines.join(u'|'));
        EXPECT_EQ(at_once.get("sys", "agentname"), "Sal");
    }
}
