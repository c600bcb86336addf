// The search in the kestra program: the hit line on row 3 of the ten rows, highlighted
// where the phrase stands in the first 80 characters, searching again, and the prompt.
#include "RunSupport.h"

namespace {

const std::string Again = "[Enter]=Search again, [Esc]=Exit";

// 300 numbered lines; line 151 holds NEEDLE, line 200 Needle.
std::vector<std::string> HaystackRows() {
    auto rows = NumberedRows(1, 300, 300);
    rows[150] = "Line 151: here stands the NEEDLE in the middle";
    rows[199] = "Line 200: a Needle in mixed case";
    return rows;
}

std::string Joined(const std::vector<std::string>& rows) {
    std::string text;
    for (const auto& row : rows)
        text += row + "\r\n";
    return text;
}

std::vector<std::string> Page(const std::vector<std::string>& rows, int firstLine) {
    return std::vector<std::string>(rows.begin() + firstLine - 1, rows.begin() + firstLine + 9);
}

TEST_F(LiveTextRun, ALowerCasePhraseFindsUpperAndMixedCaseAndThenTheEnd) {
    const auto rows = HaystackRows();
    Write("NOTES.TXT", Joined(rows));
    RunScreen(ViewerScreen("NOTES.TXT", 10), "key s\ntext needle\nkey Enter\nshot hit1\n"
                                             "key Enter\nshot hit2\nkey Enter\nshot end\n"
                                             "key Esc\nkey z\n");
    EXPECT_TRUE(SameScreen(Taken("hit1"), Reference(Page(rows, 148), {3}, Again)));
    EXPECT_TRUE(SameScreen(Taken("hit2"), Reference(Page(rows, 197), {3}, Again)));
    EXPECT_TRUE(
        SameScreen(Taken("end"),
                   Reference(Page(rows, 291), {}, "Use arrow keys. [F1]=Help/Options [Esc]=Done")));
}

TEST_F(LiveTextRun, EscAtAHitKeepsItsPageAndTheViewerOpen) {
    const auto rows = HaystackRows();
    Write("NOTES.TXT", Joined(rows));
    RunScreen(ViewerScreen("NOTES.TXT", 0), "key f\ntext NEEDLE\nkey Enter\nkey Esc\nshot s\n"
                                            "key Down\nshot down\nkey Esc\nkey z\n");
    EXPECT_TRUE(SameScreen(Taken("s"), Reference(Page(rows, 148))));
    EXPECT_TRUE(SameScreen(Taken("down"), Reference(Page(rows, 149))));
}

TEST_F(LiveTextRun, APhraseFoundNowhereLeavesTheLastPage) {
    const auto rows = HaystackRows();
    Write("NOTES.TXT", Joined(rows));
    RunScreen(ViewerScreen("NOTES.TXT", 0),
              "key s\ntext nowhere\nkey Enter\nshot s\nkey Esc\nkey z\n");
    EXPECT_TRUE(SameScreen(Taken("s"), Reference(Page(rows, 291))));
}

// In a window wide enough for whole rows: a phrase within the first 80 characters is
// highlighted, one in characters 81 to 100 is found but not highlighted.
TEST_F(LiveTextRun, APhraseBeyondThe80thCharacterIsAHitWithoutHighlight) {
    UseWideWindow();
    auto rows = NumberedRows(1, 40, 40);
    rows[19] = "Line 020" + std::string(62, '.') + "needle.";      // characters 71-76
    rows[29] = "Line 030" + std::string(76, '.') + "needle......"; // characters 85-90
    Write("NOTES.TXT", Joined(rows));
    RunScreen(ViewerScreen("NOTES.TXT", 10), "key s\ntext needle\nkey Enter\nshot hit1\n"
                                             "key Enter\nshot hit2\nkey Esc\nkey Esc\nkey z\n");
    EXPECT_TRUE(SameScreen(Taken("hit1"), Reference(Page(rows, 17), {3}, Again)));
    EXPECT_TRUE(SameScreen(Taken("hit2"), Reference(Page(rows, 27), {}, Again)));
}

// Whatever ends the prompt without a phrase, the window stays where it was and the viewer
// stays open.
struct PromptCase {
    const char* name;
    const char* answer;
};

// Test names and messages show the case by its name.
void PrintTo(const PromptCase& c, std::ostream* os) {
    *os << c.name;
}

class SearchPromptTest : public LiveTextRun, public testing::WithParamInterface<PromptCase> {};

TEST_P(SearchPromptTest, CancelledOrEmptyChangesNothing) {
    Write("NOTES.TXT", NumberedText(40));
    RunScreen(ViewerScreen("NOTES.TXT", 0),
              std::string("key Down\nkey Down\nshot before\nkey s\n") + GetParam().answer +
                  "\nshot after\nkey Down\nshot down\nkey Esc\nkey z\n");
    const Shot before = Taken("before");
    EXPECT_TRUE(SameScreen(before, Reference(NumberedRows(3, Rows, 40))));
    EXPECT_TRUE(SameScreen(Taken("after"), before));
    EXPECT_TRUE(SameScreen(Taken("down"), Reference(NumberedRows(4, Rows, 40))));
}

INSTANTIATE_TEST_SUITE_P(Answers, SearchPromptTest,
                         testing::Values(PromptCase{"EscAfterTypedText", "text Line 030\nkey Esc"},
                                         PromptCase{"EscWithNothingTyped", "key Esc"},
                                         PromptCase{"RightClick",
                                                    "text Line 030\nclick 320 174 right"},
                                         PromptCase{"EnterWithNothingTyped", "key Enter"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
