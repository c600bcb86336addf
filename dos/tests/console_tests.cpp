/*
 * Checks the console through its cell buffer, and its plain-line mode through a child process
 * whose output is captured. The first tests write through a window or a frame and read characters
 * and attributes back by screen position. They share one console within the process, so each sets
 * its own window and colour first and ends with the full 80 by 25 window.
 */
#include "dos/console.h"
#include "dos/terminal.h"
#include "dos/text_frame.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "testing/child_process.h"

namespace {

// Reads screen columns from and to inclusive, counted from 1 and independent of the current
// window.
std::string Row(int y, int from, int to) {
    std::string s;
    for (int x = from; x <= to; x++)
        s += char(console_char_at(x, y));
    return s;
}

TEST(Console, WindowWritingWrapsAndScrolls) {
    console_window(11, 5, 15, 6); // 5 x 2
    console_text_attr(0x70);
    console_clear_window();
    console_write("abcdefg\n\rXY");
    // "abcde" wrapped to "fg", then LF + CR scrolled the window up by one row.
    EXPECT_EQ(Row(5, 11, 15), "fg   ");
    EXPECT_EQ(Row(6, 11, 15), "XY   ");
    EXPECT_EQ(console_attr_at(12, 6), 0x70);
    // The cursor is relative to the window: "XY" fills screen columns 11 and 12, so the next
    // column, 13, is reported as 3.
    EXPECT_EQ(console_where_x(), 3);
    EXPECT_EQ(console_where_y(), 2);
    // Window position (2, 1) is screen column 12 of row 5, so "f" stays and "g" is erased.
    console_goto(2, 1);
    console_clear_eol();
    EXPECT_EQ(Row(5, 11, 15), "f    ");
    EXPECT_EQ(console_char_at(16, 5), ' '); // outside the window untouched

    // Ten cells of two bytes, character and attribute.
    uint8_t saved[10 * 2];
    console_save_rect(11, 5, 15, 6, saved);
    console_clear_window();
    console_restore_rect(11, 5, 15, 6, saved);
    EXPECT_EQ(Row(6, 11, 15), "XY   ");
    console_window(1, 1, 80, 25);
}

TEST(Console, FrameTitleAndShadow) {
    console_window(1, 1, 80, 25);
    console_text_attr(0x07);
    console_clear_window();
    console_put_cell(20, 7, 'z', 0x1F); // under the shadow: keeps its character
    // The coordinates give the inside; the border lies one cell further out, on columns 9 to 18
    // and rows 2 to 6.
    draw_frame(10, 3, 17, 5, 0x7F, "TI", "B");
    EXPECT_EQ(Row(2, 9, 18), "\xC9\xCD\xCD TI \xCD\xCD\xBB");
    EXPECT_EQ(Row(6, 9, 18), "\xC8\xCD\xCD B \xCD\xCD\xCD\xBC");
    EXPECT_EQ(console_char_at(9, 4), 0xBA);
    EXPECT_EQ(console_attr_at(18, 2), 0x7F);
    EXPECT_EQ(console_attr_at(19, 2), 0x07); // shadow starts one row below the top
    EXPECT_EQ(console_attr_at(19, 3), 0x08);
    EXPECT_EQ(console_attr_at(20, 7), 0x08);
    EXPECT_EQ(console_char_at(20, 7), 'z');
    EXPECT_EQ(console_attr_at(10, 7), 0x07); // the bottom shadow starts two columns in
    EXPECT_EQ(console_attr_at(11, 7), 0x08);
    // The frame leaves its inside as the window with the cursor at its top left, so the text lands
    // at column 10, row 3.
    console_write("in");
    EXPECT_EQ(Row(3, 10, 11), "in");
    console_window(1, 1, 80, 25);
}

TEST(Console, Cp437AsUtf8) {
    char o[4];
    struct Case {
        uint8_t ch;
        std::string want;
    } cases[] = {{'A', "A"},       {0xB0, "\u2591"}, {0xDB, "\u2588"}, {0xC9, "\u2554"},
                 {0x81, "\u00FC"}, {0x01, "\u263A"}, {0xFF, "\u00A0"}, {0x7F, "\u2302"}};
    for (const Case& c : cases)
        EXPECT_EQ(std::string(o, cp437_to_utf8(c.ch, o)), c.want);
}

// Runs body in a child whose stdin and stdout are no terminals: the plain-line console.
std::string RunPlain(const std::string& input, void (*body)()) {
    ChildOptions options;
    options.input = input;
    return RunForked(
               [body] {
                   // A body may leave through _exit, in which case the return below is not
                   // reached.
                   body();
                   return 0;
               },
               options)
        .out;
}

TEST(Console, PlainLinesAndAnswersFromStdin) {
    std::string got = RunPlain("y\r\nn", [] {
        if (console_start()) _exit(9);
        draw_frame(23, 10, 57, 15, 0x7F, "T", nullptr); // frames are not written out
        console_printf("\n\r   Total files : %d \n\r   Start [Y/N]  ", 3);
        char keys[4];
        // Takes "y"; the CR and LF behind it are not delivered as a key, so the next read gives
        // "n".
        keys[0] = char(console_read_key());
        console_clear_window();
        for (int p = 0; p <= 100; p += 50)
            console_printf("\r\r\r  %d%% complete", p);
        // Moving to column 5 after two characters has to appear as two spaces in the plain line.
        console_goto(1, 3);
        console_write("x\xB0");
        console_goto(5, 3);
        console_write("y");
        keys[1] = char(console_read_key());
        keys[2] = char(console_read_key()); // input ended: N
        keys[3] = 0;
        console_keep_message("not repeated\n\r");
        console_end();
        // Written directly after console_end, so the keys follow the console's own text in the
        // captured output.
        if (write(1, keys, 3) != 3) _exit(8);
        _exit(0);
    });
    EXPECT_EQ(got, "   Total files : 3\n"
                   "   Start [Y/N]\n"
                   "  100% complete\n"
                   "x\u2591  y\n"
                   "ynN");
}

} // namespace
