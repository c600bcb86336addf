/*
 * Shows a buffer of DOS text cells on an ANSI terminal by comparing it with a copy of what was
 * last drawn and sending escape sequences and UTF-8 glyphs for the cells that differ. One static
 * record holds the saved terminal settings, that copy, the last known colour and cursor position,
 * and an output buffer which terminal_draw fills and flushes at its end. Drawing does nothing
 * until terminal_start has succeeded; terminal_end flushes first and then restores. Reading bytes
 * and writing text bypass the record and go straight to descriptors 0 and 1.
 */
#include "dos/terminal.h"

#include "dos/console.h"
#include "dos/exit_guard.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

namespace {

enum { OUT_SIZE = 8192, CELLS = CONSOLE_COLUMNS * CONSOLE_ROWS };

struct Terminal {
    bool active;
    struct termios saved;
    // Has meaning only while shown_valid is true; terminal_start clears that flag, so the first
    // draw sends the whole screen.
    uint16_t shown[CELLS];
    bool shown_valid;
    int attr;         // attribute of the last drawn cell, -1 unknown
    int row, col;     // terminal cursor after the last output, -1 unknown
    int cursor_state; // -1 unknown, 0 hidden, 1 shown
    char out[OUT_SIZE];
    int out_len;
};

Terminal term;

// Leaves the alternate screen with the cursor shown and the colours reset.
const char RESTORE[] = "\033[0m\033[?25h\033[?1049l";

// Continues after partial writes and interrupted calls, and drops the rest silently on any other
// error. It uses nothing but write, so terminal_restore_now can call it from a signal handler.
void write_all(const char* p, int n) {
    while (n > 0) {
        ssize_t r = write(1, p, size_t(n));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return;
        p += r;
        n -= int(r);
    }
}

void out_flush() {
    write_all(term.out, term.out_len);
    term.out_len = 0;
}

// Flushing makes room only for what is already buffered, so a single piece must not exceed
// OUT_SIZE.
void out(const char* p, int n) {
    if (term.out_len + n > OUT_SIZE) out_flush();
    memcpy(term.out + term.out_len, p, size_t(n));
    term.out_len += n;
}

void out_str(const char* s) {
    out(s, int(strlen(s)));
}

// Takes values from zero up. Digits come out lowest first and are sent in reverse; the do loop
// makes 0 print as "0".
void out_number(int v) {
    char d[12];
    int n = 0;
    do
        d[n++] = char('0' + v % 10);
    while (v /= 10);
    while (n > 0)
        out(&d[--n], 1);
}

// Takes zero-based positions, while the escape sequence counts from 1: row 4, column 9 sends
// ESC[5;10H. An unknown position of -1 matches no cell, which forces the sequence out.
void move_to(int row, int col) {
    if (term.row == row && term.col == col) return;
    out_str("\033[");
    out_number(row + 1);
    out(";", 1);
    out_number(col + 1);
    out("H", 1);
    term.row = row;
    term.col = col;
}

// The PC's colour order (blue first) against the ANSI order (red first).
const uint8_t ANSI_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Bit 3 of the foreground selects the bright range and bit 7 of the attribute is ignored. For 0x1F
// the foreground is 15 and the background 1, which sends ESC[0;97;44m.
void set_attr(int a) {
    if (term.attr == a) return;
    int fg = a & 15, bg = (a >> 4) & 7;
    out_str("\033[0;");
    out_number((fg & 8 ? 90 : 30) + ANSI_COLOUR[fg & 7]);
    out(";", 1);
    out_number(40 + ANSI_COLOUR[bg]);
    out("m", 1);
    term.attr = a;
}

// Code page 437 characters 0x00-0x1F and 0x7F-0xFF as Unicode; the rest is ASCII.
const uint16_t LOW[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                          0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                          0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                          0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
const uint16_t HIGH[129] = {
    0x2302, // 0x7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

} // namespace

// Clearing the flag before anything else makes a repeated call return at once, so the saved
// settings are put back one time per start.
void terminal_restore_now() {
    if (!term.active) return;
    term.active = false;
    write_all(RESTORE, int(sizeof RESTORE - 1));
    tcsetattr(0, TCSANOW, &term.saved);
}

// Needs room for three bytes and adds no terminator. For example 0xB0 takes HIGH[49], 0x2591, and
// becomes E2 96 91, while 0x81 gives 0x00FC and becomes C3 BC.
int cp437_to_utf8(uint8_t ch, char* o) {
    unsigned u = ch < 32 ? LOW[ch] : ch < 0x7F ? ch : HIGH[ch - 0x7F];
    if (u < 0x80) {
        o[0] = char(u);
        return 1;
    }
    if (u < 0x800) {
        o[0] = char(0xC0 | u >> 6);
        o[1] = char(0x80 | (u & 0x3F));
        return 2;
    }
    o[0] = char(0xE0 | u >> 12);
    o[1] = char(0x80 | (u >> 6 & 0x3F));
    o[2] = char(0x80 | (u & 0x3F));
    return 3;
}

bool terminal_start() {
    if (term.active) return true;
    if (!isatty(0) || !isatty(1) || tcgetattr(0, &term.saved) != 0) return false;
    struct termios raw = term.saved;
    // Keys one by one without echo; Enter gives CR as on the PC; Ctrl-C still interrupts
    // (and the handlers give the terminal back); no suspend key, no flow control.
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~tcflag_t(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    // A read waits for one byte without a timer of its own; time limits come from poll in
    // terminal_read_byte.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    // The handlers go in before the mode changes, so they already exist when there is something to
    // give back.
    exit_guard_start();
    // TCSANOW keeps keys typed ahead, as the PC's keyboard buffer did.
    if (tcsetattr(0, TCSANOW, &raw) != 0) return false;
    term.active = true;
    term.shown_valid = false;
    term.attr = term.row = term.col = term.cursor_state = -1;
    static const char ENTER[] = "\033[?1049h\033[?25l\033[0m\033[2J";
    write_all(ENTER, int(sizeof ENTER - 1));
    return true;
}

void terminal_end() {
    if (!term.active) return;
    out_flush();
    terminal_restore_now();
}

void terminal_draw(const uint16_t* cells, int cursor_x, int cursor_y, bool cursor_visible) {
    if (!term.active) return;
    if (term.cursor_state != 0) out_str("\033[?25l"); // no flicker while drawing
    term.cursor_state = 0;
    for (int row = 0; row < CONSOLE_ROWS; row++)
        for (int col = 0; col < CONSOLE_COLUMNS; col++) {
            int i = row * CONSOLE_COLUMNS + col;
            // An unchanged cell costs no output, and the skipped stretch is bridged by move_to at
            // the next changed one.
            if (term.shown_valid && term.shown[i] == cells[i]) continue;
            move_to(row, col);
            set_attr(cells[i] >> 8);
            char glyph[3];
            out(glyph, cp437_to_utf8(uint8_t(cells[i] & 0xFF), glyph));
            term.shown[i] = cells[i];
            // At the last column the terminal holds the cursor there until the next
            // character; its position is no longer certain.
            term.col = col + 1 < CONSOLE_COLUMNS ? col + 1 : -1;
        }
    term.shown_valid = true;
    if (cursor_visible) {
        // The caller's cursor counts from 1, move_to from 0.
        move_to(cursor_y - 1, cursor_x - 1);
        out_str("\033[?25h");
        term.cursor_state = 1;
    }
    out_flush();
}

int terminal_read_byte(int timeout_ms) {
    if (timeout_ms >= 0) {
        struct pollfd p = {0, POLLIN, 0};
        int r;
        do
            r = poll(&p, 1, timeout_ms);
        while (r < 0 && errno == EINTR);
        // A failed poll is reported like a timeout.
        if (r <= 0) return -1;
    }
    unsigned char b;
    for (;;) {
        ssize_t r = read(0, &b, 1);
        if (r == 1) return b;
        if (r < 0 && errno == EINTR) continue;
        // A read error is reported like the end of input.
        return -2;
    }
}

void terminal_write_text(const char* text, int n) {
    char buffer[1024];
    int len = 0;
    for (int i = 0; i < n; i++) {
        // One character adds at most three bytes, so starting from 1020 or less the buffer reaches
        // 1023 at most.
        if (len > int(sizeof buffer) - 4) {
            write_all(buffer, len);
            len = 0;
        }
        uint8_t c = uint8_t(text[i]);
        // Line feed is passed through because the table would turn it into the glyph 0x25D9; a
        // carriage return does become its glyph, 0x266A.
        if (c == '\n')
            buffer[len++] = '\n';
        else
            len += cp437_to_utf8(c, buffer + len);
    }
    write_all(buffer, len);
}

void terminal_write_raw(const char* bytes, int n) {
    write_all(bytes, n);
}
