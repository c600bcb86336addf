// Support of the runs of the kestra program: a screen with a Live Text window on a text
// file, and the reference screen that the script's own text commands draw for the rows
// the window should show.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "testing/headless_kestra.h"

// "Line NNN: ..." lines, 1-based, each ended by CR LF; NumberedRows gives them as rows,
// blank past the last line.
std::string NumberedText(int count);
std::vector<std::string> NumberedRows(int first, int count, int total);

class LiveTextRun : public HeadlessTest {
  protected:
    // The window: ten rows of 15 pixels in mode 16, blue.
    int Left = 40, Top = 40, Right = 600, Bottom = 190, RowHeight = 15;
    static constexpr int Rows = 10;
    const char* ModeLine = nullptr; // a video mode set first, when not mode 16
    // Mode 29 (1024 x 768) with a window of 125 characters: wider than a row can be.
    void UseWideWindow();

    // A screen that fills the window blue and opens the viewer on the file.
    std::string ViewerScreen(const std::string& file, int speedByte,
                             const std::vector<const char*>& before = {}) const;
    // Runs the screen with the input; the input ends the program after the viewer.
    RunResult RunScreen(const std::string& screen, const std::string& input,
                        const std::string& options = "");
    // The screen with the window showing these rows (highlighted ones grey with black
    // text) and the status line, drawn by the script commands.
    Shot Reference(const std::vector<std::string>& rows, const std::set<int>& highlighted = {},
                   const std::string& status = "", const std::vector<const char*>& before = {});
    // A Shot of the run by name, loaded and checked.
    Shot Taken(const std::string& name);
};

// Equal screens, or where they first differ.
testing::AssertionResult SameScreen(const Shot& a, const Shot& b);
