// The extractor's main sequence: the archive header behind the program image, the start
// window and its question, the walk over the records, the end screen.
#include "verto/verto.h"

#include "codec/codec.h"
#include "dos/console.h"
#include "dos/dos_file.h"
#include "dos/dos_name.h"
#include "dos/temp_file.h"
#include "dos/text_format.h"
#include "dos/text_frame.h"
#include "verto/verto_state.h"

#include <string.h>

char title[TITLE_SIZE];
namespace {
// The archive's file is read through a block read ahead.
input_ahead archive_ahead;
} // namespace

archive_input archive = {-1, nullptr, 0, &archive_ahead};
archive_header header;
int64_t header_position;
data_source reading = {&archive, nullptr, 0};
record_walk walk;
uint16_t extracted_count;
bool run_failed;
bool run_fatal;

namespace {

enum {
    WINDOW_LEFT = 23,
    WINDOW_TOP = 10,
    WINDOW_RIGHT = 57,
    WINDOW_BOTTOM = 15,
    FRAME_ATTR = 0x7F,
    TEXT_ATTR = 0x70,
    DESTINATION_SIZE = 512,
    DESTINATION_COLUMN = 17, // "   Destination : "

    PROBLEM_SIZE = 80,
};

char destination[DESTINATION_SIZE];
console_screen entry_screen;
// Why the walk ended early, shown on the end screen.
char end_problem[PROBLEM_SIZE];

// The decoder's memory: as much as the encoder planned for the archive's selector. It is
// reserved statically (the plan of the largest window) so that the program needs no
// allocator.
alignas(16) uint8_t decoder_memory[CODEC_DECODER_MEMORY];

// When the destination lacks room for the archive's files: a line on row 6 of the start
// window (or on stderr), after which the user may still go on.
void warn_free_space() {
    int64_t free = dos_free_space(".");
    if (free < 0 || free >= int64_t(header.total_bytes)) return;
    if (quiet) {
        print_line(2, "Not enough space in %s: %lu bytes needed, %lu free", destination,
                   (unsigned long)header.total_bytes, (unsigned long)free);
        return;
    }
    console_goto(1, 6);
    console_printf("  Not enough space: %lu KB free", (unsigned long)(free / 1024));
    console_goto(1, 1);
}

bool ask_start() {
    if (quiet) {
        warn_free_space();
        return true;
    }
    draw_frame(WINDOW_LEFT, WINDOW_TOP, WINDOW_RIGHT, WINDOW_BOTTOM, FRAME_ATTR, title, nullptr);
    console_text_attr(TEXT_ATTR);
    console_clear_window();
    warn_free_space();
    // In the window a long destination keeps its end, behind "...", inside the frame.
    const char* shown = destination;
    int len = int(strlen(shown)), room = WINDOW_RIGHT - WINDOW_LEFT + 1 - DESTINATION_COLUMN;
    bool cut = console_on_terminal() && len > room;
    if (cut) shown += len - (room - 3);
    console_printf("\n\r   Total files : %u \n\r   Total bytes : %lu\n\r   Destination : %s%s\n\r"
                   "   Start expanding [Y/N]  ",
                   unsigned(header.file_count), (unsigned long)header.total_bytes, cut ? "..." : "",
                   shown);
    if (assume_yes) {
        console_flush();
        return true;
    }
    return answer_yes();
}

void show_end() {
    if (quiet) return;
    char text[64];
    console_clear_window();
    text_format(text, sizeof text, "Decompressed %d files", int(extracted_count));
    show_centred("%s", text);
    if (end_problem[0]) {
        console_goto(1, 4);
        console_write(end_problem);
    }
    console_goto(1, 6);
    console_write("Any key to exit!");
    console_keep_message(text);
    if (end_problem[0]) console_keep_message(end_problem);
    if (assume_yes)
        console_flush();
    else
        console_read_key();
}

// The walk reached the end of the records: fewer than the header counts is a failure.
void check_complete(bool show_now) {
    if (archive_complete(end_problem, sizeof end_problem)) return;
    run_failed = true;
    if (quiet)
        print_line(2, "%s", end_problem);
    else if (show_now)
        report_problem("%s", end_problem);
}

// The temporary files that killed runs left in the destination go, said in one line.
void remove_stale_files() {
    char count[12];
    int removed = temp_remove_stale(".", "verto");
    text_format(count, sizeof count, "%d", removed);
    if (removed) note_line("Removed %s temporary file(s) of ended runs", count);
}

void walk_records() {
    walk_start(&walk, &archive, header_position + ARCHIVE_HEADER_SIZE);
    parallel_start();
    int result = extract_record();
    // The first record decides whether there is an end screen at all.
    bool first_went_on = result == EXTRACT_GO_ON;
    while (result == EXTRACT_GO_ON)
        result = extract_record();
    parallel_end();
    if (result == EXTRACT_END) check_complete(!first_went_on);
    if (first_went_on && !run_fatal) show_end();
}

} // namespace

void reset_run() {
    archive = {-1, nullptr, 0, &archive_ahead};
    archive_ahead.fill = 0;
    memset(&header, 0, sizeof header);
    header_position = 0;
    reading = {&archive, nullptr, 0};
    walk_start(&walk, &archive, 0);
    extracted_count = 0;
    run_failed = run_fatal = false;
    end_problem[0] = 0;
}

void derive_title(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
    int n = 0;
    while (base[n] && n < TITLE_SIZE - 1)
        n++;
    for (int i = n - 1; i > 0; i--)
        if (base[i] == '.') {
            n = i;
            break;
        }
    memcpy(title, base, size_t(n));
    title[n] = 0;
}

bool read_archive_header(int64_t position) {
    uint8_t bytes[ARCHIVE_HEADER_SIZE];
    if (position > int64_t(UINT32_MAX) ||
        !input_read_exact(&archive, position, bytes, sizeof bytes))
        return false;
    archive_header_unpack(bytes, &header);
    header_position = position;
    return true;
}

bool obtain_decoder_block(unsigned selector) {
    engine_sizes sizes;
    if (!engine_plan(selector, &sizes)) return false;
    reading.block = decoder_memory;
    reading.block_size = sizes.preferred * CODEC_UNIT;
    if (reading.block_size > CODEC_DECODER_MEMORY) reading.block_size = CODEC_DECODER_MEMORY;
    return true;
}

void close_archive() {
    if (archive.handle >= 0) dos_close(archive.handle);
    archive.handle = -1;
    reading.block = nullptr;
}

int expand_archive() {
    if (!quiet) {
        console_start();
        console_save_screen(&entry_screen);
    }
    if (!read_archive_header(header_position)) {
        // No archive behind the program (or an unreadable one).
        report_fatal("No archive behind this program%s", "");
    } else if (!obtain_decoder_block(header.selector)) {
        char number[12];
        text_format(number, sizeof number, "%u", unsigned(header.selector));
        report_fatal("Archive header names an unknown window selector: %s", number);
    } else {
        // The folder as the user named it, or as the system shows it.
        if (target)
            shown_name(target, destination, sizeof destination);
        else if (!dos_host_directory(destination, sizeof destination))
            strcpy(destination, "?");
        if (ask_start()) {
            if (!quiet) console_cursor_shape(0x20, 0);
            if (!to_stdout) remove_stale_files();
            dos_listing_start();
            walk_records();
            dos_listing_end();
            if (!names_all_matched()) run_failed = true;
        }
    }
    if (!quiet) console_restore_screen(&entry_screen);
    return run_failed ? 1 : 0;
}

int verto_run(const char* title_path, const char* archive_path, uint32_t image_size) {
    reset_run();
    quiet = assume_yes = false;
    derive_title(title_path);
    archive.handle = dos_open_read(archive_path);
    if (archive.handle < 0) return 1;
    archive.length = dos_file_length(archive.handle);
    header_position = image_size;
    int status = expand_archive();
    close_archive();
    return status;
}
