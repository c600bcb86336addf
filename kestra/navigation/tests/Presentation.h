// Presentations played by the kestra program headless: a screen list of screens that
// announce themselves on the sound log and mark themselves on the screen, and the
// pictures of the menu bar, boxes and status lines that the shots are compared with.
#pragma once

#include "testing/headless_kestra.h"

#include <string>
#include <string_view>
#include <vector>

// A mode as the menu bar sees it.
struct BarLayout {
    const char* name;
    int mode;
    int width, height;
    int cellWidth, barTop, labelY; // where the bar lies
    int romHeight;                 // rows of the ROM font in the mode
    bool narrow;                   // "Res" for "Resume"
    int lineHeight;
};
extern const BarLayout Mode16;

constexpr Rgb Black{0, 0, 0};
constexpr Rgb White{255, 255, 255};

// The tone with which screen k announces itself, and back.
inline int ScreenTone(int k) {
    return 1000 + k;
}

class PresentationTest : public HeadlessTest {
  protected:
    // Screen file "S<k>": its tone, a white square at MarkX(k), then the lines.
    void WriteScreen(int k, const std::vector<std::string>& lines = {});
    static std::string ScreenFile(int k) { return "S" + std::to_string(k); }
    static int MarkX(int k) { return 4 + 8 * (k % 36); }
    // A list SHOW.CFG of the names, one a line.
    void WriteList(const std::vector<std::string>& names);
    // Screens S1..Sn with the same lines, and the list of them.
    void WritePresentation(int count, const std::vector<std::string>& lines = {});
    // kestra SHOW.CFG (or the arguments given) with the input; the status must be 0.
    RunResult Play(const std::string& input, const std::string& options = "",
                   const std::string& args = "SHOW.CFG");
    // The screens shown, in order, from the sound log (0 for a tone of no screen).
    static std::vector<int> Shown(const RunResult& run);
    // Clock times (ms) at which screens started.
    static std::vector<long> ShownAt(const RunResult& run);
    // The screen whose mark a shot shows (0: none, -1: several).
    static int MarkedScreen(const Shot& shot, int count);
    // The number in the resume file, or -1 when there is none.
    int ResumeNumber() const;
};

// Input that quits: Esc in the bar and Y.
inline const char* QuitInput = "key Esc\nkey y\n";

// The bar's rows of the shot, pixel for pixel, against the bar drawn from its geometry
// with the cell highlighted (white cell, black label; the others black with white labels).
::testing::AssertionResult BarIs(const Shot& shot, const BarLayout& layout, int highlighted);
// A ROM-font text whose first character cell has its top-left corner at (left, top):
// every pixel of its cells, ink where the glyph has a bit, paper elsewhere.
::testing::AssertionResult RomTextIs(const Shot& shot, int left, int top, std::string_view text,
                                     int romHeight, Rgb ink, Rgb paper);
// A message box of the lines (left aligned, ROM font, in mode 16 by default), centred on
// the screen: its white fill and frame, and each line's text.
::testing::AssertionResult MessageBoxIs(const Shot& shot, const std::vector<std::string>& lines,
                                        const BarLayout& layout = Mode16);
// Rows y1..y2 of two shots are the same.
::testing::AssertionResult SameRows(const Shot& a, const Shot& b, int y1, int y2);
