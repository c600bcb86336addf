#include "balex/balex.h"

#include "archive/layout.h"
#include "balex/balex_state.h"
#include "balex/verto_image.h"
#include "codec/codec.h"
#include "dos/console.h"
#include "dos/dos_file.h"
#include "dos/dos_name.h"
#include "dos/text_frame.h"
#include "suite_version.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

char own_name[NAME_SIZE];
char output_arg[NAME_SIZE];
char output_name[NAME_SIZE];
char output_path[NAME_SIZE];
char output_temp[TEMP_PATH_SIZE];
int output_handle = -1;
// In order: whatever stands under the output's name, the running program, and the temporary file.
// prepare_output fills them.
dos_file_id output_ids[3];
// Offset just behind the extractor image, where write_final_header returns with the totals.
uint32_t header_position;
uint32_t next_record_position;
uint16_t file_count;
uint32_t total_bytes;
uint32_t compressed_bytes;
int skipped_count;
int renamed_count;
uint8_t* engine_block;
size_t engine_block_size;
bool user_exit;
bool run_failed;

namespace {

enum {
    SELECTOR = 0,
    // Screen columns and rows, both ends included: 61 columns by 9 rows, so MAIN_CELLS is 549.
    MAIN_LEFT = 10,
    MAIN_TOP = 8,
    MAIN_RIGHT = 70,
    MAIN_BOTTOM = 16,
    FRAME_ATTR = 0x7F,
    TEXT_ATTR = 0x70,
    BAR_ATTR = 0x1E,
    FILL_ATTR = 0x7E,
    EXIT_FRAME_ATTR = 0x1F,
    BAR_CELLS = 20,
    MAIN_CELLS = (MAIN_RIGHT - MAIN_LEFT + 1) * (MAIN_BOTTOM - MAIN_TOP + 1),
};

const char TITLE[] = "BALEX v1.2";
const char COPYRIGHT[] = "Copyright (c) 2026 The BALEX developers";

const char* const USAGE[] = {
    "How to use BALEX:",
    " ",
    "C:\\UTIL\\BALEX C:\\TEST\\*.EXE  A:\\DRAW\\DWG\\*.PIC  B:\\ALL ",
    "|           | |           |  |               |  |     |",
    "|           | |           |  |               |  |     |",
    "|___________| |___________|  |_______________|  |_____|",
    " location       compress         compress         save",
    "    of             all              all         everything",
    "  BALEX        .EXE files       .PIC files      to b drive",
    " in this         in this          in this       as ALL.EXE",
    " directory      directory        directory",
};

// What --help adds to the usage screen: how the Linux program differs from the DOS one.
const char* const HELP_NOTES[] = {
    "* and *.* match every name, names that start with a dot too. Files whose names an",
    "archive cannot hold (longer than 12 bytes; holding \\ : * ? \" < > | or control",
    "characters; starting with a dot; equal to an earlier name but for case) are stored",
    "under a DOS short alias such as README~1.GZ, never the name of another file packed,",
    "each reported as \"Stored as README~1.GZ: NAME\".",
    "The archive is written under a temporary name and replaces OUTPUT.EXE only when it is",
    "complete; when no file matches, an existing OUTPUT.EXE is left as it was.",
    "Files are coded on every processor; BALEX_WORKERS=N sets how many at once.",
    "Exit status: 0 done; 1 a failure, a file left out or no file found; 2 too few",
    "arguments (--help and --version: 0).",
};

console_screen entry_screen;
// What the progress display shows, so that it is redrawn only when it changes.
const char* shown_operation;
// -1 equals no percentage, so the next show_progress is sure to draw.
int shown_percent = -1;

void print_usage(bool help) {
    printf("\n");
    for (const char* line : USAGE)
        printf("%s\n", line);
    printf("\n%s\n", COPYRIGHT);
    if (!help) return;
    printf("\n");
    for (const char* line : HELP_NOTES)
        printf("%s\n", line);
}

// The file name and extension of a path (after its last separator).
const char* base_name(const char* path) {
    // Without a separator the whole path is the name; a path ending in one gives an empty string.
    const char* base = path;
    for (const char* p = path; *p; p++)
        if (*p == '\\' || *p == '/') base = p + 1;
    return base;
}

// Sets the output's extension to .EXE, replacing what follows the last dot of the file name. Dots
// in directories don't count: a.b/c becomes a.b/c.EXE, and a.b/c.pic does too.
void form_output_name(const char* arg) {
    snprintf(output_arg, sizeof output_arg, "%s", arg);
    // Cut four bytes early to leave room for the extension: at most 507 characters, four more and
    // the NUL fill the 512 bytes.
    snprintf(output_name, sizeof output_name - 4, "%s", arg);
    const char* base = base_name(output_name);
    char* dot = strrchr(const_cast<char*>(base), '.');
    if (dot) *dot = 0;
    strcat(output_name, ".EXE");
}

// Changes ASCII letters only and cuts the text to fit; size must be at least 1, as the NUL is
// written in any case.
void upper_copy(char* out, size_t size, const char* in) {
    size_t i = 0;
    for (; in[i] && i + 1 < size; i++)
        out[i] = (in[i] >= 'a' && in[i] <= 'z') ? char(in[i] - 'a' + 'A') : in[i];
    out[i] = 0;
}

// Column where a text of len characters is centred in the main window.
int centre(int len) {
    // A 16-character text starts at (60 - 16) / 2 + 2 = 24. From 64 characters on the result falls
    // below 1, which put_centred corrects.
    return (60 - len) / 2 + 2;
}

void put_centred(int row, const char* text) {
    int x = centre(int(strlen(text)));
    console_goto(x < 1 ? 1 : x, row);
    console_write(text);
}

// Rows 4 and 5 messages: each starts at column 32 - length div 2.
void put_prompt_line(int row, const char* text) {
    int x = 32 - int(strlen(text)) / 2;
    console_goto(x < 1 ? 1 : x, row);
    console_write(text);
}

bool answer_yes() {
    console_flush();
    int key = console_read_key();
    // Anything but Y counts as no, so a stray key neither overwrites an output nor ends a run.
    return key == 'Y' || key == 'y';
}

void draw_layout() {
    console_text_attr(FRAME_ATTR);
    console_clear_window();
    char upper[NAME_SIZE];
    upper_copy(upper, sizeof upper, output_name);
    if (console_on_terminal()) {
        put_centred(1, "OUTPUT FILENAME ");
        console_goto(2, 3);
        console_write("INPUT FILENAME");
        console_goto(49, 3);
        console_write("FILE NUMBER");
        put_centred(5, "OPERATION");
        show_progress(0);
        put_centred(2, upper);
    }
}

bool write_placeholder_header() {
    // Zeros hold the header's place, since the totals are known only after the last file.
    archive_header header = {0, 0, SELECTOR};
    uint8_t bytes[ARCHIVE_HEADER_SIZE];
    archive_header_pack(&header, bytes);
    return dos_write(output_handle, bytes, sizeof bytes);
}

// The temporary files that killed runs left in the archive's folder go, said in one line.
void remove_stale_files() {
    char folder[NAME_SIZE];
    snprintf(folder, sizeof folder, "%s", output_path);
    char* slash = strrchr(folder, '/');
    if (slash)
        *slash = 0;
    else
        strcpy(folder, ".");
    int removed = temp_remove_stale(folder[0] ? folder : "/", "balex");
    if (removed == 0) return;
    char text[80];
    snprintf(text, sizeof text, "Removed %d temporary file%s of ended runs", removed,
             removed == 1 ? "" : "s");
    show_notice(text);
}

// Starts the archive under a temporary name beside the output with the extractor image and
// an empty archive header. False ends the run (declined or failed).
bool prepare_output() {
    char upper[NAME_SIZE], text[NAME_SIZE + 64];
    upper_copy(upper, sizeof upper, output_name);
    if (dos_exists(output_name)) {
        console_clear_window();
        snprintf(text, sizeof text, "Output file [ %s ] already exists", upper);
        put_prompt_line(4, text);
        put_prompt_line(5, "Overwrite [Y/N]");
        if (!answer_yes()) return false;
    }
    console_clear_window();
    snprintf(text, sizeof text, "Writing  %s ", output_name);
    put_prompt_line(4, text);
    console_flush();
    // A name that does not resolve is tried as written, for the system's reason.
    if (!dos_resolve(output_name, output_path, sizeof output_path, true))
        snprintf(output_path, sizeof output_path, "%s", output_name);
    output_handle = temp_create(output_path, "balex", output_temp);
    if (output_handle < 0) {
        // Not a message of the screen, but a run that ends without an archive must not
        // look like a success.
        char shown[NAME_SIZE];
        shown_name(output_name, shown, sizeof shown);
        snprintf(text, sizeof text, "\n\r Unable to create %s: %s", shown, strerror(errno));
        report_failure(text);
        return false;
    }
    bool ok = true;
    for (size_t done = 0; ok && done < verto_image_size; done += 1024) {
        size_t n = verto_image_size - done < 1024 ? verto_image_size - done : 1024;
        ok = dos_write(output_handle, verto_image + done, uint32_t(n));
    }
    int64_t position = dos_tell(output_handle);
    ok = ok && position >= 0 && write_placeholder_header();
    if (!ok) {
        report_failure("\n\r Error writing to output file");
        return false;
    }
    header_position = uint32_t(position);
    next_record_position = header_position + ARCHIVE_HEADER_SIZE;
    output_ids[0] = dos_id_of_name(output_name);
    output_ids[1] = dos_id_of_name("/proc/self/exe");
    output_ids[2] = dos_id_of_handle(output_handle);
    draw_layout();
    remove_stale_files();
    return true;
}

// The real totals into the header; then the complete archive, executable, takes the
// output's name.
bool write_final_header() {
    archive_header header = {total_bytes, file_count, SELECTOR};
    uint8_t bytes[ARCHIVE_HEADER_SIZE];
    archive_header_pack(&header, bytes);
    // The seek goes back over the placeholder; the records behind it are not touched.
    bool ok = dos_seek(output_handle, header_position) &&
              dos_write(output_handle, bytes, sizeof bytes) &&
              dos_make_executable_handle(output_handle);
    // dos_close stands first so that the handle is closed even when a step before it failed.
    ok = dos_close(output_handle) && ok;
    // Keeps discard_output from closing the handle again or discarding an archive that has its
    // final name.
    output_handle = -1;
    if (!ok) {
        report_failure("\n\r Error writing to output file");
        return false;
    }
    // Comes after the close, so the output's name never stands for a half-written archive.
    if (!temp_commit(output_temp, output_path)) {
        report_failure("\n\r Unable to open output file\n\r");
        return false;
    }
    return true;
}

void show_report() {
    char text[512];
    // Empty files only: nothing was expanded or shrunk.
    double ratio = total_bytes ? double(compressed_bytes) * 100.0 / double(total_bytes) : 100.0;
    int n = snprintf(text, sizeof text,
                     "\n\r Total files = %d \n\r Uncompressed bytes = %8lu"
                     "\n\r Compressed bytes   = %8lu"
                     "\n\r Output file is  %.2f%% of input files",
                     int(file_count), (unsigned long)total_bytes, (unsigned long)compressed_bytes,
                     ratio);
    // snprintf returns the length the text needed, even if it was cut, so n is checked before it
    // serves as an offset.
    if (skipped_count && n > 0 && size_t(n) < sizeof text)
        n += snprintf(text + n, sizeof text - size_t(n), "\n\r Skipped files      = %d",
                      skipped_count);
    if (renamed_count && n > 0 && size_t(n) < sizeof text)
        snprintf(text + n, sizeof text - size_t(n), "\n\r Renamed files = %d", renamed_count);
    console_text_attr(TEXT_ATTR);
    console_window(MAIN_LEFT, MAIN_TOP, MAIN_RIGHT, MAIN_BOTTOM);
    console_clear_window();
    console_write(text);
    console_write("\n\r\n\n Any key to exit");
    // Skips the line feed and carriage return that open the text.
    console_keep_message(text + 2);
    console_flush();
    console_read_key();
}

// After packing: the header with the totals and the report. When no file was taken, there
// is no new archive, and an old one stays as it was.
void finish_archive() {
    // The temporary file is still open here; discard_output removes it at the end of the run.
    if (file_count == 0) {
        report_failure("\n\r No files found");
        return;
    }
    if (write_final_header()) show_report();
}

// Every name the filespecs match, before any file is packed: an alias never takes the name
// of a file packed after it.
void reserve_names(char** specs, int count) {
    static match_walk walk;
    walk = {};
    walk.specs = specs;
    walk.spec_count = count;
    static char path[NAME_SIZE * 2], host_path[HOST_PATH_SIZE], name[256];
    while (next_match(&walk, path, host_path, name))
        record_name_reserve(name);
    end_walk(&walk);
}

// A run that did not complete its archive leaves nothing behind.
void discard_output() {
    // Reached on each way out of balex_run once the console is started; a negative handle means
    // the output was never opened or is already closed.
    if (output_handle < 0) return;
    dos_close(output_handle);
    output_handle = -1;
    temp_discard(output_temp);
}

} // namespace

void show_operation(const char* text) {
    // Compares addresses, not characters, so callers should pass constant strings: a reused buffer
    // with new text would count as already shown.
    if (text == shown_operation || !console_on_terminal()) return;
    shown_operation = text;
    console_goto(26, 6);
    console_write(text);
    console_flush();
}

void show_progress(unsigned percent) {
    // The limit also keeps the text within its 8 bytes and the bar within its 20 cells.
    if (percent > 100) percent = 100;
    if (int(percent) == shown_percent || !console_on_terminal()) return;
    shown_percent = int(percent);
    char text[8];
    snprintf(text, sizeof text, "%u%%", percent);
    put_centred(7, text);
    // console_put_cell gets screen positions, unlike console_goto: window column 21 and row 8
    // become column 30 and row 15.
    int x0 = MAIN_LEFT + 21 - 1, y = MAIN_TOP + 8 - 1;
    for (int i = 0; i < BAR_CELLS; i++) {
        // One cell for each full 5 percent: 47% fills 9 cells, 100% all 20.
        bool filled = i < int(percent / 5);
        console_put_cell(x0 + i, y, filled ? 0xDB : 0xB0, filled ? FILL_ATTR : BAR_ATTR);
    }
    console_flush();
}

void show_file(const char* name) {
    char shown[NAME_SIZE];
    shown_name(name, shown, sizeof shown);
    console_goto(1, 4);
    console_clear_eol();
    console_printf("  %s", shown);
    console_goto(54, 4);
    console_printf("%d", int(file_count));
    if (console_on_terminal()) {
        console_goto(29, 7);
        console_clear_eol();
        shown_percent = -1;
        shown_operation = nullptr;
        show_progress(0);
    }
}

void show_notice(const char* text) {
    // A file's name in it is shown, never obeyed: control bytes become '?'.
    char shown[NAME_SIZE + 64];
    shown_name(text, shown, sizeof shown);
    console_goto(1, 4);
    console_clear_eol();
    console_write(shown);
    console_flush();
    console_keep_message(shown);
}

void report_failure(const char* message) {
    console_write(message);
    console_flush();
    console_keep_message(message);
    // Only marks the run; the caller still has to stop its own work and return.
    run_failed = true;
}

void check_exit_key() {
    if (!console_key_waiting()) return;
    // 27 is Esc; any other waiting key is consumed and dropped.
    if (console_read_key() != 27) return;
    uint8_t interior[MAIN_CELLS * 2];
    // Saved before the box is drawn over it, and put back only when the answer is no.
    console_save_rect(MAIN_LEFT, MAIN_TOP, MAIN_RIGHT, MAIN_BOTTOM, interior);
    draw_frame(20, 9, 39, 11, EXIT_FRAME_ATTR, nullptr, nullptr);
    console_text_attr(BAR_ATTR);
    console_clear_window();
    console_write("\n\r Exit BALEX  [Y/N] ");
    console_text_attr(TEXT_ATTR);
    // Back to the main window before the answer is read, because both outcomes go on to draw with
    // positions relative to it.
    console_window(MAIN_LEFT, MAIN_TOP, MAIN_RIGHT, MAIN_BOTTOM);
    if (answer_yes()) {
        user_exit = true;
        return;
    }
    console_restore_rect(MAIN_LEFT, MAIN_TOP, MAIN_RIGHT, MAIN_BOTTOM, interior);
    console_flush();
}

int balex_run(int argc, char** argv) {
    if (argc >= 2 && strcmp(argv[1], "--help") == 0) {
        print_usage(true);
        return 0;
    }
    if (argc >= 2 && strcmp(argv[1], "--version") == 0) {
        printf("balex %s\n", SUITE_VERSION);
        return 0;
    }
    if (argc < 3) {
        print_usage(false);
        return 2;
    }
    record_names_reset();
    reserve_names(argv + 1, argc - 2);
    snprintf(own_name, sizeof own_name, "%s", base_name(argv[0]));
    console_start();
    console_save_screen(&entry_screen);
    console_cursor_shape(0x20, 0);
    draw_frame(MAIN_LEFT, MAIN_TOP, MAIN_RIGHT, MAIN_BOTTOM, FRAME_ATTR, TITLE, COPYRIGHT);
    console_text_attr(TEXT_ATTR);
    console_clear_window();
    form_output_name(argv[argc - 1]);
    if (prepare_output()) {
        engine_sizes sizes;
        if (engine_plan(SELECTOR, &sizes)) {
            // the fast size searches sooner for the same matches; the preferred size will do
            for (uint32_t units : {sizes.fast, sizes.preferred}) {
                engine_block_size = size_t(units) * CODEC_UNIT;
                engine_block = static_cast<uint8_t*>(malloc(engine_block_size));
                if (engine_block) break;
            }
        }
        if (!engine_block) {
            report_failure(" Unable to allocate memory");
        } else {
            static match_walk walk;
            walk.specs = argv + 1;
            walk.spec_count = argc - 2;
            int workers = worker_count();
            if (workers > 1)
                pack_in_parallel(&walk, workers);
            else
                pack_one_by_one(&walk);
            free(engine_block);
            engine_block = nullptr;
            if (!run_failed) finish_archive();
        }
    }
    discard_output();
    if (!run_failed) console_restore_screen(&entry_screen);
    console_end();
    // A file left out (too large, the archive full) is a failure too: the archive does not
    // hold what was asked for.
    return run_failed || skipped_count ? 1 : 0;
}
