/*
 * Writes small presentations, plays them and checks the results by sound and by pixel. Each screen
 * sounds a tone and paints a mark derived from its number, so a run's sound log tells which
 * screens started and a shot tells which one is visible. The picture checks work out the expected
 * pixels from a mode's layout and the ROM font, then compare them with the shot. Screens and their
 * list have to be written before a run, and shots are compared after it.
 */
#include "Presentation.h"

#include <sstream>

#include "graphics/RomFont.h"

// The extern declaration in the header gives this const external linkage; without it the other
// test files could not link to it.
const BarLayout Mode16{"mode 16, 640 x 350", 16, 640, 350, 80, 334, 342, 14, false, 15};

void PresentationTest::WriteScreen(int k, const std::vector<std::string>& lines) {
    // The line after a tone ends its run and is not executed.
    std::string text = "S" + std::to_string(ScreenTone(k)) + " 1\r\n#\r\n";
    // Marks stand 8 pixels apart, screen 3 at x = 28, and their places repeat after 36 screens.
    int x = MarkX(k);
    text += "RF" + std::to_string(x) + " 100 " + std::to_string(x + 5) + " 105\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    Write(ScreenFile(k), text);
}

void PresentationTest::WriteList(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += name + "\r\n";
    Write("SHOW.CFG", text);
}

void PresentationTest::WritePresentation(int count, const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    for (int k = 1; k <= count; k++) {
        WriteScreen(k, lines);
        // Names go in by number, so entry k of the list is screen k.
        names.push_back(ScreenFile(k));
    }
    WriteList(names);
}

RunResult PresentationTest::Play(const std::string& input, const std::string& options,
                                 const std::string& args) {
    RunResult r = Kestra(args, input, options);
    // A failed status is reported but does not stop the test, which still gets the run to examine.
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
}

std::vector<int> PresentationTest::Shown(const RunResult& run) {
    std::vector<int> shown;
    // Silent entries are dropped. 1003 Hz becomes screen 3, and a tone below 1000 Hz becomes 0.
    for (const Tone& t : Tones(run.soundLog))
        if (t.hz != 0) shown.push_back(t.hz >= 1000 ? t.hz - 1000 : 0);
    return shown;
}

std::vector<long> PresentationTest::ShownAt(const RunResult& run) {
    std::vector<long> at;
    // Takes the same tones as Shown, so entry i of both results belongs to the same tone.
    for (const Tone& t : Tones(run.soundLog))
        if (t.hz != 0) at.push_back(t.ms);
    return at;
}

int PresentationTest::MarkedScreen(const Shot& shot, int count) {
    int found = 0;
    for (int k = 1; k <= count; k++) {
        // Samples a point inside the mark. A second white mark turns the result to -1, and it
        // stays so. The count must not pass 36: screens 1 and 37 share a place and would read as
        // several.
        if (shot.At(MarkX(k) + 2, 102) == White) found = found == 0 ? k : -1;
    }
    return found;
}

int PresentationTest::ResumeNumber() const {
    if (!Exists("resume")) return -1;
    std::string text = Read("resume");
    // The shortest valid text is one digit with CR and LF; anything shorter or without that ending
    // gives -2, apart from the -1 of a missing file.
    if (text.size() < 3 || text.substr(text.size() - 2) != "\r\n") return -2;
    return std::stoi(text.substr(0, text.size() - 2));
}

namespace {

// A picture of colour numbers 0 and 15 over the rows top..bottom of a mode.
struct Canvas {
    int width, top, bottom;
    std::vector<uint8_t> colour;
    Canvas(int w, int t, int b) : width(w), top(t), bottom(b), colour(size_t(w) * (b - t + 1)) {}
    void Set(int x, int y, uint8_t c) {
        // Coordinates are those of the whole screen; whatever falls outside the kept rows is
        // dropped, so callers need not clip.
        if (x >= 0 && x < width && y >= top && y <= bottom) colour[size_t(y - top) * width + x] = c;
    }
    void Fill(int x1, int x2, int y1, int y2, uint8_t c) {
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++)
                Set(x, y, c);
    }
    // Centred both ways on (cx, cy), as the kit justifies text (0, 0).
    void Label(int cx, int cy, std::string_view text, int romHeight, uint8_t c) {
        // Halves are cut off: "Help" is 32 wide, so around cx = 40 it covers 25 to 56, one pixel
        // more on the right.
        int left = cx - (8 * int(text.size()) - 1) / 2;
        int top = cy - (romHeight - 1) / 2;
        for (size_t i = 0; i < text.size(); i++) {
            const uint8_t* glyph = RomGlyph(uint8_t(text[i]), romHeight);
            for (int r = 0; r < romHeight; r++)
                for (int b = 0; b < 8; b++)
                    if (glyph[r] & (0x80 >> b)) Set(left + 8 * int(i) + b, top + r, c);
        }
    }
};

std::string_view Label(int n, bool narrow) {
    const char* labels[] = {"", "Help", "Back", "Next", "Resume", "Auto", "Goto", "Find", "Quit"};
    // The empty first entry lets cells count from 1. "Resume" takes 48 pixels, too wide for a
    // 40-pixel cell, where "Res" takes 24. The views point at string literals and so outlive the
    // array.
    return n == 4 && narrow ? "Res" : labels[n];
}

} // namespace

::testing::AssertionResult BarIs(const Shot& shot, const BarLayout& b, int highlighted) {
    if (shot.width != b.width || shot.height != b.height)
        return ::testing::AssertionFailure() << "shot of " << shot.width << " x " << shot.height;
    const int maxX = b.width - 1, maxY = b.height - 1, w = b.cellWidth;
    Canvas bar(b.width, b.barTop, maxY);
    bar.Fill(1, maxX, b.barTop, maxY, 0);
    bar.Fill(0, maxX, b.barTop, b.barTop, 15); // the outline
    bar.Fill(0, maxX, maxY, maxY, 15);
    bar.Fill(0, 0, b.barTop, maxY, 15);
    bar.Fill(maxX, maxX, b.barTop, maxY, 15);
    for (int k = 1; k < 8; k++)
        bar.Fill(k * w, k * w, b.barTop, maxY, 15);
    auto cell = [&](int n, bool lit) {
        // One pixel stays black between a cell's fill and its lines. In mode 16 cell 1 fills 2 to
        // 78 before the divider at 80; cell 8 ends at 637, a pixel earlier, because the outline is
        // at 639 and not 640.
        bar.Fill((n - 1) * w + 2, n * w - (n == 8 ? 3 : 2), b.barTop + 2, maxY - 2, lit ? 15 : 0);
        bar.Label((n - 1) * w + w / 2, b.labelY, Label(n, b.narrow), b.romHeight, lit ? 0 : 15);
    };
    for (int n = 1; n <= 8; n++)
        cell(n, false);
    // Drawn over its unlit form, whose fill and label it replaces with the colours reversed.
    cell(highlighted, true);
    int wrong = 0;
    std::ostringstream first;
    for (int y = b.barTop; y <= maxY; y++)
        for (int x = 0; x <= maxX; x++) {
            Rgb want = bar.colour[size_t(y - b.barTop) * b.width + x] ? White : Black;
            // The count rises only on a mismatch, and only the first one is described.
            if (shot.At(x, y) != want && wrong++ == 0)
                first << " first at (" << x << ", " << y << "): " << shot.At(x, y) << " for "
                      << want;
        }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels of the bar differ;" << first.str();
}

::testing::AssertionResult RomTextIs(const Shot& shot, int left, int top, std::string_view text,
                                     int romHeight, Rgb ink, Rgb paper) {
    for (size_t i = 0; i < text.size(); i++) {
        const uint8_t* glyph = RomGlyph(uint8_t(text[i]), romHeight);
        for (int r = 0; r < romHeight; r++)
            for (int b = 0; b < 8; b++) {
                int x = left + 8 * int(i) + b, y = top + r;
                Rgb want = glyph[r] & (0x80 >> b) ? ink : paper;
                if (shot.At(x, y) != want)
                    return ::testing::AssertionFailure()
                           << "\"" << text << "\": " << shot.At(x, y) << " at (" << x << ", " << y
                           << ") for " << want;
            }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult MessageBoxIs(const Shot& shot, const std::vector<std::string>& lines,
                                        const BarLayout& layout) {
    size_t longest = 0;
    for (const std::string& line : lines)
        longest = std::max(longest, line.size());
    // For "Quit? (y/n)" in mode 16, w = 88 and h = 15, which puts the box at 267 to 370 across and
    // 159 to 189 down.
    const int h = layout.lineHeight, n = int(lines.size()), w = 8 * int(longest);
    const int left = (layout.width - 1) / 2 - w / 2 - 8;
    const int top = (layout.height - 1) / 2 - h * n / 2 - 8;
    const int right = left + w + 15, bottom = top + h * (n + 1);
    // Fill inside the frame (which is 3 pixels in), away from the text.
    const Rgb corners[] = {shot.At(left, top), shot.At(right, bottom), shot.At(left + 3, top + 3),
                           shot.At(right - 3, bottom - 3)};
    for (const Rgb& c : {corners[0], corners[1]})
        if (c != White) return ::testing::AssertionFailure() << "no box fill at its corners: " << c;
    for (const Rgb& c : {corners[2], corners[3]})
        if (c != Black) return ::testing::AssertionFailure() << "no frame: " << c;
    // Probes just beyond the right and bottom edges; the screen behind must not be white there.
    if (shot.At(right + 1, top + 4) == White || shot.At(left + 4, bottom + 1) == White)
        return ::testing::AssertionFailure() << "the box is larger than its lines";
    for (int i = 0; i < n; i++) {
        auto text =
            RomTextIs(shot, left + 8, top + 6 + h * i, lines[i], layout.romHeight, Black, White);
        // Adds the line, counted from 1, to the pixel message RomTextIs already holds.
        if (!text) return text << " (line " << i + 1 << ")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameRows(const Shot& a, const Shot& b, int y1, int y2) {
    // Both end rows are included, and both shots must reach down to y2.
    if (a.width != b.width) return ::testing::AssertionFailure() << "widths differ";
    for (int y = y1; y <= y2; y++)
        for (int x = 0; x < a.width; x++)
            if (a.At(x, y) != b.At(x, y))
                return ::testing::AssertionFailure()
                       << "(" << x << ", " << y << "): " << a.At(x, y) << " and " << b.At(x, y);
    return ::testing::AssertionSuccess();
}
