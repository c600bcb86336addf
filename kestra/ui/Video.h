// The one routine through which every video-mode change goes, the per-mode settings the
// rest of the program reads afterwards, the saved palette, the spare screen page and the
// start-up defaults of the user-interface services.
#pragma once

#include <cstdint>

// The mode in force, as read back from the kit; 3 until the first change.
extern uint8_t VideoMode;
// Pixel height of a text line of menus, boxes and the status line: 10, 15 or 18.
extern uint8_t LineHeight;
// The 320-pixel-wide modes.
extern bool NarrowScreen;
extern int16_t ScreenCentreX;
extern int16_t ScreenCentreY;

// Shared status word: written by the video set-up (1 mode replaced or missing, 11 refused
// while mode 11 is in force, 88 no SVGA, else the last page result), the number
// conversion and the program start. Read right after the operation that set it.
extern int16_t StatusCode;

// Palette of the last mode set-up, for RestorePalette.
extern uint8_t SavedPaletteRegs[16];
extern uint8_t SavedDacs[768];

// The page that holds a copy of the screen: 1 or 63.
extern uint8_t BackupPage;
extern bool BackupPageReady;
extern bool RamWarningShown;

// True when the mode asked for is in force afterwards; false when another was put in its
// place or nothing changed. A negative mode keeps the current one.
bool SetupVideoMode(int16_t mode);
// Video codes of screen scripts to modes: 0 and 3 to 14, 1 to 6, 2 to 4, 4 to 16, 5 to
// 11, 6 to 18, 7 to 20, 8 to 23, 9 to 25, 40 to 40.
int16_t VideoCodeToMode(int16_t code);
void RestorePalette();
void ResetBarColours();
// Bytes per image row of `width` pixels in the mode in force.
int16_t PixelsToImageBytes(int16_t width);
void PrepareBackupPage();
void ReleaseBackupPage();
// Start-up defaults; called once before the first mode change.
void InitUserInterface();
