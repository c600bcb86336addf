#include "archive/data.h"

#include "codec/codec.h"
#include "dos/dos_file.h"

#include <string.h>

namespace {

// The record being read, where its next bytes lie and where they go.
const data_source* source;
const file_record* data_record;
int64_t data_position;
const data_sink* sink;
data_result* data;

// The file is written in large blocks: the decoder's areas are small, and a system call
// for each would cost more than the copy. A large area goes out as it is. (The archive is
// read ahead by its input.)
enum { BLOCK = 64 * 1024, DIRECT = BLOCK / 4 };
uint8_t out_block[BLOCK];
uint32_t out_end;

// Up to n bytes from data_position on: fewer only at the end of the archive.
int32_t read_archive(void* bytes, uint32_t n) {
    int32_t got = input_read_at(source->input, data_position, bytes, n);
    if (got > 0) data_position += got;
    return got;
}

bool flush_output() {
    bool ok = out_end == 0 || dos_write(sink->handle, out_block, out_end);
    out_end = 0;
    return ok;
}

// Takes produced bytes, at most up to file_size; false on a write error.
bool put_bytes(const uint8_t* bytes, uint32_t n) {
    uint32_t room = data_record->file_size - data->count;
    if (n > room) {
        n = room;
        data->too_long = true;
    }
    if (n == 0) return true;
    data->crc = crc16_update(bytes, n, data->crc);
    data->count += n;
    if (sink->handle < 0) return true;
    if (out_end + n > BLOCK && !flush_output()) return false;
    if (n >= DIRECT) return flush_output() && dos_write(sink->handle, bytes, n);
    memcpy(out_block + out_end, bytes, n);
    out_end += n;
    return true;
}

// Stored data: file_size bytes in blocks; an archive that ends early ends the copy.
int copy_stored() {
    uint8_t block[STORED_BLOCK];
    while (data->count < data_record->file_size) {
        uint32_t want = data_record->file_size - data->count;
        if (want > STORED_BLOCK) want = STORED_BLOCK;
        int32_t got = read_archive(block, want);
        if (got < 0) return DATA_READ_ERROR;
        if (got == 0) break;
        if (!put_bytes(block, uint32_t(got))) return DATA_WRITE_ERROR;
    }
    return DATA_DONE;
}

void report_percent(const codec_progress* progress, int* shown) {
    int percent = int(progress_percent(progress));
    if (percent == *shown) return;
    *shown = percent;
    sink->percent(percent);
}

// A compressed stream through the decoder.
int decode_stream() {
    uint8_t stream_header[STREAM_CHECK_SIZE];
    if (read_archive(stream_header, sizeof stream_header) != int32_t(sizeof stream_header))
        return DATA_BAD_HEADER;
    static codec_decoder decoder;
    progress_set_total(&decoder.progress, data_record->file_size);
    engine_sizes sizes;
    if (!decoder_check_header(stream_header, &sizes)) return DATA_BAD_HEADER;
    uint32_t size = sizes.preferred * CODEC_UNIT;
    if (size > source->block_size) size = source->block_size;
    step_area area;
    if (!decoder_init(&decoder, stream_header, source->block, size, &area)) return DATA_BAD_HEADER;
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
            if (input_ended && ++empty_deliveries > 2) return DATA_DONE;
            int32_t got = input_ended ? 0 : read_archive(area.data, area.size);
            if (got < 0) return DATA_READ_ERROR;
            if (got == 0) input_ended = true;
            count = uint32_t(got);
        } else if (result == STEP_OUTPUT_READY) {
            if (!put_bytes(area.data, area.size)) return DATA_WRITE_ERROR;
            if (data->too_long) return DATA_DONE; // more than the record says: damaged
        }
        result = decoder_step(&decoder, count, &area);
        if (sink->percent) report_percent(&decoder.progress, &shown);
        if (result == STEP_DONE) return DATA_DONE;
    }
}

} // namespace

int read_data(const data_source* from, const file_record* record, int64_t at, const data_sink* to,
              data_result* result) {
    source = from;
    data_record = record;
    data_position = at;
    sink = to;
    data = result;
    memset(result, 0, sizeof *result);
    out_end = 0;
    int got = record->method == METHOD_STORED ? copy_stored() : decode_stream();
    return got == DATA_DONE && !flush_output() ? DATA_WRITE_ERROR : got;
}

bool data_intact(const file_record* record, const data_result* result) {
    return result->crc == record->crc && result->count == record->file_size && !result->too_long;
}
