// Stand-in of the navigation's screen list until it lands: the same declarations.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/Text.h"

constexpr int MaxScreens = 132;
extern Text<12> ScreenList[MaxScreens + 1];
extern uint8_t ScreenCount;
extern bool ScreenListFailed;

void LoadScreenList(std::string_view fileName);
