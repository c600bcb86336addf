/*
 * Serves reads by position from an archive in memory or from its file. Small file reads come out
 * of the block read ahead, and both sources then share one clipped copy.
 */
#include "archive/input.h"

#include "dos/dos_file.h"

#include <string.h>

int32_t input_read_at(const archive_input* in, int64_t position, void* out, uint32_t n) {
    if (position < 0) return -1;
    const uint8_t* from = in->bytes;
    int64_t start = 0, end = in->length;
    if (!from) {
        input_ahead* a = in->ahead;
        if (!a || n >= INPUT_AHEAD_SIZE / 2) return dos_read_at(in->handle, position, out, n);
        // The block is read again from here unless it holds all the bytes wanted.
        if (position < a->at || position + n > a->at + a->fill) {
            int32_t got = dos_read_at(in->handle, position, a->bytes, INPUT_AHEAD_SIZE);
            a->at = position;
            // A failed read leaves the block empty, so its overwritten bytes are not served later.
            a->fill = got < 0 ? 0 : uint32_t(got);
            if (got < 0) return -1;
        }
        from = a->bytes;
        start = a->at;
        end = start + a->fill;
    }
    if (position >= end) return 0;
    // With 10 bytes left, a request for 31 is cut to 10, which input_read_exact reports as false.
    if (int64_t(n) > end - position) n = uint32_t(end - position);
    memcpy(out, from + (position - start), n);
    return int32_t(n);
}

bool input_read_exact(const archive_input* in, int64_t position, void* out, uint32_t n) {
    return position >= 0 && position + n <= in->length &&
           input_read_at(in, position, out, n) == int32_t(n);
}
