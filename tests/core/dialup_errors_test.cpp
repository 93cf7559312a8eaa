/*
 * Checks the table that maps error numbers to texts and the lookup over it. The table's order and
 * size are tested on their own, then the lookup is run for each row, for the whole range 600 to
 * 800, for a set of exact texts and for numbers that have no row. An unknown number has to give an
 * empty string, so no row may hold an empty text.
 */
#include "core/dialup_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// The numbers between 600 and 800 without a row. The range holds 201 numbers, so 193 rows remain,
// and with the 68 rows below 600 that makes the 261 of the whole table. A row added or removed
// changes these figures together.
const std::set<int> kAbsent = {745, 746, 747, 748, 749, 750, 759, 762};

TEST(DialupErrors, TableIsStrictlyAscendingWithEveryRowNonEmpty) {
    const auto& table = orv::dialup_error_table();
    ASSERT_EQ(table.size(), 261u);
    for (size_t i = 0; i < table.size(); ++i) {
        // Has to be an ASSERT: strlen on a null pointer in the next line would be undefined.
        ASSERT_NE(table[i].second, nullptr) << table[i].first;
        EXPECT_GT(std::strlen(table[i].second), 0u) << table[i].first;
        if (i > 0) {
            // Strictly less also rules out a number listed twice, where a binary search could
            // return either text.
            EXPECT_LT(table[i - 1].first, table[i].first) << "row " << i;
        }
    }
    const auto below =
        std::count_if(table.begin(), table.end(), [](const auto& row) { return row.first < 600; });
    EXPECT_EQ(below, 68);
}

// Every row must be reachable through the lookup, or the binary search is broken for some range.
TEST(DialupErrors, LookupFindsEveryRow) {
    for (const auto& [number, text] : orv::dialup_error_table())
        EXPECT_EQ(orv::dialup_error_text(number), QString::fromLatin1(text)) << number;
}

TEST(DialupErrors, DialupRangeCoveredExceptTheGaps) {
    for (int n = 600; n <= 800; ++n) {
        if (kAbsent.count(n)) {
            EXPECT_TRUE(orv::dialup_error_text(n).isEmpty()) << n;
        } else {
            EXPECT_FALSE(orv::dialup_error_text(n).isEmpty()) << n;
        }
    }
}

TEST(DialupErrors, QuotedTextsAreExact) {
    const std::pair<int, const char*> cases[] = {
        {5, "Invalid procedure call"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {53, "File not found"},
        {58, "File already exists"},
        {61, "Disk full"},
        {71, "Disk not ready"},
        {76, "Path not found"},
        {502, "You have no permission to talk"},
        {676, "The line is busy"},
        {678, "There is no answer"},
        {680, "There is no dial tone"},
        {691, "Access denied because username and/or password is invalid on the domain"},
        {718, "PPP timeout"},
        {800, "Unable to establish the VPN connection. The VPN server may be un-reachable, or "
              "security parameters may not be configured properly for this connection"},
    };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(orv::dialup_error_text(number), QString::fromLatin1(text)) << number;
}

TEST(DialupErrors, NumbersOutsideTheTableGiveEmpty) {
    // Includes 4 and 8, the neighbours of the rows 5 to 7, and 599 and 801 on either side of the
    // dial-up range, so a lookup that settles for the nearest row is caught.
    for (int n : {0, -1, 4, 8, 599, 801, 100000})
        EXPECT_TRUE(orv::dialup_error_text(n).isEmpty()) << n;
}

} // namespace
