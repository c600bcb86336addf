// The graphics kit: every drawing, page, palette, picture, mouse and font operation that
// kestra's other subsystems call. The kit is a software renderer: pages are arrays of
// colour numbers at the mode's resolution and the palette state is kept beside them; the
// display backends only read that state (see Screen.h). Nothing here talks to SDL.
//
// Conventions: x right, y down, origin at the top left; colours are the mode's colour
// numbers; the current position is the kit's graphics position (MoveTo).
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/Platform.h"

// ---- Modes -------------------------------------------------------------------------
// Mode 0-29; -1 keeps the mode in force. Resets the position to (0,0), the colour to 0,
// both justifications, the box border to 1 x 1 and the clipping to the whole screen.
void SetVideoMode(int16_t mode);
int16_t GetVideoMode();
// 1 when the emulated adapter has the mode with at least `pages` physical pages (0 and 1
// both ask for the mode alone), else 0.
int16_t TestVideoMode(int16_t mode, int16_t pages);
// A chipset code > 0 on an SVGA adapter, 0 for none.
int16_t DetectSvga(int16_t flag);
int16_t GetMaxX();
int16_t GetMaxY();
// ROM-font character height for DrawText: 8, 14 or 16.
void SetGraphicsTextHeight(int16_t height);
// The drawing work done since the program started: points traced and pixels filled, on
// the page or off it. A headless run charges its clock of work by it.
uint64_t KitWork();

// ---- Pages -------------------------------------------------------------------------
// Page 0 is the one on view. Physical pages follow the adapter's video memory; virtual
// pages 0-63 are plain memory and share the page numbers of CopyPage.
void SetActivePage(int16_t page); // physical pages only; others are ignored
int16_t GetActivePage();
void ErasePage();                        // fills the active page with colour 0
void CopyPage(int16_t from, int16_t to); // nothing when either page does not exist
int16_t InitXms();                       // 0 usable, -1 not
int16_t InitEms();
// 0 done, -1 no driver, -2 bad number, -3 exists, -4 no memory.
int16_t AllocPageXms(int16_t page);
int16_t AllocPageEms(int16_t page);
int16_t AllocPageConventional(int16_t page);
// 0 freed (also when the page was not allocated), -2 bad number.
int16_t FreeVirtualPage(int16_t page);

// ---- State -------------------------------------------------------------------------
void SetColor(int16_t colour);
int16_t GetColor();
void MoveTo(int16_t x, int16_t y);
int16_t GetCursorX();
int16_t GetCursorY();

// ---- Drawing -----------------------------------------------------------------------
void DrawPoint(int16_t x, int16_t y);
int16_t GetPixel(int16_t x, int16_t y); // 0 off the page
// From the position to (x, y); the position ends at (x, y).
void DrawLine(int16_t x, int16_t y);
// As DrawLine, each pixel drawn when its pattern bit is set (high bit first, repeating).
void DrawDashedLine(int16_t x, int16_t y, uint16_t pattern);
// Filled rectangle, corners in either order. Unclipped in the original kit; here cut at
// the page edges so that nothing is ever written outside a page.
void FillRect(int16_t minX, int16_t maxX, int16_t minY, int16_t maxY);
void FillRectClipped(int16_t minX, int16_t maxX, int16_t minY, int16_t maxY);
// Rows of the top and bottom edges, columns of the side edges.
void SetBoxBorder(int16_t rows, int16_t columns);
void DrawBoxOutline(int16_t minX, int16_t maxX, int16_t minY, int16_t maxY);
// About the current position.
void DrawCircle(int16_t radius);
void DrawEllipse(int16_t rx, int16_t ry);
// Recolours the 4-connected area of the seed's colour with the current colour.
void FloodFill(int16_t x, int16_t y);
// Turns the whole active page to the current colour pixel by pixel in a scattered order,
// waiting `delay` between steps.
void DissolveToColor(int16_t delay);

// ---- ROM-font text -----------------------------------------------------------------
// h: -1 left, 0 centre, 1 right; v: -1 bottom, 0 centre, 1 top.
void SetTextJustify(int16_t h, int16_t v);
// At the position, in the current colour; 8 pixels a character (9 in mode 11). Only the
// set bits of the glyphs are drawn; the position stays. Justified the way the fonts
// add-on is: the first column is x - ((h + 1) x (width - 1)) / 2, likewise vertically
// (1 hangs the text from y, -1 stands it on y). In the text modes the characters go
// into the cells at (x, y) with the colour as their foreground.
void DrawText(std::string_view text);

// ---- Images ------------------------------------------------------------------------
// Bytes an image buffer of width x height pixels needs (one byte a pixel here).
int32_t ImageBufferSize(int16_t width, int16_t height);
// widthBytes as PixelsToImageBytes gives it for the mode; the lower-left corner of the
// block is the position.
void GetImage(uint8_t* buffer, int16_t widthBytes, int16_t height);
void PutImage(const uint8_t* buffer, int16_t widthBytes, int16_t height);
// Mirrored left to right; colour 0 is transparent.
void PutImageMirrored(const uint8_t* buffer, int16_t widthBytes, int16_t height);

// ---- Pictures ----------------------------------------------------------------------
// Flag bit 0 keeps the palette in force (the picture's palette is not loaded); bit 1
// puts the upper-left corner at the position (else at the top left of the screen).
// Result: 0 shown, 1 cannot open, 2 not that format.
enum : int16_t { PictureKeepPalette = 1, PictureAtPosition = 2 };
int16_t ShowPcxFile(const char* name, int16_t flags);
int16_t ShowGifFile(const char* name, int16_t flags);

// ---- Palette -----------------------------------------------------------------------
void SetPaletteRegister(int16_t n, int16_t value);
void SetPaletteRegisters(const uint8_t values[16]);
void SetDacRgb(int16_t n, int16_t r, int16_t g, int16_t b); // 6-bit components
void GetDacs(int16_t first, int16_t count, uint8_t* rgb);   // 3 bytes each
void SetDacs(int16_t first, int16_t count, const uint8_t* rgb);

// ---- Mouse -------------------------------------------------------------------------
// MouseInit, MouseRelease, MouseShowCursor, MouseMoveTo, MouseGetState: graphics/Platform.h

// ---- Fonts add-on (.KFN files) -----------------------------------------------------
// Slot 1-32, now the current font, or 0 when the file cannot be loaded.
int16_t LoadFontFile(const char* name);
void FreeFont(int16_t slot); // -1 frees every font
void SetFontJustify(int16_t h, int16_t v);
int16_t FontTextWidth(std::string_view text);
int16_t FontTextHeight(std::string_view text);
// Baseline at the position; character 127 plus a byte sets the colour; the position ends
// at the right end of the text, on the starting y.
void DrawFontText(std::string_view text);
