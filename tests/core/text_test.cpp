/*
 * Checks the small text helpers: stripping marks off either end, cutting a line at its equals
 * signs, and turning text into lines and back. Each call gets literal input, so the tests share no
 * state and can run in any order.
 */
#include "core/text.h"

#include <gtest/gtest.h>

using namespace orv;

TEST(StripTest, LightAndStrictSets) {
    struct Row {
        const char* in;
        bool strict;
        const char* lead;
        const char* tail;
    } rows[] = {
        {" ,;:.]hello[,;:. ", false, "hello[,;:. ", " ,;:.]hello"},
        {"!!hello??", false, "!!hello??", "!!hello??"},
        {"!_=~`@#$%^&*()-+{}<>|\\/? x ?!", true, "x ?!", "!_=~`@#$%^&*()-+{}<>|\\/? x"},
        {"<>--", true, "", ""},
        {"", true, "", ""},
        {"a b", false, "a b", "a b"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(StripLead(QString::fromUtf8(r.in), r.strict), QString::fromUtf8(r.lead)) << r.in;
        EXPECT_EQ(StripTail(QString::fromUtf8(r.in), r.strict), QString::fromUtf8(r.tail)) << r.in;
    }
}

TEST(LabelLineTest, LabelBeforeFirstNameAfterLast) {
    EXPECT_EQ(GL("mail=to=email"), "mail");
    EXPECT_EQ(GR("mail=to=email"), "email");
    EXPECT_EQ(GL("plain"), "");
    EXPECT_EQ(GR("plain"), "");
    EXPECT_EQ(GR("x="), "");
}

TEST(LineTest, SplitsAtEveryKindOfBreakAndJoinsWithCrLf) {
    EXPECT_EQ(split_lines("a\r\nb\nc\rd"), QStringList({"a", "b", "c", "d"}));
    // A break ends a line rather than separating two: the doubled one leaves an empty entry, the
    // final one adds none. list_text mirrors this by ending its last line too.
    EXPECT_EQ(split_lines("a\r\n\r\nb\r\n"), QStringList({"a", "", "b"}));
    EXPECT_EQ(split_lines("\n"), QStringList({""}));
    EXPECT_TRUE(split_lines("").isEmpty());
    EXPECT_EQ(list_text({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(list_text({}), "");
}
