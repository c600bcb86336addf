// The screen loop: shows the screen named by ScreenName, waits for one of the hot-spots
// its script defined and follows it, until a screen without hot-spots, "STOP", or one
// screen of the automatic mode.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/Text.h"
#include "engine/ScriptCommands.h"

extern Text<ScreenNameLength> ScreenName;

struct HotSpot {
    int16_t X1, Y1, X2, Y2; // inclusive rectangle of a pointer hot-spot
    Text<HotSpotTargetLength> Target;
    uint8_t Key; // 0 = pointer hot-spot
};
extern HotSpot HotSpots[MaxHotSpots + 1]; // 1..50
extern uint8_t HotSpotCount;

extern bool LinkTaken;
extern bool PointerHidden;
// The next screen is drawn over this one: not erased, palette not reset.
extern bool KeepScreen;
// The saved place of an include: empty when none is pending.
extern Text<ScreenNameLength> ReturnScreen;
extern int32_t ReturnBytesLeft;
extern int32_t ReturnLinesTaken; // for the trace's line numbers

void RunScreens(std::string_view searchPhrase);
void ShowScreen(std::string_view searchPhrase);
void ResetScreenState();

// Script commands "j" (pointer hot-spot) and "y" (key hot-spot).
void PointerHotSpotCommand();
void KeyHotSpotCommand();
