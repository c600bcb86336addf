// The scan of a screen file: the same line rules as the reader, applied to the whole file.
#include "export/ScriptScan.h"

#include <cstdio>

#include "export/Inside.h"
#include "ui/TextFiles.h"

namespace {

void EndLine(ScannedFile* file, ScannedLine* line) {
    if (file->scrambled)
        for (char& c : line->text)
            c = static_cast<char>(DecodeScrambledChar(static_cast<uint8_t>(c)));
    if (file->lines.size() < MaxScannedLines)
        file->lines.push_back(std::move(*line));
    else
        file->cut = true;
    *line = ScannedLine{};
}

} // namespace

ScannedFile ScanScreenFile(std::string_view dosName) {
    ScannedFile file;
    std::string name(TrimTrailingBlanks(dosName));
    // Only a file inside the presentation's folder is read.
    std::string path;
    if (PlaceOfFile(name, &path) != FilePlace::Inside) return file;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return file;
    file.path = path;

    // The scrambled form is told by the size and the first byte.
    long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
    std::rewind(f);
    int firstByte = std::fgetc(f);
    std::rewind(f);
    file.scrambled = size > 2 && firstByte == 0xD1;

    unsigned char block[16384];
    ScannedLine line;
    bool sawCr = false, sawLf = false, pending = false;
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
        for (size_t i = 0; i < n; i++) {
            unsigned char b = block[i];
            pending = true;
            if (b == 13) {
                sawCr = true;
                EndLine(&file, &line);
                pending = false;
                continue;
            }
            if (b == 10) {
                sawLf = true;
                continue;
            }
            line.length++;
            if (static_cast<int>(line.text.size()) < ScriptLineLength)
                line.text.push_back(static_cast<char>(b));
        }
    }
    // A directory or an unreadable file reads as missing, as the reader treats it.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return ScannedFile{};
    file.found = true;
    // The bytes after the last CR (LF bytes alone included) are one more line.
    if (pending) EndLine(&file, &line);
    file.lineFeedsOnly = sawLf && !sawCr;
    return file;
}
