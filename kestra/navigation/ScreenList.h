// The screen list of a presentation and the resume file through which one run tells the
// next where the user stopped. Both are DOS text files read through ListTextFile.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/Text.h"

constexpr int MaxScreens = 132;
// Entries 1..ScreenCount (index 0 unused): each name as the list file has it, at most 12
// characters.
extern Text<12> ScreenList[MaxScreens + 1];
extern uint8_t ScreenCount;
// The list file could not be opened or holds no name.
extern bool ScreenListFailed;

// Fills ScreenList and ScreenCount from the list file, or sets ScreenListFailed (the old
// count stays). Empty lines take no slot; a longer line keeps its first 12 characters.
void LoadScreenList(std::string_view fileName);
// The Resume command: ScreenIndex = the low 8 bits of the number in "resume" (0 when it
// is not a number). A missing file leaves ScreenIndex as it is.
void ReadResumeFile();
// "resume" := ScreenIndex in decimal and a line end; nothing when it cannot be created.
void WriteResumeFile();
