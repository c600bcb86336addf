// The extractor's messages and questions: in its window on the screen, as plain lines when
// it does not run on a terminal, or, when quiet, one line per problem on stderr.
#include "dos/console.h"
#include "dos/text_format.h"
#include "verto/verto_state.h"

#include <stdarg.h>
#include <unistd.h>

namespace {

// Turns a format and a name into text, with the name made fit to show, and picks the place for it
// from quiet and console_on_terminal. Reports set run_failed themselves, so their callers need
// not; notes leave it alone. Questions return the decision as a bool, and the caller acts on it.
enum { LINE_SIZE = 600, WINDOW_WIDTH = 35, TEXT_SIZE = 128 };

// write may take only part of the text, so the rest is offered again; an error drops what is left.
void write_all(int fd, const char* p, int n) {
    while (n > 0) {
        ssize_t r = write(fd, p, size_t(n));
        if (r <= 0) return;
        p += r;
        n -= int(r);
    }
}

// The message with the name as it may be shown.
int format_message(char* text, int size, const char* format, const char* name) {
    // 520 bytes for the name leave 80 of a full line for the message's own words.
    char shown[LINE_SIZE - 80];
    shown_name(name, shown, sizeof shown);
    return text_format(text, size, format, shown);
}

} // namespace

void print_line(int fd, const char* format, ...) {
    char text[LINE_SIZE];
    va_list args;
    va_start(args, format);
    // One byte is held back for the line end. n serves as an index, so it must be the length
    // stored, not the length wanted.
    int n = text_vformat(text, sizeof text - 1, format, args);
    va_end(args);
    text[n++] = '\n';
    write_all(fd, text, n);
}

void print_name_line(const char* format, const char* name) {
    char text[LINE_SIZE - 1];
    format_message(text, sizeof text, format, name);
    // Passed through "%s", so that a percent sign in the name is not read as a format.
    print_line(2, "%s", text);
}

void note_line(const char* format, const char* name) {
    if (!console_on_terminal()) return print_name_line(format, name);
    char text[TEXT_SIZE];
    format_message(text, sizeof text, format, name);
    console_keep_message(text);
}

void show_centred(const char* format, const char* name) {
    char text[128];
    int len = format_message(text, sizeof text, format, name);
    int x = 19 - len / 2;
    // A longer text than the window's messages starts further left rather than wrap.
    int visible = len;
    while (visible > 0 && (text[visible - 1] == '\r' || text[visible - 1] == '\n'))
        visible--;
    // A text of 35 columns would start at 2 and end at 36; it is moved to column 1.
    if (x + visible - 1 > WINDOW_WIDTH) x = WINDOW_WIDTH + 1 - visible;
    console_goto(x < 1 ? 1 : x, 3);
    console_write(text);
    console_flush();
}

void report_problem(const char* format, const char* name) {
    run_failed = true;
    char text[128];
    format_message(text, sizeof text, format, name);
    if (quiet) {
        print_line(2, "%s", text);
        return;
    }
    console_clear_window();
    show_centred("%s", text);
    console_keep_message(text);
}

void report_fatal(const char* format, const char* name) {
    run_failed = run_fatal = true;
    char text[128];
    format_message(text, sizeof text, format, name);
    if (quiet) {
        print_line(2, "%s", text);
        return;
    }
    // As plain lines, not behind the percentage on its line.
    if (!console_on_terminal()) console_write("\n");
    console_write(text);
    console_flush();
    console_keep_message(text);
}

bool answer_yes() {
    int key = console_read_key();
    // Whatever else console_read_key returns counts as no.
    return key == 'Y' || key == 'y';
}

bool ask_overwrite(const char* name) {
    // Tested before assume_yes, so with both options given an existing file stays.
    if (no_overwrite) {
        note_line("%s exists, not replaced", name);
        return false;
    }
    if (assume_yes) return true;
    if (quiet) {
        char text[128];
        format_message(text, sizeof text, "%s already exists. Overwrite [Y/N]", name);
        print_line(2, "%s", text);
        return answer_yes();
    }
    console_clear_window();
    show_centred("%s already exists", name);
    console_write("\n\r           Overwrite [Y/N] ");
    return answer_yes();
}

bool ask_keep_corrupted(const char* name) {
    // Assumed consent does not extend to damaged data: the answer is no, and extract_record
    // discards the file and stops.
    if (assume_yes) {
        report_problem("Corrupted data in %s", name);
        return false;
    }
    char text[128];
    format_message(text, sizeof text, "Corrupted data in %s", name);
    if (quiet) {
        print_line(2, "%s. Continue [Y/N]", text);
        return answer_yes();
    }
    console_clear_window();
    show_centred("%s", text);
    console_write("\n\r          Continue [Y/N]");
    console_keep_message(text);
    return answer_yes();
}

void acknowledge() {
    // Waits for a key so that the message can be read before the next record clears the window; a
    // run without questions must not wait.
    if (!quiet && !assume_yes) console_read_key();
}
