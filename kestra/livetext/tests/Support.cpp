/*
 * Builds texts to view, works out independently what the viewer should show for them, and reads
 * the viewer's state back for comparison. ShownLines and Slice give the expected page for
 * CurrentPage, and LineStarts gives the offsets that TopLine and BufferMatchesFile are checked
 * against. The viewer state is the one global Viewer, so OpenForTest has to run before the
 * functions that read it.
 */
#include "Support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "livetext/View.h"
#include "testing/headless_kestra.h"

std::string NumberedLines(int count) {
    std::string text;
    char line[80];
    for (int i = 1; i <= count; i++) {
        std::snprintf(line, sizeof line,
                      "Line %03d: the quick brown fox jumps over the lazy dog\r\n", i);
        text += line;
    }
    return text;
}

std::string MixedText(int size, const std::string& eol) {
    std::string text;
    // The fixed seed gives the same text on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int n = 0; static_cast<int>(text.size()) < size; n++) {
        std::string line;
        if (n % 7 != 3) {
            line = "L" + std::to_string(n) + " ";
            const uint32_t length = next(125);
            for (uint32_t i = 0; i < length; i++)
                line += static_cast<char>(' ' + next(95));
            if (n % 5 == 0) line.insert(line.size() / 2, "\t");
            // Index 2 always exists: even with no random characters the line holds "L", a digit
            // and a blank.
            if (n % 11 == 0) line.insert(2, "\x01");
        }
        text += line + eol;
    }
    return text;
}

std::vector<std::string> ShownLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            lines.push_back(line);
            // The unsigned value keeps bytes from 128 up; CR is below 32 and drops out here.
            line.clear();
        } else if (c >= 32 && line.size() < 100) {
            line += static_cast<char>(c);
        }
    }
    if (!text.empty() && text.back() != '\n') lines.push_back(line);
    return lines;
}

std::vector<std::string> Slice(const std::vector<std::string>& lines, int first, int rows) {
    std::vector<std::string> page;
    for (int i = first; i < first + rows; i++)
        page.push_back(i >= 0 && i < static_cast<int>(lines.size()) ? lines[i] : "");
    return page;
}

std::vector<int32_t> LineStarts(const std::string& bytes) {
    std::vector<int32_t> starts = {0};
    // Stopping one byte early keeps a final LF from starting a line: "a\nb\n" gives 0 and 2.
    for (size_t i = 0; i + 1 < bytes.size(); i++)
        if (bytes[i] == '\n') starts.push_back(static_cast<int32_t>(i + 1));
    return starts;
}

std::string Scrambled(const std::string& plain) {
    WriteFile("plain.tmp", plain);
    const std::string command =
        std::string(SCRAMBLE_BIN) + " text plain.tmp scrambled.tmp >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "scramble failed";
    return ReadFile("scrambled.tmp");
}

void OpenForTest(const std::string& name, int rows) {
    // Clears what an earlier test left; Rows is set before the load.
    Viewer = {};
    if (!OpenLiveTextFile(name)) std::abort();
    Viewer.Rows = static_cast<int16_t>(rows);
    LoadTextStart();
}

std::vector<std::string> CurrentPage() {
    // Fitting may move the top, so it comes before FirstRowPos.
    FitLastPage();
    int32_t q = FirstRowPos();
    std::vector<std::string> page;
    for (int row = 0; row < Viewer.Rows; row++)
        page.push_back(std::string(TakeRowText(q).View()));
    return page;
}

int TopLine(const std::vector<int32_t>& starts) {
    const int32_t offset = Viewer.BufferStart + FirstRowPos();
    // The starts must ascend. With 0, 10, 20, offset 10 gives 1, while 15 lands on 20 and gives
    // -1.
    const auto at = std::lower_bound(starts.begin(), starts.end(), offset);
    if (at == starts.end() || *at != offset) return -1;
    return static_cast<int>(at - starts.begin());
}

bool BufferMatchesFile(const std::string& bytes) {
    for (int32_t i = 0; i <= DataEnd(); i++) {
        const size_t offset = static_cast<size_t>(Viewer.BufferStart + i);
        const uint8_t expected = offset < bytes.size() ? static_cast<uint8_t>(bytes[offset]) : ' ';
        if (Viewer.Buffer[i] != expected) return false;
    }
    return true;
}

uint32_t Picture::At(int x, int y) const {
    // Three bytes a pixel, row by row: in a 640-wide picture (2, 1) starts at byte 1926.
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
}

Picture LoadPicture(const std::string& path) {
    Shot shot = ReadShot(path);
    Picture picture;
    picture.width = shot.width;
    picture.height = shot.height;
    picture.rgb = std::move(shot.rgb);
    return picture;
}
