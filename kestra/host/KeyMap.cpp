// The keys without text and their BIOS codes: a character (Enter 13, Ctrl+Enter 10) or an
// extended code (Up 72, Ctrl+Left 115), the function keys in their four sets, and Ctrl or
// Alt with a letter or a digit.
#include "host/KeyMap.h"

#include <strings.h>

namespace {

struct NamedKey {
    PcKey key;
    const char* scriptName; // in input files
    const char* pageName;   // the browser's KeyboardEvent key
    uint8_t character, extended, ctrlCharacter, ctrlExtended;
};

constexpr NamedKey NamedKeys[] = {
    {PcKey::Enter, "Enter", "Enter", 13, 0, 10, 0},
    {PcKey::Escape, "Esc", "Escape", 27, 0, 27, 0},
    {PcKey::Backspace, "Backspace", "Backspace", 8, 0, 127, 0},
    {PcKey::Tab, "Tab", "Tab", 9, 0, 9, 0}, // Shift+Tab: extended 15
    {PcKey::Home, "Home", "Home", 0, 71, 0, 119},
    {PcKey::Up, "Up", "ArrowUp", 0, 72, 0, 72},
    {PcKey::PageUp, "PgUp", "PageUp", 0, 73, 0, 132},
    {PcKey::Left, "Left", "ArrowLeft", 0, 75, 0, 115},
    {PcKey::Right, "Right", "ArrowRight", 0, 77, 0, 116},
    {PcKey::End, "End", "End", 0, 79, 0, 117},
    {PcKey::Down, "Down", "ArrowDown", 0, 80, 0, 80},
    {PcKey::PageDown, "PgDn", "PageDown", 0, 81, 0, 118},
    {PcKey::Insert, "Ins", "Insert", 0, 82, 0, 82},
    {PcKey::Delete, "Del", "Delete", 0, 83, 0, 83},
};

// Alt with a letter gives the letter key's scan code.
constexpr uint8_t AltLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Extended codes of the function keys: plain, with Shift, with Ctrl, with Alt.
uint8_t FunctionKeyCode(const KeyPress& press) {
    static constexpr uint8_t F11[4] = {133, 135, 137, 139}, F12[4] = {134, 136, 138, 140};
    int set = press.alt ? 3 : press.ctrl ? 2 : press.shift ? 1 : 0;
    int n = press.number;
    if (n <= 10) return static_cast<uint8_t>((set == 0 ? 59 : 84 + (set - 1) * 10) + n - 1);
    return n == 11 ? F11[set] : F12[set];
}

// A number from 1 to 12 after "F": the function key's.
bool FunctionKeyNumber(std::string_view name, int* number) {
    if (name.size() < 2 || name.size() > 3 || (name[0] != 'F' && name[0] != 'f')) return false;
    int n = 0;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    *number = n;
    return name[1] != '0' && n >= 1 && n <= 12;
}

} // namespace

bool KeystrokeOf(const KeyPress& press, uint8_t* character, uint8_t* extended) {
    *character = 0;
    *extended = 0;
    const bool alt = press.alt && !press.altGraph;
    for (const NamedKey& k : NamedKeys) {
        if (k.key != press.key) continue;
        if (k.key == PcKey::Tab && press.shift) {
            *extended = 15;
            return true;
        }
        *character = press.ctrl ? k.ctrlCharacter : k.character;
        *extended = press.ctrl ? k.ctrlExtended : k.extended;
        return true;
    }
    switch (press.key) {
    case PcKey::Function: *extended = FunctionKeyCode(press); return true;
    case PcKey::Letter:
        if (press.ctrl && !alt) {
            *character = static_cast<uint8_t>(press.number + 1); // Ctrl+A = 1 ... Ctrl+Z = 26
            return true;
        }
        if (alt && !press.ctrl) *extended = AltLetters[press.number];
        return *extended != 0;
    case PcKey::Digit:
        // Alt with 1 to 9 gives 120 to 128, with 0 129.
        if (alt && !press.ctrl)
            *extended = static_cast<uint8_t>(press.number == 0 ? 129 : 119 + press.number);
        return *extended != 0;
    default: return false;
    }
}

bool KeyOfPageName(std::string_view key, std::string_view code, KeyPress* press) {
    for (const NamedKey& k : NamedKeys)
        if (key == k.pageName) {
            press->key = k.key;
            return true;
        }
    if (key.size() > 1 && key[0] == 'F' && FunctionKeyNumber(key, &press->number)) {
        press->key = PcKey::Function;
        return true;
    }
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
        press->key = PcKey::Letter;
        press->number = code[3] - 'A';
        return true;
    }
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
        press->key = PcKey::Digit;
        press->number = code[5] - '0';
        return true;
    }
    return false;
}

bool KeyOfScriptName(std::string_view name, KeyPress* press) {
    for (const NamedKey& k : NamedKeys)
        if (name.size() == std::string_view(k.scriptName).size() &&
            strncasecmp(name.data(), k.scriptName, name.size()) == 0) {
            press->key = k.key;
            return true;
        }
    if (!FunctionKeyNumber(name, &press->number)) return false;
    press->key = PcKey::Function;
    return true;
}
