#include "balex/archive.h"
#include "balex/balex_state.h"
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

enum { MAX_FILES = 65535 }; // file_count is a 16-bit number

// The file being packed.
int source = -1;
file_record record;
uint32_t record_start;
uint32_t bytes_read;
uint32_t stream_length;

// The archive being written and the builder itself are never packed: by name, as the
// command line gives them ...
bool is_skipped(const char* path, const char* name) {
    const char* out_base = output_name;
    for (const char* p = output_name; *p; p++)
        if (*p == '\\' || *p == '/') out_base = p + 1;
    return dos_name_compare(name, output_arg) == 0 || dos_name_compare(name, own_name) == 0 ||
           dos_name_compare(path, output_arg) == 0 || dos_name_compare(name, out_base) == 0;
}

// ... and as the same files reached under other names, the archive's temporary file too.
bool is_archive_or_builder(int handle) {
    return dos_same_file_handle(output_name, handle) ||
           dos_same_file_handle("/proc/self/exe", handle) ||
           dos_same_handles(handle, output_handle);
}

bool write_record_header() {
    uint8_t bytes[RECORD_HEADER_SIZE];
    file_record_pack(&record, bytes);
    return dos_seek(output_handle, record_start) && dos_write(output_handle, bytes, sizeof bytes);
}

void close_source() {
    if (source >= 0) dos_close(source);
    source = -1;
}

bool fail(const char* message) {
    close_source();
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
            if (!dos_write(output_handle, area.data, area.size))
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
        if (!dos_write(output_handle, block, uint32_t(got)))
            return fail("\n\r Error writing to output file");
        record.crc = crc16_update(block, uint32_t(got), record.crc);
        bytes_read += uint32_t(got);
        show_operation(WRITING);
    }
    compressed_bytes += bytes_read;
    int64_t end = dos_tell(output_handle);
    if (end < 0 || end > int64_t(UINT32_MAX) || !dos_truncate(output_handle, uint32_t(end)))
        return fail("\n\r Error writing to output file");
    return true;
}

// The record's length and check value (and the size actually read, should the file have
// changed while it was packed) go into its header.
bool complete_record() {
    int64_t end = dos_tell(output_handle);
    // Records are found by 32-bit offsets: a file that grew while it was packed cannot
    // push the archive past them.
    if (end < 0 || end > int64_t(UINT32_MAX)) return fail("\n\r Error writing to output file");
    next_record_position = uint32_t(end);
    record.record_length = next_record_position - record_start;
    total_bytes += bytes_read - record.file_size;
    record.file_size = bytes_read;
    if (!write_record_header() || !dos_seek(output_handle, next_record_position))
        return fail("\n\r Error writing to output file");
    close_source();
    return true;
}

// A file that cannot be recorded: a notice, counted in the report.
bool skip(const char* format, const char* name) {
    char text[NAME_SIZE + 32];
    snprintf(text, sizeof text, format, name);
    show_notice(text);
    skipped_count++;
    return true;
}

// path is the filespec's prefix and the name, host_path the file itself.
bool pack_file(const char* path, const char* host_path, const char* name) {
    if (is_skipped(path, name)) return true;
    if (file_count >= MAX_FILES) return skip("Archive full, skipped: %s", name);
    source = dos_open_read_path(host_path);
    if (source < 0) {
        file_count++;
        show_file(name);
        return fail("\n\r Unable to open input file\n\r");
    }
    if (is_archive_or_builder(source)) {
        close_source();
        return true;
    }
    // The size field holds 32 bits, and so do the offsets of the records.
    int64_t length = dos_file_length(source);
    if (length > int64_t(UINT32_MAX)) {
        close_source();
        return skip("File too large, skipped: %s", name);
    }
    if (length < 0) length = 0;
    if (uint64_t(next_record_position) + RECORD_HEADER_SIZE + uint64_t(length) > UINT32_MAX) {
        close_source();
        return skip("Archive full, skipped: %s", name);
    }
    memset(&record, 0, sizeof record);
    if (record_name_take(name, record.name)) {
        char text[NAME_SIZE + 32];
        snprintf(text, sizeof text, "Stored as %s: %s", record.name, name);
        show_notice(text);
        renamed_count++;
    }
    file_count++;
    show_file(name);
    int attributes = dos_get_attributes_handle(source);
    record.attributes = uint16_t(attributes < 0 ? DOS_ARCHIVE : attributes);
    if (!dos_get_time(source, &record.time_stamp)) record.time_stamp = 0;
    record.file_size = uint32_t(length);
    total_bytes += record.file_size;
    record_start = next_record_position;
    record.record_length = record_start; // a placeholder until the record is complete
    record.method = METHOD_COMPRESSED;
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
        char path[NAME_SIZE * 2], host_path[sizeof find.dir + sizeof find.name];
        snprintf(path, sizeof path, "%s%s", prefix, find.name);
        if (!dos_find_path(&find, host_path, sizeof host_path)) continue;
        if (!pack_file(path, host_path, find.name)) break;
        check_exit_key();
        if (user_exit) break;
    }
    dos_find_close(&find);
}
