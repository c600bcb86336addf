// The keyboard's table: the window's keys, the browser's names for them and the input
// files' names give the BIOS codes of the PC keyboard.
#include "host/KeyMap.h"

#include <gtest/gtest.h>

namespace {

// Each row's two page names go through KeyOfPageName into a KeyPress, the row's modifiers are set
// on it, and KeystrokeOf turns it into a character and an extended code. The input file's names
// are checked only for being accepted or refused, not for their codes.
struct PageCase {
    const char* key;
    const char* code;
    bool shift, ctrl, alt, altGraph;
    // Alt+Z is 0 and 44, Ctrl+A is 1 and 0: the extended code tells the key when the character is
    // 0.
    int character, extended; // -1: no keystroke (the key types text)
};

TEST(KeyMap, BrowserNamesGiveTheKeyboardsCodes) {
    // With alt and altGraph both set, Q must give no keystroke, though Alt alone with Z gives one.
    const PageCase cases[] = {
        {"Enter", "Enter", false, false, false, false, 13, 0},
        {"Enter", "NumpadEnter", false, true, false, false, 10, 0},
        {"Backspace", "Backspace", false, true, false, false, 127, 0},
        {"Tab", "Tab", true, false, false, false, 0, 15},
        {"ArrowLeft", "ArrowLeft", false, true, false, false, 0, 115},
        {"PageDown", "PageDown", false, false, false, false, 0, 81},
        {"F1", "F1", false, false, false, false, 0, 59},
        {"F10", "F10", true, false, false, false, 0, 93},
        {"F11", "F11", false, true, false, false, 0, 137},
        {"F12", "F12", false, false, true, false, 0, 140},
        {"a", "KeyA", false, true, false, false, 1, 0},
        {"z", "KeyZ", false, false, true, false, 0, 44},
        {"1", "Digit1", false, false, true, false, 0, 120},
        {"0", "Digit0", false, false, true, false, 0, 129},
        {"a", "KeyA", false, false, false, false, -1, -1},
        {"q", "KeyQ", false, false, true, true, -1, -1},
        {"1", "Digit1", false, true, false, false, -1, -1},
        {"Shift", "ShiftLeft", true, false, false, false, -1, -1},
        {"F13", "F13", false, false, false, false, -1, -1},
    };
    for (const PageCase& c : cases) {
        KeyPress press;
        uint8_t character = 0, extended = 0;
        bool known = KeyOfPageName(c.key, c.code, &press);
        press.shift = c.shift;
        press.ctrl = c.ctrl;
        press.alt = c.alt;
        press.altGraph = c.altGraph;
        // An unknown name skips KeystrokeOf and ends as -1 too, so a row cannot tell which of the
        // two calls refused the key.
        bool stroke = known && KeystrokeOf(press, &character, &extended);
        EXPECT_EQ(stroke ? character : -1, c.character) << c.key << " " << c.code;
        EXPECT_EQ(stroke ? extended : -1, c.extended) << c.key << " " << c.code;
    }
}

TEST(KeyMap, InputFileNamesAreTheSameKeys) {
    for (const char* name : {"Esc", "esc", "PgUp", "Del", "F12"}) {
        KeyPress press;
        EXPECT_TRUE(KeyOfScriptName(name, &press)) << name;
    }
    // F0 and F13 lie just outside F1 to F12.
    for (const char* name : {"Escape", "F0", "F13", "F", ""}) {
        KeyPress press;
        EXPECT_FALSE(KeyOfScriptName(name, &press)) << name;
    }
}

} // namespace
