// Framed text windows with a shadow, as the archive programs draw them.
#pragma once

#include <stdint.h>

// Draws a double-line frame one cell outside the interior (left, top, right, bottom in
// screen coordinates) in frame_attr, with its shadow (attribute 0x08 on the two columns to
// the right and the row below, characters kept), an optional title on the top edge and
// text on the bottom edge, each centred with a space either side. The interior keeps its
// characters; the text window becomes the interior.
void draw_frame(int left, int top, int right, int bottom, uint8_t frame_attr, const char* title,
                const char* bottom_text);
