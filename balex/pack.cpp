// Packing one file: the checks that decide whether it is taken, the coding of its bytes,
// and its record around them. With one worker the file is coded straight into the archive
// (packing.cpp runs several at once and writes their records in the same order).
#include "archive/layout.h"
#include "balex/balex_state.h"
#include "codec/codec.h"
#include "dos/console.h"
#include "dos/dos_file.h"
#include "dos/dos_find.h"
#include "dos/dos_name.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace {

const char SEARCHING[] = " SEARCHING ";
const char READING[] = "  READING  ";
const char COMPRESSING[] = "COMPRESSING";
const char WRITING[] = "  WRITING  ";

enum {
    MAX_FILES = 65535, // file_count is a 16-bit number
    COPY_BLOCK = 65536,
};

// The file whose record is being written (its match owns the handle).
int source = -1;
file_record record;
// The name of the file being packed, as found.
char packing_name[256];
uint32_t record_start;
uint32_t found_size; // the file's size when it was opened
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

// ... and as the same files reached under other names (output_ids), the archive's
// temporary file too.
bool is_archive_or_builder(const dos_file_id& id) {
    for (const dos_file_id& skipped : output_ids)
        if (dos_same_id(id, skipped)) return true;
    return false;
}

bool write_record_header() {
    uint8_t bytes[RECORD_HEADER_SIZE];
    file_record_pack(&record, bytes);
    return dos_seek(output_handle, record_start) && dos_write(output_handle, bytes, sizeof bytes);
}

bool fail(const char* message) {
    report_failure(message);
    return false;
}

// A file that cannot be recorded: a notice, counted in the report.
bool skip(const char* format, const char* name) {
    char text[NAME_SIZE + 32];
    snprintf(text, sizeof text, format, name);
    show_notice(text);
    skipped_count++;
    return false;
}

// The record's length (its end as an offset: records are found by 32-bit offsets, so a
// file that grew while it was packed cannot push the archive past them), and the size
// actually read, should the file have changed while it was packed.
bool note_record_end(int64_t end) {
    if (end < 0 || end > int64_t(UINT32_MAX)) return false;
    next_record_position = uint32_t(end);
    record.record_length = next_record_position - record_start;
    total_bytes += bytes_read - record.file_size;
    record.file_size = bytes_read;
    return true;
}

// Reads stop at the size the file had when it was opened: a file cut meanwhile ends early,
// and the archive holds what was read.
void notice_change() {
    if (bytes_read == found_size) return;
    char text[sizeof packing_name + 32];
    snprintf(text, sizeof text, "Changed while packing: %s", packing_name);
    show_notice(text);
}

// The stream came out longer than the file: the file's bytes are stored instead, behind
// the record's header, which is then completed. RECORD_UNWRITTEN when the archive could
// not take them.
int store_file() {
    compressed_bytes -= stream_length;
    record.method = METHOD_STORED;
    record.crc = 0;
    bytes_read = 0;
    if (!write_record_header()) return RECORD_UNWRITTEN;
    uint8_t block[STORED_BLOCK];
    for (;;) {
        int32_t got = dos_read_at(source, bytes_read, block, sizeof block);
        if (got < 0) {
            fail("\n\r Error reading from input file");
            return RECORD_FAILED;
        }
        if (got == 0) break;
        if (!dos_write(output_handle, block, uint32_t(got))) return RECORD_UNWRITTEN;
        record.crc = crc16_update(block, uint32_t(got), record.crc);
        bytes_read += uint32_t(got);
        show_operation(WRITING);
    }
    compressed_bytes += bytes_read;
    // a stream spilt into the archive may lie behind
    const int64_t end = dos_tell(output_handle);
    if (!note_record_end(end) || !dos_truncate(output_handle, uint32_t(end)) ||
        !write_record_header() || !dos_seek(output_handle, next_record_position))
        return RECORD_UNWRITTEN;
    return RECORD_DONE;
}

// The long stream of a worker: its temporary file, behind the room for the header.
bool copy_spilled(const stream_sink& stream) {
    static uint8_t block[COPY_BLOCK];
    int64_t at = RECORD_HEADER_SIZE;
    for (uint32_t left = stream_length; left > 0;) {
        int32_t got = dos_read_at(stream.handle, at, block,
                                  left < uint32_t(COPY_BLOCK) ? left : uint32_t(COPY_BLOCK));
        if (got <= 0 || !dos_write(output_handle, block, uint32_t(got))) return false;
        left -= uint32_t(got);
        at += got;
    }
    return true;
}

// The complete header and the coded stream at the record's place. A stream in memory goes
// in with its header in one write; one in the archive already gets its header; one in a
// temporary file follows its header. False when the archive cannot take them.
bool put_coded_record(stream_sink* stream) {
    if (!note_record_end(int64_t(record_start) + RECORD_HEADER_SIZE + stream_length)) return false;
    uint8_t header[RECORD_HEADER_SIZE];
    file_record_pack(&record, header);
    if (!stream->spilled) {
        memcpy(stream->held, header, sizeof header);
        return dos_write(output_handle, stream->held, stream->held_size);
    }
    if (stream->handle == output_handle)
        return write_record_header() && dos_seek(output_handle, next_record_position);
    return dos_write(output_handle, header, sizeof header) && copy_spilled(*stream);
}

// Makes stream a sink in size bytes of memory for the stream of the record begun last.
void hold_stream(stream_sink* stream, uint8_t* memory, uint32_t size) {
    start_stream_sink(stream, memory, size);
    // what a stream spilt into the archive leaves before it until the record is complete
    file_record_pack(&record, memory);
}

// The one-worker way: the file's stream, with room for the header before it, in memory,
// then, when it is long, behind that room in the archive.
void code_here() {
    static codec_encoder encoder;
    static uint8_t held[HELD_STREAM];
    static stream_sink archive;
    hold_stream(&archive, held, sizeof held);
    archive.handle = output_handle;
    encode_result coded;
    int result = encode_file(source, &archive, &encoder, engine_block, engine_block_size,
                             record.file_size, &coded, nullptr);
    if (end_record(result, coded, &archive) == RECORD_UNWRITTEN)
        fail("\n\r Error writing to output file");
}

// Puts the bytes of a stream into its sink.
bool sink_put(stream_sink* sink, const uint8_t* bytes, uint32_t n) {
    if (!sink->spilled) {
        if (sink->room - sink->held_size >= n) {
            memcpy(sink->held + sink->held_size, bytes, n);
            sink->held_size += n;
            return true;
        }
        if (sink->handle < 0) sink->handle = temp_create(output_path, "balex", sink->temp);
        if (sink->handle < 0 || !dos_write(sink->handle, sink->held, sink->held_size)) return false;
        sink->spilled = true;
    }
    return dos_write(sink->handle, bytes, n);
}

void pack_here(const file_match& match) {
    if (begin_record(match)) code_here();
}

} // namespace

void start_stream_sink(stream_sink* stream, uint8_t* memory, uint32_t size) {
    *stream = {memory, RECORD_HEADER_SIZE, size, -1, false, {}};
    memset(memory, 0, RECORD_HEADER_SIZE);
}

void recode_here() {
    if (!dos_truncate(output_handle, record_start) || !dos_seek(output_handle, record_start)) {
        fail("\n\r Error writing to output file");
        return;
    }
    code_here();
}

void pack_match(const file_match& match) {
    if (admit_match(match)) pack_here(match);
}

void open_match(const char* path, const char* host_path, const char* name, file_match* match) {
    snprintf(match->path, sizeof match->path, "%s", path);
    snprintf(match->name, sizeof match->name, "%s", name);
    match->source = -1;
    match->length = 0;
    match->facts = {-1, {}, 0, DOS_ARCHIVE};
    // The temporary files of these programs (this run's own among them) are never packed.
    if (is_skipped(path, name) || temp_is_temporary(name)) {
        match->kind = MATCH_ITSELF;
        return;
    }
    match->source = dos_open_read_path(host_path);
    if (match->source < 0) {
        match->kind = errno == ENOENT || dos_refused_as_no_file() ? MATCH_GONE : MATCH_UNREADABLE;
        return;
    }
    dos_facts_of_handle(match->source, &match->facts);
    match->length = match->facts.length < 0 ? 0 : match->facts.length;
    // The size field holds 32 bits, and so do the offsets of the records.
    match->kind = is_archive_or_builder(match->facts.id) ? MATCH_ITSELF
                  : match->length > int64_t(UINT32_MAX)  ? MATCH_TOO_LARGE
                                                         : MATCH_FILE;
    if (match->kind != MATCH_FILE) {
        dos_close(match->source);
        match->source = -1;
    }
}

void close_match(file_match* match) {
    if (match->source >= 0) dos_close(match->source);
    match->source = -1;
}

bool admit_match(const file_match& m) {
    // In the order the checks met a file as it was found.
    if (m.kind == MATCH_ITSELF) return false;
    if (file_count >= MAX_FILES) return skip("Archive full, skipped: %s", m.name);
    if (m.kind == MATCH_UNREADABLE) {
        file_count++;
        show_file(m.name);
        return fail("\n\r Unable to open input file\n\r");
    }
    if (m.kind == MATCH_TOO_LARGE) return skip("File too large, skipped: %s", m.name);
    if (m.kind == MATCH_GONE) return skip("No longer a file, left out: %s", m.name);
    if (uint64_t(next_record_position) + RECORD_HEADER_SIZE + uint64_t(m.length) > UINT32_MAX)
        return skip("Archive full, skipped: %s", m.name);
    return true;
}

bool begin_record(const file_match& m) {
    source = m.source;
    memset(&record, 0, sizeof record);
    if (record_name_take(m.name, record.name)) {
        char text[NAME_SIZE + 32];
        snprintf(text, sizeof text, "Stored as %s: %s", record.name, m.name);
        show_notice(text);
        renamed_count++;
    }
    file_count++;
    show_file(m.name);
    snprintf(packing_name, sizeof packing_name, "%s", m.name);
    record.attributes = uint16_t(m.facts.attributes);
    record.time_stamp = m.facts.time_stamp;
    record.file_size = found_size = uint32_t(m.length);
    total_bytes += record.file_size;
    record_start = next_record_position;
    record.record_length = record_start; // a placeholder until the record is complete
    record.method = METHOD_COMPRESSED;
    bytes_read = stream_length = 0;
    return true;
}

int end_record(int result, const encode_result& coded, stream_sink* stream) {
    const char* failure = result == ENCODE_SYSTEM_ERROR ? "\n\r Compression system error\n\r"
                          : result == ENCODE_READ_ERROR ? "\n\r Error reading from input file"
                          : result != ENCODE_OK         ? "\n\r Error writing to output file"
                                                        : nullptr;
    if (failure != nullptr) {
        fail(failure);
        return RECORD_FAILED;
    }
    // as the record was begun, should the archive not take it
    const file_record begun = record;
    const uint32_t next = next_record_position, total = total_bytes, compressed = compressed_bytes;
    record.crc = coded.crc;
    bytes_read = coded.bytes_read;
    stream_length = coded.stream_length;
    compressed_bytes += stream_length;
    const int done = stream_length > bytes_read ? store_file()
                     : put_coded_record(stream) ? RECORD_DONE
                                                : RECORD_UNWRITTEN;
    if (done == RECORD_DONE) notice_change();
    if (done == RECORD_UNWRITTEN) {
        record = begun;
        next_record_position = next;
        total_bytes = total;
        compressed_bytes = compressed;
    }
    return done;
}

int encode_file(int from, stream_sink* to, codec_encoder* encoder, uint8_t* block,
                size_t block_size, uint32_t length, encode_result* coded, encode_watch* watch) {
    memset(coded, 0, sizeof *coded);
    bool on_screen = watch == nullptr;
    progress_set_total(&encoder->progress, length);
    step_area area;
    if (!encoder_init(encoder, 0, block, block_size, &area)) return ENCODE_SYSTEM_ERROR;
    int result = STEP_NEED_INPUT;
    for (;;) {
        uint32_t n = 0;
        if (result == STEP_NEED_INPUT) {
            if (on_screen) show_operation(READING);
            int32_t got = dos_read_at(from, coded->bytes_read, area.data, area.size);
            if (got < 0) return ENCODE_READ_ERROR;
            n = uint32_t(got);
            coded->crc = crc16_update(area.data, n, coded->crc);
            coded->bytes_read += n;
        } else if (result == STEP_OUTPUT_READY) {
            if (on_screen) show_operation(WRITING);
            if (!sink_put(to, area.data, area.size)) return ENCODE_WRITE_ERROR;
            coded->stream_length += area.size;
        }
        if (on_screen) show_operation(COMPRESSING);
        result = encoder_step(encoder, n, &area);
        unsigned percent = progress_percent(&encoder->progress);
        if (on_screen) {
            show_progress(percent);
        } else {
            watch->percent.store(int(percent), std::memory_order_relaxed);
            if (watch->cancel.load(std::memory_order_relaxed)) return ENCODE_CANCELLED;
        }
        if (result == STEP_DONE) return ENCODE_OK;
    }
}

bool next_match(match_walk* walk, char* path, char* host_path, char* name) {
    for (;;) {
        if (!walk->searching) {
            if (walk->next_spec >= walk->spec_count) return false;
            const char* filespec = walk->specs[walk->next_spec++];
            // The drive and directory of the filespec prefix every match.
            size_t cut = 0;
            for (size_t i = 0; filespec[i]; i++)
                if (filespec[i] == '\\' || filespec[i] == '/' || (i == 1 && filespec[i] == ':'))
                    cut = i + 1;
            if (cut >= sizeof walk->prefix) continue;
            memcpy(walk->prefix, filespec, cut);
            walk->prefix[cut] = 0;
            walk->searching = dos_find_first(filespec, &walk->find);
        } else {
            walk->searching = dos_find_next(&walk->find);
        }
        if (!walk->searching) continue;
        snprintf(path, NAME_SIZE * 2, "%s%s", walk->prefix, walk->find.name);
        snprintf(name, 256, "%s", walk->find.name);
        if (dos_find_path(&walk->find, host_path, HOST_PATH_SIZE)) return true;
    }
}

void end_walk(match_walk* walk) {
    if (walk->searching) dos_find_close(&walk->find);
    walk->searching = false;
}

void pack_one_by_one(match_walk* walk) {
    char path[NAME_SIZE * 2], host_path[HOST_PATH_SIZE], name[256];
    while (!user_exit && !run_failed && next_match(walk, path, host_path, name)) {
        show_operation(SEARCHING);
        static file_match match;
        open_match(path, host_path, name, &match);
        pack_match(match);
        close_match(&match);
        if (run_failed) break;
        check_exit_key();
    }
    end_walk(walk);
}
