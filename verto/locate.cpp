// Finding the archive header of another archive behind its program image. An archive is a
// program followed by the header and the records: a DOS extractor (an MZ program whose
// header gives its size in 512-byte pages) or this extractor (an ELF program whose size is
// sealed behind its size mark). What is found there must look like an archive before it
// is used: an image of another kind, or no archive at all, is refused.
#include "codec/codec.h"
#include "dos/dos_file.h"
#include "verto/size_mark.h"
#include "verto/verto_state.h"

#include <string.h>

extern "C" volatile const unsigned char verto_size_mark[VERTO_MARK_SIZE + 4]
    __attribute__((used)) = {VERTO_MARK_BYTES, 0, 0, 0, 0};

uint32_t sealed_size() {
    uint32_t size = 0;
    for (int i = 0; i < 4; i++)
        size |= uint32_t(verto_size_mark[VERTO_MARK_SIZE + i]) << (8 * i);
    return size;
}

namespace {

enum {
    DOS_EXTRACTOR_SIZE = 18168, // the DOS extractor's image
    SCAN_LIMIT = 1 << 20,       // an extractor's image is far smaller
    BLOCK = 4096,
};

bool read_at(int64_t position, void* bytes, uint32_t n) {
    return position >= 0 && position + n <= archive_length &&
           dos_seek(archive_handle, uint32_t(position)) &&
           dos_read(archive_handle, bytes, n) == int32_t(n);
}

// A DOS program: "MZ", the bytes in the last page, the number of 512-byte pages.
int64_t dos_image_size(const uint8_t* start) {
    if (!((start[0] == 'M' && start[1] == 'Z') || (start[0] == 'Z' && start[1] == 'M'))) return 0;
    uint32_t last = get_u16(start + 2), pages = get_u16(start + 4);
    if (pages == 0 || last >= 512) return 0;
    return int64_t(pages) * 512 - (last ? 512 - last : 0);
}

// An extractor of ours: the size behind the first size mark that leads past the mark.
int64_t sealed_image_size() {
    uint8_t mark[VERTO_MARK_SIZE];
    for (int i = 0; i < VERTO_MARK_SIZE; i++)
        mark[i] = verto_size_mark[i];
    uint8_t block[int(BLOCK) + int(VERTO_MARK_SIZE) + 4];
    const int keep = VERTO_MARK_SIZE + 3;
    int have = 0;
    for (int64_t base = 0; base < SCAN_LIMIT && base < archive_length;) {
        int32_t got = dos_seek(archive_handle, uint32_t(base + have))
                          ? dos_read(archive_handle, block + have, BLOCK)
                          : -1;
        if (got <= 0) return 0;
        int n = have + got;
        for (int i = 0; i + VERTO_MARK_SIZE + 4 <= n; i++) {
            if (memcmp(block + i, mark, VERTO_MARK_SIZE) != 0) continue;
            int64_t size = get_u32(block + i + VERTO_MARK_SIZE);
            if (size >= base + i + VERTO_MARK_SIZE + 4 && size <= archive_length) return size;
        }
        if (n <= keep) return 0;
        memmove(block, block + n - keep, keep);
        base += n - keep;
        have = keep;
    }
    return 0;
}

bool name_well_formed(const uint8_t* field) {
    if (field[0] == 0) return false;
    for (int i = 1; i < RECORD_NAME_SIZE; i++)
        if (field[i] == 0) return true;
    return false;
}

} // namespace

bool header_plausible(int64_t position) {
    uint8_t bytes[RECORD_HEADER_SIZE];
    if (!read_at(position, bytes, ARCHIVE_HEADER_SIZE)) return false;
    archive_header h;
    archive_header_unpack(bytes, &h);
    engine_sizes sizes;
    if (!engine_plan(h.selector, &sizes)) return false;
    int64_t first = position + ARCHIVE_HEADER_SIZE;
    // Every counted file needs a record of 31 bytes at least.
    if (int64_t(h.file_count) * RECORD_HEADER_SIZE > archive_length - first) return false;
    if (first == archive_length) return h.file_count == 0 && h.total_bytes == 0;
    if (!read_at(first, bytes, RECORD_HEADER_SIZE)) return false;
    file_record r;
    file_record_unpack(bytes, &r);
    if (r.record_length < RECORD_HEADER_SIZE || first + r.record_length > archive_length)
        return false;
    if (!name_well_formed(bytes + RECORD_NAME_OFFSET)) return false;
    if (r.method == METHOD_STORED) return r.record_length == RECORD_HEADER_SIZE + r.file_size;
    uint8_t stream[STREAM_CHECK_SIZE];
    return r.method == METHOD_COMPRESSED && r.record_length >= RECORD_HEADER_SIZE + sizeof stream &&
           read_at(first + RECORD_HEADER_SIZE, stream, sizeof stream) &&
           decoder_check_header(stream, &sizes);
}

bool locate_archive(uint32_t hint, int64_t* position, const char** kind) {
    uint8_t start[6] = {};
    read_at(0, start, sizeof start);
    int64_t candidates[3] = {hint, 0, DOS_EXTRACTOR_SIZE};
    const char* kinds[3] = {"this extractor", "", "assumed: the DOS extractor's size"};
    if (int64_t dos = dos_image_size(start)) {
        candidates[1] = dos;
        kinds[1] = "DOS program";
    } else if (memcmp(start,
                      "\x7F"
                      "ELF",
                      4) == 0) {
        candidates[1] = sealed_image_size();
        kinds[1] = "ELF extractor";
    }
    for (int i = 0; i < 3; i++)
        if (candidates[i] > 0 && header_plausible(candidates[i])) {
            *position = candidates[i];
            *kind = kinds[i];
            return true;
        }
    return false;
}
