// Helpers of the in-process tests: text files to view, the rows the viewer would draw and
// where its top line is, and the shots a headless case takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/temp_folder.h"
#include "ui/tests/HeadlessCase.h"

// Every poll of a headless run that finds no input moves the clock on by 1 ms.
constexpr int HeadlessPollMs = 1;

// "Line NNN: ..." lines, 1-based, each ended by CR LF.
std::string NumberedLines(int count);
// About `size` bytes of lines of many lengths (up to 130 characters, some empty, some with
// tabs and other control characters), each ended by eol.
std::string MixedText(int size, const std::string& eol);
// The lines of a text as the viewer shows them: split at LF, control characters left out,
// at most 100 characters each. An LF at the very end ends the last line.
std::vector<std::string> ShownLines(const std::string& text);
// rows lines from first, blank rows past the end.
std::vector<std::string> Slice(const std::vector<std::string>& lines, int first, int rows);
// File offsets of the first byte of every line.
std::vector<int32_t> LineStarts(const std::string& bytes);
// The text in the scrambled form that the authoring tool writes.
std::string Scrambled(const std::string& plain);

// Opens the file for a viewer of `rows` rows, loaded from its start, as RunLiveText does.
void OpenForTest(const std::string& name, int rows);
// The rows DrawLiveText would draw now (after fitting the last page, as it does).
std::vector<std::string> CurrentPage();
// Index of the line at the top of the window, -1 when TopPos is not at a line.
int TopLine(const std::vector<int32_t>& starts);
// The viewer's buffer holds the file's bytes from BufferStart, spaces after its end.
bool BufferMatchesFile(const std::string& bytes);

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool Loaded() const { return width > 0; }
    uint32_t At(int x, int y) const; // 0xRRGGBB
};
Picture LoadPicture(const std::string& path);
