// Programs, batch files and pictures named by screens and script commands.
#pragma once

#include <cstdint>
#include <string_view>

// Set by the export and the check, which must never start a program: every start then
// fails as a start that is not allowed would (StatusCode 5).
extern bool ProgramStartsBlocked;

// What a screen name's file is, told by its last four characters in upper case (a name of
// four characters or fewer is a script).
enum class ScreenFileKind { Script, Program, BatchFile, Picture };
ScreenFileKind KindOfScreenFile(std::string_view name);
// True when the name ends in ".EXE", ".COM", ".BAT" (the program was started, or its
// start failed with the DOS code in StatusCode) or ".PCX", ".GIF" (the picture was
// shown, or could not be). Arguments after the name go to ArgText.
bool RunOrShowFile(std::string_view name, bool switchToTextMode);
// A PCX or GIF file with its upper-left corner at (x, y).
void ShowPicture(std::string_view name, bool ownPalette, int16_t x, int16_t y);
// The notice for a video mode that this computer does not have.
void ShowTranslationNotice();

// The font-effects program of "f", and what "v" and "i" put before their command text.
constexpr const char* FontEffectsProgram = "lettra.exe";
std::string_view ProgramPrefix(char command);

// Script commands: "H" picture; "h", "i", "s", "v", "z" programs; "f" the font-effects
// program; "m" video mode.
void PictureCommand();
void ProgramCommand(char command);
void FontEffectsCommand();
void VideoModeCommand();
