#include "archive/input.h"

#include "dos/dos_file.h"

#include <string.h>

int32_t input_read_at(const archive_input* in, int64_t position, void* out, uint32_t n) {
    if (position < 0) return -1;
    if (!in->bytes) return dos_read_at(in->handle, position, out, n);
    if (position >= in->length) return 0;
    if (int64_t(n) > in->length - position) n = uint32_t(in->length - position);
    memcpy(out, in->bytes + position, n);
    return int32_t(n);
}

bool input_read_exact(const archive_input* in, int64_t position, void* out, uint32_t n) {
    return position >= 0 && position + n <= in->length &&
           input_read_at(in, position, out, n) == int32_t(n);
}
