// Hot-spots and the screen loop: which definition is followed, and when the loop ends.
#include "LinkTest.h"
#include "testing/case_name.h"

namespace {

// Gives the hot-spot tests a name of their own; what they need to run screens and tell them apart
// comes from LinkTest.
class HotSpotTest : public LinkTest {};

// The script of screen A, the input events in order and the letter of the screen that must be
// reached.
struct ChoiceCase {
    const char* name;
    std::string screen;
    const char* input;
    char reached;
};

class HotSpotChoice : public HotSpotTest, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(HotSpotChoice, TheLastMatchingDefinitionIsFollowed) {
    EXPECT_EQ(Reached(GetParam().screen, GetParam().input), GetParam().reached);
}

// "\x1e" is the key of an Enter hot-spot and "\x1f" that of Esc. The literals are split after them
// because B and C are hexadecimal digits and would otherwise become part of the escape. Where a
// first key must have no effect, a second hot-spot on Q leads to C, so the case ends on a known
// screen instead of waiting. With "yXB" and "yXC" both match x and the later one gives C.
INSTANTIATE_TEST_SUITE_P(
    Definitions, HotSpotChoice,
    testing::Values(
        ChoiceCase{"two key hot-spots on one key", Script({"yXB", "yXC"}), "key x\n", 'C'},
        ChoiceCase{"a typed letter is upper-cased", Script({"yXB"}), "key x\n", 'B'},
        ChoiceCase{"lower-case key hot-spots never match", Script({"yxB", "yQC"}), "key x\nkey q\n",
                   'C'},
        ChoiceCase{"Up does not follow a hot-spot on H", Script({"yHB", "yQC"}), "key Up\nkey q\n",
                   'C'},
        ChoiceCase{"Enter key and pointer hot-spots under the pointer",
                   Script({"j0 0 639 349 B", "y\x1e"
                                             "C"}),
                   "key Enter\n", 'C'},
        ChoiceCase{"the pointer hot-spot defined later wins",
                   Script({"y\x1e"
                           "C",
                           "j0 0 639 349 B"}),
                   "key Enter\n", 'B'},
        ChoiceCase{"Esc key hot-spot",
                   Script({"y\x1f"
                           "B"}),
                   "key Esc\n", 'B'},
        ChoiceCase{"a click outside the rectangle is not followed",
                   Script({"j100 100 200 200 B", "yQC"}), "click 300 300\nwait 10\nkey q\n", 'C'},
        ChoiceCase{"a left click inside", Script({"j100 100 200 200 B"}), "click 150 150\n", 'B'},
        ChoiceCase{"a right click inside", Script({"j100 100 200 200 B"}), "click 150 150 right\n",
                   'B'},
        ChoiceCase{"the edges belong to the rectangle", Script({"j100 100 200 200 B"}),
                   "click 200 200\n", 'B'},
        ChoiceCase{"hot-spots override the script's own link", Script({"J C", "yQB"}), "key q\n",
                   'B'}),
    NameOfCase());

// The wait for released buttons before the next screen is no request for input: the key
// typed right after the one (or the click) that chose a screen reaches that screen.
struct NextEventCase {
    // A first screen that leads to B, and input whose last event is the q meant for B.
    const char* name;
    std::string screen;
    const char* input;
};

class EventAfterAChoice : public HotSpotTest, public testing::WithParamInterface<NextEventCase> {};

TEST_P(EventAfterAChoice, ReachesTheNextScreen) {
    // B can be left only with q, so C is reached only if that key was not used up while A was
    // closing.
    Write("B", Script({"yQC"}));
    EXPECT_EQ(Reached(GetParam().screen, GetParam().input), 'C');
}

// The three ways of choosing are Enter, Esc and the pointer. Each has its own button or key to be
// released before B is shown.
INSTANTIATE_TEST_SUITE_P(Choices, EventAfterAChoice,
                         testing::Values(NextEventCase{"after Enter",
                                                       Script({"y\x1e"
                                                               "B"}),
                                                       "key Enter\nkey q\n"},
                                         NextEventCase{"after Esc",
                                                       Script({"y\x1f"
                                                               "B"}),
                                                       "key Esc\nkey q\n"},
                                         NextEventCase{"after a click", Script({"j0 0 639 349 B"}),
                                                       "click 10 10\nkey q\n"}),
                         NameOfCase());

// The two files differ only in case, so the test needs a file system that tells them apart.
TEST_F(HotSpotTest, StopEndsTheLoopButStopInLowerCaseIsAFile) {
    Write("STOP", Script({"P5 5", "U"}));
    Write("stop", Script({"P9 9", "U"}));
    // A real file named STOP exists, so the loop must end because of the name and not because the
    // file cannot be opened.
    Write("A", Script({"yQSTOP"}));
    RunResult r = Kestra("A", "key q\nshot s\nkey z\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(Exists("shots/s.png")); // closed at once: STOP is no screen
    // In lower case the word has no special meaning and the file is shown. Its pixel at (9, 9) is
    // what must be reported as 'C' here.
    EXPECT_EQ(Reached(Script({"yQstop"}), "key q\n"), 'C');
}

// The last matching definition wins, so C would be reached if the 51st were stored. B shows that
// the table stops at MaxHotSpots = 50.
TEST_F(HotSpotTest, FiftyFirstDefinitionIsIgnored) {
    std::string screen;
    for (int i = 0; i < 50; i++)
        screen += "yXB\r\n";
    screen += "yXC\r\n";
    EXPECT_EQ(Reached(screen, "key x\n"), 'B');
}

TEST_F(HotSpotTest, PointerIsShownOnlyWithPointerHotSpots) {
    // The keyboard pointer is drawn into the screen's pixels at the centre (319, 174).
    Write("A", Script({"j0 0 10 10 B", "yQB"}));
    // Without a mouse the pointer is part of the picture and can be found in the shot. The q then
    // leads on to B, and z ends the wait there.
    RunResult r = Kestra("A", "shot s\nkey q\nkey z\n", "--no-mouse");
    ASSERT_EQ(r.status, 0) << r.err;
    // Row 180 is six rows below the centre, and the 13 pixels from x = 319 lie where the pointer
    // is drawn. The script draws nothing there itself.
    EXPECT_NE(LoadShot("s").LitInRow(180, 319, 331), 0);
    Write("K", Script({"yQB"}));
    r = Kestra("K", "shot s\nkey q\nkey z\n", "--no-mouse");
    ASSERT_EQ(r.status, 0) << r.err;
    // K has only a key hot-spot, so the same stretch must stay black.
    EXPECT_EQ(LoadShot("s").LitInRow(180, 319, 331), 0);
}

} // namespace
