/*
 * Keeps this program's sealed size behind a mark, and finds the same mark in the image at the
 * front of an archive by scanning overlapping blocks.
 */
#include "archive/size_mark.h"

#include "archive/layout.h"

#include <string.h>

// Volatile, so that the size is read from the image at run time and not taken as the zeros written
// here.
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
    SCAN_LIMIT = 1 << 20, // an extractor's image is far smaller
    BLOCK = 4096,
};

} // namespace

int64_t sealed_image_size(const archive_input* in) {
    uint8_t mark[VERTO_MARK_SIZE];
    for (int i = 0; i < VERTO_MARK_SIZE; i++)
        mark[i] = verto_size_mark[i];
    uint8_t block[int(BLOCK) + int(VERTO_MARK_SIZE) + 4];
    // One byte less than mark and size together: a pair split between blocks is found whole in the
    // next pass, and none is tested twice.
    const int keep = VERTO_MARK_SIZE + 3;
    int have = 0;
    for (int64_t base = 0; base < SCAN_LIMIT && base < in->length;) {
        int32_t got = input_read_at(in, base + have, block + have, BLOCK);
        if (got <= 0) return 0;
        int n = have + got;
        for (int i = 0; i + VERTO_MARK_SIZE + 4 <= n; i++) {
            if (memcmp(block + i, mark, VERTO_MARK_SIZE) != 0) continue;
            int64_t size = get_u32(block + i + VERTO_MARK_SIZE);
            // A mark at offset 1000 needs a size of at least 1012; otherwise the search goes on.
            if (size >= base + i + VERTO_MARK_SIZE + 4 && size <= in->length) return size;
        }
        if (n <= keep) return 0;
        memmove(block, block + n - keep, keep);
        // After a first full block base is 4085 and have 11, so the next read starts at 4096.
        base += n - keep;
        have = keep;
    }
    return 0;
}
