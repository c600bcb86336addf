// The keys of the PC keyboard that type no text of their own, and the BIOS keystrokes they
// give with Shift, Ctrl and Alt: one table for the SDL window, the browser page (which
// hands over the names the browser gives a key) and the key names of input files.
#pragma once

#include <cstdint>
#include <string_view>

enum class PcKey : uint8_t {
    Enter,
    Escape,
    Backspace,
    Tab,
    Home,
    Up,
    PageUp,
    Left,
    Right,
    End,
    Down,
    PageDown,
    Insert,
    Delete,
    Function, // F1 to F12
    Letter,   // A to Z
    Digit,    // 0 to 9
};

struct KeyPress {
    PcKey key = PcKey::Enter;
    int number = 0; // Function: 1 to 12; Letter: 0 for A to 25 for Z; Digit: 0 to 9
    bool shift = false, ctrl = false;
    bool alt = false;      // either Alt key
    bool altGraph = false; // only the right Alt key, which types characters (AltGr)
};

// The keystroke of the key: a character, or 0 and an extended code in extended. False when
// the key gives none (a letter or a digit types text instead, except with Ctrl or Alt).
bool KeystrokeOf(const KeyPress& press, uint8_t* character, uint8_t* extended);

// The key the browser names by its KeyboardEvent key ("ArrowUp", "F5"), or for letters and
// digits by its code ("KeyA", "Digit1"). False for any other key.
bool KeyOfPageName(std::string_view key, std::string_view code, KeyPress* press);
// The key an input file names (Enter Esc Backspace Tab Up Down Left Right Home End PgUp
// PgDn Ins Del F1 ... F12), in any letter case.
bool KeyOfScriptName(std::string_view name, KeyPress* press);
