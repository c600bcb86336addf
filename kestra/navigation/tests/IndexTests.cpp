// The automated index played headless: the progress, the hits shown in turn, stopping,
// the entries it does not read, Live Text files and a refused video mode.
#include "Presentation.h"

namespace {

using Screens = std::vector<int>;

const char* const FoundHint = "[Enter] to continue, [Esc] to quit";

class IndexTest : public PresentationTest {
  protected:
    // Status lines as a screen script's status-line command shows them, one shot each
    // (ref1, ref2, ...).
    void StatusLineReferences(const std::vector<std::string>& texts) {
        std::string script, input;
        for (size_t i = 0; i < texts.size(); i++) {
            script += "r " + texts[i] + "\r\nU\r\n";
            input += "shot ref" + std::to_string(i + 1) + "\nkey x\n";
        }
        Write("REF", script);
        ASSERT_EQ(Kestra("REF", input + "key x\n").status, 0);
    }
    static std::string Find(const std::string& phrase) {
        return "key f\ntext " + phrase + "\nkey Enter\n";
    }
};

// Every screen holds the phrase; a screen that keeps its predecessor's picture and waits
// at its start lets the shot see the progress line the index left on the page.
TEST_F(IndexTest, ProgressOfThePass) {
    const int percent[] = {8, 17, 25, 33, 42, 50, 58, 67, 75, 83, 92, 100};
    std::vector<std::string> texts;
    for (int p : percent)
        texts.push_back(std::to_string(p) + " %");
    StatusLineReferences(texts);
    WritePresentation(12, {"wv", "U", "#zebra"});
    std::string input = "key x\n" + Find("Zebra");
    for (int k = 1; k <= 12; k++)
        input += "shot p" + std::to_string(k) + "\nkey x\nkey Enter\n";
    // The last screen is shown again after the pass, and waits once more.
    RunResult run = Play(input + "shot nothing\nkey x\nkey x\n" + QuitInput);
    for (int k = 1; k <= 12; k++) {
        SCOPED_TRACE("entry " + std::to_string(k));
        EXPECT_TRUE(SameRows(LoadShot("p" + std::to_string(k)), LoadShot("ref" + std::to_string(k)),
                             0, 15));
    }
    EXPECT_TRUE(MessageBoxIs(LoadShot("nothing"), {"Nothing found.", "Press any key."}));
    EXPECT_EQ(ResumeNumber(), 12);
    EXPECT_EQ(Shown(run).size(), 1u + 12 + 1);
}

TEST_F(IndexTest, HitsShownInTurnThenNothingFound) {
    StatusLineReferences({FoundHint});
    WritePresentation(3);
    // Screen 1 changes the shared argument text (a font name); the phrase stays.
    WriteScreen(1, {"tl10 10 ARIAL", "a needle here"});
    WriteScreen(3, {"#NEEDLE"});
    RunResult run = Play("key f\nshot prompt\ntext nEeDlE\nkey Enter\nshot hit1\nkey Enter\n"
                         "shot hit3\nkey Enter\nshot nothing\nkey x\nshot bar\n" +
                         std::string(QuitInput));
    EXPECT_EQ(Shown(run), Screens({1, 1, 3, 3}));
    EXPECT_TRUE(MessageBoxIs(LoadShot("prompt"), {"What are you looking for?", " "}));
    Shot hit1 = LoadShot("hit1"), hit3 = LoadShot("hit3");
    EXPECT_TRUE(SameRows(hit1, LoadShot("ref1"), 0, 15));
    EXPECT_TRUE(SameRows(hit3, LoadShot("ref1"), 0, 15));
    EXPECT_EQ(MarkedScreen(hit1, 3), 1);
    EXPECT_EQ(MarkedScreen(hit3, 3), 3);
    EXPECT_TRUE(MessageBoxIs(LoadShot("nothing"), {"Nothing found.", "Press any key."}));
    // The last screen is current, with the bar over it.
    Shot bar = LoadShot("bar");
    EXPECT_TRUE(BarIs(bar, Mode16, 7));
    EXPECT_EQ(MarkedScreen(bar, 3), 3);
    EXPECT_EQ(ResumeNumber(), 3);
}

struct StopCase {
    const char* name;
    const char* event;
};

class IndexStopTest : public IndexTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(IndexStopTest, StopsAtTheHit) {
    WritePresentation(4, {"#needle"});
    RunResult run = Play("key n\n" + Find("needle") + "key Enter\n" + GetParam().event +
                         "\nshot bar\n" + QuitInput);
    // Screen 2 was the second hit: the run loop shows it again.
    EXPECT_EQ(Shown(run), Screens({1, 2, 1, 2, 2}));
    Shot bar = LoadShot("bar");
    EXPECT_TRUE(BarIs(bar, Mode16, 7));
    EXPECT_EQ(MarkedScreen(bar, 4), 2);
    EXPECT_EQ(ResumeNumber(), 2);
}

const StopCase StopCases[] = {{"Esc", "key Esc"}, {"a_right_click", "click 5 5 right"}};
INSTANTIATE_TEST_SUITE_P(Events, IndexStopTest, ::testing::ValuesIn(StopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IndexTest, ProgramsAndPcxPicturesAreNotRead) {
    // Every entry holds the phrase as text; the first one read is the GIF entry.
    std::vector<std::string> names = {"A.PCX", "B.exe", "C.Bat", "D.com", "E.GIF", "F"};
    for (const std::string& name : names)
        Write(name, "needle\r\n");
    WriteList(names);
    Play(Find("needle") + "key Esc\n" + QuitInput);
    EXPECT_EQ(ResumeNumber(), 5);
}

TEST_F(IndexTest, AnEmptyPhraseOrEscDoesNothing) {
    WritePresentation(3, {"#needle"});
    struct Case {
        const char* name;
        const char* input;
        Screens shown;
        int current;
    } cases[] = {
        {"nothing typed", "key f\nkey Enter\n", {1, 2, 2}, 2},
        {"Esc without a phrase", "key f\nkey Esc\n", {1, 2, 2}, 2},
        // The Esc that ended the prompt stops the index at the first line it reads that is
        // no hit: the tone line of screen 1.
        {"Esc after a phrase", "key f\ntext needle\nkey Esc\n", {1, 2, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult run = Play("key n\n" + std::string(c.input) + QuitInput);
        EXPECT_EQ(Shown(run), c.shown);
        EXPECT_EQ(ResumeNumber(), c.current);
    }
}

TEST_F(IndexTest, ARefusedVideoModeEndsTheIndex) {
    // An EGA card has no mode 21: the found screen asks for it, and Enter at the hit
    // does not go on.
    WritePresentation(3);
    WriteScreen(1, {"m21", "#needle"});
    WriteScreen(3, {"#needle"});
    RunResult run = Play(Find("needle") + "key Enter\nshot bar\n" + QuitInput, "--adapter ega");
    EXPECT_EQ(Shown(run), Screens({1, 1, 1}));
    EXPECT_EQ(ResumeNumber(), 1);
}

TEST_F(IndexTest, GoesOnByItselfAfterALiveTextWindow) {
    // The phrase is only in the text file of screen 2's Live Text window; screen 1's
    // window names a missing file.
    Write("NOTES.TXT", "first line\r\nthe needle is here\r\nlast line\r\n");
    WritePresentation(3);
    WriteScreen(1, {"tv10 20 600 300 DEFAULT", "0 MISSING.TXT"});
    WriteScreen(2, {"tv10 20 600 300 DEFAULT", "0 NOTES.TXT"});
    // The viewer of screen 2 opens with the phrase searched: a key goes on past the hit,
    // Esc closes the window. A viewer that opens no window needs neither.
    Write("PROBE", "tv10 20 600 300 DEFAULT\r\n0 NOTES.TXT\r\nS1001 1\r\n#\r\nu\r\n");
    const bool viewer = Kestra("PROBE", "").soundLog.empty();
    std::string window = viewer ? "key x\nkey Esc\n" : "";
    RunResult run = Play(Find("needle") + window + "shot nothing\nkey x\nshot bar\n" + QuitInput);
    // Screen 2 shown by the index, then "Nothing found." and the last screen.
    EXPECT_EQ(Shown(run), Screens({1, 2, 3}));
    EXPECT_TRUE(MessageBoxIs(LoadShot("nothing"), {"Nothing found.", "Press any key."}));
    EXPECT_EQ(MarkedScreen(LoadShot("bar"), 3), 3);
    EXPECT_EQ(ResumeNumber(), 3);
}

// The window of a Live Text hit opens with the phrase searched: its row is highlighted
// (grey, colour 7).
TEST_F(IndexTest, ALiveTextHitOpensTheWindowOnThePhrase) {
    Write("NOTES.TXT", "first line\r\nthe needle is here\r\nlast line\r\n");
    WritePresentation(3);
    WriteScreen(2, {"tv10 20 600 300 DEFAULT", "0 NOTES.TXT"});
    Play(Find("NEEDLE") + "shot window\nkey x\nkey Esc\nkey x\n" + QuitInput);
    Shot window = LoadShot("window");
    // Rows of 15 pixels from y = 20: the first line, then the hit.
    const Rgb grey{170, 170, 170};
    EXPECT_EQ(window.At(595, 27), Black);
    EXPECT_EQ(window.At(595, 42), grey);
    EXPECT_EQ(window.At(595, 57), Black);
    EXPECT_TRUE(RomTextIs(window, 10, 35, "the needle is here", 14, Black, grey));
}

} // namespace
