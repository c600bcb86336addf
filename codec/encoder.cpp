// The encoding engine: an LZ77 search over the window through the dictionary, tokens coded
// with the adaptive model, input and output through areas of the caller's memory block.
#include "codec/codec.h"

#include <string.h>

#include "codec/dictionary.h"
#include "codec/layout.h"
#include "codec/match_tree.h"
#include "codec/model.h"
#include "codec/progress.h"

namespace {

enum { MIN_BUCKET_BITS = 9, MAX_BUCKET_BITS = 15, OUTPUT_RESERVE = 64 };

enum encoder_phase {
    ENC_WANT_INPUT, // the last result asked for input (or init offered it)
    ENC_RUNNING,    // the last result handed out output
    ENC_FINISHED,   // the end token has been handed out
};

struct encoder_state {
    model tree;
    dictionary dict;
    uint8_t* input;
    uint32_t input_size;
    uint8_t* output;
    uint32_t output_size;
    uint32_t output_fill; // complete bytes
    uint64_t bit_buffer;  // pending bits, next bit in bit 0
    unsigned bit_count;   // fewer than 8 between tokens
    uint32_t history;     // H
    uint32_t base;        // position of input[0]
    uint32_t end;         // position after the last buffered byte
    uint32_t next;        // p: the next position to code
    uint32_t oldest;      // w
    uint32_t covered;     // following positions covered by the last match
    uint32_t skipped;     // of those, the leading ones not inserted
    bool started;         // the normal phase has begun
    bool input_ended;     // end = N
    int phase;
};

encoder_state enc;
bool chain_dictionary; // the chain walk in place of the tree (same matches, slower)

struct block_layout {
    uint32_t history;
    unsigned bucket_bits;
    uint32_t input, output;
};

uint32_t link_bytes(uint32_t history) {
    return round16(2 * history);
}

uint32_t layout_bytes(const block_layout& l) {
    return MODEL_AREA_BYTES + (2u << l.bucket_bits) + 2 * link_bytes(l.history) + l.input +
           l.output;
}

uint32_t min_input(uint32_t history) {
    return round16(MIN_BUFFER + history + CODEC_MAX_LENGTH);
}

// Spends spare memory: the bucket table first, then the buffers towards their preferred
// sizes, the bucket table again, then both buffers to their largest.
void spend_spare(block_layout& l, uint32_t spare) {
    auto widen = [&]() {
        while (l.bucket_bits < MAX_BUCKET_BITS && spare >= (2u << l.bucket_bits)) {
            spare -= 2u << l.bucket_bits;
            l.bucket_bits++;
        }
    };
    auto grow = [&](uint32_t& part, uint32_t target) {
        if (part >= target) return;
        uint32_t more = target - part;
        if (more > (spare & ~15u)) more = spare & ~15u;
        part += more;
        spare -= more;
    };
    widen();
    grow(l.input, round16(PREFERRED_BUFFER + l.history + CODEC_MAX_LENGTH));
    grow(l.output, PREFERRED_BUFFER);
    widen();
    grow(l.input, MAX_BUFFER);
    grow(l.output, MAX_BUFFER);
}

// ---- bit output ----

inline void put_bits(uint64_t bits, unsigned count) {
    enc.bit_buffer |= bits << enc.bit_count;
    enc.bit_count += count;
    while (enc.bit_count >= 8) {
        enc.output[enc.output_fill++] = uint8_t(enc.bit_buffer);
        enc.bit_buffer >>= 8;
        enc.bit_count -= 8;
    }
}

// A value's count (at most 16) low bits, most significant first.
inline void put_msb_first(uint32_t value, unsigned count) {
    uint32_t r = uint32_t(reversed_bytes.entry[value & 0xFF]) << 8 |
                 reversed_bytes.entry[(value >> 8) & 0xFF];
    put_bits(r >> (16 - count), count);
}

void put_code(unsigned symbol, model_code_bits code) {
    if (code.length <= 32) {
        put_bits(code.bits, code.length);
    } else if (code.length <= 64) {
        put_bits(code.bits & 0xFFFFFFFFu, 32);
        put_bits(code.bits >> 32, code.length - 32);
    } else {
        uint16_t path[MODEL_SLOTS];
        unsigned length = model_code_slots(&enc.tree, symbol, path);
        while (length--)
            put_bits((path[length] & 1) ^ 1, 1);
    }
}

void code_symbol(unsigned symbol) {
    put_code(symbol, model_code(&enc.tree, symbol));
    model_update(&enc.tree, symbol);
}

inline unsigned log2_floor(uint32_t v) {
    return 31 - __builtin_clz(v);
}

// Codes a match when it costs fewer than 7 bits per byte; false when the literal is better.
bool try_match(uint32_t length, uint32_t distance) {
    unsigned c = log2_floor(distance), k = log2_floor(length - 1);
    unsigned symbol = MODEL_FIRST_MATCH + c * enc.tree.width + k;
    model_code_bits code = model_code(&enc.tree, symbol);
    unsigned bits = code.length + c + k;
    if (bits / length >= 7) return false;
    put_code(symbol, code);
    put_msb_first(distance, c);
    put_msb_first(length - 1, k);
    model_update(&enc.tree, symbol);
    return true;
}

// Codes position p with lookahead limit; returns whether a token was written.
bool code_position(uint32_t p, uint32_t limit) {
    dictionary* d = &enc.dict;
    const bool chain = chain_dictionary;
    while (p - enc.oldest >= enc.history) {
        if (chain)
            dict_remove(d, enc.oldest, limit);
        else
            tree_evict(d, enc.oldest);
        enc.oldest++;
    }
    // The tree compares over the bytes buffered from p (at most L); matches stop at the
    // limit, but a pair always counts.
    const uint32_t compare =
        enc.end - p < uint32_t(CODEC_MAX_LENGTH) ? enc.end - p : uint32_t(CODEC_MAX_LENGTH);
    const uint32_t cap = limit > 2 ? limit : 2;
    const uint8_t* s = enc.input + (p - enc.base);
    const bool last = enc.input_ended && p + 1 == enc.end;
    if (enc.covered > 0) {
        enc.covered--;
        if (enc.skipped > 0) {
            enc.skipped--;
        } else if (!last && s[0] != s[1]) {
            if (chain)
                dict_insert(d, limit);
            else
                tree_add(d, compare);
        }
        return false;
    }
    model_grow(&enc.tree, p - enc.oldest);
    if (!last) {
        dict_match m = chain ? dict_insert(d, limit) : tree_insert(d, compare, cap);
        if (m.length >= 2) {
            uint32_t distance = p - (chain ? dict_refine(d, m) : m.position);
            if (try_match(m.length, distance)) {
                enc.covered = m.length - 1;
                enc.skipped = m.length > distance ? m.length - distance - 1 : 0;
                return true;
            }
        }
    }
    code_symbol(s[0]);
    return true;
}

int need_input(step_area* area) {
    // Keep the window history and the bytes not yet coded; read behind them.
    uint32_t keep_from = enc.oldest;
    if (keep_from != enc.base) {
        memmove(enc.input, enc.input + (keep_from - enc.base), enc.end - keep_from);
        enc.base = keep_from;
        enc.dict.buffer = enc.input;
        enc.dict.base = keep_from;
    }
    enc.phase = ENC_WANT_INPUT;
    area->data = enc.input + (enc.end - enc.base);
    area->size = enc.input_size - (enc.end - enc.base);
    return STEP_NEED_INPUT;
}

int hand_out(step_area* area) {
    area->data = enc.output;
    area->size = enc.output_fill;
    enc.output_fill = 0;
    return STEP_OUTPUT_READY;
}

int finish(step_area* area) {
    uint32_t n = enc.end;
    model_grow(&enc.tree, n < enc.history - 1 ? n : enc.history - 1);
    code_symbol(MODEL_END);
    if (enc.bit_count > 0) put_bits(0, 8 - enc.bit_count);
    enc.phase = ENC_FINISHED;
    return hand_out(area);
}

} // namespace

bool engine_plan(unsigned selector, engine_sizes* sizes) {
    if (selector > 255) return false;
    uint32_t h = window_size(selector);
    uint32_t links = 2 * units(link_bytes(h));
    uint32_t model_units = MODEL_AREA_BYTES / 16;
    uint32_t window_units = units(h + CODEC_MAX_LENGTH);
    // The minimum carries two spare units, the preferred size 512 more bytes of input room.
    sizes->minimum = model_units + 64 + links + 32 + window_units + 32 + 2;
    sizes->preferred = model_units + 64 + links + 32 + 512 + window_units + 512;
    sizes->maximum = model_units + 4096 + links + 4095 + 4095;
    return true;
}

bool encoder_init(unsigned selector, void* block, size_t block_size, step_area* input) {
    if (selector > 255) return false;
    uint8_t* p = align_block(block, &block_size);
    if (block_size > 0x7FFFFFFF) block_size = 0x7FFFFFFF;
    const uint32_t size = uint32_t(block_size);

    block_layout l = {window_size(selector), MIN_BUCKET_BITS, 0, MIN_BUFFER};
    l.input = min_input(l.history);
    if (layout_bytes(l) > size) {
        // Largest window (a multiple of 16) whose link arrays and minimum buffers fit.
        uint32_t fixed =
            MODEL_AREA_BYTES + (2u << MIN_BUCKET_BITS) + MIN_BUFFER + CODEC_MAX_LENGTH + MIN_BUFFER;
        if (size < fixed) return false;
        l.history = ((size - fixed) / 5) & ~15u;
        if (l.history < 512) return false;
        l.input = min_input(l.history);
    }
    spend_spare(l, size - layout_bytes(l));

    memset(&enc, 0, sizeof enc);
    model_init(&enc.tree, reinterpret_cast<model_area*>(p), CODEC_THRESHOLD,
               model_width(CODEC_MAX_LENGTH));
    p += MODEL_AREA_BYTES;
    enc.dict.buckets = reinterpret_cast<uint16_t*>(p);
    enc.dict.bucket_bits = l.bucket_bits;
    p += 2u << l.bucket_bits;
    enc.dict.link_a = reinterpret_cast<uint16_t*>(p);
    p += link_bytes(l.history);
    enc.dict.link_b = reinterpret_cast<uint16_t*>(p);
    p += link_bytes(l.history);
    enc.input = p;
    enc.input_size = l.input;
    p += l.input;
    enc.output = p;
    enc.output_size = l.output;
    enc.dict.window = l.history;
    enc.dict.buffer = enc.input;
    enc.dict.base = 0;
    dict_reset(&enc.dict);
    enc.history = l.history;
    enc.phase = ENC_WANT_INPUT;
    progress_reset();

    const uint8_t header[STREAM_HEADER_SIZE] = {0x09,
                                                0xFF,
                                                0xFE,
                                                uint8_t(l.history),
                                                uint8_t(l.history >> 8),
                                                uint8_t(CODEC_MAX_LENGTH),
                                                uint8_t(CODEC_MAX_LENGTH >> 8),
                                                uint8_t(CODEC_THRESHOLD),
                                                uint8_t(CODEC_THRESHOLD >> 8),
                                                0xFF};
    memcpy(enc.output, header, sizeof header);
    enc.output_fill = sizeof header;

    input->data = enc.input;
    input->size = enc.input_size;
    return true;
}

uint32_t encoder_window() {
    return enc.history;
}

int encoder_step(uint32_t n, step_area* area) {
    if (enc.phase == ENC_FINISHED || enc.tree.a == nullptr) return STEP_DONE; // or never started
    if (enc.phase == ENC_WANT_INPUT) {
        uint32_t room = enc.input_size - (enc.end - enc.base);
        if (n == 0)
            enc.input_ended = true;
        else
            enc.end += n < room ? n : room;
        enc.phase = ENC_RUNNING;
    }
    const uint32_t max_length = CODEC_MAX_LENGTH;
    for (;;) {
        const uint32_t p = enc.next;
        uint32_t limit;
        if (!enc.input_ended) {
            if (!enc.started) {
                if (enc.end - p <= max_length + 1) return need_input(area);
                enc.started = true;
            }
            if (enc.end - p < max_length) return need_input(area);
            limit = max_length;
        } else {
            if (p == enc.end) return finish(area);
            limit = enc.started && enc.end - p >= max_length ? max_length : enc.end - p - 1;
        }
        dict_set_newest(&enc.dict, p);
        bool token = code_position(p, limit);
        enc.next = p + 1;
        progress_add(1);
        if (token && enc.output_size - enc.output_fill <= OUTPUT_RESERVE) return hand_out(area);
    }
}

void encoder_use_chain_dictionary(bool on) {
    chain_dictionary = on;
}
