// The scan of a screen file: the same line rules as the reader, applied to the whole file.
#include "export/ScriptScan.h"

#include "dos/dos_file.h"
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
    // Only a regular file inside the presentation's folder, read up to the size it had when
    // opened: a folder, a FIFO or a device reads as missing, as the reader treats it.
    std::string path;
    if (PlaceOfFile(name, &path) != FilePlace::Inside) return file;
    const int f = dos_open_read_path(path.c_str());
    if (f < 0) return file;
    file.path = path;

    // The scrambled form is told by the size and the first byte.
    unsigned char firstByte = 0;
    file.scrambled = dos_read_bound(f) > 2 && dos_read(f, &firstByte, 1) == 1 && firstByte == 0xD1;
    dos_seek(f, 0);

    unsigned char block[16384];
    ScannedLine line;
    bool sawCr = false, sawLf = false, pending = false;
    int32_t n;
    while ((n = dos_read(f, block, sizeof block)) > 0) {
        for (int32_t i = 0; i < n; i++) {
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
    // An unreadable file reads as missing, as the reader treats it.
    dos_close(f);
    if (n < 0) return ScannedFile{};
    file.found = true;
    // The bytes after the last CR (LF bytes alone included) are one more line.
    if (pending) EndLine(&file, &line);
    file.lineFeedsOnly = sawLf && !sawCr;
    return file;
}
