// Both programs on a real terminal (a tmux pane): the frame, title, shadow, headings and
// bar where they belong, the exit box, and the terminal given back as it was found, also
// after an error and after Ctrl-C.
#include "balex/tests/archive_fixture.h"
#include "balex/tests/tmux.h"

#include <filesystem>

namespace {

// ANSI colour numbers of the PC attributes used.
constexpr int WHITE = 15, BLACK = 0, GREY = 7, DARK_GREY = 8, YELLOW = 11, BLUE = 4;

class TerminalTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        if (system("command -v tmux >/dev/null") != 0) GTEST_SKIP() << "tmux is missing";
        tmux_ = std::make_unique<Tmux>(dir_.string());
        ASSERT_TRUE(tmux_->ok());
        ASSERT_TRUE(tmux_->WaitFor("$"));
        // The terminal's settings and a line that must still be there afterwards.
        tmux_->Type("stty -g > before.stty; echo BEFORE-MARK");
        tmux_->Keys("Enter");
        ASSERT_TRUE(tmux_->WaitFor("BEFORE-MARK\n"));
    }
    // The terminal is as it was: normal screen, cursor shown, same settings, old text.
    void ExpectGivenBack(const std::string& status) {
        tmux_->Type("echo rc=$?; stty -g > after.stty; echo AFTER-MARK");
        tmux_->Keys("Enter");
        ASSERT_TRUE(tmux_->WaitFor("AFTER-MARK\n")) << tmux_->Screen();
        EXPECT_EQ(tmux_->Query("#{alternate_on}"), "0");
        EXPECT_EQ(tmux_->Query("#{cursor_flag}"), "1");
        EXPECT_EQ(ReadFile("after.stty"), ReadFile("before.stty"));
        std::string screen = tmux_->Screen();
        EXPECT_TRUE(Contains(screen, "BEFORE-MARK")) << screen;
        EXPECT_TRUE(Contains(screen, "rc=" + status)) << screen;
    }
    std::unique_ptr<Tmux> tmux_;
};

TEST_F(TerminalTest, BuilderWindowExitBoxAndReport) {
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt"})
        MakeFile(n, Repeat(std::string(n) + " some text to pack\r\n", 20000));
    // Esc typed ahead waits in the keyboard buffer and is seen after the first file.
    tmux_->Type(BinPath("balex") + " '*.txt' ARCH");
    tmux_->Keys("Enter Escape");
    ASSERT_TRUE(tmux_->WaitFor("Exit BALEX  [Y/N]")) << tmux_->Screen();
    std::string s = tmux_->Screen(), c = tmux_->Screen(true);
    auto colours = ScreenColours(c);
    // Frame 9,7 - 71,17 (1-based) with the title and the copyright line on its edges.
    EXPECT_EQ(Cells(s, 6, 8, 8), "╔");
    EXPECT_EQ(Cells(s, 6, 70, 70), "╗");
    EXPECT_EQ(Cells(s, 16, 8, 8), "╚");
    EXPECT_TRUE(Contains(Cells(s, 6, 8, 70), "═ BALEX v1.2 ═")) << s;
    EXPECT_EQ(colours[6][8].fg, WHITE);
    EXPECT_EQ(colours[6][8].bg, GREY);
    // Shadow: two columns right of the frame and the row below it.
    EXPECT_EQ(colours[7][71].fg, DARK_GREY);
    EXPECT_EQ(colours[7][72].bg, BLACK);
    EXPECT_EQ(colours[17][10].fg, DARK_GREY);
    // Headings and the first file (window rows 1 to 6; the window starts at 10,8), where
    // the exit box leaves them visible.
    EXPECT_EQ(Cells(s, 7, 40, 46), "ILENAME");
    EXPECT_EQ(Cells(s, 8, 40, 43), ".EXE");
    EXPECT_EQ(Cells(s, 9, 10, 17), "INPUT FI");
    EXPECT_EQ(Cells(s, 9, 57, 67), "FILE NUMBER");
    EXPECT_EQ(Cells(s, 10, 9, 15), "  a.txt");
    EXPECT_EQ(Cells(s, 10, 62, 62), "1");
    EXPECT_EQ(Cells(s, 11, 40, 43), "TION");
    EXPECT_EQ(Cells(s, 12, 34, 44), "COMPRESSING");
    EXPECT_EQ(Cells(s, 13, 38, 41), "100%");
    EXPECT_EQ(colours[8][40].fg, DARK_GREY) << "the exit box's shadow";
    // The bar at window column 21, row 8: full after the first file.
    EXPECT_EQ(Cells(s, 14, 29, 48), Repeat("█", 20)) << s;
    EXPECT_EQ(colours[14][29].fg, YELLOW);
    EXPECT_EQ(colours[14][29].bg, GREY);
    // The exit box: frame 19,8 - 40,12 in white on blue, its text in yellow on blue.
    EXPECT_EQ(Cells(s, 7, 18, 18), "╔");
    EXPECT_EQ(Cells(s, 11, 39, 39), "╝");
    EXPECT_EQ(colours[7][18].fg, WHITE);
    EXPECT_EQ(colours[7][18].bg, BLUE);
    EXPECT_EQ(colours[9][21].bg, BLUE);
    EXPECT_EQ(colours[9][21].fg, YELLOW);

    tmux_->Type("y");
    ASSERT_TRUE(tmux_->WaitFor("Any key to exit")) << tmux_->Screen();
    s = tmux_->Screen();
    EXPECT_TRUE(Contains(s, "Total files = 1")) << s;
    tmux_->Type("x");
    ExpectGivenBack("0");
    // The report stays readable on the normal screen.
    EXPECT_TRUE(Contains(tmux_->Screen(), "Total files = 1"));
    Archive a;
    ASSERT_TRUE(ParseArchive(ReadBytes("ARCH.EXE"), VertoImage().size(), &a));
    EXPECT_EQ(a.records.size(), 1u);
}

TEST_F(TerminalTest, BuilderExitBoxAnsweredNoGoesOn) {
    for (const char* n : {"a.txt", "b.txt", "c.txt"})
        MakeFile(n, Repeat(n, 100));
    tmux_->Type(BinPath("balex") + " '*.txt' ARCH");
    tmux_->Keys("Enter Escape");
    ASSERT_TRUE(tmux_->WaitFor("Exit BALEX  [Y/N]")) << tmux_->Screen();
    tmux_->Type("n");
    ASSERT_TRUE(tmux_->WaitFor("Any key to exit")) << tmux_->Screen();
    EXPECT_TRUE(Contains(tmux_->Screen(), "Total files = 3"));
    tmux_->Type("x");
    ExpectGivenBack("0");
}

TEST_F(TerminalTest, BuilderAfterAnErrorAndAfterCtrlC) {
    MakeFile("big.txt", RandomBytes(300000, 9));
    // A file size limit makes the archive's writes fail part way (a full disk).
    tmux_->Type("(ulimit -f 100; exec " + BinPath("balex") + " '*.txt' ARCH)");
    tmux_->Keys("Enter");
    ExpectGivenBack("1");
    EXPECT_TRUE(Contains(tmux_->Screen(), "Error writing to output file")) << tmux_->Screen();

    tmux_->Type(BinPath("balex") + " '*.txt' ARCH");
    tmux_->Keys("Enter");
    ASSERT_TRUE(tmux_->WaitFor("Overwrite [Y/N]")) << tmux_->Screen();
    tmux_->Keys("C-c");
    ExpectGivenBack("130");
}

TEST_F(TerminalTest, ExtractorWindowAndCtrlC) {
    MakeFile("one.txt", "first file");
    ASSERT_EQ(RunProgram({BinPath("balex"), "one.txt", "ARCH"}).status, 0);
    MakeDir("out");
    tmux_->Type("(cd out && exec ../ARCH.EXE)");
    tmux_->Keys("Enter");
    ASSERT_TRUE(tmux_->WaitFor("Start expanding [Y/N]")) << tmux_->Screen();
    std::string s = tmux_->Screen(), c = tmux_->Screen(true);
    auto colours = ScreenColours(c);
    // Interior 23,10 - 57,15: the frame one cell outside, the title on its top edge.
    EXPECT_EQ(Cells(s, 8, 21, 21), "╔");
    EXPECT_EQ(Cells(s, 8, 57, 57), "╗");
    EXPECT_EQ(Cells(s, 15, 57, 57), "╝");
    EXPECT_TRUE(Contains(Cells(s, 8, 21, 57), "═ ARCH ═")) << s;
    EXPECT_EQ(Cells(s, 10, 22, 36), "   Total files ");
    EXPECT_TRUE(Contains(Cells(s, 11, 22, 56), "Total bytes : 10")) << s;
    EXPECT_EQ(colours[10][22].fg, BLACK);
    EXPECT_EQ(colours[10][22].bg, GREY);
    EXPECT_EQ(colours[9][58].fg, DARK_GREY);
    EXPECT_EQ(colours[16][24].fg, DARK_GREY);
    tmux_->Keys("C-c");
    ExpectGivenBack("130");
    EXPECT_FALSE(std::filesystem::exists("out/one.txt"));
}

TEST_F(TerminalTest, ExtractorEndScreenAndAnError) {
    MakeFile("one.txt", "first file");
    ASSERT_EQ(RunProgram({BinPath("balex"), "one.txt", "ARCH"}).status, 0);
    MakeDir("out");
    tmux_->Type("(cd out && exec ../ARCH.EXE)");
    tmux_->Keys("Enter");
    ASSERT_TRUE(tmux_->WaitFor("Start expanding [Y/N]")) << tmux_->Screen();
    tmux_->Type("y");
    ASSERT_TRUE(tmux_->WaitFor("Any key to exit!")) << tmux_->Screen();
    std::string s = tmux_->Screen();
    EXPECT_TRUE(Contains(Cells(s, 11, 22, 56), "Decompressed 1 files")) << s;
    EXPECT_EQ(Cells(s, 14, 22, 37), "Any key to exit!");
    tmux_->Type("x");
    ExpectGivenBack("0");
    EXPECT_EQ(ReadFile("out/one.txt"), "first file");

    // The bare extractor has no archive behind it: an error, and the terminal back.
    tmux_->Type(BinPath("verto"));
    tmux_->Keys("Enter");
    ExpectGivenBack("1");
    EXPECT_TRUE(Contains(tmux_->Screen(), "Error reading from input file"));
}

} // namespace
