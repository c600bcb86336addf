// The screen loop and its hot-spots.
#include "engine/Screens.h"

#include "engine/Drawing.h"
#include "engine/Launcher.h"
#include "engine/Script.h"
#include "engine/StartUp.h"
#include "engine/Trace.h"
#include "graphics/Kit.h"
#include "host/Bios.h"
#include "ui/Fonts.h"
#include "ui/Input.h"
#include "ui/SharedState.h"
#include "ui/TextFiles.h"
#include "ui/Video.h"

Text<ScreenNameLength> ScreenName;
HotSpot HotSpots[MaxHotSpots + 1];
uint8_t HotSpotCount = 0;
bool LinkTaken = false;
bool PointerHidden = true;
bool KeepScreen = false;
Text<ScreenNameLength> ReturnScreen;
bool NoFinalWait = false; // read by start-up after the first chain of screens
int32_t ReturnBytesLeft = 0;
int32_t ReturnLinesTaken = 0;

// ShowScreen calls this before the script runs, so the line width, colour, font and hot-spots of
// one screen do not carry over to the next.
void ResetScreenState() {
    ReturnScreen.Clear();
    PointerHidden = true;
    NoFinalWait = false;
    // Tested before it is cleared below, so one setting of KeepScreen covers one change of screen.
    if (!KeepScreen) RestorePalette();
    HidePointer();
    LinkTaken = false;
    SearchCancelled = false;
    HotSpotCount = 0;
    KeepScreen = false;
    LineWidth = 1;
    SetBoxBorder(1, 1);
    FontName = "DEFAULT";
    DrawColour = 15;
    SetColor(15);
    LoopMode = false;
}

static void RunScript(std::string_view searchPhrase) {
    while (BytesLeft > 0)
        ExecuteNextLine(searchPhrase);
    CloseScript();
}

void ShowScreen(std::string_view searchPhrase) {
    ChargeScreenStart();
    TraceScreen(ScreenName.View());
    ResetScreenState();
    // A program or picture ends the chain: the reset left no hot-spots and no link, so RunScreens
    // stops after it.
    if (RunOrShowFile(ScreenName.View(), true)) return;
    OpenScript(ScreenName.View());
    for (;;) {
        RunScript(searchPhrase);
        if (LinkTaken) return;
        if (!ReturnScreen.Empty()) {
            // An include ended the file early: run the named file, then go on after the
            // include line of the first one.
            OpenScript(ScreenName.View());
            RunScript(searchPhrase);
            if (LinkTaken) return;
            ScreenName = ReturnScreen;
            ReturnScreen.Clear();
            OpenScript(ScreenName.View());
            // OpenScript has just set BytesLeft to the full size and LinesTaken to 0, so both are
            // restored after it and before the seek. With 1000 bytes and 400 left, reading goes on
            // at offset 600.
            BytesLeft = ReturnBytesLeft;
            LinesTaken = ReturnLinesTaken;
            RepositionScript();
        }
        // Also true after an include on the last line; otherwise the loop runs the rest, which may
        // include again.
        if (BytesLeft <= 0) {
            CloseScript();
            return;
        }
    }
}

static bool HotSpotMatches(const HotSpot& spot) {
    if (UpperCaseChar(static_cast<char>(LastKey)) == static_cast<char>(spot.Key)) return true;
    // The test for key 0 keeps out key hot-spots, whose all-zero rectangle would match a click at
    // (0, 0).
    return spot.Key == 0 && spot.X1 <= PointerX && PointerX <= spot.X2 && spot.Y1 <= PointerY &&
           PointerY <= spot.Y2 && (SelectPressed || CancelPressed);
}

// Waits until the user picks a hot-spot; the last matching definition decides.
static void WaitForHotSpot() {
    int followed = 0;
    while (followed == 0) {
        FlushInput();
        do
            PollInput(true);
        while (LastKey == NoKey);
        for (int i = 1; i <= HotSpotCount; i++) {
            if (HotSpotMatches(HotSpots[i]) && LastKeyKind != KeyKindExtended) {
                ScreenName = HotSpots[i].Target;
                followed = i;
            }
        }
        // Set even when nothing matched, but the loop ends only on a match, so RunScreens sees a
        // link that was really followed.
        LinkTaken = true;
    }
    TraceHotSpotFollowed(followed);
}

void RunScreens(std::string_view searchPhrase) {
    for (;;) {
        FlushInput();
        HidePointer();
        // Must come before ShowScreen, whose reset clears KeepScreen.
        if (!KeepScreen) ErasePage();
        if (ScreenName == "STOP") break;
        ShowScreen(searchPhrase);
        if (AutoMode) break;
        if (HotSpotCount > 0) {
            PointerX = GetMaxX() / 2;
            PointerY = GetMaxY() / 2;
            PlacePointer();
            if (!PointerHidden)
                ShowPointer();
            else
                HidePointer();
            WaitForHotSpot();
        }
        if (!LinkTaken) break;
    }
    FlushInput();
}

// The new record, or nullptr when the screen has all it can have: the line is ignored.
static HotSpot* NewHotSpot(const HotSpot& spot) {
    // Slot 0 stays unused, so the last valid index is MaxHotSpots itself.
    if (HotSpotCount >= MaxHotSpots) return nullptr;
    HotSpotCount++;
    HotSpots[HotSpotCount] = spot;
    TraceHotSpotDefined(HotSpotCount);
    TraceLink(spot.Target.View(), false);
    return &HotSpots[HotSpotCount];
}

void PointerHotSpotCommand() {
    // Separate declarators are evaluated left to right, which the shared ParsePos needs. For "j10
    // 20 110 60 MENU", read from column 2, ParsePos ends at 15, where the target starts.
    int16_t x1 = NextNumber(), y1 = NextNumber(), x2 = NextNumber(), y2 = NextNumber();
    // A refused definition leaves the pointer hidden.
    if (NewHotSpot({x1, y1, x2, y2, ScriptLine.Columns(ParsePos), 0})) PointerHidden = false;
}

void KeyHotSpotCommand() {
    uint8_t key = HotSpotKeyOf(static_cast<uint8_t>(ScriptLine.At(2)));
    NewHotSpot({0, 0, 0, 0, ScriptLine.Columns(CommandInHand->column), key});
}
