// The automated index.
#include "navigation/Index.h"

#include <charconv>

#include "engine/Screens.h"
#include "engine/Script.h"
#include "graphics/Kit.h"
#include "navigation/LiveTextScan.h"
#include "navigation/RunLoop.h"
#include "navigation/ScreenList.h"
#include "ui/Input.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"
#include "ui/TextFiles.h"

Text<25> FindPhrase;

namespace {

enum : uint8_t { EscKey = 27 };

// A Live Text command: its second line holds the speed and the file name.
bool LiveTextHasPhrase() {
    ReadScriptLine();
    ParsePos = 1;
    NextNumber(); // the speed, and the blank after it
    const Text<100> fileName(ScriptLine.Columns(ParsePos));
    return LiveTextFileHasPhrase(fileName.View(), FindPhrase.View());
}

bool LineHasPhrase() {
    return UpperCaseText(ScriptLine).View().find(FindPhrase.View()) != std::string_view::npos;
}

} // namespace

int SearchPercent(int index, int count) {
    return count > 0 ? (200 * index + count) / (2 * count) : 0;
}

bool SkippedByIndex(std::string_view entry) {
    if (entry.size() <= 4) return false;
    const Text<4> ending = UpperCaseText(entry.substr(entry.size() - 4));
    return ending == ".EXE" || ending == ".BAT" || ending == ".COM" || ending == ".PCX";
}

void FindCommand() {
    ClearMessageLines();
    AddMessageLine("What are you looking for?");
    InputBox(-1, -1, false);
    if (ArgText.Empty()) return;
    ScreenIndex = 1;
    SearchCancelled = false;
    FindPhrase = UpperCaseText(ArgText);
    for (ScreenIndex = 1; ScreenIndex <= ScreenCount; ScreenIndex++) {
        if (SkippedByIndex(ScreenList[ScreenIndex].View())) continue;
        ScreenName = ScreenList[ScreenIndex];
        ShowSearchProgress();
        SearchScreen();
        if (SearchCancelled) {
            // The run loop shows this entry's screen.
            SearchCancelled = false;
            FlushInput();
            ClearStatusLine();
            return;
        }
    }
    ClearStatusLine();
    FlushInput();
    ShowNothingFound();
    ScreenIndex = ScreenCount;
}

void ShowSearchProgress() {
    ErasePage();
    char text[8];
    char* end = std::to_chars(text, text + 4, SearchPercent(ScreenIndex, ScreenCount)).ptr;
    *end++ = ' ';
    *end++ = '%';
    ShowStatusLine(std::string_view(text, static_cast<size_t>(end - text)));
}

void SearchScreen() {
    OpenScript(ScreenName.View());
    while (BytesLeft > 0) {
        ReadScriptLine();
        if (ScriptLine.Empty()) ScriptLine = " ";
        bool hit = false;
        if (ScriptLine.Columns(1, 2) == "tv") {
            if (LiveTextHasPhrase()) {
                ShowFoundScreen(FindPhrase.View()); // the viewer shows where
                return;
            }
            LastKey = NoKey;
        } else if (LineHasPhrase()) {
            ShowFoundScreen("");
            hit = true;
        }
        if (CancelPressed || LastKey == EscKey) {
            SearchCancelled = true;
            CloseScript();
            return;
        }
        // One hit a screen. A script has been read to its end by showing it; a picture
        // (a GIF is read as a script here) is left where it was.
        if (hit) break;
    }
    CloseScript();
}

void ShowFoundScreen(std::string_view phrase) {
    SearchCancelled = false;
    const Text<25> livePhrase(phrase);
    RunScreens(livePhrase.View());
    ShowStatusLine("[Enter] to continue, [Esc] to quit");
    // After a Live Text window the user has seen the hit already: the index goes on.
    if (livePhrase.Empty()) WaitInput();
}

void ShowNothingFound() {
    ClearMessageLines();
    AddMessageLine("Nothing found.");
    AddMessageLine("Press any key.");
    NoticeBox(-1, -1, false);
}
