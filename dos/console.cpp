/*
 * Emulates a text screen with a window, a cursor and coloured cells, and shows it either on a
 * terminal or as plain lines of text. All state is in `con`: writing always changes the cell
 * buffer, and draw() later sends that buffer to the terminal if it is dirty. When console_start
 * finds no terminal, written characters also pass through line_char, which builds one line at a
 * time for emit_line. Before console_start, calls only change the buffer and nothing is shown.
 * console_end shows what is still outstanding and is also run at exit.
 */
#include "dos/console.h"

#include "dos/exit_guard.h"
#include "dos/terminal.h"
#include "dos/text_format.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#ifdef __linux__
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

enum {
    CELLS = CONSOLE_COLUMNS * CONSOLE_ROWS,
    LINE_SIZE = 256,
    KEPT_SIZE = 2048,
    FRAME_MS = 40, // the terminal is redrawn at most this often while a program works
};

// The whole console state. Zero-initialised; set_defaults runs before first use.
struct Console {
    bool ready;
    bool started;
    bool terminal;
    // Once set, plain reads answer 'N' without touching the input again.
    bool input_ended;
    // Character in the low byte, attribute in the high byte.
    uint16_t cells[CELLS];
    int left, top, right, bottom; // window, screen coordinates
    int x, y;                     // cursor, screen coordinates
    uint8_t attr;
    bool cursor_visible;
    bool dirty;
    int64_t last_draw_ms;
    // Also holds a key that console_key_waiting has taken from the input, or the byte that
    // followed a lone Esc.
    int pending_key; // second byte of an extended key, or -1
    // Plain lines: the line being written and its column.
    char line[LINE_SIZE];
    // The column can lie before the end of the line after '\r' or '\b', or beyond it after
    // console_goto.
    int line_len, line_col;
    char kept[KEPT_SIZE];
    int kept_len;
};

Console con;

// Zero would be wrong for several fields: a pending_key of 0 would count as a waiting key, and a
// right edge of 0 would leave no window. Public functions that may run before console_start
// therefore call this first.
void set_defaults() {
    if (con.ready) return;
    con.ready = true;
    for (uint16_t& c : con.cells)
        c = ' ' | 0x07 << 8;
    con.left = con.top = 1;
    con.right = CONSOLE_COLUMNS;
    con.bottom = CONSOLE_ROWS;
    con.x = con.y = 1;
    con.attr = 0x07;
    con.cursor_visible = true;
    con.pending_key = -1;
}

bool on_screen(int x, int y) {
    return x >= 1 && x <= CONSOLE_COLUMNS && y >= 1 && y <= CONSOLE_ROWS;
}

// Coordinates start at 1 and are not checked, so callers must stay on the screen or test on_screen
// first.
uint16_t& cell(int x, int y) {
    return con.cells[(y - 1) * CONSOLE_COLUMNS + (x - 1)];
}

bool plain() {
    return con.started && !con.terminal;
}

// ---- plain lines ----

void emit_line() {
    // Trailing blanks are dropped, and a line with nothing else writes no newline either, so blank
    // rows of the screen do not appear in plain output.
    int n = con.line_len;
    while (n > 0 && con.line[n - 1] == ' ')
        n--;
    if (n > 0) {
        terminal_write_text(con.line, n);
        terminal_write_raw("\n", 1);
    }
    con.line_len = con.line_col = 0;
}

void line_char(char c) {
    if (c == '\n') {
        emit_line();
    } else if (c == '\r') {
        // Only the column moves, so later text overwrites: "abc\rX" comes out as "Xbc".
        con.line_col = 0;
    } else if (c == '\b') {
        if (con.line_col > 0) con.line_col--;
    } else if (c != '\a' && con.line_col < LINE_SIZE) {
        // Fills the gap left by a jump to the right: with 2 characters and column 5, three spaces
        // go in before the new one.
        while (con.line_len < con.line_col)
            con.line[con.line_len++] = ' ';
        con.line[con.line_col++] = c;
        if (con.line_len < con.line_col) con.line_len = con.line_col;
    }
}

// ---- the cell buffer ----

void scroll_window_up() {
    // Going from the top down, each row is copied before it is itself overwritten. Cells outside
    // the window stay put.
    for (int y = con.top; y < con.bottom; y++)
        for (int x = con.left; x <= con.right; x++)
            cell(x, y) = cell(x, y + 1);
    for (int x = con.left; x <= con.right; x++)
        cell(x, con.bottom) = uint16_t(' ' | con.attr << 8);
    con.dirty = true;
}

void next_row() {
    if (con.y < con.bottom) {
        con.y++;
    } else {
        scroll_window_up();
    }
}

void cell_char(char c) {
    switch (c) {
    // Moves down without returning to the left edge, which takes a '\r'. In line_char a '\n'
    // resets the column too.
    case '\n': next_row(); return;
    case '\r': con.x = con.left; return;
    case '\b':
        if (con.x > con.left) con.x--;
        return;
    case '\a': return;
    }
    // The uint8_t cast keeps characters above 0x7F from being sign-extended into the attribute
    // byte.
    cell(con.x, con.y) = uint16_t(uint8_t(c) | con.attr << 8);
    con.dirty = true;
    // Wraps as soon as the last column is filled, so a character in the window's bottom right
    // corner scrolls it at once. Plain lines get no break here.
    if (++con.x > con.right) {
        con.x = con.left;
        next_row();
    }
}

void clamp_cursor() {
    if (con.x < con.left || con.x > con.right) con.x = con.left;
    if (con.y < con.top || con.y > con.bottom) con.y = con.top;
}

int64_t now_ms() {
    struct timespec t;
#ifdef __linux__
    // The system call itself: the C library's faster way through the vDSO would cost the
    // small static programs a symbol lookup of some 800 bytes, for a call made once a frame.
    syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &t);
#else
    clock_gettime(CLOCK_MONOTONIC, &t);
#endif
    // Monotonic time, fit only for measuring intervals such as the one between frames.
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void draw(bool now) {
    if (!con.started || !con.terminal || !con.dirty) return;
    int64_t ms = now_ms();
    // A skipped frame leaves `dirty` set, so a later call still shows it: after a draw at 1000 ms,
    // a flush at 1030 does nothing and one at 1040 draws. Callers that are about to wait or end
    // pass `now`.
    if (!now && ms - con.last_draw_ms < FRAME_MS) return;
    con.last_draw_ms = ms;
    con.dirty = false;
    terminal_draw(con.cells, con.x, con.y, con.cursor_visible);
}

} // namespace

bool console_start() {
    set_defaults();
    if (con.started) return con.terminal;
    con.started = true;
    exit_guard_start();
    con.terminal = terminal_start();
    // The console may be started again after console_end, but the exit handler must be registered
    // only once.
    static bool at_exit;
    if (!at_exit) atexit(console_end);
    at_exit = true;
    // Shows what was written to the cells before the start.
    if (con.terminal) con.dirty = true;
    return con.terminal;
}

void console_end() {
    if (!con.started) return;
    if (con.terminal) {
        // Must come before `started` is cleared, as draw() does nothing on a console that is not
        // started. The kept messages follow terminal_end.
        draw(true);
        con.started = false;
        terminal_end();
        if (con.kept_len) terminal_write_text(con.kept, con.kept_len);
    } else {
        con.started = false;
        // Writes out a last line that had no newline.
        emit_line();
    }
    con.kept_len = 0;
}

bool console_on_terminal() {
    return con.started && con.terminal;
}

// An invalid window is ignored as a whole. A valid one moves the cursor to its top left corner but
// leaves the cells alone.
void console_window(int left, int top, int right, int bottom) {
    set_defaults();
    if (left < 1 || top < 1 || right > CONSOLE_COLUMNS || bottom > CONSOLE_ROWS || left > right ||
        top > bottom)
        return;
    con.left = left;
    con.top = top;
    con.right = right;
    con.bottom = bottom;
    con.x = left;
    con.y = top;
}

void console_text_attr(uint8_t attr) {
    set_defaults();
    con.attr = attr;
}

// Takes window coordinates, while the cursor is stored in screen ones: with the window's left edge
// at 10, x = 3 is screen column 12. Positions outside the window are ignored.
void console_goto(int x, int y) {
    set_defaults();
    int sx = con.left + x - 1, sy = con.top + y - 1;
    if (x < 1 || y < 1 || sx > con.right || sy > con.bottom) return;
    if (plain()) {
        // Plain output cannot go back to another row, so leaving the row ends the line. Within the
        // row, text can still be overwritten or padded.
        if (sy != con.y) emit_line();
        con.line_col = x - 1;
    }
    con.x = sx;
    con.y = sy;
}

int console_where_x() {
    set_defaults();
    return con.x - con.left + 1;
}

int console_where_y() {
    set_defaults();
    return con.y - con.top + 1;
}

void console_clear_window() {
    set_defaults();
    for (int y = con.top; y <= con.bottom; y++)
        for (int x = con.left; x <= con.right; x++)
            cell(x, y) = uint16_t(' ' | con.attr << 8);
    con.x = con.left;
    con.y = con.top;
    con.dirty = true;
    if (plain()) emit_line();
}

void console_clear_eol() {
    set_defaults();
    for (int x = con.x; x <= con.right; x++)
        cell(x, con.y) = uint16_t(' ' | con.attr << 8);
    con.dirty = true;
    // On plain lines a row cleared from its start is a new line; cleared further on, the
    // line is cut.
    if (plain()) {
        if (con.line_col == 0)
            emit_line();
        else if (con.line_len > con.line_col)
            con.line_len = con.line_col;
    }
}

// Changes the buffer in both modes, so console_char_at also works without a terminal. It does not
// draw; that takes console_flush, a key call or console_end.
void console_write(const char* text) {
    set_defaults();
    clamp_cursor();
    for (const char* p = text; *p; p++) {
        cell_char(*p);
        if (plain()) line_char(*p);
    }
}

void console_printf(const char* format, ...) {
    // Text that may exceed this buffer belongs in console_write, which has no length limit.
    char text[512];
    va_list args;
    va_start(args, format);
    text_vformat(text, sizeof text, format, args);
    va_end(args);
    console_write(text);
}

// Uses screen coordinates whatever the window is, leaves the cursor where it was and adds nothing
// to plain lines.
void console_put_cell(int x, int y, uint8_t ch, uint8_t attr) {
    set_defaults();
    if (!on_screen(x, y)) return;
    cell(x, y) = uint16_t(ch | attr << 8);
    con.dirty = true;
}

void console_set_attr(int x, int y, uint8_t attr) {
    set_defaults();
    if (!on_screen(x, y)) return;
    cell(x, y) = uint16_t((cell(x, y) & 0xFF) | attr << 8);
    con.dirty = true;
}

uint8_t console_char_at(int x, int y) {
    set_defaults();
    return on_screen(x, y) ? uint8_t(cell(x, y) & 0xFF) : 0;
}

uint8_t console_attr_at(int x, int y) {
    set_defaults();
    return on_screen(x, y) ? uint8_t(cell(x, y) >> 8) : 0;
}

// The buffer needs two bytes per cell, row by row, so 10 by 3 cells take 60 bytes. Cells off the
// screen are stored as zeros to keep the layout.
void console_save_rect(int left, int top, int right, int bottom, uint8_t* buffer) {
    set_defaults();
    for (int y = top; y <= bottom; y++)
        for (int x = left; x <= right; x++) {
            uint16_t c = on_screen(x, y) ? cell(x, y) : 0;
            *buffer++ = uint8_t(c & 0xFF);
            *buffer++ = uint8_t(c >> 8);
        }
}

void console_restore_rect(int left, int top, int right, int bottom, const uint8_t* buffer) {
    set_defaults();
    // The buffer advances for off-screen cells too, or all later cells would be shifted.
    for (int y = top; y <= bottom; y++)
        for (int x = left; x <= right; x++, buffer += 2)
            if (on_screen(x, y)) cell(x, y) = uint16_t(buffer[0] | buffer[1] << 8);
    con.dirty = true;
}

void console_save_screen(console_screen* saved) {
    saved->x = console_where_x();
    saved->y = console_where_y();
    console_save_rect(1, 1, CONSOLE_COLUMNS, CONSOLE_ROWS, saved->cells);
}

void console_restore_screen(const console_screen* saved) {
    console_restore_rect(1, 1, CONSOLE_COLUMNS, CONSOLE_ROWS, saved->cells);
    // Setting the window homes the cursor, so console_goto has to come after it.
    console_window(1, 1, CONSOLE_COLUMNS, CONSOLE_ROWS);
    console_cursor_shape(6, 7);
    console_goto(saved->x, saved->y);
    console_flush();
}

void console_cursor_shape(int start, int end) {
    set_defaults();
    (void)end; // a terminal cursor has one shape
    // Bit 0x20 of the start line hides the cursor; the 6 passed by console_restore_screen shows
    // it.
    con.cursor_visible = !(start & 0x20);
    con.dirty = true;
}

void console_flush() {
    set_defaults();
    draw(false);
}

// Returns one byte per call. An extended key takes two calls: Esc [ A gives 0 first, then 72 from
// pending_key.
int console_read_key() {
    set_defaults();
    if (con.pending_key >= 0) {
        int k = con.pending_key;
        con.pending_key = -1;
        return k;
    }
    if (!con.started || !con.terminal) {
        if (plain()) emit_line();
        // One byte per prompt; CR and LF belong to the line the answer was typed on.
        for (;;) {
            int b = con.input_ended ? -2 : terminal_read_byte(-1);
            if (b == -2) {
                con.input_ended = true;
                return 'N';
            }
            if (b != '\r' && b != '\n') return b;
        }
    }
    // The screen must be current before waiting, even if the last flush fell within the frame
    // time.
    draw(true);
    for (;;) {
        int b = terminal_read_byte(-1);
        if (b == -2) return 'N';
        if (b != 27) return b;
        // Esc alone, or the start of a key's escape sequence.
        int next = terminal_read_byte(30);
        if (next < 0) return 27;
        // Not a key sequence: Esc is returned now and the byte after it by the next call.
        if (next != '[' && next != 'O') {
            con.pending_key = next;
            return 27;
        }
        char seq[8];
        int n = 0;
        int c;
        while ((c = terminal_read_byte(30)) >= 0) {
            // Longer sequences are cut in `seq` but still read to their final byte, so that their
            // tail is not taken for typed keys.
            if (n < 7) seq[n++] = char(c);
            if (c >= 0x40 && c <= 0x7E) break;
        }
        seq[n] = 0;
        int code = 0;
        // The table leaves out the introducer, so "A" matches both Esc [ A and Esc O A.
        static const struct {
            char seq[5];
            uint8_t code;
        } keys[] = {{"A", 72},   {"B", 80},   {"C", 77},   {"D", 75},   {"H", 71},   {"F", 79},
                    {"1~", 71},  {"2~", 82},  {"3~", 83},  {"4~", 79},  {"5~", 73},  {"6~", 81},
                    {"7~", 71},  {"8~", 79},  {"P", 59},   {"Q", 60},   {"R", 61},   {"S", 62},
                    {"11~", 59}, {"12~", 60}, {"13~", 61}, {"14~", 62}, {"15~", 63}, {"17~", 64},
                    {"18~", 65}, {"19~", 66}, {"20~", 67}, {"21~", 68}};
        for (const auto& k : keys)
            if (strcmp(seq, k.seq) == 0) code = k.code;
        if (code) {
            con.pending_key = code;
            return 0;
        }
        // Unknown sequences are dropped.
    }
}

// Without a terminal this reports no key and leaves the input unread, unless one is already
// pending.
bool console_key_waiting() {
    set_defaults();
    if (con.pending_key >= 0) return true;
    if (!con.started || !con.terminal) return false;
    draw(true);
    int b = terminal_read_byte(0);
    if (b < 0) return false;
    // Put it back through the pending slot; Esc sequences are read whole by read_key.
    if (b == 27) {
        int next = terminal_read_byte(30);
        if (next < 0) {
            con.pending_key = 27;
            return true;
        }
        // Rare: a key sequence seen while only testing; treat it as a key without a code.
        while (terminal_read_byte(5) >= 0) {
        }
        (void)next;
        return false;
    }
    // read_key returns this byte first, and further tests before then report it without reading
    // more.
    con.pending_key = b;
    return true;
}

// Collects text for console_end to write once the terminal has been given up. Messages are
// appended, and what does not fit in KEPT_SIZE is dropped.
void console_keep_message(const char* text) {
    set_defaults();
    for (const char* p = text; *p && con.kept_len < KEPT_SIZE; p++) {
        // The console's "\n\r" pairs become plain line ends.
        if (*p == '\r') continue;
        con.kept[con.kept_len++] = *p;
    }
    // Ends each message with a newline so the next one starts on its own line, if there is room.
    if (con.kept_len > 0 && con.kept[con.kept_len - 1] != '\n' && con.kept_len < KEPT_SIZE)
        con.kept[con.kept_len++] = '\n';
}
