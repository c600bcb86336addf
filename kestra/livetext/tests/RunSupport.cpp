/*
 * Builds command scripts as text, runs the program on them and compares the pictures it leaves.
 * ViewerScreen writes the script that opens the viewer and RunScreen runs it, while Reference
 * draws the expected rows with plain fills and text in a run of its own; SameScreen then compares
 * the two pictures. Both scripts take the mode line, window and row height from the same fields,
 * so UseWideWindow has to be called before either is built.
 */
#include "RunSupport.h"

#include <cstdio>

std::string NumberedText(int count) {
    std::string text;
    for (const auto& row : NumberedRows(1, count, count))
        text += row + "\r\n";
    return text;
}

std::vector<std::string> NumberedRows(int first, int count, int total) {
    std::vector<std::string> rows;
    char line[80];
    for (int i = first; i < first + count; i++) {
        // Rows past the last line stay empty, so count rows come back in any case: first 38, count
        // 10, total 40 gives three lines and seven empty rows.
        if (i > total) {
            rows.push_back("");
            continue;
        }
        std::snprintf(line, sizeof line, "Line %03d: the quick brown fox jumps over the lazy dog",
                      i);
        rows.push_back(line);
    }
    return rows;
}

namespace {

std::string Numbers(std::initializer_list<int> values) {
    std::string text;
    for (int v : values)
        text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}

} // namespace

void LiveTextRun::UseWideWindow() {
    ModeLine = "m29";
    Left = 0, Top = 40, Right = 1000, RowHeight = 18;
    // Computed after Top and RowHeight have their new values. The viewer divides this height by
    // its font's line height to count its rows.
    Bottom = Top + Rows * RowHeight;
}

std::string LiveTextRun::ViewerScreen(const std::string& file, int speedByte,
                                      const std::vector<const char*>& before) const {
    std::string screen;
    if (ModeLine) screen += std::string(ModeLine) + "\r\n";
    for (const char* line : before)
        screen += std::string(line) + "\r\n";
    // The fill has to come before the viewer opens, because the viewer takes its background colour
    // from a pixel just inside the window.
    screen += "O1\r\nRF" + Numbers({Left, Top, Right, Bottom}) + "\r\nO15\r\n";
    screen += "tv" + Numbers({Left, Top, Right, Bottom}) + " DEFAULT\r\n";
    screen += std::to_string(speedByte) + " " + file + "\r\n";
    return screen;
}

RunResult LiveTextRun::RunScreen(const std::string& screen, const std::string& input,
                                 const std::string& options) {
    Write("SCREEN", screen);
    RunResult r = Kestra("SCREEN", input, options);
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
}

Shot LiveTextRun::Reference(const std::vector<std::string>& rows, const std::set<int>& highlighted,
                            const std::string& status, const std::vector<const char*>& before) {
    std::string screen;
    if (ModeLine) screen += std::string(ModeLine) + "\r\n";
    for (const char* line : before)
        screen += std::string(line) + "\r\n";
    screen += "O1\r\nRF" + Numbers({Left, Top, Right, Bottom}) + "\r\n";
    for (int row = 0; row < static_cast<int>(rows.size()); row++) {
        // With Top 40 and RowHeight 18, row 3 starts at 94.
        const int y = Top + row * RowHeight;
        // As the viewer does: each row filled, then its text drawn.
        const bool grey = highlighted.count(row) > 0;
        screen += std::string(grey ? "O7" : "O1") + "\r\nRF" +
                  Numbers({Left, y, Right, y + RowHeight}) + (grey ? "\r\nO0\r\n" : "\r\nO15\r\n");
        screen += "te" + Numbers({Left, y}) + " DEFAULT\r\n" + rows[row] + "\r\n~\r\n";
    }
    if (!status.empty()) screen += "r " + status + "\r\n"; // the text starts in column 3
    Write("REFERENCE", screen);
    RunResult r = Kestra("REFERENCE", "shot reference\nkey z\n");
    EXPECT_EQ(r.status, 0) << r.err;
    return LoadShot("reference");
}

Shot LiveTextRun::Taken(const std::string& name) {
    Shot shot = LoadShot(name);
    EXPECT_TRUE(shot.Loaded()) << "no shot " << name;
    return shot;
}

testing::AssertionResult SameScreen(const Shot& a, const Shot& b) {
    // Taken hands on a picture that failed to load, and two empty ones could otherwise pass as
    // equal.
    if (!a.Loaded() || !b.Loaded()) return testing::AssertionFailure() << "a shot is missing";
    // The loops below use a's bounds for b as well.
    if (a.width != b.width || a.height != b.height)
        return testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++)
            if (a.At(x, y) != b.At(x, y))
                return testing::AssertionFailure()
                       << "first difference at (" << x << ", " << y << "): " << a.At(x, y)
                       << " against " << b.At(x, y);
    return testing::AssertionSuccess();
}
