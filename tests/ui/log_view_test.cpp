/*
 * Tests that a log view shows exactly the lines of its log after each refresh, and that it does so
 * cheaply for a long log. The table-driven test runs a list of changes on one log and one view,
 * refreshing after each, so a view that loses track in one step fails there or later. The second
 * test plants a marker in the shown text to tell appending from a full reload.
 */
#include "ui/log_view.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>

namespace orv::ui {
namespace {

// Each step changes the log, then the view refreshes and must show exactly the log's lines.
struct ViewCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char* name;
    std::vector<std::function<void(LogList&)>> steps;
};

// GoogleTest finds this by its name and argument types; without it a failure would print the raw
// bytes of the case.
void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.name;
}

void add(LogList& l, std::initializer_list<const char*> lines) {
    for (const char* s : lines)
        l.add(QLatin1String(s));
}

class LogViewFollows : public ::testing::TestWithParam<ViewCase> {};

TEST_P(LogViewFollows, ShowsTheWholeLogAfterEachRefresh) {
    LogList log;
    // Built on a log that is still empty, so the first step already tests a refresh.
    LogView view(log, QStringLiteral("v"));
    int n = 0;
    for (const auto& step : GetParam().steps) {
        step(log);
        view.refresh();
        EXPECT_EQ(view.toPlainText(), log.lines().join(u'\n')) << "after step " << n;
        ++n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LogViewFollows,
    ::testing::Values(ViewCase{"appends",
                               {[](LogList& l) { add(l, {"a"}); },
                                [](LogList& l) {
                                    add(l, {"b", "c"});
                                }}},
                      ViewCase{"cleared_then_refilled_longer",
                               {[](LogList& l) { add(l, {"a"}); },
                                [](LogList& l) {
                                    l.clear();
                                    add(l, {"x", "y", "z"});
                                }}},
                      ViewCase{"cleared_then_refilled_same_size",
                               {[](LogList& l) {
                                    add(l, {"a", "b"});
                                },
                                [](LogList& l) {
                                    l.clear();
                                    // Two lines before and two after: a view that compared only
                                    // the number of lines would keep showing a and b.
                                    add(l, {"c", "d"});
                                }}},
                      ViewCase{"cleared_to_empty",
                               {[](LogList& l) {
                                    // Three steps: filled, emptied, then filled again, since the
                                    // view must also start over properly from nothing.
                                    add(l, {"a", "b"});
                                },
                                [](LogList& l) { l.clear(); }, [](LogList& l) { add(l, {"c"}); }}},
                      ViewCase{"empty_lines_kept",
                               {[](LogList& l) { add(l, {""}); },
                                [](LogList& l) {
                                    // An empty log and one empty line both read as "". Only the
                                    // second step, with three lines giving "\n\nx", shows whether
                                    // the empty ones were counted.
                                    add(l, {"", "x"});
                                }}}),
    [](const ::testing::TestParamInfo<ViewCase>& i) { return std::string(i.param.name); });

TEST(LogView, LongLogAppendsOnlyItsTail) {
    LogList log;
    for (int i = 0; i < 20000; ++i)
        log.add(QStringLiteral("line %1").arg(i));
    LogView view(log, QStringLiteral("v"));
    // One block for each line, and no refresh yet: the view fills itself when it is built.
    ASSERT_EQ(view.blockCount(), 20000);
    // A marker in the shown text survives only if the refresh appends instead of resetting.
    QTextCursor c(view.document());
    // A new cursor on a document stands at its start, so the marker lands in the first line, which
    // the log itself does not contain.
    c.insertText(QStringLiteral("kept "));
    log.add(QStringLiteral("tail"));
    view.refresh();
    EXPECT_EQ(view.blockCount(), 20001);
    EXPECT_TRUE(view.document()->firstBlock().text().startsWith(QStringLiteral("kept ")));
    EXPECT_EQ(view.document()->lastBlock().text(), QStringLiteral("tail"));
}

} // namespace
} // namespace orv::ui
