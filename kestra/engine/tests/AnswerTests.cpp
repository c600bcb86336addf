// Typed answers ("Y"): the expected-answer column rule, upper-casing, several blocks in
// one file, and the edges of the screen.
#include "LinkTest.h"
#include "testing/case_name.h"

namespace {

constexpr Rgb Black{0, 0, 0};

// Typed-answer cases run screen A and look at which screen follows. 'A' as the result means that
// no link was taken.
class AnswerTest : public LinkTest {
  protected:
    // The screen reached after typing and Enter.
    char ReachedByTyping(const std::string& screenA, const std::string& typed) {
        // The text goes in as one input line and Enter as the next. A line break inside the typed
        // string therefore starts a further input command, which the backspace case uses.
        return Reached(screenA, "text " + typed + "\nkey Enter\n");
    }
};

// One script for screen A, the text typed into its answer field and the letter of the screen
// expected afterwards.
struct AnswerCase {
    const char* name;
    std::string screen;
    const char* typed;
    char reached;
};

class TypedAnswer : public AnswerTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(TypedAnswer, TakesTheLinkOfTheExpectedAnswer) {
    EXPECT_EQ(ReachedByTyping(GetParam().screen, GetParam().typed), GetParam().reached);
}

// The blank after the third number and one more character are dropped, so "10  YES" expects "YES"
// but "10 YES" expects "ES". The typed text is upper-cased and searched for the expected one,
// which is why "yes" in a script cannot match. With two blocks the answer is typed once and tested
// twice: "REDBLUE" matches both, and the second overwrites ScreenName with C. At x = 8 two
// characters are 16 pixels wide and start at 8 - 8 = 0; a third would start at 8 - 12 = -4 and is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Answers, TypedAnswer,
    testing::Values(AnswerCase{"two blanks before YES expect YES",
                               Script({"Yx100 80 10  YES", "DEFAULT", "B"}), "es", 'A'},
                    AnswerCase{"one blank before YES expects ES",
                               Script({"Yx100 80 10 YES", "DEFAULT", "B"}), "es", 'B'},
                    AnswerCase{"lower-case typing matches",
                               Script({"Yx100 80 10  YES", "DEFAULT", "B"}), "yes", 'B'},
                    AnswerCase{"the answer may occur anywhere in the typed text",
                               Script({"Yx100 80 20  YES", "DEFAULT", "B"}), "oh yes sir", 'B'},
                    AnswerCase{"an expected answer in lower case never matches",
                               Script({"Yx100 80 10  yes", "DEFAULT", "B"}), "yes", 'A'},
                    AnswerCase{"an empty expected answer never takes the link",
                               Script({"Yx100 80 10", "DEFAULT", "B"}), "yes", 'A'},
                    AnswerCase{"typing beyond the maximum length is ignored",
                               Script({"Yx100 80 2  YES", "DEFAULT", "B"}), "yes", 'A'},
                    AnswerCase{"two blocks ask once: the first matches",
                               Script({"Yx100 80 10  RED", "DEFAULT", "B", "Yx100 80 10  BLUE",
                                       "DEFAULT", "C"}),
                               "red", 'B'},
                    AnswerCase{"two blocks ask once: the second matches",
                               Script({"Yx100 80 10  RED", "DEFAULT", "B", "Yx100 80 10  BLUE",
                                       "DEFAULT", "C"}),
                               "blue", 'C'},
                    AnswerCase{"two blocks ask once: the later match wins",
                               Script({"Yx100 80 10  RED", "DEFAULT", "B", "Yx100 80 10  BLUE",
                                       "DEFAULT", "C"}),
                               "redblue", 'C'},
                    // Centred on x = 8, a third character (24 pixels) would cross the left edge.
                    AnswerCase{"a character that would leave the screen is not taken",
                               Script({"Yx8 80 10  ABC", "DEFAULT", "B"}), "abc", 'A'},
                    AnswerCase{"the same answer away from the edge",
                               Script({"Yx100 80 10  ABC", "DEFAULT", "B"}), "abc", 'B'},
                    AnswerCase{"backspace removes the last character",
                               Script({"Yx100 80 10  NO", "DEFAULT", "B"}),
                               "nx\nkey Backspace\ntext o", 'B'}),
    NameOfCase());

// TakeAnswer copies the saved page back before it draws the text again after each key, so the
// script's own pixel must survive the typing.
TEST_F(AnswerTest, FieldShowsTheTypedTextAndTheScreenComesBack) {
    Write("A", Script({"P5 300", "Yx100 80 10  NO", "DEFAULT", "B"}));
    // The shot named typing comes before Enter, while the answer field is still open.
    RunResult r = Kestra("A", "text ab\nshot typing\nkey Enter\nwait 10\nshot s\nkey z\n");
    EXPECT_EQ(r.status, 0) << r.err;
    Shot typing = LoadShot("typing");
    // Shot::At gives a colour other than Black outside the picture, so the last check means
    // something only for a loaded shot.
    ASSERT_TRUE(typing.Loaded());
    // The field is centred on (100, 80), so its two characters must light pixels of row 80 on both
    // sides of x = 100 or near it.
    EXPECT_GT(typing.LitInRow(80, 80, 120), 0);
    EXPECT_NE(typing.At(5, 300), Black);
}

} // namespace
