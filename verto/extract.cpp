#include "verto/verto.h"

#include "codec/codec.h"
#include "dos/console.h"
#include "dos/dos_file.h"
#include "dos/dos_name.h"

#include <string.h>

namespace {

enum { PATH_SIZE = 256 };

// The file being extracted.
file_record record;
char path[PATH_SIZE];
int out_handle = -1;
uint16_t crc;
uint32_t written;
bool too_long; // the data gave more bytes than file_size

// A name that names exactly one entry of the current directory: no path, no drive, not
// the directory itself or its parent.
bool name_is_safe(const char* name) {
    if (!name[0] || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
    if (strchr(name, '/') || strchr(name, '\\')) return false;
    return name[1] != ':';
}

void refuse_unsafe_name() {
    console_clear_window();
    show_centred("Unsafe file name in archive: %s", record.name);
    console_read_key();
    run_failed = true;
}

// Creates the file, replacing an existing entry when the user agrees. Reports whether the
// record goes on to be extracted; *stop is set when the walk must end.
bool create_file(bool* stop) {
    *stop = false;
    if (!dos_resolve(record.name, path, PATH_SIZE, true)) {
        run_failed = *stop = true;
        return false;
    }
    if (dos_exists(path)) {
        console_clear_window();
        show_centred("%s already exists", record.name);
        console_write("\n\r           Overwrite [Y/N] ");
        if (!answer_yes()) return false;
        // The entry itself is replaced: a link is not followed, a read-only file goes.
        dos_delete(path);
    }
    out_handle = dos_create_new_path(path);
    if (out_handle < 0) {
        run_failed = *stop = true;
        return false;
    }
    return true;
}

// Writes decoded or copied bytes, at most up to file_size.
bool put_bytes(const uint8_t* bytes, uint32_t n) {
    uint32_t room = record.file_size - written;
    if (n > room) {
        n = room;
        too_long = true;
    }
    if (n == 0) return true;
    if (!dos_write(out_handle, bytes, n)) {
        report_fatal("Error writing to output file");
        return false;
    }
    crc = crc16_update(bytes, n, crc);
    written += n;
    return true;
}

// Stored data: file_size bytes in blocks; an archive that ends early ends the copy.
void copy_stored() {
    uint8_t block[STORED_BLOCK];
    while (written < record.file_size) {
        uint32_t want = record.file_size - written;
        if (want > STORED_BLOCK) want = STORED_BLOCK;
        int32_t got = dos_read(archive_handle, block, want);
        if (got < 0) {
            report_fatal("Error reading from input file");
            return;
        }
        if (got == 0 || !put_bytes(block, uint32_t(got))) return;
    }
}

void show_percent(const codec_progress* progress, int* shown) {
    int percent = int(progress_percent(progress));
    if (percent == *shown) return;
    *shown = percent;
    console_printf("\r\r\r           %d%% complete", percent);
    console_flush();
}

// A compressed stream through the decoder. False when its header cannot be decoded.
bool decode_stream() {
    uint8_t header[STREAM_CHECK_SIZE];
    if (dos_read(archive_handle, header, sizeof header) != int32_t(sizeof header)) return false;
    static codec_decoder decoder;
    progress_set_total(&decoder.progress, record.file_size);
    engine_sizes sizes;
    if (!decoder_check_header(header, &sizes)) return false;
    uint32_t size = sizes.preferred * CODEC_UNIT;
    if (size > decoder_block_size) size = decoder_block_size;
    step_area area;
    if (!decoder_init(&decoder, header, decoder_block, size, &area)) return false;
    int shown = -1;
    bool input_ended = false;
    int empty_deliveries = 0;
    int result = STEP_NEED_INPUT;
    for (;;) {
        uint32_t count = 0;
        if (result == STEP_NEED_INPUT) {
            // The stream may be followed by other records: the decoder stops at its end
            // symbol. After the end of the archive it gets empty deliveries, and a decoder
            // that still asks for more is given up on.
            if (input_ended && ++empty_deliveries > 2) return true;
            int32_t got = input_ended ? 0 : dos_read(archive_handle, area.data, area.size);
            if (got < 0) {
                report_fatal("Error reading from input file");
                return true;
            }
            if (got == 0) input_ended = true;
            count = uint32_t(got);
        } else if (result == STEP_OUTPUT_READY) {
            if (!put_bytes(area.data, area.size)) return true;
            if (too_long) return true; // more than the record says: damaged
        }
        result = decoder_step(&decoder, count, &area);
        show_percent(&decoder.progress, &shown);
        if (result == STEP_DONE) return true;
    }
}

void discard_file() {
    dos_close(out_handle);
    out_handle = -1;
    dos_delete(path);
}

} // namespace

int extract_record(int64_t position, uint32_t* record_length) {
    *record_length = 0;
    // A position past the end comes from a damaged length.
    if (position > archive_length || !dos_seek(archive_handle, uint32_t(position))) {
        run_failed = true;
        return EXTRACT_STOP;
    }
    uint8_t bytes[RECORD_HEADER_SIZE];
    int32_t got = dos_read(archive_handle, bytes, 4);
    if (got == 0) return EXTRACT_STOP; // no more records
    if (got < 4 || dos_eof(archive_handle)) {
        run_failed = true;
        return EXTRACT_STOP;
    }
    // A length below the smallest record would visit this record again.
    if (get_u32(bytes) < RECORD_HEADER_SIZE) {
        run_failed = true;
        return EXTRACT_STOP;
    }
    got = dos_read(archive_handle, bytes + 4, RECORD_HEADER_SIZE - 4);
    if (got != RECORD_HEADER_SIZE - 4) {
        run_failed = true;
        return EXTRACT_STOP;
    }
    file_record_unpack(bytes, &record);
    *record_length = record.record_length;
    if (!name_is_safe(record.name)) {
        refuse_unsafe_name();
        return EXTRACT_GO_ON;
    }
    bool stop;
    if (!create_file(&stop)) return stop ? EXTRACT_STOP : EXTRACT_GO_ON;

    console_clear_window();
    show_centred(record.method == METHOD_STORED ? "Writing %s\r\n" : "Decompressing %s\r\n",
                 record.name);
    crc = 0;
    written = 0;
    too_long = false;
    if (record.method == METHOD_STORED) {
        copy_stored();
    } else if (!decode_stream()) {
        run_failed = true;
        discard_file();
        return EXTRACT_STOP;
    }
    if (run_fatal) {
        discard_file();
        return EXTRACT_STOP;
    }
    if (crc != record.crc || written != record.file_size || too_long) {
        console_clear_window();
        show_centred("Corrupted data in %s", record.name);
        console_write("\n\r          Continue [Y/N]");
        if (!answer_yes()) {
            discard_file();
            run_failed = true;
            return EXTRACT_STOP;
        }
    }
    extracted_count++;
    dos_set_time(out_handle, record.time_stamp);
    dos_close(out_handle);
    out_handle = -1;
    dos_set_attributes(path, record.attributes);
    return EXTRACT_GO_ON;
}
