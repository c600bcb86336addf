// The input file of a scripted run: keyboard and mouse events, waits and screen shots,
// one per line, read completely at start-up so that a wrong line is reported before the
// program runs.
#pragma once

#include <cstdint>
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

// Parses the text of an input file. On a wrong line: false, with "LINE: what is wrong"
// in error. A `text` line becomes one Key event per character.
bool ParseInputScript(std::string_view script, std::vector<ScriptEvent>* events,
                      std::string* error);

// The keystroke a key name or single character of a `key` line stands for: false when it
// is neither.
bool ParseKeyName(std::string_view name, uint8_t* character, uint8_t* extended);
