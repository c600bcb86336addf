// Drawing the page: one row per line from the top of the window, in the font of the Live
// Text command, each row filled with the window's colour first (or grey when it holds the
// phrase being searched for).
#include "graphics/Kit.h"
#include "livetext/View.h"
#include "ui/Fonts.h"
#include "ui/SharedState.h"
#include "ui/TextFiles.h"

namespace {

constexpr int16_t HighlightFill = 7;
constexpr int16_t HighlightText = 0;

bool RowHoldsPhrase(const Text<RowCharacters>& text, std::string_view phrase) {
    if (phrase.empty()) return false;
    const Text<HighlightCharacters> head = text.Columns(1, HighlightCharacters);
    return UpperCaseText(head).View().find(phrase) != std::string_view::npos;
}

} // namespace

int32_t FirstRowPos() {
    return IsLineFeed(Viewer.TopPos) ? Viewer.TopPos + 1 : Viewer.TopPos;
}

Text<RowCharacters> TakeRowText(int32_t& q) {
    Text<RowCharacters> text;
    const int32_t end = DataEnd();
    for (; q <= end && !IsLineFeed(q); q++) {
        const uint8_t b = PlainByte(q);
        if (b >= 32 && !IsMarkerByte(q)) text.Append(static_cast<char>(b));
    }
    if (q < Viewer.LastIndex && q <= end) q++; // past the LF
    return text;
}

void CutToWindow(Text<RowCharacters>& text) {
    const int width = Viewer.WinRight - Viewer.WinLeft;
    while (!text.Empty() && TextWidthInFont(text.View(), true) > width)
        text.Truncate(text.Length() - 1);
}

void DrawLiveText(std::string_view phrase) {
    FitLastPage();
    int32_t q = FirstRowPos();
    for (int row = 0; row < Viewer.Rows; row++) {
        Text<RowCharacters> text = TakeRowText(q);
        CutToWindow(text);
        const bool highlighted = RowHoldsPhrase(text, phrase);
        const int top = Viewer.WinTop + row * FontLineHeight;
        SetColor(highlighted ? HighlightFill : Viewer.BackColour);
        FillRect(Viewer.WinLeft, Viewer.WinRight, static_cast<int16_t>(top),
                 static_cast<int16_t>(top + FontLineHeight));
        MoveTo(Viewer.WinLeft, static_cast<int16_t>(top));
        SetColor(highlighted ? HighlightText : DrawColour);
        DrawTextInFont(text.View(), FontName.View());
    }
    if (!phrase.empty()) Viewer.TopPos = q;
}
