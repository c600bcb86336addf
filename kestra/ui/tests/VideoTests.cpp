/*
 * Checks how a request for a video mode is granted, replaced or refused on different adapters, and
 * which settings, palette and backup page go with the mode in force. The code under test keeps its
 * state in globals such as VideoMode, StatusCode and BackupPageReady, so the tests bring these to
 * a known point, usually with InitUserInterface or StartInMode, then act and read them back. Some
 * tests first plant values that differ from the expected ones, which tells a reset from a value
 * left alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "HeadlessCase.h"
#include "graphics/Kit.h"
#include "graphics/Screen.h"
#include "testing/case_name.h"
#include "ui/Input.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"
#include "ui/Video.h"

namespace {

// One request on an adapter, starting from the mode start-up would reach there.
struct ModeRequest {
    const char* adapter;
    int16_t asked;
    // False does not mean that the mode stayed: on ega, asking for 19 from mode 16 returns false
    // and still ends in mode 4.
    bool result;
    int16_t modeAfter;
    int16_t status;
    bool cancelsSearch = false; // a refusal ends the automated index
};

// The expected mode depends on where start-up ends: 16 on svga, vga and ega, 6 on cga, 11 on
// hercules. So vga asked for 25 "ends" in 16 because nothing moved. Adapter and asked mode
// together form the test name, so a pair may appear only once.
const ModeRequest Requests[] = {
    // svga: everything exists.
    {"svga", 25, true, 25, 0},
    {"svga", 29, true, 29, 0},
    {"svga", 11, true, 11, 0},
    // vga
    {"vga", 18, true, 18, 0},
    {"vga", 19, true, 19, 0},
    {"vga", 25, false, 16, 88}, // no SVGA: nothing changes
    {"vga", 11, false, 16, 1},  // 11 -> 16
    {"vga", 24, false, 16, 88},
    // ega
    {"ega", 18, false, 16, 1}, // 18 -> 16
    {"ega", 17, false, 16, 1},
    {"ega", 19, false, 4, 1}, // 19 -> 4
    {"ega", 20, false, 4, 1},
    {"ega", 14, true, 14, 0},
    {"ega", 21, false, 16, 1, true}, // no replacement: refused
    {"ega", 3, true, 3, 0},
    // cga
    {"cga", 18, false, 6, 1}, // 18 -> 16 -> 6
    {"cga", 16, false, 6, 1},
    {"cga", 14, true, 6, 1}, // 14 -> 6 still counts as success
    {"cga", 13, false, 4, 1},
    {"cga", 9, false, 4, 1},
    {"cga", 23, false, 6, 1, true},
    // hercules: locked to mode 11 except for text
    {"hercules", 16, false, 11, 11},
    {"hercules", 12, false, 11, 11},
    {"hercules", 3, true, 7, 0}, // 3 on a monochrome adapter
    {"hercules", 7, true, 7, 0},
};

// The start-up order: 16, else 6, else 11.
void StartLikeTheProgram() {
    InitUserInterface();
    // A substituted mode also returns false, so on cga the request for 16 fails even though it
    // leads to 6, and 6 is then asked for by number.
    if (!SetupVideoMode(16) && !SetupVideoMode(6)) SetupVideoMode(11);
}

class ModeRequestOnAnAdapter : public testing::TestWithParam<ModeRequest> {};

TEST_P(ModeRequestOnAnAdapter, IsGrantedSubstitutedOrRefused) {
    const ModeRequest r = GetParam();
    RunHeadless({"--no-mouse", "--adapter", r.adapter}, "", [r] {
        StartLikeTheProgram();
        const int16_t before = VideoMode;
        // Cleared after start-up, whose own requests may be refused, so that the flag checked
        // below can only come from the request under test.
        SearchCancelled = false;
        const bool result = SetupVideoMode(r.asked);
        const auto where = ::testing::Message() << "from " << before;
        EXPECT_EQ(result, r.result) << where;
        EXPECT_EQ(VideoMode, r.modeAfter) << where;
        // The global and the value reported by GetVideoMode must agree after a substitution or
        // refusal too.
        EXPECT_EQ(GetVideoMode(), r.modeAfter) << where;
        EXPECT_EQ(StatusCode, r.status) << where;
        EXPECT_EQ(SearchCancelled, r.cancelsSearch) << where;
    });
}

INSTANTIATE_TEST_SUITE_P(Requests, ModeRequestOnAnAdapter, testing::ValuesIn(Requests),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores; a row
                             // becomes, for example, "vga_asks_mode_25".
                             return std::string(info.param.adapter) + "_asks_mode_" +
                                    std::to_string(info.param.asked);
                         });

struct AdapterCase {
    // NameOfCase reads this field by its name to label the test.
    const char* name; // the adapter
    int16_t mode;
};

class StartUpOrder : public testing::TestWithParam<AdapterCase> {};

TEST_P(StartUpOrder, EndsInTheAdaptersFirstMode) {
    const int16_t mode = GetParam().mode;
    RunHeadless({"--adapter", GetParam().name}, "", [mode] {
        StartLikeTheProgram();
        EXPECT_EQ(VideoMode, mode);
    });
}

INSTANTIATE_TEST_SUITE_P(Adapters, StartUpOrder,
                         testing::Values(AdapterCase{"svga", 16}, AdapterCase{"vga", 16},
                                         AdapterCase{"ega", 16}, AdapterCase{"cga", 6},
                                         AdapterCase{"hercules", 11}),
                         NameOfCase());

// All rows run in one session, so each mode must replace what the one before it left:
// NarrowScreen, for instance, has to go back to false when 6 follows 19.
TEST(SetupVideoMode, PerModeSettings) {
    struct Settings {
        int16_t mode;
        uint8_t lineHeight;
        bool narrow;
        // Half the largest coordinate, rounded down: a 640 by 350 screen gives 639 / 2 = 319 and
        // 349 / 2 = 174.
        int16_t centreX, centreY;
    };
    const Settings table[] = {
        {16, 15, false, 319, 174}, {18, 18, false, 319, 239}, {19, 10, true, 159, 99},
        {6, 10, false, 319, 99},   {24, 15, false, 319, 199}, {27, 18, false, 511, 383},
        {13, 10, true, 159, 99},   {4, 10, true, 159, 99},    {11, 10, false, 359, 173},
    };
    RunHeadless({}, "", [&table] {
        InitUserInterface();
        for (const auto& s : table) {
            ASSERT_TRUE(SetupVideoMode(s.mode));
            EXPECT_EQ(LineHeight, s.lineHeight) << s.mode;
            EXPECT_EQ(NarrowScreen, s.narrow) << s.mode;
            EXPECT_EQ(ScreenCentreX, s.centreX) << s.mode;
            EXPECT_EQ(ScreenCentreY, s.centreY) << s.mode;
            EXPECT_EQ(PointerX, s.centreX);
            EXPECT_EQ(PointerY, s.centreY);
            EXPECT_EQ(GetColor(), 15);
            EXPECT_EQ(DrawColour, 15);
            EXPECT_EQ(BarTextColour, 0);
            // Modes 19 to 27 expect 255, here 19, 24 and 27; the other rows expect 15.
            EXPECT_EQ(BarColour, s.mode >= 19 && s.mode <= 27 ? 255 : 15) << s.mode;
            // InitUserInterface sets the count to 0, so a positive number shows that setting the
            // mode asked for the mouse.
            EXPECT_GT(MouseButtons, 0);
        }
    });
}

// Asking for the current mode again must leave the picture, palette registers and mouse count
// alone, but still reset the bar colour, the backup page and the pointer flag.
TEST(SetupVideoMode, TheModeInForceKeepsTheScreen) {
    RunHeadless({}, "", [] {
        StartInMode(16);
        SetColor(5);
        FillRect(0, 50, 0, 50);
        SavedPaletteRegs[3] = 40; // would be set again by a real mode change
        MouseButtons = 7;         // would be asked again
        BarColour = 3;
        // Makes BackupPageReady true beforehand, so that finding it false later proves the reset.
        PrepareBackupPage();
        PointerShown = true;
        EXPECT_TRUE(SetupVideoMode(16));
        EXPECT_EQ(GetPixel(10, 10), 5);
        EXPECT_EQ(SavedPaletteRegs[3], 40);
        EXPECT_EQ(MouseButtons, 7);
        EXPECT_EQ(BarColour, 15);
        EXPECT_FALSE(BackupPageReady);
        EXPECT_FALSE(PointerShown);
    });
}

TEST(SetupVideoMode, Mode40AndNegativeModes) {
    RunHeadless({}, "", [] {
        StartInMode(16);
        SetColor(5);
        FillRect(0, 50, 0, 50);
        // A leftover error code, to show that the request for 40 clears it while changing neither
        // mode nor picture.
        StatusCode = 9;
        EXPECT_TRUE(SetupVideoMode(40));
        EXPECT_EQ(StatusCode, 0);
        EXPECT_EQ(VideoMode, 16);
        EXPECT_EQ(GetPixel(10, 10), 5);
        EXPECT_TRUE(SetupVideoMode(-1)); // set up the kit again for the mode in force
        EXPECT_EQ(VideoMode, 16);
        EXPECT_EQ(LineHeight, 15);
    });
}

TEST(VideoCodeToMode, Table) {
    // Codes 0 and 3 share mode 14, and 40 passes through unchanged to SetupVideoMode, which
    // accepts it without switching.
    const std::pair<int16_t, int16_t> table[] = {{0, 14}, {1, 6},  {2, 4},  {3, 14},
                                                 {4, 16}, {5, 11}, {6, 18}, {7, 20},
                                                 {8, 23}, {9, 25}, {40, 40}};
    for (const auto& [code, mode] : table)
        EXPECT_EQ(VideoCodeToMode(code), mode) << code;
}

TEST(PixelsToImageBytes, PerMode) {
    // A width of 101 is no multiple of 2, 4 or 8, so the rounding down shows: 101 / 2 = 50, 101 /
    // 4 = 25 and 101 / 8 = 12.
    const std::pair<int16_t, int16_t> table[] = {{16, 50},  {18, 50},  {28, 50}, {9, 50},
                                                 {6, 12},   {11, 12},  {4, 25},  {12, 25},
                                                 {19, 101}, {25, 101}, {3, 101}};
    for (const auto& [mode, bytes] : table) {
        // Set directly, with no real mode change, because the result depends on this global alone.
        // This test runs outside RunHeadless, so the value is put back to 3 at the end, whichever
        // row comes last.
        VideoMode = static_cast<uint8_t>(mode);
        EXPECT_EQ(PixelsToImageBytes(101), bytes) << "mode " << mode;
    }
    VideoMode = 3;
}

struct PaletteCase {
    int16_t mode;
    int colour; // a colour number whose shown colour is changed
};

class RestoredPalette : public testing::TestWithParam<PaletteCase> {};

TEST_P(RestoredPalette, IsWhatTheModeStartedWith) {
    const PaletteCase c = GetParam();
    RunHeadless({}, "", [c] {
        StartInMode(c.mode);
        uint8_t original[768], changed[768], restored[768];
        ScreenPalette(original);
        // Modes 16 and 14 are changed through a palette register and the others through the DAC,
        // so RestorePalette has to undo both kinds of change.
        if (c.mode == 16 || c.mode == 14)
            SetPaletteRegister(c.colour, 33);
        else
            SetDacRgb(c.colour, 63 - (c.colour & 1), 1, 2);
        ScreenPalette(changed);
        // Without a visible change the comparison after RestorePalette would pass even if that
        // call did nothing.
        ASSERT_NE(std::memcmp(original, changed, 768), 0);
        RestorePalette();
        ScreenPalette(restored);
        EXPECT_EQ(std::memcmp(original, restored, 768), 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, RestoredPalette,
                         testing::Values(PaletteCase{16, 6}, PaletteCase{14, 9},
                                         PaletteCase{18, 12}, PaletteCase{19, 200},
                                         PaletteCase{25, 17}),
                         [](const auto& info) {
                             return "mode_" + std::to_string(info.param.mode);
                         });

struct BackupCase {
    const char* adapter;
    int16_t mode;
    uint8_t page;
};

class BackupPageChoice : public testing::TestWithParam<BackupCase> {};

TEST_P(BackupPageChoice, DependsOnTheMode) {
    const BackupCase c = GetParam();
    RunHeadless({"--adapter", c.adapter}, "", [c] {
        StartInMode(c.mode);
        PrepareBackupPage();
        EXPECT_TRUE(BackupPageReady);
        EXPECT_EQ(BackupPage, c.page);
        // Page 63 has to be allocated, so a status of 0 here means that the memory was obtained.
        // Page 1 rows leave the status unchecked.
        if (c.page == 63) {
            EXPECT_EQ(StatusCode, 0);
        }
        ReleaseBackupPage();
        EXPECT_FALSE(BackupPageReady);
        if (c.page == 63) {
            EXPECT_EQ(StatusCode, 0); // the virtual page was freed
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BackupPageChoice,
    testing::Values(BackupCase{"vga", 19,
                               1}, // not one of the paged modes: page 1 even though it lacks one
                    BackupCase{"vga", 16, 1}, BackupCase{"ega", 16, 1},
                    BackupCase{"vga", 4, 63}, // mode 4 always uses page 63
                    BackupCase{"svga", 4, 63}, BackupCase{"vga", 6, 63}, BackupCase{"vga", 18, 63}),
    [](const auto& info) {
        // The adapter belongs in the name because mode 4 is tried on both vga and svga, and test
        // names must be unique.
        return std::string(info.param.adapter) + "_mode_" + std::to_string(info.param.mode);
    });

TEST(BackupPage, WarnsOnceWhenNoMemoryCanBeHad) {
    // The script holds a single Enter, enough for one notice.
    RunHeadless({"--no-mouse", "--adapter", "vga"}, "key Enter\n", [] {
        StartInMode(4);
        ASSERT_EQ(AllocPageConventional(63), 0); // taken: every allocation now fails
        PaintPattern(4);
        // Taken after the pattern is painted, so the later comparison proves that the notice put
        // back what it covered.
        const auto before = Snapshot();
        PrepareBackupPage(); // the notice takes the Enter
        EXPECT_TRUE(RamWarningShown);
        EXPECT_NE(StatusCode, 0);
        EXPECT_EQ(Snapshot(), before);
        // Makes the next call try the allocation again; RamWarningShown stays set, and that is
        // what must keep the notice away.
        BackupPageReady = false;
        PrepareBackupPage(); // no second notice: no input is left to take
        EXPECT_TRUE(BackupPageReady);
    });
}

TEST(InitUserInterface, Defaults) {
    RunHeadless({}, "", [] {
        // Starts from a mode other than 3 and flips the flags below, so that the defaults must
        // come from InitUserInterface.
        StartInMode(16);
        StatusLineOn = false;
        PointerShown = true;
        BackupPage = 63;
        InitUserInterface();
        EXPECT_TRUE(StatusLineOn);
        EXPECT_FALSE(PointerShown);
        EXPECT_EQ(BackupPage, 1);
        EXPECT_EQ(VideoMode, 3);
        EXPECT_EQ(MouseButtons, 0);
        EXPECT_EQ(JustifyH, 0);
        EXPECT_EQ(JustifyV, 0);
    });
}

} // namespace
