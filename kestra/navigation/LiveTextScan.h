// The automated index's pass over a Live Text file: the file read in fixed blocks of
// 3000 bytes, split into lines at LF, each line's first 100 characters (decoded when the
// file is scrambled) compared in upper case with the phrase. Memory stays the same
// whatever the length of the file or of its lines.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int IndexBlockSize = 3000;
// Only this many characters at the start of a line are searched (a CR counts as one).
constexpr int IndexLineLimit = 100;

// True when a line of the file contains the phrase (upper case). False also when the
// file cannot be opened or read.
bool LiveTextFileHasPhrase(std::string_view fileName, std::string_view phrase);

// The scan itself, one block at a time, for a phrase of characters of codes 32 and above
// (what the index's prompt can deliver).
struct LineScan {
    const uint8_t* Phrase;
    int PhraseLength;
    bool Scrambled;
    // The line still open at the end of the last block: its length so far (capped) and
    // its first characters, as compared.
    int OpenLength;
    int HeadLength;
    uint8_t Head[IndexLineLimit];
};
void StartLineScan(LineScan& scan, std::string_view phrase, bool scrambled);
// Folds the block in place (decoded, upper-cased) and scans it: true at the first line
// that contains the phrase.
bool ScanBlock(LineScan& scan, uint8_t* block, int length);
// The end of the file: the last line, when it has no LF.
bool FinishLineScan(LineScan& scan);
