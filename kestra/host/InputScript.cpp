// Reading the input file: blank lines and lines starting with '#' are skipped; every other
// line is a command word and its arguments. Numbers are plain decimal; a character that
// code page 437 cannot show is an error, so that a script never types something else
// than it says.
#include "host/InputScript.h"

#include "host/Cp437.h"
#include "host/KeyMap.h"

#include <charconv>
#include <cstring>
#include <strings.h>

namespace {

bool SameWord(std::string_view a, const char* b) {
    return a.size() == strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The next blank-separated word of rest, which loses it.
std::string_view NextWord(std::string_view* rest) {
    size_t start = 0;
    while (start < rest->size() && IsBlank((*rest)[start]))
        ++start;
    size_t end = start;
    while (end < rest->size() && !IsBlank((*rest)[end]))
        ++end;
    std::string_view word = rest->substr(start, end - start);
    *rest = rest->substr(end);
    return word;
}

template <typename T> bool ParseNumber(std::string_view word, T* value) {
    if (word.empty()) return false;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *value);
    return ec == std::errc() && end == word.data() + word.size();
}

bool ParseButton(std::string_view word, uint8_t* buttons) {
    if (SameWord(word, "left"))
        *buttons = MouseLeft;
    else if (SameWord(word, "right"))
        *buttons = MouseRight;
    else if (SameWord(word, "middle"))
        *buttons = MouseMiddle;
    else
        return false;
    return true;
}

// One character of text as a code page 437 byte; length receives its UTF-8 length.
int TextCharacter(std::string_view text, int* length) {
    uint32_t cp;
    bool raw;
    *length = DecodeUtf8(text, &cp, &raw);
    if (raw) return cp >= 0x80 ? static_cast<int>(cp) : -1;
    if (cp == '\t') return 9; // a tab in a text line is the Tab key
    return UnicodeToCp437(cp);
}

bool ParseLine(std::string_view line, std::vector<ScriptEvent>* events, std::string* why) {
    std::string_view rest = line;
    std::string_view command = NextWord(&rest);
    ScriptEvent event{};
    if (SameWord(command, "text")) {
        // The rest of the line after the one blank that ends the word, blanks included.
        if (!rest.empty()) rest.remove_prefix(1);
        while (!rest.empty()) {
            int length;
            int c = TextCharacter(rest, &length);
            if (c < 0) {
                *why = "a character that code page 437 does not have";
                return false;
            }
            ScriptEvent key{};
            key.kind = ScriptEventKind::Key;
            key.character = static_cast<uint8_t>(c);
            events->push_back(std::move(key));
            rest.remove_prefix(length);
        }
        return true;
    }
    std::string_view a = NextWord(&rest), b = NextWord(&rest), c = NextWord(&rest);
    bool extra = !NextWord(&rest).empty();
    if (SameWord(command, "key")) {
        event.kind = ScriptEventKind::Key;
        if (a.empty() || !b.empty() || !ParseKeyName(a, &event.character, &event.extended)) {
            *why = "key needs one character or key name";
            return false;
        }
    } else if (SameWord(command, "click") || SameWord(command, "move")) {
        bool click = SameWord(command, "click");
        event.kind = click ? ScriptEventKind::Click : ScriptEventKind::Move;
        event.buttons = MouseLeft;
        bool ok = ParseNumber(a, &event.x) && ParseNumber(b, &event.y) && !extra;
        if (click && !c.empty()) ok = ok && ParseButton(c, &event.buttons);
        if (!click && !c.empty()) ok = false;
        if (!ok) {
            *why = click ? "click needs X Y [left|right|middle]" : "move needs X Y";
            return false;
        }
    } else if (SameWord(command, "press")) {
        event.kind = ScriptEventKind::Press;
        if (!ParseButton(a, &event.buttons) || !b.empty()) {
            *why = "press needs left, right or middle";
            return false;
        }
    } else if (SameWord(command, "release")) {
        // Releases every button; a button name may follow for readability.
        event.kind = ScriptEventKind::Release;
        if ((!a.empty() && !ParseButton(a, &event.buttons)) || !b.empty()) {
            *why = "release takes at most a button name";
            return false;
        }
    } else if (SameWord(command, "wait")) {
        event.kind = ScriptEventKind::Wait;
        if (!ParseNumber(a, &event.ms) || !b.empty()) {
            *why = "wait needs a number of milliseconds";
            return false;
        }
    } else if (SameWord(command, "shot")) {
        event.kind = ScriptEventKind::Shot;
        // The picture goes into the shots folder and nowhere else.
        bool ok = !a.empty() && b.empty() && a != "." && a != ".." &&
                  a.find_first_of("/\\") == std::string_view::npos;
        if (!ok) {
            *why = "shot needs a name without a folder";
            return false;
        }
        event.name = std::string(a);
    } else {
        *why = "unknown command";
        return false;
    }
    events->push_back(std::move(event));
    return true;
}

} // namespace

bool ParseKeyName(std::string_view name, uint8_t* character, uint8_t* extended) {
    int length;
    int c = name.empty() ? -1 : TextCharacter(name, &length);
    if (c >= 0 && static_cast<size_t>(length) == name.size()) {
        *character = static_cast<uint8_t>(c);
        *extended = 0;
        return true;
    }
    if (SameWord(name, "Space")) {
        *character = 32;
        *extended = 0;
        return true;
    }
    KeyPress press;
    return KeyOfScriptName(name, &press) && KeystrokeOf(press, character, extended);
}

namespace {

enum class LineRead : uint8_t { Line, End, TooLong };

// The next line without its line end; a line longer than the bound is not read further.
LineRead ReadLine(FILE* file, std::string* line) {
    line->clear();
    int c;
    while ((c = getc(file)) != EOF) {
        if (c == '\n') return LineRead::Line;
        if (line->size() == MaxInputLineBytes) return LineRead::TooLong;
        line->push_back(static_cast<char>(c));
    }
    return line->empty() ? LineRead::End : LineRead::Line;
}

} // namespace

InputRead ReadInputEvents(InputFile* input, std::vector<ScriptEvent>* events, std::string* error) {
    std::string text;
    for (;;) {
        LineRead read = ReadLine(input->file, &text);
        if (read == LineRead::End) return InputRead::End;
        ++input->lines;
        if (read == LineRead::TooLong) {
            *error = std::to_string(input->lines) + ": the line is longer than " +
                     std::to_string(MaxInputLineBytes) + " bytes";
            return InputRead::Wrong;
        }
        std::string_view line = text;
        // Editors on some systems start UTF-8 files with a byte order mark.
        if (input->lines == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t first = 0;
        while (first < line.size() && IsBlank(line[first]))
            ++first;
        if (first == line.size() || line[first] == '#') continue;
        std::string why;
        size_t before = events->size();
        if (!ParseLine(line.substr(first), events, &why)) {
            events->resize(before);
            *error = std::to_string(input->lines) + ": " + why;
            return InputRead::Wrong;
        }
        // A `text` line with nothing after the word types nothing.
        if (events->size() > before) return InputRead::Events;
    }
}

bool ParseInputScript(std::string_view script, std::vector<ScriptEvent>* events,
                      std::string* error) {
    if (script.empty()) return true;
    InputFile input;
    input.file = fmemopen(const_cast<char*>(script.data()), script.size(), "r");
    if (!input.file) {
        *error = "0: cannot be read";
        return false;
    }
    InputRead read;
    while ((read = ReadInputEvents(&input, events, error)) == InputRead::Events) {
    }
    fclose(input.file);
    return read == InputRead::End;
}
