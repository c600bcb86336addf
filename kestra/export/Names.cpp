// Safe, unique names for the export folder and the escaping of text for its pages.
#include "export/Names.h"

#include "dos/terminal.h"

// Turns DOS names into file names for the export folder and code page 437 text into escaped HTML.
// SafeName does the spelling alone; UniqueSafeName adds a number when the result is already in
// this set, then enters it. Names pile up here, so ResetNamesInUse has to run before an export
// starts naming its files.
std::set<std::string> NamesInUse;

namespace {

// Device names that Windows reserves whatever the extension, and the export's own.
bool Reserved(const std::string& name) {
    static const std::set<std::string> names = {"con", "prn", "aux", "nul", "index"};
    if (names.count(name)) return true;
    if (name.size() == 4 && (name.rfind("com", 0) == 0 || name.rfind("lpt", 0) == 0) &&
        name[3] >= '0' && name[3] <= '9')
        return true;
    return false;
}

constexpr size_t MaxNameLength = 40;

std::string SafeName(std::string_view dosName) {
    std::string name;
    for (char ch : dosName) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // A run of other characters becomes one dash, and none is put at the start: "..A  B" gives
        // "a-b".
        if (keep)
            name.push_back(static_cast<char>(c));
        else if (!name.empty() && name.back() != '-')
            name.push_back('-'); // dots, blanks, separators and the rest
        if (name.size() >= MaxNameLength) break;
    }
    // Trimmed before the test for reserved names, so that "CON." shrinks to "con" and is caught,
    // giving "con-1".
    while (!name.empty() && name.back() == '-')
        name.pop_back();
    if (name.empty()) name = "screen";
    if (Reserved(name)) name += "-1";
    return name;
}

} // namespace

void ResetNamesInUse() {
    NamesInUse = {"index"};
}

std::string UniqueSafeName(std::string_view dosName) {
    std::string base = SafeName(dosName);
    std::string name = base;
    // Numbering starts at 2: a second name that comes to "a-b" becomes "a-b-2". The suffix can
    // take the name past MaxNameLength.
    for (int n = 2; NamesInUse.count(name); n++)
        name = base + "-" + std::to_string(n);
    NamesInUse.insert(name);
    return name;
}

std::string HtmlEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::string HtmlText(std::string_view cp437) {
    std::string out;
    for (char ch : cp437) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Line ends vanish here too, so a caller that needs them adds its own.
        if (c < 32) continue;
        if (c < 127) {
            out += HtmlEscape(std::string_view(&ch, 1));
            continue;
        }
        char utf8[4];
        int n = cp437_to_utf8(c, utf8);
        out.append(utf8, static_cast<size_t>(n));
    }
    return out;
}
