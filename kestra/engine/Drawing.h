// Drawing and effect commands of screen scripts: lines, arcs, circles, ellipses, boxes,
// points, fills, palette changes and fades, wipes, pages and blocks.
#pragma once

#include <cstdint>

// Thickness of lines, arcs, circles, ellipses and box outlines; 1 at every screen start.
extern uint8_t LineWidth;

void LineWidthCommand();       // "T"
void ColourCommand();          // "O"
void LineCommand(bool dashed); // "L", "d"
void ArcCommand();             // "B"
void CircleCommand();          // "C"
void EllipseCommand();         // "E"
void FillCommand();            // "F"
void PointCommand();           // "P"
void RectangleCommand();       // "R"
void PaletteCommand();         // "n"
void RestorePaletteCommand();  // "Z"
void FadeCommand();            // "W"
void WipeCommand();            // "w"
void PageCommand();            // "x"
void BlockCommand();           // "K"

// The rectangles of the "we" wipe: centred on (cx, cy), half sizes w and h after each
// step, growing by 1, 2, 3, 4 and then 5 pixels up to hx and hy.
struct ExplodeSteps {
    int cx, cy, hx, hy, w, h, s;
};
void StartExplode(ExplodeSteps& e, int x1, int y1, int x2, int y2);
// False when the rectangle had reached its full size at the last step.
bool NextExplodeStep(ExplodeSteps& e);
