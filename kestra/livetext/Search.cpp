// The search: every search reads the file line by line from its start; each line that
// holds the phrase within its first 100 characters is brought into view with its rows
// highlighted, and the user searches on (Enter) or stops there (Esc).
#include <algorithm>
#include <cstring>

#include "livetext/LiveText.h"
#include "livetext/View.h"
#include "ui/Input.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"
#include "ui/TextFiles.h"

namespace {

constexpr uint8_t EscKey = 27;

void SkipLineEnds() {
    const int32_t end = DataEnd();
    while (Viewer.TopPos <= end && IsLineFeed(Viewer.TopPos))
        Viewer.TopPos++;
}

// Every byte as the search compares it: in plain form, upper-cased.
using CompareTable = uint8_t[256];

void MakeCompareTable(CompareTable& table) {
    for (int b = 0; b < 256; b++) {
        const uint8_t plain = Viewer.Scrambled ? UnscrambleChar(static_cast<uint8_t>(b)) : b;
        table[b] = static_cast<uint8_t>(UpperCaseChar(static_cast<char>(plain)));
    }
}

// Takes the line from TopPos: true when its first 100 characters hold the phrase. TopPos
// ends on the LF after the line (or just past the data): the last line of the file needs
// no LF.
bool LineHolds(std::string_view phrase, const CompareTable& table) {
    const int32_t end = DataEnd();
    int32_t from = std::min(Viewer.TopPos, end + 1);
    const void* lineFeed =
        std::memchr(Viewer.Buffer + from, LineFeed, static_cast<size_t>(end + 1 - from));
    const int32_t stop =
        lineFeed ? static_cast<int32_t>(static_cast<const uint8_t*>(lineFeed) - Viewer.Buffer)
                 : end + 1;
    Viewer.TopPos = stop;
    while (from < stop && IsMarkerByte(from))
        from++;
    char line[RowCharacters];
    const int length = std::min<int32_t>(stop - from, RowCharacters);
    for (int i = 0; i < length; i++)
        line[i] = static_cast<char>(table[Viewer.Buffer[from + i]]);
    return std::string_view(line, static_cast<size_t>(length)).find(phrase) !=
           std::string_view::npos;
}

// Puts the hit line on row (Rows div 2) - 2, or the bottom row of a small window, draws
// the page and waits. Esc (or the right button) leaves the hit page in view.
void ShowHit(std::string_view phrase) {
    const int32_t mark = Viewer.TopPos;
    const int ups = Viewer.Rows > 3 ? Viewer.Rows / 2 - 1 : Viewer.Rows;
    for (int i = 0; i < ups; i++)
        LineUp();
    DrawLiveText(phrase);
    if (Viewer.ShowHints) ShowStatusLine("[Enter]=Search again, [Esc]=Exit");
    WaitInput();
    if (LastKey == EscKey || CancelPressed) {
        for (int i = 0; i < Viewer.Rows; i++)
            LineUp();
    } else {
        Viewer.TopPos = mark;
        if (Viewer.ShowHints) ShowStatusLine("Searching...");
    }
}

} // namespace

Text<80> AskSearchPhrase() {
    ClearMessageLines();
    if (Viewer.ShowHints) ShowStatusLine("Type word/phrase or [Esc] to cancel");
    AddMessageLine("   What are you looking for?   ");
    InputBox(-1, -1, true);
    ClearStatusLine();
    ShowLiveTextHints();
    const Text<80> phrase = LastKey == EscKey ? Text<80>() : ArgText;
    // The Esc or right click that ended the prompt must not also end the viewer.
    FlushInput();
    return phrase;
}

void SearchLiveText(std::string_view phrase) {
    if (phrase.empty()) return;
    const Text<255> wanted = UpperCaseText(phrase);
    CompareTable table;
    MakeCompareTable(table);
    LoadTextStart();
    if (Viewer.ShowHints) ShowStatusLine("Searching...");
    // A key left over from before the search must not stop it.
    LastKey = NoKey;
    CancelPressed = false;
    do {
        SkipLineEnds();
        if (LineHolds(wanted.View(), table)) ShowHit(wanted.View());
        if (Viewer.TopPos > SlideForwardAbove) SlideForward();
    } while (Viewer.TopPos < Viewer.LastIndex && LastKey != EscKey && !CancelPressed);
    FlushInput();
    ClearStatusLine();
    if (Viewer.ShowHints) ShowLiveTextHints();
}
