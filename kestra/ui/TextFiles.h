// Two shared line-oriented DOS text files, the first printer, and upper-casing. File
// errors never stop the program: each operation leaves an I/O result code (0 = success)
// that IoResult reads and clears.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/Text.h"

// The pending I/O result code of the last file operation; reading it clears it.
int16_t IoResult();

// ListTextFile: the screen list, the resume file, a text read again for printing.
void AssignListTextFile(std::string_view name);
void OpenListTextFile();   // for reading
void CreateListTextFile(); // create or truncate, for writing
int16_t CloseListTextFile();
// ScreenTextFile: bound to a screen file's name to see whether it can be opened.
void AssignScreenTextFile(std::string_view name);
void OpenScreenTextFile();
int16_t CloseScreenTextFile();

// Reading and writing lines. A line ends at CR LF (a lone LF or CR ends it too); a longer
// line is cut to `capacity` characters and the rest of it skipped; a Ctrl-Z byte ends the
// file. Returns the number of characters stored.
int ReadListTextLine(char* out, int capacity);
int ReadScreenTextLine(char* out, int capacity);
template <int N> void ReadListTextLine(Text<N>& line) {
    char buffer[N + 1];
    line.Assign(std::string_view(buffer, ReadListTextLine(buffer, N)));
}
template <int N> void ReadScreenTextLine(Text<N>& line) {
    char buffer[N + 1];
    line.Assign(std::string_view(buffer, ReadScreenTextLine(buffer, N)));
}
// True at the end of the file or at a Ctrl-Z byte (also when the slot is not open).
bool ListTextFileEnd();
// Writes the text followed by CR LF.
void WriteListTextLine(std::string_view text);

// The first printer (LPT1). StartUp opens the channel once; PrinterStatus gives 1 ready,
// 2 ready but out of paper, 3 not ready.
void OpenPrinterChannel();
int16_t PrinterStatus();
// PrinterStatus's answer for the BIOS status bytes of its two reads: ready needs not busy
// (bit 7), selected (bit 4) and no I/O error (bit 3); then paper out (bit 5) of the
// second read gives 2.
int16_t PrinterStatusFromBits(uint8_t first, uint8_t second);
// Writes the text and a CR LF to LPT1; false when the write failed.
bool WritePrinterLine(std::string_view text);

// The decoding of one character of the scrambled text form, shared by screen files, Live
// Text files and the automated index.
uint8_t DecodeScrambledChar(uint8_t b);

// Copy with the letters a-z turned into A-Z; every other character unchanged.
char UpperCaseChar(char c);
template <int N> Text<N> UpperCaseText(const Text<N>& text) {
    Text<N> copy = text;
    for (int i = 0; i < copy.Length(); i++)
        copy.Set(i, UpperCaseChar(copy[i]));
    return copy;
}
Text<255> UpperCaseText(std::string_view text);
