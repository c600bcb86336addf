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
