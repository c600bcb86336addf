// Progress of the running engine as a share of the expected byte count.
#include "codec/progress.h"

namespace {
uint32_t expected_total;
uint32_t done_count;
} // namespace

void progress_set_total(uint32_t total) {
    expected_total = total;
}

void progress_reset() {
    done_count = 0;
}

void progress_add(uint32_t n) {
    done_count += n;
}

unsigned progress_percent() {
    if (expected_total == 0) return 100;
    uint64_t scaled = uint64_t(done_count) * 100;
    uint64_t q = scaled / expected_total;
    if (2 * (scaled % expected_total) >= expected_total) q++;
    return q > 100 ? 100 : unsigned(q);
}
