// Reading format=flowed text back into the lines the sender typed.
#include "mail/flowed.h"
#include "printers.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace orv;

namespace {

// One row of the table: unflow() gets the wire lines and the flag, and its result must equal the
// read lines exactly, trailing blanks included.
struct FlowedCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    // When true, the space that marks a soft break goes as the lines join: "chairs are " and
    // "here" give "chairs arehere".
    bool delsp;
    QStringList wire; // the lines as they came
    QStringList read; // the lines as typed
};
// gtest finds this by argument type, so it must stay in the namespace of FlowedCase; a failure
// then shows the row's name, not its raw bytes.
void PrintTo(const FlowedCase& c, std::ostream* os) {
    *os << c.name;
}

class FlowedTest : public ::testing::TestWithParam<FlowedCase> {};

TEST_P(FlowedTest, GivesTheLinesAsTyped) {
    EXPECT_EQ(unflow(GetParam().wire, GetParam().delsp), GetParam().read);
}

// A trailing space does not join lines across a change of quote depth or around "-- ": there the
// soft line keeps its space. Within one depth the repeated quote mark is dropped, so "> On Monday
// Ann wrote: " and "> please send " become one line. Stuffing costs one leading space: two typed
// blanks less one leaves one.
INSTANTIATE_TEST_SUITE_P(
    Rows, FlowedTest,
    ::testing::Values(
        FlowedCase{
            "SoftBreaksJoin",
            false,
            {"msg The oak chairs are ", "85 \u20ac each, see ", "https://doe.example/oak", "end"},
            {"msg The oak chairs are 85 \u20ac each, see https://doe.example/oak", "end"}},
        FlowedCase{"HardBreaksStay",
                   false,
                   {"email ann@one.example", "about the chairs", "", "end"},
                   {"email ann@one.example", "about the chairs", "", "end"}},
        FlowedCase{"DelSpDropsTheMarkingSpace",
                   true,
                   {"msg the oak- ", "chairs are ", "here"},
                   {"msg the oak-chairs arehere"}},
        FlowedCase{"WithoutDelSpTheSpaceStays",
                   false,
                   {"msg the oak- ", "chairs"},
                   {"msg the oak- chairs"}},
        FlowedCase{
            "StuffedSpaceRemoved",
            false,
            {"msg Delivery starts ", " From Monday", " >100 chairs is a pallet",
             "  two blanks typed"},
            {"msg Delivery starts From Monday", ">100 chairs is a pallet", " two blanks typed"}},
        FlowedCase{"QuotedLinesAreTheirOwnParagraphs",
                   false,
                   {"msg Yes, send it ", "today", "> On Monday Ann wrote: ", "> please send ",
                    ">> older ", ">> text", "> the quote", "Regards, Jane"},
                   {"msg Yes, send it today", "> On Monday Ann wrote: please send ",
                    ">> older text", "> the quote", "Regards, Jane"}},
        FlowedCase{"AQuoteDepthChangeEndsASoftLine",
                   false,
                   {"> wrapped wrongly ", "end"},
                   {"> wrapped wrongly ", "end"}},
        FlowedCase{"SignatureSeparatorStaysALine",
                   false,
                   {"msg Thanks, Jane ", "-- ", "Jane Doe ", "Doe Widgets"},
                   {"msg Thanks, Jane ", "-- ", "Jane Doe Doe Widgets"}},
        FlowedCase{"ASoftLastLineEndsTheText", true, {"end "}, {"end"}},
        FlowedCase{"Nothing", false, {}, {}}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
