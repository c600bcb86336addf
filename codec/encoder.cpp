// The encoding engine: an LZ77 search over the window through the dictionary, tokens coded
// with the adaptive model, input and output through areas of the caller's memory block.
#include "codec/codec.h"

#include <string.h>

#include "codec/dictionary.h"
#include "codec/layout.h"
#include "codec/match_tree.h"
#include "codec/model.h"
#include "codec/plan.h"
#include "codec/progress.h"
#include "codec/short_matches.h"

namespace {

enum {
    OUTPUT_RESERVE = 64,    // free output bytes below which a token ends the step
    SHORT_INPUT = 4096,     // inputs up to this size take a small bucket table
    SHORT_FOUR_BYTES = 512, // from this size on a short input takes four-byte buckets
    LITERAL_BITS_LIMIT = 7, // a match must cost fewer bits per byte it covers
};

// ---- bit output ----

inline void put_bits(codec_encoder* e, uint64_t bits, unsigned count) {
    e->bit_buffer |= bits << e->bit_count;
    e->bit_count += count;
    while (e->bit_count >= 8) {
        e->output[e->output_fill++] = uint8_t(e->bit_buffer);
        e->bit_buffer >>= 8;
        e->bit_count -= 8;
    }
}

// A value's count (at most 16) low bits, most significant first.
inline void put_msb_first(codec_encoder* e, uint32_t value, unsigned count) {
    uint32_t r = uint32_t(reversed_bytes.entry[value & 0xFF]) << 8 |
                 reversed_bytes.entry[(value >> 8) & 0xFF];
    put_bits(e, r >> (16 - count), count);
}

void put_code(codec_encoder* e, unsigned symbol, model_code_bits code) {
    if (code.length <= 32) {
        put_bits(e, code.bits, code.length);
    } else if (code.length <= 64) {
        put_bits(e, code.bits & 0xFFFFFFFFu, 32);
        put_bits(e, code.bits >> 32, code.length - 32);
    } else {
        uint16_t path[MODEL_SLOTS];
        unsigned length = model_code_slots(&e->tree, symbol, path);
        while (length--)
            put_bits(e, (path[length] & 1) ^ 1, 1);
    }
}

void code_symbol(codec_encoder* e, unsigned symbol) {
    model_code_bits code;
    if (model_code_update(&e->tree, symbol, &code)) {
        put_code(e, symbol, code);
        return;
    }
    put_code(e, symbol, model_code(&e->tree, symbol));
    model_update(&e->tree, symbol);
}

inline unsigned log2_floor(uint32_t v) {
    return 31 - __builtin_clz(v);
}

// Codes a match when it costs fewer than 7 bits per byte; false when the literal is better.
bool try_match(codec_encoder* e, uint32_t length, uint32_t distance) {
    unsigned c = log2_floor(distance), k = log2_floor(length - 1);
    // Every code is at least one bit long, so a match whose extra bits alone reach the
    // limit is rejected without climbing the tree for its code (far pairs, mostly).
    if ((c + k + 1) / length >= LITERAL_BITS_LIMIT) return false;
    unsigned symbol = MODEL_FIRST_MATCH + c * e->tree.width + k;
    // bits / length >= 7 exactly when the code is at least 7 * length - c - k bits long:
    // a climb that stops there tells without the whole code (deep, rarely coded symbols).
    if (model_code_reaches(&e->tree, symbol, LITERAL_BITS_LIMIT * length - c - k)) return false;
    code_symbol(e, symbol);
    put_msb_first(e, distance, c);
    put_msb_first(e, length - 1, k);
    return true;
}

// Codes the match or the literal at p (not covered) from the candidate m; returns whether
// a match was coded.
inline bool code_token(codec_encoder* e, uint32_t p, dict_match m, uint32_t match_position,
                       const uint8_t* s) {
    if (m.length >= 2) {
        uint32_t distance = p - match_position;
        if (try_match(e, m.length, distance)) {
            // the positions it covers agree with those a distance back to its end
            dict_learn_hint(&e->dict, p, distance, m.length);
            e->covered = m.length - 1;
            e->skipped = m.length > distance ? m.length - distance - 1 : 0;
            return true;
        }
    }
    code_symbol(e, s[0]);
    return false;
}

// The normal phase with the match tree: positions up to stop, each with L bytes buffered.
// Returns whether a token left the output buffer nearly full (the step hands it out).
bool code_normal_positions(codec_encoder* e, uint32_t stop) {
    dictionary* d = &e->dict;
    const uint32_t history = e->history;
    uint32_t p = e->next;
    bool full = false;
    for (; p <= stop && !full; p++, dict_advance(d)) {
        if (p - e->oldest >= history) {
            tree_evict(d, e->oldest, d->newest_node);
            e->oldest++;
        }
        const uint8_t* s = e->input + (p - e->base);
        if (e->covered > 0) {
            e->covered--;
            if (e->skipped > 0) {
                e->skipped--;
            } else if (s[0] != s[1]) {
                // the next position with it when that is inserted too
                if (e->covered > 0 && p < stop && s[1] != s[2]) {
                    const bool evict = p + 1 - e->oldest >= history;
                    if (tree_add_two(d, CODEC_MAX_LENGTH, evict ? e->oldest : NO_POSITION)) {
                        e->covered--;
                        e->oldest += evict;
                        p++;
                        dict_advance(d);
                        continue;
                    }
                }
                tree_add(d, CODEC_MAX_LENGTH);
            }
            continue;
        }
        model_grow(&e->tree, p - e->oldest);
        const dict_match m = tree_insert(d, CODEC_MAX_LENGTH, CODEC_MAX_LENGTH);
        code_token(e, p, m, m.position, s);
        full = e->output_size - e->output_fill <= OUTPUT_RESERVE;
    }
    progress_add(&e->progress, p - e->next);
    e->next = p;
    return full;
}

// Codes position p with lookahead limit; returns whether a token was written.
bool code_position(codec_encoder* e, uint32_t p, uint32_t limit) {
    dictionary* d = &e->dict;
    const bool chain = e->chain;
    while (p - e->oldest >= e->history) {
        if (chain)
            dict_remove(d, e->oldest, limit);
        else
            tree_evict(d, e->oldest, d->newest_node);
        e->oldest++;
    }
    // The tree compares over the bytes buffered from p (at most L); matches stop at the
    // limit, but a pair always counts.
    const uint32_t compare =
        e->end - p < uint32_t(CODEC_MAX_LENGTH) ? e->end - p : uint32_t(CODEC_MAX_LENGTH);
    const uint32_t cap = limit > 2 ? limit : 2;
    const uint8_t* s = e->input + (p - e->base);
    const bool last = e->input_ended && p + 1 == e->end;
    if (e->covered > 0) {
        e->covered--;
        if (e->skipped > 0) {
            e->skipped--;
        } else if (!last && s[0] != s[1]) {
            if (chain)
                dict_insert(d, limit);
            else
                tree_add(d, compare);
        }
        return false;
    }
    model_grow(&e->tree, p - e->oldest);
    if (last) {
        code_symbol(e, s[0]);
        return true;
    }
    const dict_match m = chain ? dict_insert(d, limit) : tree_insert(d, compare, cap);
    code_token(e, p, m, m.length >= 2 && chain ? dict_refine(d, m) : m.position, s);
    return true;
}

// Whether four-byte tree buckets are likely to pay on data that starts with these bytes.
// They save nodes on every position inserted inside a match and cost table look-ups on
// every search that finds no match of four bytes, which is every search on compressed
// data. So a quick greedy parse of the first bytes (four-byte matches through a small hash
// table) counts both: they pay when the positions inside matches are at least half as many
// as those outside (shared libraries, 0.8 inside to 1 outside, gain 10 %; half compressed
// data, 0.5, breaks even).
bool matches_pay(const uint8_t* s, uint32_t n) {
    enum { SAMPLE = 32768, SEEN_BITS = 12, SEEN_EMPTY = 0xFFFF };
    uint16_t seen[1u << SEEN_BITS];
    memset(seen, 0xFF, sizeof seen);
    if (n > SAMPLE) n = SAMPLE;
    uint32_t inside = 0, alone = 0;
    for (uint32_t i = 0; i + 4 <= n;) {
        uint32_t v, u;
        memcpy(&v, s + i, sizeof v);
        uint16_t& last = seen[(v * 0x9E3779B1u) >> (32 - SEEN_BITS)];
        const uint32_t j = last;
        last = uint16_t(i);
        if (j != SEEN_EMPTY && (memcpy(&u, s + j, sizeof u), u == v)) {
            const uint32_t length = uint32_t(extend(s + i, s + j, 4, n - i));
            inside += length - 1;
            i += length;
        } else {
            alone++;
            i++;
        }
    }
    return inside > 0 && 2 * inside >= alone;
}

// The smallest bucket table that gives a short input about two buckets per position.
unsigned short_input_bits(uint32_t n, unsigned bits) {
    unsigned wanted = MIN_BUCKET_BITS;
    while (wanted < bits && (1u << wanted) < 2 * n)
        wanted++;
    return wanted;
}

// Before the first position is coded, the dictionary's tables are chosen and cleared:
// four-byte tree buckets with the short match tables when the block has room for them and
// the data is likely to pay for them. On a short input that seems to have come whole they
// pay whatever its kind (finding out would cost more than it saves) from a few hundred
// bytes on; below that, or without room for them, clearing the tables would cost more
// than coding the input, which takes a smaller table of two-byte buckets, cleared in a
// fraction of the time. The matches are the same either way.
void prepare_tables(codec_encoder* e) {
    if (e->tables_ready) return;
    e->tables_ready = true;
    dictionary* d = &e->dict;
    uint8_t* room = e->short_room;
    e->short_room = nullptr;
    const uint32_t n = e->end - e->base;
    const bool chosen = e->buckets == encoder_buckets::chosen;
    const bool whole_and_short = n <= SHORT_INPUT && (e->input_ended || n < e->input_size);
    if (chosen && whole_and_short && (room == nullptr || n < SHORT_FOUR_BYTES)) {
        d->bucket_bits = short_input_bits(n, d->bucket_bits);
    } else if (room != nullptr && e->buckets != encoder_buckets::two_bytes &&
               (!chosen || whole_and_short || matches_pay(e->input, n))) {
        d->pair_last = reinterpret_cast<uint16_t*>(room);
        d->triple_head = reinterpret_cast<uint16_t*>(room + 2 * PAIR_ENTRIES);
        d->triple_prev = reinterpret_cast<uint16_t*>(room + 2 * PAIR_ENTRIES + (2u << TRIPLE_BITS));
    }
    dict_reset(d);
}

int need_input(codec_encoder* e, step_area* area) {
    // Keep the window history and the bytes not yet coded; read behind them.
    uint32_t keep_from = e->oldest;
    if (keep_from != e->base) {
        memmove(e->input, e->input + (keep_from - e->base), e->end - keep_from);
        e->base = keep_from;
        e->dict.buffer = e->input;
        e->dict.base = keep_from;
    }
    e->phase = encoder_phase::want_input;
    area->data = e->input + (e->end - e->base);
    area->size = e->input_size - (e->end - e->base);
    return STEP_NEED_INPUT;
}

int hand_out(codec_encoder* e, step_area* area) {
    area->data = e->output;
    area->size = e->output_fill;
    e->output_fill = 0;
    return STEP_OUTPUT_READY;
}

int finish(codec_encoder* e, step_area* area) {
    uint32_t n = e->end;
    model_grow(&e->tree, n < e->history - 1 ? n : e->history - 1);
    code_symbol(e, MODEL_END);
    if (e->bit_count > 0) put_bits(e, 0, 8 - e->bit_count);
    e->phase = encoder_phase::finished;
    return hand_out(e, area);
}

} // namespace

bool encoder_init(codec_encoder* e, unsigned selector, void* block, size_t block_size,
                  step_area* input) {
    if (selector > CODEC_MAX_SELECTOR) return false;
    uint8_t* p = align_block(block, &block_size);
    if (block_size > BLOCK_SIZE_LIMIT) block_size = BLOCK_SIZE_LIMIT;
    const uint32_t size = uint32_t(block_size);

    block_layout l = {window_size(selector), MIN_BUCKET_BITS, 0, MIN_BUFFER, false};
    l.input = min_input(l.history);
    if (layout_bytes(fast_layout(l.history)) <= size) {
        l = fast_layout(l.history);
    } else if (layout_bytes(l) > size) {
        // Largest window (a multiple of 16) whose link arrays and minimum buffers fit.
        uint32_t fixed =
            MODEL_AREA_BYTES + (2u << MIN_BUCKET_BITS) + MIN_BUFFER + CODEC_MAX_LENGTH + MIN_BUFFER;
        if (size < fixed) return false;
        // two link entries of 2 bytes and one input byte per position
        l.history = whole_units((size - fixed) / 5);
        if (l.history < CODEC_MIN_WINDOW) return false;
        l.input = min_input(l.history);
    }
    spend_spare(l, size - layout_bytes(l));

    const uint32_t total = e->progress.total;
    memset(e, 0, sizeof *e);
    e->progress.total = total;
    model_init(&e->tree, reinterpret_cast<model_area*>(p), CODEC_THRESHOLD,
               model_width(CODEC_MAX_LENGTH));
    p += MODEL_AREA_BYTES;
    e->dict.buckets = reinterpret_cast<uint16_t*>(p);
    e->dict.bucket_bits = l.bucket_bits;
    p += 2u << l.bucket_bits;
    e->dict.link_a = reinterpret_cast<uint16_t*>(p);
    p += link_bytes(l.history);
    e->dict.link_b = reinterpret_cast<uint16_t*>(p);
    p += link_bytes(l.history);
    e->input = p;
    e->input_size = l.input;
    p += l.input;
    e->output = p;
    e->output_size = l.output;
    p += l.output;
    if (l.short_tables) e->short_room = p; // taken when the first bytes show they pay
    e->dict.window = l.history;
    e->dict.buffer = e->input;
    e->dict.base = 0;
    e->history = l.history;
    e->phase = encoder_phase::want_input;

    const uint8_t header[STREAM_HEADER_SIZE] = {STREAM_TAG,
                                                uint8_t(STREAM_MAGIC),
                                                uint8_t(STREAM_MAGIC >> 8),
                                                uint8_t(l.history),
                                                uint8_t(l.history >> 8),
                                                uint8_t(CODEC_MAX_LENGTH),
                                                uint8_t(CODEC_MAX_LENGTH >> 8),
                                                uint8_t(CODEC_THRESHOLD),
                                                uint8_t(CODEC_THRESHOLD >> 8),
                                                STREAM_START};
    memcpy(e->output, header, sizeof header);
    e->output_fill = sizeof header;

    input->data = e->input;
    input->size = e->input_size;
    return true;
}

uint32_t encoder_window(const codec_encoder* e) {
    return e->history;
}

int encoder_step(codec_encoder* e, uint32_t n, step_area* area) {
    if (e->phase == encoder_phase::finished || e->tree.a == nullptr)
        return STEP_DONE; // or never started
    if (e->phase == encoder_phase::want_input) {
        uint32_t room = e->input_size - (e->end - e->base);
        if (n == 0)
            e->input_ended = true;
        else
            e->end += n < room ? n : room;
        e->phase = encoder_phase::running;
    }
    const uint32_t max_length = CODEC_MAX_LENGTH;
    for (;;) {
        const uint32_t p = e->next;
        if (p == 0 && (e->started || e->input_ended || e->end > max_length + 1)) prepare_tables(e);
        uint32_t limit;
        if (!e->input_ended) {
            if (!e->started) {
                if (e->end - p <= max_length + 1) return need_input(e, area);
                e->started = true;
            }
            if (e->end - p < max_length) return need_input(e, area);
            if (!e->chain) {
                if (code_normal_positions(e, e->end - max_length)) return hand_out(e, area);
                continue;
            }
            limit = max_length;
        } else {
            if (p == e->end) return finish(e, area);
            limit = e->started && e->end - p >= max_length ? max_length : e->end - p - 1;
        }
        bool token = code_position(e, p, limit);
        e->next = p + 1;
        dict_advance(&e->dict);
        progress_add(&e->progress, 1);
        if (token && e->output_size - e->output_fill <= OUTPUT_RESERVE) return hand_out(e, area);
    }
}

void encoder_use_chain_dictionary(codec_encoder* e, bool on) {
    e->chain = on;
    // the chain dictionary's buckets hash two bytes and need no side tables
    if (on) e->short_room = nullptr;
}

void encoder_choose_buckets(codec_encoder* e, encoder_buckets choice) {
    e->buckets = choice;
}
