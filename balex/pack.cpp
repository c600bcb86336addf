#include "balex/balex.h"

#include "balex/archive.h"
#include "codec/codec.h"
#include "dos/console.h"
#include "dos/dos_file.h"
#include "dos/dos_find.h"
#include "dos/dos_name.h"

#include <stdio.h>
#include <string.h>

namespace {

const char SEARCHING[] = " SEARCHING ";
const char READING[] = "  READING  ";
const char COMPRESSING[] = "COMPRESSING";
const char WRITING[] = "  WRITING  ";

// The file being packed.
int source = -1;
int output = -1;
file_record record;
uint32_t record_start;
uint32_t bytes_read;
uint32_t stream_length;

// The archive being written and the builder itself are never packed.
bool is_skipped(const char* path, const char* name) {
    const char* out_base = output_name;
    for (const char* p = output_name; *p; p++)
        if (*p == '\\' || *p == '/') out_base = p + 1;
    if (dos_name_compare(name, output_arg) == 0 || dos_name_compare(name, own_name) == 0 ||
        dos_name_compare(path, output_arg) == 0 || dos_name_compare(name, out_base) == 0)
        return true;
    // The same files reached under other names.
    return dos_same_file(path, output_name) || dos_same_file(path, "/proc/self/exe");
}

bool write_record_header() {
    uint8_t bytes[RECORD_HEADER_SIZE];
    file_record_pack(&record, bytes);
    return dos_seek(output, record_start) && dos_write(output, bytes, sizeof bytes);
}

void close_files() {
    if (source >= 0) dos_close(source);
    if (output >= 0) dos_close(output);
    source = output = -1;
}

bool fail(const char* message) {
    close_files();
    report_failure(message);
    return false;
}

// Feeds the file to the encoder and writes its stream behind the record header.
bool compress_stream() {
    static codec_encoder encoder;
    progress_set_total(&encoder.progress, record.file_size);
    step_area area;
    if (!encoder_init(&encoder, 0, engine_block, engine_block_size, &area))
        return fail("\n\r Compression system error\n\r");
    int result = STEP_NEED_INPUT;
    for (;;) {
        uint32_t n = 0;
        if (result == STEP_NEED_INPUT) {
            show_operation(READING);
            int32_t got = dos_read(source, area.data, area.size);
            if (got < 0) return fail("\n\r Error reading from input file");
            n = uint32_t(got);
            record.crc = crc16_update(area.data, n, record.crc);
            bytes_read += n;
        } else if (result == STEP_OUTPUT_READY) {
            show_operation(WRITING);
            if (!dos_write(output, area.data, area.size))
                return fail("\n\r Error writing to output file");
            compressed_bytes += area.size;
            stream_length += area.size;
        }
        show_operation(COMPRESSING);
        result = encoder_step(&encoder, n, &area);
        show_progress(progress_percent(&encoder.progress));
        if (result == STEP_DONE) return true;
    }
}

// The stream came out longer than the file: the file's bytes are stored instead.
bool store_file() {
    compressed_bytes -= stream_length;
    record.method = METHOD_STORED;
    record.crc = 0;
    bytes_read = 0;
    if (!dos_seek(source, 0) || !write_record_header())
        return fail("\n\r Error writing to output file");
    uint8_t block[STORED_BLOCK];
    for (;;) {
        int32_t got = dos_read(source, block, sizeof block);
        if (got < 0) return fail("\n\r Error reading from input file");
        if (got == 0) break;
        if (!dos_write(output, block, uint32_t(got)))
            return fail("\n\r Error writing to output file");
        record.crc = crc16_update(block, uint32_t(got), record.crc);
        bytes_read += uint32_t(got);
        show_operation(WRITING);
    }
    compressed_bytes += bytes_read;
    int64_t end = dos_tell(output);
    if (end < 0 || !dos_truncate(output, uint32_t(end)))
        return fail("\n\r Error writing to output file");
    return true;
}

// The record's length and check value (and the size actually read, should the file have
// changed while it was packed) go into its header.
bool complete_record() {
    int64_t end = dos_tell(output);
    if (end < 0) return fail("\n\r Error writing to output file");
    next_record_position = uint32_t(end);
    record.record_length = next_record_position - record_start;
    total_bytes += bytes_read - record.file_size;
    record.file_size = bytes_read;
    if (!write_record_header()) return fail("\n\r Error writing to output file");
    dos_close(source);
    source = -1;
    bool closed = dos_close(output);
    output = -1;
    if (!closed) return fail("\n\r Error writing to output file");
    return true;
}

// A file that cannot be recorded: a notice on row 4, kept for the normal screen too.
bool skip(const char* format, const char* name) {
    char text[NAME_SIZE + 32];
    snprintf(text, sizeof text, format, name);
    console_goto(1, 4);
    console_clear_eol();
    console_write(text);
    console_flush();
    console_keep_message(text);
    skipped_count++;
    return true;
}

bool pack_file(const char* path, const char* name) {
    if (is_skipped(path, name)) return true;
    // The name field holds 12 characters, the size field 32 bits: other files cannot be
    // recorded.
    if (strlen(name) > RECORD_NAME_SIZE - 1) return skip("Name too long, skipped: %s", name);
    source = dos_open_read(path);
    if (source < 0) {
        file_count++;
        show_file(name);
        return fail("\n\r Unable to open input file\n\r");
    }
    if (dos_file_length(source) > int64_t(UINT32_MAX)) {
        close_files();
        return skip("File too large, skipped: %s", name);
    }
    file_count++;
    show_file(name);
    memset(&record, 0, sizeof record);
    int attributes = dos_get_attributes(path);
    record.attributes = uint16_t(attributes < 0 ? DOS_ARCHIVE : attributes);
    if (!dos_get_time(source, &record.time_stamp)) record.time_stamp = 0;
    output = dos_open_write(output_name);
    if (output < 0) return fail("\n\r Unable to open output file\n\r");
    int64_t length = dos_file_length(source);
    record.file_size = length < 0 ? 0 : uint32_t(length);
    total_bytes += record.file_size;
    record_start = next_record_position;
    record.record_length = record_start; // a placeholder until the record is complete
    record.method = METHOD_COMPRESSED;
    snprintf(record.name, sizeof record.name, "%s", name);
    bytes_read = stream_length = 0;
    if (!write_record_header()) return fail("\n\r Error writing to output file");
    if (!compress_stream()) return false;
    if (stream_length > bytes_read && !store_file()) return false;
    return complete_record();
}

} // namespace

void search_and_pack(const char* filespec) {
    // The drive and directory of the filespec prefix every match.
    char prefix[NAME_SIZE];
    size_t cut = 0;
    for (size_t i = 0; filespec[i]; i++)
        if (filespec[i] == '\\' || filespec[i] == '/' || (i == 1 && filespec[i] == ':'))
            cut = i + 1;
    if (cut >= sizeof prefix) return;
    memcpy(prefix, filespec, cut);
    prefix[cut] = 0;

    dos_find find;
    for (bool found = dos_find_first(filespec, &find); found; found = dos_find_next(&find)) {
        show_operation(SEARCHING);
        char path[NAME_SIZE * 2];
        snprintf(path, sizeof path, "%s%s", prefix, find.name);
        if (!pack_file(path, find.name)) break;
        check_exit_key();
        if (user_exit) break;
    }
    dos_find_close(&find);
}
