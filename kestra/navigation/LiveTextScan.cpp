// The index's pass over a Live Text file.
//
// A line is searched in its first 100 characters only. Within a block the phrase is
// looked for across all lines at once, and an occurrence counts when it ends within the
// first 100 characters of its line: the phrase holds no LF, so an occurrence never spans
// two lines. A line that runs on into the next block keeps its first characters in the
// scan's head, which is searched when the line ends; that finds an occurrence that
// straddles two blocks.
#include "navigation/LiveTextScan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "common/Text.h"
#include "dos/dos_file.h"
#include "engine/Script.h"
#include "livetext/LiveText.h"
#include "ui/Memory.h"
#include "ui/TextFiles.h"

namespace {

constexpr uint8_t LF = 10;

uint8_t UpperCase(uint8_t c) {
    return static_cast<uint8_t>(UpperCaseChar(static_cast<char>(c)));
}

// Eight bytes at once: a byte is a lower-case letter when its low seven bits reach 'a'
// and stay below '{' and its top bit is clear; those lose bit 5 (0x20).
void UpperCaseEight(uint8_t* bytes) {
    constexpr uint64_t Ones = 0x0101010101010101u;
    constexpr uint64_t Tops = 0x80 * Ones;
    uint64_t x;
    std::memcpy(&x, bytes, 8);
    const uint64_t low = x & ~Tops;
    const uint64_t fromA = low + (0x80 - 'a') * Ones;
    const uint64_t pastZ = low + (0x80 - 'z' - 1) * Ones;
    const uint64_t lower = fromA & ~pastZ & ~x & Tops;
    x ^= lower >> 2;
    std::memcpy(bytes, &x, 8);
}

// Decoded and upper-cased byte of a scrambled file. CR and LF are stored as they are;
// another byte that decodes to LF becomes NUL, so that only the file's own LFs end lines
// (neither can be part of a phrase).
const std::array<uint8_t, 256> ScrambledFold = [] {
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 256; b++) {
        uint8_t d = UnscrambleChar(static_cast<uint8_t>(b));
        if (d == LF && b != LF) d = 0;
        table[b] = UpperCase(d);
    }
    return table;
}();

void Fold(const LineScan& scan, uint8_t* block, int length) {
    if (scan.Scrambled) {
        for (int i = 0; i < length; i++)
            block[i] = ScrambledFold[block[i]];
    } else {
        int i = 0;
        for (; i + 8 <= length; i += 8)
            UpperCaseEight(block + i);
        for (; i < length; i++)
            block[i] = UpperCase(block[i]);
    }
}

const uint8_t* FindPhrase(const LineScan& scan, const uint8_t* from, const uint8_t* to) {
    if (to - from < scan.PhraseLength) return nullptr;
#if defined(__GLIBC__) || defined(__APPLE__) || defined(__FreeBSD__) || defined(__EMSCRIPTEN__)
    // The C library's search skips through the bytes several at a time.
    const void* at = memmem(from, static_cast<size_t>(to - from), scan.Phrase,
                            static_cast<size_t>(scan.PhraseLength));
    return static_cast<const uint8_t*>(at);
#else
    const uint8_t* at = std::search(
        from, to, std::boyer_moore_horspool_searcher(scan.Phrase, scan.Phrase + scan.PhraseLength));
    return at == to ? nullptr : at;
#endif
}

const uint8_t* FindLF(const uint8_t* from, const uint8_t* to) {
    return static_cast<const uint8_t*>(std::memchr(from, LF, static_cast<size_t>(to - from)));
}

// The last LF in [from, to), or nullptr.
const uint8_t* FindLastLF(const uint8_t* from, const uint8_t* to) {
    for (const uint8_t* p = to; p > from;)
        if (*--p == LF) return p;
    return nullptr;
}

void ExtendHead(LineScan& scan, const uint8_t* bytes, int length) {
    const int room = IndexLineLimit - scan.HeadLength;
    const int n = std::min(room, length);
    if (n > 0) std::memcpy(scan.Head + scan.HeadLength, bytes, static_cast<size_t>(n));
    scan.HeadLength += std::max(n, 0);
    scan.OpenLength = std::min(scan.OpenLength + length, IndexLineLimit + 1);
}

bool HeadHasPhrase(const LineScan& scan) {
    return FindPhrase(scan, scan.Head, scan.Head + scan.HeadLength) != nullptr;
}

void CloseLine(LineScan& scan) {
    scan.OpenLength = 0;
    scan.HeadLength = 0;
}

// Lines that start in [from, end): true at the first that holds the phrase in its first
// characters. The line left open at the end goes into the head.
bool ScanLines(LineScan& scan, const uint8_t* from, const uint8_t* end) {
    const uint8_t* lineStart = from;
    const uint8_t* pos = from;
    while (const uint8_t* at = FindPhrase(scan, pos, end)) {
        const uint8_t* lf = FindLastLF(lineStart, at);
        const uint8_t* start = lf ? lf + 1 : lineStart;
        if (at + scan.PhraseLength - start <= IndexLineLimit) return true;
        // Too far into its line: go on with the next line.
        const uint8_t* next = FindLF(at, end);
        if (!next) {
            lineStart = start;
            break;
        }
        lineStart = pos = next + 1;
    }
    const uint8_t* lastLF = FindLastLF(lineStart, end);
    const uint8_t* open = lastLF ? lastLF + 1 : lineStart;
    CloseLine(scan);
    ExtendHead(scan, open, static_cast<int>(end - open));
    return false;
}

} // namespace

void StartLineScan(LineScan& scan, std::string_view phrase, bool scrambled) {
    scan.Phrase = reinterpret_cast<const uint8_t*>(phrase.data());
    scan.PhraseLength = static_cast<int>(phrase.size()); // longer than a line: never found
    scan.Scrambled = scrambled;
    CloseLine(scan);
}

bool ScanBlock(LineScan& scan, uint8_t* block, int length) {
    if (length <= 0) return false;
    Fold(scan, block, length);
    const uint8_t* end = block + length;
    const uint8_t* from = block;
    if (scan.OpenLength > 0) {
        // The line left open by the last block goes on.
        const uint8_t* lf = FindLF(block, end);
        ExtendHead(scan, block, static_cast<int>((lf ? lf : end) - block));
        if (!lf) return false;
        if (HeadHasPhrase(scan)) return true;
        CloseLine(scan);
        from = lf + 1;
    }
    return ScanLines(scan, from, end);
}

bool FinishLineScan(LineScan& scan) {
    const bool found = scan.HeadLength > 0 && HeadHasPhrase(scan);
    CloseLine(scan);
    return found;
}

bool LiveTextFileHasPhrase(std::string_view fileName, std::string_view phrase) {
    fileName = TrimTrailingBlanks(fileName);
    char name[256];
    const size_t n = std::min(fileName.size(), sizeof name - 1);
    std::memcpy(name, fileName.data(), n);
    name[n] = '\0';
    const int file = dos_open_read(name);
    if (file < 0) return false;

    uint8_t* block = TakeMemory(IndexBlockSize);
    const bool scrambled = dos_read(file, block, 2) == 2 && block[0] == 0xD1 && block[1] == 0xD3;
    if (!scrambled) dos_seek(file, 0);
    LineScan scan;
    StartLineScan(scan, phrase, scrambled);
    bool found = false;
    for (;;) {
        const int32_t got = dos_read(file, block, IndexBlockSize);
        if (got <= 0) break;
        if ((found = ScanBlock(scan, block, got))) break;
    }
    if (!found) found = FinishLineScan(scan);
    GiveMemory(block);
    dos_close(file);
    return found;
}
