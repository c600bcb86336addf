// Live Text: a scrolling window onto a text file of any length.
#pragma once

#include <cstdint>
#include <string_view>

// Shows the file in the window (left, top, right, bottom) until the user closes it.
// speed: AutoScroll speed 0..9, plus 10 for status-line hints. phrase: searched for and
// highlighted at the start (empty: none).
void RunLiveText(int16_t left, int16_t top, int16_t right, int16_t bottom,
                 std::string_view fileName, std::string_view phrase, uint8_t speed);
