/*
 * Checks how a command line becomes an Options value and how the result of a try run is laid out
 * as text. Both functions are called directly, so no program is started and no home is needed.
 * parse_options takes the whole argument list with the program name first, and reports a bad line
 * through a non-empty error string.
 */
#include "app/modes.h"
#include "app/options.h"

#include <gtest/gtest.h>

using namespace orv;

TEST(OptionsTest, CommandLines) {
    struct Row {
        QStringList args;
        const char* home;
        bool headless;
        bool try_mode;
        const char* try_file;
        bool version;
        bool error;
    } rows[] = {
        {{}, "", false, false, "", false, false},
        {{"--home", "/d", "--headless"}, "/d", true, false, "", false, false},
        {{"--home=/d", "--try", "-"}, "/d", false, true, "-", false, false},
        {{"--try", "m.txt"}, "", false, true, "m.txt", false, false},
        {{"--version"}, "", false, false, "", true, false},
        {{"--try"}, "", false, false, "", false, true},
        {{"--home"}, "", false, false, "", false, true},
        {{"--headless", "--try", "x"}, "", true, true, "x", false, true},
        {{"--bogus"}, "", false, false, "", false, true},
    };
    for (const Row& r : rows) {
        const Options o = parse_options(QStringList{"orvane"} + r.args);
        const QString line = r.args.join(' ');
        EXPECT_EQ(!o.error.isEmpty(), r.error) << qPrintable(line);
        // On a rejected line only the error is checked, so the other columns of such a row have no
        // effect.
        if (r.error) continue;
        EXPECT_EQ(o.home, QLatin1String(r.home)) << qPrintable(line);
        EXPECT_EQ(o.headless, r.headless) << qPrintable(line);
        EXPECT_EQ(o.try_mode, r.try_mode) << qPrintable(line);
        EXPECT_EQ(o.try_file, QLatin1String(r.try_file)) << qPrintable(line);
        EXPECT_EQ(o.version, r.version) << qPrintable(line);
    }
}

TEST(OptionsTest, SetupWithoutADisplayAndOneThingPerRun) {
    // Repeated options add up in the order given, and both spellings may be mixed. Only the first
    // equals sign after --set separates the option, so --set=Pop3.ServerPort=995 keeps
    // Pop3.ServerPort=995 whole.
    const Options set = parse_options({"orvane", "--home", "/d", "--set", "Pop3.ServerName=pop.x",
                                       "--set=Pop3.ServerPort=995", "--set", "SYS.username=A B"});
    EXPECT_TRUE(set.error.isEmpty()) << qPrintable(set.error);
    EXPECT_EQ(set.set,
              QStringList({"Pop3.ServerName=pop.x", "Pop3.ServerPort=995", "SYS.username=A B"}));
    const Options get = parse_options({"orvane", "--get", "CT.Rt", "--get=CT.MMP"});
    EXPECT_EQ(get.get, QStringList({"CT.Rt", "CT.MMP"}));
    EXPECT_TRUE(parse_options({"orvane", "--check-servers"}).check_servers);

    // Rejected here are options lacking their value and pairs of tasks that exclude each other. An
    // empty --home= is an error too, although leaving --home out is accepted.
    for (const QStringList& bad :
         {QStringList{"--set"}, QStringList{"--get"}, QStringList{"--set", "a.b=1", "--get", "a.b"},
          QStringList{"--check-servers", "--headless"}, QStringList{"--try", "-", "--set", "a.b=1"},
          QStringList{"--screenshots", "d", "--headless"}, QStringList{"--home="}})
        EXPECT_FALSE(parse_options(QStringList{"orvane"} + bad).error.isEmpty())
            << qPrintable(bad.join(' '));
}

// CR LF, a lone CR and a lone LF each become one LF, so "a\rb" prints as two lines. The empty last
// reply adds no line, and the break that opens the error text leaves no blank line after
// "Errors:".
TEST(TryOutputTest, ReplyStatusAndErrorsSplitAtEveryBreak) {
    EXPECT_EQ(
        try_output({"Dear Ann,\r\nline two", "a\rb", "c\nd", ""}, "send",
                   "\r\n\"command : x\",\r\n\"var : y\","),
        "Dear Ann,\nline two\na\nb\nc\nd\nStatus: send\nErrors:\n\"command : x\",\n\"var : y\",\n");
    // The status and error headings are printed even when there is nothing to show under them.
    EXPECT_EQ(try_output({}, "ignored", ""), "Status: ignored\nErrors:\n");
}
