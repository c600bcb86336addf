// The terminal behind the console: raw keys, ANSI drawing of the cell buffer, and UTF-8
// output of code page 437 text. Used by console.cpp only.
#pragma once

#include <stdint.h>

// Switches the terminal to raw keys and the alternate screen; false when stdin or stdout
// is not a terminal. Installs the handlers that give the terminal back (exit_guard.h).
bool terminal_start();
// Gives the terminal back as it was found (idempotent).
void terminal_end();
// The same without first writing pending output: async-signal-safe, for the signal
// handlers of exit_guard.h.
void terminal_restore_now();
// Draws what differs from what the terminal shows; cells are character | attribute << 8.
void terminal_draw(const uint16_t* cells, int cursor_x, int cursor_y, bool cursor_visible);
// Reads one byte of stdin, waiting at most timeout_ms (-1: without limit). -1 when none
// came in time, -2 at the end of input.
int terminal_read_byte(int timeout_ms);
// Writes code page 437 bytes to stdout as UTF-8.
void terminal_write_text(const char* text, int n);
void terminal_write_raw(const char* bytes, int n);
// The UTF-8 form of a code page 437 character; returns its length (1 ... 3).
int cp437_to_utf8(uint8_t ch, char* out);
