#include "verto/verto.h"

#include "codec/codec.h"
#include "dos/console.h"
#include "dos/dos_file.h"
#include "dos/text_format.h"
#include "dos/text_frame.h"

#include <string.h>

int archive_handle = -1;
int64_t archive_length;
uint8_t* decoder_block;
uint32_t decoder_block_size;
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
    TITLE_SIZE = 64,
    DESTINATION_SIZE = 512,
};

char title[TITLE_SIZE];
char destination[DESTINATION_SIZE];
console_screen entry_screen;

// The program's name without directory and extension.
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

bool read_archive_header(uint32_t image_size, archive_header* header) {
    uint8_t bytes[ARCHIVE_HEADER_SIZE];
    if (!dos_seek(archive_handle, image_size)) return false;
    if (dos_read(archive_handle, bytes, sizeof bytes) != int32_t(sizeof bytes)) return false;
    archive_header_unpack(bytes, header);
    return true;
}

// The decoder's memory: as much as the encoder planned for the archive's selector. It is
// reserved statically (the plan of the largest window) so that the program needs no
// allocator.
enum { DECODER_MEMORY = 11872 * CODEC_UNIT };
alignas(16) uint8_t decoder_memory[DECODER_MEMORY];

bool obtain_decoder_block(unsigned selector) {
    engine_sizes sizes;
    if (!engine_plan(selector, &sizes)) return false;
    decoder_block = decoder_memory;
    decoder_block_size = sizes.preferred * CODEC_UNIT;
    if (decoder_block_size > DECODER_MEMORY) decoder_block_size = DECODER_MEMORY;
    return true;
}

bool ask_start(const archive_header& header) {
    draw_frame(WINDOW_LEFT, WINDOW_TOP, WINDOW_RIGHT, WINDOW_BOTTOM, FRAME_ATTR, title, nullptr);
    console_text_attr(TEXT_ATTR);
    console_clear_window();
    console_printf("\n\r   Total files : %u \n\r   Total bytes : %lu\n\r   Destination : %s\n\r"
                   "   Start expanding [Y/N]  ",
                   unsigned(header.file_count), (unsigned long)header.total_bytes, destination);
    return answer_yes();
}

void show_end() {
    char text[64];
    console_clear_window();
    text_format(text, sizeof text, "Decompressed %d files", int(extracted_count));
    show_centred("%s", text);
    console_goto(1, 6);
    console_write("Any key to exit!");
    console_keep_message(text);
    console_read_key();
}

} // namespace

void show_centred(const char* format, const char* name) {
    // A name from the archive is shown, never obeyed: control bytes become '?'.
    char shown[32];
    int n = 0;
    for (; name[n] && n < int(sizeof shown) - 1; n++)
        shown[n] = (uint8_t(name[n]) < 0x20 || name[n] == 0x7F) ? '?' : name[n];
    shown[n] = 0;
    char text[128];
    int len = text_format(text, sizeof text, format, shown);
    int x = 19 - len / 2;
    console_goto(x < 1 ? 1 : x, 3);
    console_write(text);
    console_flush();
}

bool answer_yes() {
    int key = console_read_key();
    return key == 'Y' || key == 'y';
}

void report_fatal(const char* message) {
    console_write(message);
    console_flush();
    console_keep_message(message);
    run_failed = run_fatal = true;
}

int verto_run(const char* title_path, const char* archive_path, uint32_t image_size) {
    extracted_count = 0;
    run_failed = run_fatal = false;
    derive_title(title_path);
    archive_handle = dos_open_read(archive_path);
    if (archive_handle < 0) return 1;
    archive_length = dos_file_length(archive_handle);
    console_start();
    console_save_screen(&entry_screen);
    archive_header header;
    if (!read_archive_header(image_size, &header)) {
        // No archive behind the program (or an unreadable one).
        report_fatal("Error reading from input file");
        console_restore_screen(&entry_screen);
        return 1;
    }
    if (!obtain_decoder_block(header.selector)) {
        console_restore_screen(&entry_screen);
        return 1;
    }
    if (!dos_current_directory(destination, sizeof destination)) strcpy(destination, "?");
    if (ask_start(header)) {
        console_cursor_shape(0x20, 0);
        int64_t position = image_size + int64_t(ARCHIVE_HEADER_SIZE);
        uint32_t length = 0;
        int result = extract_record(position, &length);
        if (result == EXTRACT_GO_ON) {
            while (result == EXTRACT_GO_ON) {
                position += length;
                result = extract_record(position, &length);
            }
            if (!run_fatal) show_end();
        }
    }
    console_restore_screen(&entry_screen);
    dos_close(archive_handle);
    archive_handle = -1;
    decoder_block = nullptr;
    return run_failed ? 1 : 0;
}
