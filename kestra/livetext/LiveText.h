// Live Text: a scrolling window onto a text file of any length.
#pragma once

#include <cstdint>
#include <string_view>

// Shows the file in the window (left, top, right, bottom) until the user closes it.
// speed: AutoScroll speed 0..9, plus 10 for status-line hints. phrase: searched for and
// highlighted at the start (empty: none).
void RunLiveText(int16_t left, int16_t top, int16_t right, int16_t bottom,
                 std::string_view fileName, std::string_view phrase, uint8_t speed);

// One character of a Live Text file in plain form: CR and LF are stored as they are, every
// other byte in the scrambled form of screen files. Also used by the automated index.
uint8_t UnscrambleChar(uint8_t b);
