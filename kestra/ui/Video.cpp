// Video-mode set-up with substitution of missing modes, the per-mode settings, the saved
// palette, the spare screen page and the start-up defaults of the user interface.
#include "ui/Video.h"

#include "graphics/Kit.h"
#include "ui/Input.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"

// The mode the kit reported after the last switch, which can differ from the one requested.
uint8_t VideoMode = 3;
uint8_t LineHeight = 10;
bool NarrowScreen = false;
int16_t ScreenCentreX = 0;
int16_t ScreenCentreY = 0;
int16_t StatusCode = 0;
uint8_t SavedPaletteRegs[16] = {};
uint8_t SavedDacs[768] = {};
uint8_t BackupPage = 1;
bool BackupPageReady = false;
bool RamWarningShown = false;

namespace {

// Every negative request becomes this value; it skips the availability tests and goes to
// SetVideoMode unchanged.
constexpr int16_t KeepCurrentMode = -1;
constexpr int16_t UntouchedMode = 40;
constexpr int16_t VirtualBackupPage = 63;

// EGA colour numbers of the default 16-colour palette.
constexpr uint8_t DefaultPaletteRegs[16] = {0,  1,  2,  3,  4,  5,  20, 7,
                                            56, 57, 58, 59, 60, 61, 62, 63};

bool InRange(int m, int low, int high) {
    return m >= low && m <= high;
}
bool IsSvgaMode(int m) {
    return m > 23;
}
bool Is256ColourMode(int m) {
    return InRange(m, 19, 27);
}
bool IsVga16ColourMode(int m) {
    return m == 18 || m == 28 || m == 29;
}
bool IsEga16ColourMode(int m) {
    return m == 14 || m == 16;
}

bool Available(int m) {
    return TestVideoMode(static_cast<int16_t>(m), 0) != 0;
}

// A missing mode is replaced along the chains 19, 20, 13, 12, 9 -> 4; 17, 18, 11 -> 16;
// 14, 15, 16 -> 6. Other modes stay (and are then refused).
int16_t ReplacementMode(int16_t m) {
    switch (m) {
    case 9:
    case 12:
    case 13:
    case 19:
    case 20: return 4;
    case 11:
    case 17:
    case 18: return 16;
    case 14:
    case 15:
    case 16: return 6;
    default: return m;
    }
}

// Line pitch in pixels, larger than the characters to leave a gap: mode 16 puts 14-row characters
// on 15 rows, mode 18 puts 16-row ones on 18.
uint8_t LineHeightOf(int m) {
    if (m == 15 || m == 16 || m == 24) return 15;
    if (m == 17 || m == 18 || m == 21 || m == 23 || InRange(m, 25, 29)) return 18;
    return 10;
}

int16_t RomTextHeightOf(int m) {
    if (m == 11 || m == 15 || m == 16 || m == 24) return 14;
    if (m == 17 || m == 18 || m == 21 || m == 23 || InRange(m, 25, 29)) return 16;
    return 8;
}

bool IsNarrowMode(int m) {
    return m == 4 || m == 12 || m == 13 || InRange(m, 19, 23);
}

// Asks the kit for the mode, so it must run after SetVideoMode. The pointer restarts at the
// centre, rounded down: a GetMaxX of 639 gives 319.
void ApplyModeSettings() {
    const int m = GetVideoMode();
    LineHeight = LineHeightOf(m);
    NarrowScreen = IsNarrowMode(m);
    if (m == 4) SetPaletteRegister(0, 1);
    SetGraphicsTextHeight(RomTextHeightOf(m));
    ScreenCentreX = static_cast<int16_t>(GetMaxX() / 2);
    ScreenCentreY = static_cast<int16_t>(GetMaxY() / 2);
    PointerX = ScreenCentreX;
    PointerY = ScreenCentreY;
}

// Branches on VideoMode, which must already hold the new mode. Modes 14 and 16 take the default
// table instead of reading the hardware; RestorePalette uses the same three groups, and other
// modes save nothing.
void SavePalette() {
    if (IsEga16ColourMode(VideoMode))
        for (int i = 0; i < 16; i++)
            SavedPaletteRegs[i] = DefaultPaletteRegs[i];
    else if (Is256ColourMode(VideoMode))
        GetDacs(0, 256, SavedDacs);
    else if (IsVga16ColourMode(VideoMode))
        GetDacs(0, 16, SavedDacs);
}

bool ModeHasSecondPage(int m) {
    return m == 4 || m == 6 || m == 18 || InRange(m, 21, 29);
}

void ShowRamWarning() {
    // Set before the notice, so a later failed allocation stays silent until InitUserInterface
    // clears it.
    RamWarningShown = true;
    ClearMessageLines();
    AddMessageLine("Problem finding enough RAM for");
    AddMessageLine("this video mode.  Results will");
    AddMessageLine("be unpredictable.  Perhaps you");
    AddMessageLine("can eliminate some TSR or shell");
    AddMessageLine("programs and try again.");
    NoticeBox(-1, -1, false);
}

} // namespace

// Works in three stages: refusals that leave the screen alone, substitution of a missing mode,
// then the switch with everything that depends on it. False can also mean that a substitute was
// set, so callers must read VideoMode to learn what is in force.
bool SetupVideoMode(int16_t mode) {
    int16_t m = mode < 0 ? KeepCurrentMode : mode;
    StatusCode = 0;
    // Mode 40 asks for nothing: whatever is in force stays, and that counts as success
    // so that no "not supported" notice follows.
    if (m == UntouchedMode) return true;
    if (IsSvgaMode(m) || (m == KeepCurrentMode && IsSvgaMode(GetVideoMode()))) {
        StatusCode = DetectSvga(1);
        if (StatusCode < 1) {
            StatusCode = 88;
            return false;
        }
    }
    // On a Hercules card only a return to text is allowed.
    if (VideoMode == 11 && m != 7 && m != 3) {
        StatusCode = 11;
        return false;
    }
    // Drops the positive answer DetectSvga may have left here.
    StatusCode = 0;
    bool result = true;
    // The pointer and the backup page belong to the old mode, so both go before the switch. This
    // happens even when the mode turns out to be unchanged, and the next PrepareBackupPage starts
    // afresh.
    HidePointer();
    ReleaseBackupPage();
    if (m == VideoMode) {
        ResetBarColours();
        return true;
    }
    if (m == 3 && !Available(3)) m = 7;
    // Mode 15 is judged by the test for 16. With 18 missing, m becomes 16, then 6 if 16 is missing
    // too, and the request is refused if 6 also fails.
    if (m > KeepCurrentMode && !Available(m == 15 ? 16 : m)) {
        result = m == 14; // 640 x 200 in two colours still shows what 14 was meant for
        StatusCode = 1;
        m = ReplacementMode(m);
    }
    if (m == 16 && !Available(16)) m = 6;
    if (m > KeepCurrentMode && m != 15 && !Available(m)) {
        SearchCancelled = true;
        StatusCode = 1;
        return false;
    }
    // The mouse is released before the switch and initialised after it, so MouseButtons describes
    // the new mode.
    MouseRelease();
    SetVideoMode(m);
    VideoMode = static_cast<uint8_t>(GetVideoMode());
    MouseButtons = MouseInit();
    ApplyModeSettings();
    SavePalette();
    SetColor(15);
    DrawColour = 15;
    ResetBarColours();
    return result;
}

int16_t VideoCodeToMode(int16_t code) {
    switch (code) {
    case 0:
    case 3: return 14;
    case 1: return 6;
    case 2: return 4;
    case 4: return 16;
    case 5: return 11;
    case 6: return 18;
    case 7: return 20;
    case 8: return 23;
    case 9: return 25;
    // Passes through to SetupVideoMode, which accepts 40 without touching the screen.
    case 40: return 40;
    // Undefined codes change nothing.
    default: return UntouchedMode;
    }
}

void RestorePalette() {
    if (IsEga16ColourMode(VideoMode))
        SetPaletteRegisters(SavedPaletteRegs);
    else if (IsVga16ColourMode(VideoMode))
        SetDacs(0, 16, SavedDacs);
    else if (Is256ColourMode(VideoMode))
        SetDacs(0, 256, SavedDacs);
}

void ResetBarColours() {
    // Black on white; white is 255 in the 256-colour modes.
    BarTextColour = 0;
    BarColour = Is256ColourMode(VideoMode) ? 255 : 15;
}

// Bytes per image row, rounded down: 100 pixels give 50 in mode 16, 25 in mode 4, 12 in mode 6 and
// 100 in the default case. Callers needing the last pixels covered must widen the area first.
int16_t PixelsToImageBytes(int16_t width) {
    switch (VideoMode) {
    case 9:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 28:
    case 29: return static_cast<int16_t>(width / 2);
    case 6:
    case 11: return static_cast<int16_t>(width / 8);
    case 4:
    case 5:
    case 12: return static_cast<int16_t>(width / 4);
    default: return width;
    }
}

// Repeated calls do nothing until ReleaseBackupPage. Modes outside ModeHasSecondPage keep page 1
// untested; modes 4 and 6, being below 7, get the virtual page whatever TestVideoMode answers.
void PrepareBackupPage() {
    if (BackupPageReady) return;
    BackupPage = 1;
    if (ModeHasSecondPage(VideoMode) && !(TestVideoMode(VideoMode, 2) == 1 && VideoMode >= 7)) {
        // No second video page: a virtual page in whatever memory can be had.
        BackupPage = VirtualBackupPage;
        // Tries XMS, then EMS, then conventional memory, stopping at the first zero result;
        // StatusCode keeps the last answer.
        int16_t r = AllocPageXms(VirtualBackupPage);
        if (r != 0) r = AllocPageEms(VirtualBackupPage);
        if (r != 0) r = AllocPageConventional(VirtualBackupPage);
        StatusCode = r;
        if (r != 0 && !RamWarningShown) ShowRamWarning();
    }
    // Set even when all three allocations failed, so they are not retried on each call.
    BackupPageReady = true;
}

void ReleaseBackupPage() {
    if (!BackupPageReady) return;
    StatusCode = FreeVirtualPage(VirtualBackupPage);
    BackupPageReady = false;
}

// Resets the flags without freeing a saved band or a backup page, so it belongs at start-up,
// before either exists.
void InitUserInterface() {
    BackupPage = 1;
    SetJustify(0, 0);
    StatusLineOn = true;
    StatusLineSaved = false;
    BackupPageReady = false;
    PointerShown = false;
    SoftPointerDrawn = false;
    RamWarningShown = false;
    VideoMode = 3;
    MouseButtons = 0;
    StatusCode = InitXms();
    StatusCode = InitEms();
}
