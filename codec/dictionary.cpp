// Bucket, group and chain walks of the encoder's dictionary.
#include "codec/dictionary.h"

#include "codec/short_matches.h"

#include <string.h>

namespace {

// Whether string a sorts before b when their comparison stopped at length.
inline bool sorts_before(const uint8_t* a, const uint8_t* b, uint32_t length, uint32_t limit) {
    // Strings that agree up to limit count as a before b, so a new position goes ahead of an older
    // equal one; testing limit first also avoids reading a[length] there.
    return limit <= length || a[length] < b[length];
}

} // namespace

void dict_reset(dictionary* d) {
    static_assert(DICT_EMPTY == 0xFFFF, "every byte of an empty entry is 0xFF");
    memset(d->buckets, 0xFF, sizeof(uint16_t) << d->bucket_bits);
    if (d->pair_last == nullptr) return;
    memset(d->pair_last, 0xFF, sizeof(uint16_t) * PAIR_ENTRIES);
    memset(d->triple_head, 0xFF, sizeof(uint16_t) << TRIPLE_BITS);
}

dict_match dict_insert(dictionary* d, uint32_t limit) {
    uint16_t* a = d->link_a;
    uint16_t* b = d->link_b;
    const uint32_t node = d->newest_node;
    const uint8_t* s = bytes_at(d, d->newest);
    dict_match cand = {0, 0};
    // Position newest - H used this same node, so dict_remove must have unlinked it first, or
    // clearing the links would cut a live chain.
    a[node] = DICT_EMPTY;
    b[node] = DICT_EMPTY;

    uint16_t* link = &d->buckets[bucket_of(d, s)];
    const unsigned key = key_of(s);
    uint32_t g, gpos;
    for (;;) {
        g = *link;
        if (g == DICT_EMPTY) {
            *link = uint16_t(node); // a new group at the end (or the bucket's only one)
            return cand;
        }
        gpos = position_of(d, g);
        unsigned k = key_of(bytes_at(d, gpos));
        if (k == key) break;
        if (k > key) {
            a[node] = uint16_t(g);
            *link = uint16_t(node);
            return cand;
        }
        link = &a[g];
    }

    const uint8_t* gs = bytes_at(d, gpos);
    uint32_t length = extend(s, gs, 2, limit);
    cand.position = gpos;
    cand.length = length;
    if (sorts_before(s, gs, length, limit)) {
        // As the new head, s takes over the link to the next group, and g's link_a changes meaning
        // to the prefix length shared with s.
        a[node] = a[g];
        b[node] = uint16_t(g);
        a[g] = uint16_t(length);
        *link = uint16_t(node);
        return cand;
    }

    uint32_t q = g;
    for (;;) {
        uint32_t r = b[q];
        if (r == DICT_EMPTY) {
            b[q] = uint16_t(node);
            a[node] = uint16_t(length);
            return cand;
        }
        uint32_t stored = a[r];
        // r leaves q earlier than s does, so s goes between them and r's length stays right:
        // "abce" between "abcd" and "abx" stores 3, and "abx" keeps 2.
        if (stored < length) {
            b[q] = uint16_t(node);
            b[node] = uint16_t(r);
            a[node] = uint16_t(length);
            return cand;
        }
        // A stored length above length means r agrees with q where s already sorted after q, so s
        // passes r without reading its bytes.
        if (stored == length) {
            uint32_t rpos = position_of(d, r);
            const uint8_t* rs = bytes_at(d, rpos);
            uint32_t with_r = length;
            bool before;
            if (s[length] != rs[length]) {
                before = s[length] < rs[length];
            } else {
                with_r = extend(s, rs, length + 1, limit);
                cand.position = rpos;
                cand.length = with_r;
                before = sorts_before(s, rs, with_r, limit);
            }
            if (before) {
                b[q] = uint16_t(node);
                b[node] = uint16_t(r);
                a[node] = uint16_t(length);
                a[r] = uint16_t(with_r);
                return cand;
            }
            length = with_r;
        }
        q = r;
    }
}

// Walks the chain from m until a stored prefix falls below m.length, since no later member can
// share more; the highest position gives the shortest distance.
uint32_t dict_refine(const dictionary* d, dict_match m) {
    uint32_t best = m.position;
    uint32_t x = best % d->window;
    for (;;) {
        uint32_t r = d->link_b[x];
        if (r == DICT_EMPTY || d->link_a[r] < m.length) return best;
        // The newest position is already inserted and may sit in this run; as a match it would
        // have distance 0.
        if (r != d->newest_node) {
            uint32_t rpos = position_of(d, r);
            if (rpos > best) best = rpos;
        }
        x = r;
    }
}

void dict_remove(dictionary* d, uint32_t w, uint32_t limit) {
    uint16_t* a = d->link_a;
    uint16_t* b = d->link_b;
    const uint32_t wnode = w % d->window;
    const uint8_t* ws = bytes_at(d, w);
    uint16_t* link = &d->buckets[bucket_of(d, ws)];
    const unsigned key = key_of(ws);
    uint32_t h;
    for (;;) {
        h = *link;
        if (h == DICT_EMPTY) return;
        // Tested before position_of, because w shares its node with newest and would be translated
        // to the newest position.
        if (h == wnode) {
            // w heads its group: its successor takes over, or the group goes.
            uint32_t s = b[h];
            if (s != DICT_EMPTY) {
                a[s] = a[h];
                *link = uint16_t(s);
            } else {
                *link = a[h];
            }
            return;
        }
        unsigned k = key_of(bytes_at(d, position_of(d, h)));
        if (k == key) break;
        if (k > key) return;
        link = &a[h];
    }
    uint32_t q = h;
    for (;;) {
        uint32_t r = b[q];
        if (r == DICT_EMPTY) return;
        if (r == wnode) break;
        q = r;
    }
    uint32_t s = b[wnode];
    b[q] = uint16_t(s);
    // s now follows q, so its prefix is measured again: removing "abca" between "abaa" and "abcd"
    // lowers the length of "abcd" from 3 to 2.
    if (s != DICT_EMPTY) {
        const uint8_t* qs = bytes_at(d, position_of(d, q));
        const uint8_t* ss = bytes_at(d, position_of(d, s));
        a[s] = uint16_t(extend(ss, qs, 2, limit));
    }
}
