// Progress of one engine as a share of the expected byte count.
#include "codec/progress.h"

void progress_set_total(codec_progress* p, uint32_t total) {
    p->total = total;
}

unsigned progress_percent(const codec_progress* p) {
    if (p->total == 0) return 100;
    uint64_t scaled = uint64_t(p->done) * 100;
    uint64_t q = scaled / p->total;
    if (2 * (scaled % p->total) >= p->total) q++;
    return q > 100 ? 100 : unsigned(q);
}
