// The sliding buffer and the moves of the window's top, watched from inside: every page is
// compared with the file's own lines, and the buffer with the file's bytes after a slide.
#include <gtest/gtest.h>

#include <algorithm>

#include "Support.h"
#include "livetext/View.h"

namespace {

constexpr int Rows = 10;

struct FileCase {
    const char* name;
    const char* eol;
    bool scrambled;
};

// Test names and messages show the case by its name.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

const FileCase FileCases[] = {
    {"CrLf", "\r\n", false},
    {"LfOnly", "\n", false},
    {"ScrambledCrLf", "\r\n", true},
};

class WholeFileTest : public testing::TestWithParam<FileCase> {
  protected:
    // Writes about 50,000 bytes of mixed lines as TEXT.TXT and opens it.
    void Open() {
        EnterTempFolder();
        const std::string plain = MixedText(50000, GetParam().eol);
        stored = GetParam().scrambled ? Scrambled(plain) : plain;
        WriteFile("TEXT.TXT", stored);
        shown = ShownLines(plain);
        starts = LineStarts(stored);
        OpenForTest("TEXT.TXT", Rows);
    }
    // The window shows lines top.. of the file; after a slide the buffer is the file's.
    bool Shows(int top, const char* step) {
        const bool slid = Viewer.BufferStart != lastStart;
        lastStart = Viewer.BufferStart;
        if (slid) slides++;
        if (slid && !BufferMatchesFile(stored)) {
            ADD_FAILURE() << step << ": the buffer from " << Viewer.BufferStart
                          << " does not hold the file's bytes";
            return false;
        }
        const auto page = CurrentPage();
        if (TopLine(starts) == top && page == Slice(shown, top, Rows)) return true;
        ADD_FAILURE() << step << (slid ? " (the buffer slid)" : "") << ": top line "
                      << TopLine(starts) << " instead of " << top << "\n  row 0: \"" << page[0]
                      << "\"\n  want:  \"" << Slice(shown, top, 1)[0] << "\"";
        return false;
    }

    std::string stored;
    std::vector<std::string> shown;
    std::vector<int32_t> starts;
    int32_t lastStart = 0;
    int slides = 0;
};

TEST_P(WholeFileTest, LineByLineDownToTheLastLineAndBackUpToTheFirst) {
    RunHeadless({}, "", [this] {
        Open();
        const int last = static_cast<int>(shown.size()) - Rows;
        ASSERT_GT(last, 500);
        ASSERT_TRUE(Shows(0, "start"));
        for (int top = 1; top <= last + 3; top++) {
            ScrollLineDown();
            ASSERT_TRUE(Shows(std::min(top, last), "down"));
        }
        EXPECT_TRUE(Viewer.AtEnd);
        EXPECT_EQ(CurrentPage().back(), shown.back());
        const int forwardSlides = slides;
        EXPECT_GT(forwardSlides, 10);
        for (int top = last - 1; top >= -3; top--) {
            ScrollLineUp();
            ASSERT_TRUE(Shows(std::max(top, 0), "up"));
        }
        EXPECT_EQ(Viewer.BufferStart, 0);
        EXPECT_GT(slides, 2 * forwardSlides - 2);
        ReleaseLiveText();
    });
}

// Page down keeps the page's last line or two in view, page up goes back Rows - 1 lines.
TEST_P(WholeFileTest, PagesOverlapByALineOrTwoAndReachBothEnds) {
    RunHeadless({}, "", [this] {
        Open();
        const int last = static_cast<int>(shown.size()) - Rows;
        int top = 0;
        while (top < last) {
            ScrollPageDown();
            CurrentPage(); // drawn, and so fitted to the last page
            const int now = TopLine(starts);
            ASSERT_TRUE(now == std::min(top + Rows - 1, last) || now == top + Rows - 2)
                << "from line " << top << " to " << now;
            ASSERT_TRUE(Shows(now, "page down"));
            top = now;
        }
        while (top > 0) {
            ScrollPageUp();
            top = std::max(top - (Rows - 1), 0);
            ASSERT_TRUE(Shows(top, "page up"));
        }
        ReleaseLiveText();
    });
}

TEST_P(WholeFileTest, EndShowsTheLastLinesAndHomeTheFirst) {
    RunHeadless({}, "", [this] {
        Open();
        LoadTextEnd();
        const int last = static_cast<int>(shown.size()) - Rows;
        EXPECT_TRUE(Shows(last, "end"));
        EXPECT_TRUE(Viewer.AtEnd);
        LoadTextStart();
        EXPECT_TRUE(Shows(0, "home"));
        ReleaseLiveText();
    });
}

INSTANTIATE_TEST_SUITE_P(Files, WholeFileTest, testing::ValuesIn(FileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The last page of small files: full, and ending with the last line.
struct LastPageCase {
    const char* name;
    std::string text;
    int rows;
    std::vector<std::string> page;
};

// Test names and messages show the case by its name.
void PrintTo(const LastPageCase& c, std::ostream* os) {
    *os << c.name;
}

const LastPageCase LastPageCases[] = {
    {"CrLfAfterTheLastLine", "A\r\nB\r\nC\r\n", 2, {"B", "C"}},
    {"NoLineEndAfterTheLastLine", "A\r\nB\r\nC", 2, {"B", "C"}},
    {"EmptyLastLineCrLf", "A\r\nB\r\n\r\n", 2, {"B", ""}},
    {"EmptyLastLinesLfOnly", "A\nB\n\n\n", 2, {"", ""}},
    {"EmptyLinesWithinTheLastPage", "A\r\n\r\nB\r\n\r\nC\r\n", 3, {"B", "", "C"}},
    {"FewerLinesThanRows", "A\r\nB\r\n", 4, {"A", "B", "", ""}},
};

class LastPageTest : public testing::TestWithParam<LastPageCase> {};

TEST_P(LastPageTest, EndAndScrollingDownBothStopAtTheFullLastPage) {
    RunHeadless({}, "", [] {
        EnterTempFolder();
        WriteFile("T.TXT", GetParam().text);
        OpenForTest("T.TXT", GetParam().rows);
        LoadTextEnd();
        EXPECT_EQ(CurrentPage(), GetParam().page) << "after End";
        EXPECT_TRUE(Viewer.AtEnd);
        LoadTextStart();
        for (int i = 0; i < 8; i++)
            ScrollLineDown();
        EXPECT_EQ(CurrentPage(), GetParam().page) << "after scrolling down";
        for (int i = 0; i < 3; i++)
            ScrollPageDown();
        EXPECT_EQ(CurrentPage(), GetParam().page) << "after paging down";
        ReleaseLiveText();
    });
}

INSTANTIATE_TEST_SUITE_P(Files, LastPageTest, testing::ValuesIn(LastPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShortFileTest, ShowsWholeFromItsFirstLineAndDoesNotMove) {
    RunHeadless({}, "", [] {
        EnterTempFolder();
        WriteFile("T.TXT", NumberedLines(4));
        OpenForTest("T.TXT", Rows);
        const auto whole = Slice(ShownLines(NumberedLines(4)), 0, Rows);
        EXPECT_EQ(CurrentPage(), whole);
        ScrollLineDown();
        EXPECT_EQ(CurrentPage(), whole) << "after Down";
        ScrollPageDown();
        EXPECT_EQ(CurrentPage(), whole) << "after Page Down";
        LoadTextEnd();
        EXPECT_EQ(CurrentPage(), whole) << "after End";
        ReleaseLiveText();
    });
}

// Lines far longer than the buffer: shown cut, passed in both directions, never read
// outside the buffer (this test also runs under the address sanitizer).
class LongLineTest : public testing::Test {
  protected:
    void Open(const std::string& text) {
        EnterTempFolder();
        WriteFile("T.TXT", text);
        shown = ShownLines(text);
        starts = LineStarts(text);
        OpenForTest("T.TXT", Rows);
    }
    // Moves until done() or a bound far above what the file needs; true when done.
    template <typename Done> static bool MoveUntil(void (*move)(), Done done) {
        for (int steps = 0; steps < 1000; steps++) {
            CurrentPage(); // the window is drawn after every move
            if (done()) return true;
            move();
        }
        return false;
    }
    std::vector<std::string> shown;
    std::vector<int32_t> starts;
};

TEST_F(LongLineTest, ALineLongerThanTheBufferIsPassedBothWays) {
    RunHeadless({}, "", [this] {
        Open(NumberedLines(30) + std::string(25000, 'x') + "\r\n" + NumberedLines(30));
        const auto lastPage = Slice(shown, static_cast<int>(shown.size()) - Rows, Rows);
        EXPECT_TRUE(MoveUntil(ScrollLineDown, [&] { return Viewer.AtEnd; }));
        EXPECT_EQ(CurrentPage(), lastPage);
        EXPECT_TRUE(MoveUntil(ScrollLineUp, [&] { return TopLine(starts) == 0; }));
        EXPECT_EQ(CurrentPage(), Slice(shown, 0, Rows));
        EXPECT_TRUE(MoveUntil(ScrollPageDown, [&] { return Viewer.AtEnd; }));
        EXPECT_EQ(CurrentPage(), lastPage);
        EXPECT_TRUE(MoveUntil(ScrollPageUp, [&] { return TopLine(starts) == 0; }));
        ReleaseLiveText();
    });
}

TEST_F(LongLineTest, ALastLineLongerThanTheBufferIsShownCutAndLeftBothWays) {
    RunHeadless({}, "", [this] {
        Open(NumberedLines(30) + std::string(20000, 'y'));
        LoadTextEnd();
        EXPECT_EQ(CurrentPage()[0], std::string(100, 'y'));
        EXPECT_TRUE(Viewer.AtEnd);
        EXPECT_TRUE(MoveUntil(ScrollLineUp, [&] { return TopLine(starts) == 0; }));
        EXPECT_EQ(CurrentPage(), Slice(shown, 0, Rows));
        EXPECT_TRUE(MoveUntil(ScrollLineDown, [&] { return Viewer.AtEnd; }));
        LoadTextEnd();
        EXPECT_TRUE(MoveUntil(ScrollPageUp, [&] { return TopLine(starts) == 0; }));
        ReleaseLiveText();
    });
}

TEST(RowTextTest, ControlCharactersAreLeftOutAndAt100CharactersTheRowEnds) {
    RunHeadless({}, "", [] {
        EnterTempFolder();
        const std::string longLine(130, 'w');
        WriteFile("T.TXT", "a\tb\x01"
                           "c\x7f"
                           "d\r\n" +
                               longLine + "\r\nnext\r\n");
        OpenForTest("T.TXT", 3);
        const auto page = CurrentPage();
        EXPECT_EQ(page[0], "abc\x7f"
                           "d");
        EXPECT_EQ(page[1], std::string(100, 'w'));
        EXPECT_EQ(page[2], "next");
        ReleaseLiveText();
    });
}

// The scrambled form: the marker bytes are not text, every other byte reads as the plain
// form, CR and LF stay as they are.
TEST(ScrambledTest, ReadsAsItsPlainFormWithoutTheMarker) {
    RunHeadless({}, "", [] {
        EnterTempFolder();
        const std::string plain = "L1 Lemon 1 \xe9t\xe9\r\n\r\n~ last line";
        const std::string stored = Scrambled(plain);
        ASSERT_EQ(stored.substr(0, 2), "\xD1\xD3");
        ASSERT_EQ(stored.find("Lemon"), std::string::npos);
        WriteFile("T.TXT", stored);
        OpenForTest("T.TXT", 4);
        EXPECT_TRUE(Viewer.Scrambled);
        EXPECT_EQ(CurrentPage(), Slice(ShownLines(plain), 0, 4));
        ReleaseLiveText();
    });
}

} // namespace
