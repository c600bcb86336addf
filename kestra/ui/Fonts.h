// Text in named bitmap fonts (".KFN" files in the current directory) with the fall-back
// to the kit's ROM character set for "DEFAULT" and for fonts that cannot be loaded.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/Text.h"

// The font in use: "DEFAULT" for the ROM set, else the name of the loaded .KFN file.
extern Text<8> FontName;
// FontName is established and, unless it is "DEFAULT", its file is loaded in the kit.
extern bool FontReady;
extern uint8_t FontLineHeight;

// Draws the text at the kit position in the named font (loaded first when needed), with
// the justification of SetJustify and the current colour. Tabs become five spaces.
void DrawTextInFont(std::string_view text, std::string_view fontName);
// Pixel width of the text in FontName. byChar measures the 8-pixel spacing of the
// character-by-character ROM text of mode 11 instead of a whole-string DrawText.
int16_t TextWidthInFont(std::string_view text, bool byChar);
// FontLineHeight for FontName: LineHeight for "DEFAULT", else the height of "Yy".
void UpdateFontLineHeight();
// Releases every loaded font; the next DrawTextInFont loads its font again.
void FreeFonts();
