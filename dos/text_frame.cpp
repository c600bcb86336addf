/*
 * Draws the frame in layers: the shadow, then corners and edges, then the texts over the finished
 * edges, and last the text window is set to the interior.
 */
#include "dos/text_frame.h"

#include "dos/console.h"

#include <string.h>

namespace {

enum { SHADOW = 0x08 };

// A text on a frame edge: (interior width - length) div 2 cells right of the corner a
// space, then the text, then a space.
void edge_text(int corner_x, int y, int width, const char* text, uint8_t attr) {
    int len = int(strlen(text));
    // The two cells held back are for the spaces, so the longest text still leaves both corners
    // intact.
    if (len > width - 2) len = width > 2 ? width - 2 : 0; // keep it on the edge
    // With width 20 and 5 characters, the first space is 7 cells right of the corner, the text
    // fills cells 8 to 12 and the closing space is cell 13.
    int x = corner_x + (width - len) / 2;
    console_put_cell(x, y, ' ', attr);
    for (int i = 0; i < len; i++)
        console_put_cell(x + 1 + i, y, uint8_t(text[i]), attr);
    console_put_cell(x + 1 + len, y, ' ', attr);
}

} // namespace

void draw_frame(int left, int top, int right, int bottom, uint8_t frame_attr, const char* title,
                const char* bottom_text) {
    int fl = left - 1, ft = top - 1, fr = right + 1, fb = bottom + 1;
    // The shadow starts one row below the frame's top and ends one row below its bottom.
    for (int y = ft + 1; y <= fb + 1; y++) {
        console_set_attr(fr + 1, y, SHADOW);
        console_set_attr(fr + 2, y, SHADOW);
    }
    for (int x = fl + 2; x <= fr + 2; x++)
        console_set_attr(x, fb + 1, SHADOW);
    console_put_cell(fl, ft, 0xC9, frame_attr);
    console_put_cell(fr, ft, 0xBB, frame_attr);
    console_put_cell(fl, fb, 0xC8, frame_attr);
    console_put_cell(fr, fb, 0xBC, frame_attr);
    for (int x = fl + 1; x < fr; x++) {
        console_put_cell(x, ft, 0xCD, frame_attr);
        console_put_cell(x, fb, 0xCD, frame_attr);
    }
    for (int y = ft + 1; y < fb; y++) {
        console_put_cell(fl, y, 0xBA, frame_attr);
        console_put_cell(fr, y, 0xBA, frame_attr);
    }
    int width = right - left + 1;
    if (title && *title) edge_text(fl, ft, width, title, frame_attr);
    if (bottom_text && *bottom_text) edge_text(fl, fb, width, bottom_text, frame_attr);
    console_window(left, top, right, bottom);
}
