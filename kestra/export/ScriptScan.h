// Screen files read the way the screen reader reads them, but as a whole and without
// running anything: a line ends at CR, LF bytes are dropped, a line keeps its first 100
// characters, and the scrambled form is decoded line by line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/Text.h"
#include "engine/ScriptCommands.h"

struct ScannedLine {
    std::string text;   // what the reader gives: at most 100 characters, decoded
    int64_t length = 0; // characters before the CR in the file (LF not counted)
};

struct ScannedFile {
    bool found = false;
    std::string path;               // the host path the DOS name resolved to
    std::vector<ScannedLine> lines; // line k + 1 of the file is lines[k]
    bool scrambled = false;
    bool lineFeedsOnly = false; // LF bytes but no CR: the whole file is one line
    bool cut = false;           // longer than the scan keeps (MaxScannedLines)
};

// A screen file far longer than any presentation has is scanned up to this many lines.
constexpr size_t MaxScannedLines = 200000;

// Reads the screen file named by a DOS name (blanks at its end are ignored, as DOS
// ignores them). found is false when it cannot be opened.
ScannedFile ScanScreenFile(std::string_view dosName);
