// The input file of a scripted run: keyboard and mouse events, waits and screen shots,
// one per line. The file is read a line at a time as its events are taken, so that any
// length (or a device that never ends) costs no more memory than one line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

enum class ScriptEventKind : uint8_t { Key, Click, Move, Press, Release, Wait, Shot };

enum : uint8_t { MouseLeft = 1, MouseRight = 2, MouseMiddle = 4 };

struct ScriptEvent {
    ScriptEventKind kind;
    uint8_t character = 0; // Key: the code page 437 character, 0 for an extended key
    uint8_t extended = 0;  // Key: the extended code when character is 0
    uint8_t buttons = 0;   // Click, Press, Release: MouseLeft, MouseRight or MouseMiddle
    int16_t x = 0, y = 0;  // Click, Move
    uint32_t ms = 0;       // Wait
    std::string name;      // Shot: the picture's name without ".png"
};

// Longer lines are refused: nothing sensible is that long, and a file without line ends
// (/dev/zero) must not be read into memory whole.
constexpr size_t MaxInputLineBytes = 4096;

// An input file being read; lines counts the lines read so far.
struct InputFile {
    FILE* file = nullptr;
    int lines = 0;
};

enum class InputRead : uint8_t { Events, End, Wrong };
// Reads lines until one gives events (appended to events: a `text` line gives one Key
// event per character), the file ends, or a line is wrong or too long: then error holds
// "LINE: what is wrong".
InputRead ReadInputEvents(InputFile* input, std::vector<ScriptEvent>* events, std::string* error);

// The events of the whole text of an input file; false with error as above.
bool ParseInputScript(std::string_view script, std::vector<ScriptEvent>* events,
                      std::string* error);

// The keystroke a key name or single character of a `key` line stands for: false when it
// is neither.
bool ParseKeyName(std::string_view name, uint8_t* character, uint8_t* extended);
