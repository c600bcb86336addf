// The 80 x 25 text console of the PC: a cell buffer (character and attribute per cell) with
// a text window, a text attribute and a cursor, written like the console of DOS compilers.
//
// On a terminal (stdin and stdout both terminals) the buffer is drawn with ANSI sequences
// on the alternate screen, code page 437 shown as UTF-8, and keys are read raw; the
// terminal is given back as found on every exit path (console_end, a fatal signal).
// Otherwise nothing but plain lines is written: the text written to the console goes to
// stdout line by line, and each key read takes one byte of stdin (CR and LF skipped; the
// end of input answers 'N'). C library only.
//
// Coordinates are 1-based: the window in screen columns and rows, the cursor relative to
// the window.
#pragma once

#include <stdint.h>

enum { CONSOLE_COLUMNS = 80, CONSOLE_ROWS = 25 };

// Takes the console: the terminal when stdin and stdout are terminals, plain lines
// otherwise. Returns whether it is a terminal. A second call does nothing.
bool console_start();
// Gives the terminal back (screen, cursor, modes) and then prints the kept messages on the
// normal screen. A program calls it before it ends (a fatal signal gives the terminal back
// by itself, see exit_guard.h). Safe to call more than once.
void console_end();
bool console_on_terminal();

void console_window(int left, int top, int right, int bottom);
void console_text_attr(uint8_t attr);
void console_goto(int x, int y);
int console_where_x();
int console_where_y();
void console_clear_window();
void console_clear_eol();
// Writes text at the cursor in the text attribute: '\n' moves down a row, '\r' back to the
// window's first column, '\b' back one column, '\a' is ignored; the text wraps at the
// window's right edge and the window scrolls at its bottom.
void console_write(const char* text);
void console_printf(const char* format, ...);

// Direct cell access in screen coordinates (outside the screen: ignored, or 0).
void console_put_cell(int x, int y, uint8_t ch, uint8_t attr);
void console_set_attr(int x, int y, uint8_t attr);
uint8_t console_char_at(int x, int y);
uint8_t console_attr_at(int x, int y);

// Saves or restores a screen rectangle as character and attribute byte pairs, row by
// row: (right - left + 1) * (bottom - top + 1) * 2 bytes.
void console_save_rect(int left, int top, int right, int bottom, uint8_t* buffer);
void console_restore_rect(int left, int top, int right, int bottom, const uint8_t* buffer);

// The whole screen and the cursor position, as a program finds them at its start and gives
// them back at its end.
struct console_screen {
    uint8_t cells[CONSOLE_COLUMNS * CONSOLE_ROWS * 2];
    int x, y;
};
void console_save_screen(console_screen* saved);
// Puts the screen back with the full-screen window and the normal cursor.
void console_restore_screen(const console_screen* saved);

// Cursor shape by scan lines; a start line with bit 0x20 set hides the cursor.
void console_cursor_shape(int start, int end);

// Reads one key without echo, waiting for it. Keys without a character give 0 and then
// their PC scan code (arrows 72/80/75/77, Home 71, End 79, PgUp 73, PgDn 81, F1-F10
// 59-68, Ins 82, Del 83).
int console_read_key();
// True when a key waits (never on plain lines: piped answers are kept for the prompts).
bool console_key_waiting();

// Brings the terminal up to date with the buffer: only what changed is drawn, and while a
// program works at most every 40 ms, so that drawing never holds it up. Reading or
// testing for a key always draws first.
void console_flush();

// Keeps a message to be printed again on the normal screen when the terminal is given
// back (a message that ends the program would vanish with the alternate screen).
void console_keep_message(const char* text);
