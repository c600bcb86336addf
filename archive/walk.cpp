#include "archive/walk.h"

#include "archive/size_mark.h"
#include "codec/codec.h"

#include <string.h>

int read_record(const archive_input* in, int64_t position, file_record* record) {
    if (position == in->length) return RECORD_END;
    if (position > in->length || position > int64_t(UINT32_MAX)) return RECORD_CUT;
    // The whole header in one read: the extractor reads thousands of them ahead.
    uint8_t bytes[RECORD_HEADER_SIZE];
    int32_t got = input_read_at(in, position, bytes, RECORD_HEADER_SIZE);
    if (got == 0) return RECORD_END;
    if (got < 4) return RECORD_CUT;
    // A length below the smallest record would visit this record again.
    if (get_u32(bytes) < RECORD_HEADER_SIZE) return RECORD_DAMAGED;
    if (got != RECORD_HEADER_SIZE) return RECORD_CUT;
    file_record_unpack(bytes, record);
    return RECORD_READ;
}

bool record_is_whole(const archive_input* in, int64_t position, const file_record* record) {
    return position + int64_t(record->record_length) <= in->length;
}

void walk_start(record_walk* walk, const archive_input* in, int64_t first) {
    walk->input = in;
    walk->next = first;
    walk->records = 0;
    walk->bytes = 0;
}

int walk_next(record_walk* walk, int64_t* position, file_record* record) {
    *position = walk->next;
    int got = read_record(walk->input, walk->next, record);
    if (got != RECORD_READ) return got;
    if (record_is_whole(walk->input, walk->next, record)) {
        walk->records++;
        walk->bytes += record->file_size;
    }
    walk->next += record->record_length;
    return got;
}

namespace {

enum { DOS_EXTRACTOR_SIZE = 18168 }; // the DOS extractor's image

// A DOS program: "MZ", the bytes in the last page, the number of 512-byte pages.
int64_t dos_image_size(const uint8_t* start) {
    if (!((start[0] == 'M' && start[1] == 'Z') || (start[0] == 'Z' && start[1] == 'M'))) return 0;
    uint32_t last = get_u16(start + 2), pages = get_u16(start + 4);
    if (pages == 0 || last >= 512) return 0;
    return int64_t(pages) * 512 - (last ? 512 - last : 0);
}

bool name_well_formed(const uint8_t* field) {
    if (field[0] == 0) return false;
    for (int i = 1; i < RECORD_NAME_SIZE; i++)
        if (field[i] == 0) return true;
    return false;
}

} // namespace

bool header_plausible(const archive_input* in, int64_t position) {
    uint8_t bytes[RECORD_HEADER_SIZE];
    if (!input_read_exact(in, position, bytes, ARCHIVE_HEADER_SIZE)) return false;
    archive_header h;
    archive_header_unpack(bytes, &h);
    engine_sizes sizes;
    if (!engine_plan(h.selector, &sizes)) return false;
    // The header's counts are not asked to fit what follows: a cut archive is still one,
    // and its walk says what is missing.
    int64_t first = position + ARCHIVE_HEADER_SIZE;
    if (first == in->length) return h.file_count == 0 && h.total_bytes == 0;
    if (!input_read_exact(in, first, bytes, RECORD_HEADER_SIZE)) return false;
    file_record r;
    file_record_unpack(bytes, &r);
    if (r.record_length < RECORD_HEADER_SIZE || !name_well_formed(bytes + RECORD_NAME_OFFSET))
        return false;
    if (r.method == METHOD_STORED) return r.record_length == RECORD_HEADER_SIZE + r.file_size;
    uint8_t stream[STREAM_CHECK_SIZE];
    if (r.method != METHOD_COMPRESSED || r.record_length < RECORD_HEADER_SIZE + sizeof stream)
        return false;
    // A stream header that the archive's end cut off cannot be seen, nor be wrong.
    int64_t at = first + RECORD_HEADER_SIZE;
    return at + int64_t(sizeof stream) > in->length ||
           (input_read_exact(in, at, stream, sizeof stream) &&
            decoder_check_header(stream, &sizes));
}

bool locate_archive(const archive_input* in, uint32_t hint, int64_t* position, const char** kind) {
    uint8_t start[6] = {};
    input_read_exact(in, 0, start, sizeof start);
    int64_t candidates[3] = {hint, 0, DOS_EXTRACTOR_SIZE};
    const char* kinds[3] = {"this extractor", "", "assumed: the DOS extractor's size"};
    if (int64_t dos = dos_image_size(start)) {
        candidates[1] = dos;
        kinds[1] = "DOS program";
    } else if (memcmp(start,
                      "\x7F"
                      "ELF",
                      4) == 0) {
        candidates[1] = sealed_image_size(in);
        kinds[1] = "ELF extractor";
    }
    for (int i = 0; i < 3; i++)
        if (candidates[i] > 0 && header_plausible(in, candidates[i])) {
            *position = candidates[i];
            *kind = kinds[i];
            return true;
        }
    return false;
}
