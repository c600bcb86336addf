// The runtime's font layer: which .KFN font is loaded when, tab expansion, the fall-back
// to the ROM character set and the character-by-character ROM text of mode 11.
#include "ui/Fonts.h"

#include "dos/dos_name.h"
#include "graphics/Kit.h"
#include "ui/MessageBox.h"
#include "ui/Video.h"

Text<8> FontName = "DEFAULT";
bool FontReady = false;
uint8_t FontLineHeight = 10;

namespace {

constexpr std::string_view RomFont = "DEFAULT";

Text<255> ExpandTabs(std::string_view text) {
    Text<255> expanded;
    for (char c : text) {
        if (c == '\t')
            expanded.Append("     ");
        else
            expanded.Append(c);
    }
    return expanded;
}

// The font file is the name with ".KFN", found in the current directory by the DOS name
// rules (so "arial" finds ARIAL.KFN). 0 when it cannot be loaded.
int16_t LoadNamedFont(std::string_view name) {
    Text<80> dosName = name;
    dosName.Append(".KFN");
    char path[1024];
    if (!dos_resolve(dosName.CStr(), path, sizeof path, false)) return 0;
    return LoadFontFile(path);
}

// Fonts are loaded once per name; a font that failed leaves FontName at "DEFAULT", so
// the next call with its name tries the file again.
bool EstablishFont(std::string_view name) {
    if (name == FontName.View() && FontReady) return true;
    FreeFont(-1);
    bool ok = true;
    if (name != RomFont) ok = LoadNamedFont(name) != 0;
    if (!ok) name = RomFont;
    FontReady = true;
    FontName = name;
    return ok;
}

// In mode 11 a whole-string DrawText puts 9 pixels between characters; presentations
// are laid out for 8, so each character is drawn on its own.
void DrawRomTextByChar(std::string_view text) {
    int x = GetCursorX();
    const int y = GetCursorY();
    if (JustifyH == 0) x -= 4 * static_cast<int>(text.size());
    for (size_t k = 0; k < text.size(); k++) {
        MoveTo(static_cast<int16_t>(x + 8 * static_cast<int>(k)), static_cast<int16_t>(y));
        DrawText(text.substr(k, 1));
    }
}

} // namespace

void DrawTextInFont(std::string_view text, std::string_view fontName) {
    const Text<255> expanded = ExpandTabs(text);
    const bool ok = EstablishFont(fontName);
    if (FontName.View() != RomFont && ok)
        DrawFontText(expanded.View());
    else if (VideoMode != 11)
        DrawText(expanded.View());
    else
        DrawRomTextByChar(expanded.View());
}

int16_t TextWidthInFont(std::string_view text, bool byChar) {
    if (FontName.View() != RomFont) return FontTextWidth(text);
    const int perChar = VideoMode == 11 && !byChar ? 9 : 8;
    return static_cast<int16_t>(perChar * static_cast<int>(text.size()));
}

void UpdateFontLineHeight() {
    if (FontName.View() == RomFont)
        FontLineHeight = LineHeight;
    else
        FontLineHeight = static_cast<uint8_t>(FontTextHeight("Yy"));
}

void FreeFonts() {
    FreeFont(-1);
    FontReady = false;
}
