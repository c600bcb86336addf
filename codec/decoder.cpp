// The decoding engine: reads tokens bit by bit through the adaptive model into a window
// buffer, handing out its first part whenever less than a maximum match is free.
#include "codec/codec.h"

#include <string.h>

#include "codec/layout.h"
#include "codec/model.h"
#include "codec/progress.h"

// The header's checks and a stream's start and end run once a stream: built for size
// wherever the token loop is built for speed.
#if defined(__GNUC__)
#define DECODER_COLD __attribute__((cold))
#else
#define DECODER_COLD
#endif

namespace {

struct stream_header {
    uint32_t history, max_length, threshold;
};

DECODER_COLD bool read_header(const uint8_t* h, unsigned min_length, stream_header* out) {
    unsigned magic = h[1] | h[2] << 8;
    out->history = h[3] | h[4] << 8;
    out->max_length = h[5] | h[6] << 8;
    out->threshold = h[7] | h[8] << 8;
    if (magic != STREAM_MAGIC) return false;
    if (out->history < CODEC_MIN_WINDOW || out->history > CODEC_MAX_WINDOW) return false;
    if (out->max_length < min_length || out->max_length > HEADER_MAX_LENGTH) return false;
    return out->threshold >= HEADER_MIN_THRESHOLD && out->threshold <= HEADER_MAX_THRESHOLD;
}

// Bits least significant first within each byte, through a 64-bit register loaded from the
// read position; 0 bits beyond the buffered input, with the exhausted flag set. sync()
// stores the position reached.
struct bit_reader {
    codec_decoder* s;
    uint64_t buffer = 0;
    unsigned count = 0; // bits in buffer
    uint32_t next;      // next byte to load
    explicit bit_reader(codec_decoder* state) : s(state), next(state->read_pos) {
        refill();
        if (s->bit_offset && count >= s->bit_offset) {
            buffer >>= s->bit_offset;
            count -= s->bit_offset;
        }
    }
    void refill() {
        if (next + 8 <= s->input_fill) {
            // The bits above count hold the following bytes, so a later load agrees.
            uint64_t v;
            memcpy(&v, s->input + next, sizeof v);
            buffer |= v << count;
            unsigned bytes = (63 - count) / 8;
            next += bytes;
            count += bytes * 8;
            return;
        }
        refill_slowly();
    }
    // Near the end of the buffered input: byte by byte.
    DECODER_COLD __attribute__((noinline)) void refill_slowly() {
        while (count <= 56 && next < s->input_fill) {
            buffer |= uint64_t(s->input[next++]) << count;
            count += 8;
        }
    }
    unsigned operator()() {
        if (count == 0) {
            refill();
            if (count == 0) {
                s->exhausted = true;
                return 0;
            }
        }
        unsigned bit = unsigned(buffer & 1);
        buffer >>= 1;
        count--;
        return bit;
    }
    // A symbol through the tree: from the register when it holds the whole path.
    // *leaf: the slot of its leaf, MODEL_SLOTS where not known.
    unsigned decode_symbol(model* m, unsigned* leaf) {
        if (count < 32) refill();
        unsigned used;
        unsigned symbol = model_decode_bits(m, buffer, count, &used, leaf);
        if (symbol != MODEL_SYMBOLS) {
            buffer >>= used;
            count -= used;
            return symbol;
        }
        return decode_slowly(m, leaf);
    }
    // A path longer than the register holds: bit by bit.
    DECODER_COLD __attribute__((noinline)) unsigned decode_slowly(model* m, unsigned* leaf) {
        *leaf = MODEL_SLOTS;
        return model_decode(m, *this);
    }
    // n bits, most significant first: at once from the register when it holds them.
    uint32_t take(unsigned n) {
        if (count < n) refill();
        if (n <= 16 && count >= n) {
            uint32_t raw = uint32_t(buffer) & ((uint32_t(1) << n) - 1);
            buffer >>= n;
            count -= n;
            uint32_t reversed =
                uint32_t(reversed_bytes.entry[raw & 0xFF]) << 8 | reversed_bytes.entry[raw >> 8];
            return reversed >> (16 - n);
        }
        return take_slowly(n);
    }
    DECODER_COLD __attribute__((noinline)) uint32_t take_slowly(unsigned n) {
        uint32_t v = 0;
        while (n--)
            v = (v << 1) | (*this)();
        return v;
    }
    // The byte holding the next bit.
    uint32_t byte_position() const { return uint32_t((uint64_t(next) * 8 - count) / 8); }
    void sync() {
        uint64_t consumed = uint64_t(next) * 8 - count;
        s->read_pos = uint32_t(consumed / 8);
        s->bit_offset = unsigned(consumed % 8);
    }
};

DECODER_COLD int finish(codec_decoder* dec, step_area* area) {
    dec->phase = decoder_phase::ended;
    area->data = dec->window;
    area->size = dec->window_fill;
    return STEP_OUTPUT_READY;
}

// Reads byte 9 and the bytes it says to skip; false when the stream yields nothing.
DECODER_COLD bool start_stream(codec_decoder* dec) {
    if (dec->input_fill == 0) return false;
    unsigned skip = dec->input[0];
    if (skip == STREAM_START) {
        dec->read_pos = 1;
        return true;
    }
    if (dec->input_fill < skip + 1u || dec->input[skip] != STREAM_START) return false;
    dec->read_pos = skip + 1;
    return true;
}

// Copies whole chunks of Chunk bytes from from to to, the first two whatever the length,
// the last possibly running past length; distance >= Chunk, so every chunk read lies
// before the one written.
template <uint32_t Chunk>
inline void copy_chunks(uint8_t* to, const uint8_t* from, uint32_t length) {
    memcpy(to, from, Chunk);
    memcpy(to + Chunk, from + Chunk, Chunk);
    for (uint32_t i = 2 * Chunk; i < length; i += Chunk)
        memcpy(to + i, from + i, Chunk);
}

// Copies a match of length bytes from distance bytes back; an overlapping copy repeats
// the pattern. With room for it in the window, whole chunks of sixteen bytes (eight for
// distances below sixteen) go at once, and the last may run past the match (into bytes
// not yet decoded, which later tokens write again).
inline void copy_match(uint8_t* to, uint32_t distance, uint32_t length, uint32_t room) {
    const uint8_t* from = to - distance;
    uint32_t i = 0;
#if !defined(__OPTIMIZE_SIZE__)
    if (distance >= 16 && length + 32 <= room) return copy_chunks<16>(to, from, length);
    if (distance >= 8 && length + 16 <= room) return copy_chunks<8>(to, from, length);
#else
    (void)room;
#endif
    if (distance >= 8) {
        for (; i + 8 <= length; i += 8)
            memcpy(to + i, from + i, 8); // the eight bytes lie before to + i
    } else if (distance == 1) {
        memset(to, from[0], length);
        return;
    }
    for (; i < length; i++)
        to[i] = from[i];
}

// Decodes one token into the window; false when the stream has ended or is damaged.
inline bool decode_token(codec_decoder* dec, bit_reader& bits) {
    uint32_t h = dec->total < dec->history - 1 ? dec->total : dec->history - 1;
    model_grow(&dec->tree, h);
    unsigned leaf;
    unsigned symbol = bits.decode_symbol(&dec->tree, &leaf);
    if (dec->exhausted) return false;
#if defined(__OPTIMIZE_SIZE__)
    (void)leaf; // the extractor, built for size, takes the map's way
    model_update(&dec->tree, symbol);
#else
    if (leaf < MODEL_SLOTS)
        model_update_leaf(&dec->tree, leaf);
    else
        model_update(&dec->tree, symbol);
#endif
    if (symbol < MODEL_END) {
        dec->window[dec->window_fill++] = uint8_t(symbol);
        dec->total++;
        return true;
    }
    if (symbol == MODEL_END) {
        dec->complete = true;
        return false;
    }
    // (symbol - 257) div W and mod W, by the reciprocal (exact below 256 for W <= 15)
    const unsigned x = symbol - MODEL_FIRST_MATCH;
    const unsigned c = (x * dec->width_reciprocal) >> 16, k = x - c * dec->width;
    uint32_t distance = (uint32_t(1) << c) | bits.take(c);
    uint32_t length = (uint32_t(1) << k) + bits.take(k) + 1;
    if (dec->exhausted || distance > dec->window_fill || length > dec->max_length) return false;
    copy_match(dec->window + dec->window_fill, distance, length,
               dec->window_size - dec->window_fill);
    dec->window_fill += length;
    dec->total += length;
    return true;
}

} // namespace

DECODER_COLD bool decoder_check_header(const uint8_t* header, engine_sizes* sizes) {
    stream_header h;
    if (!read_header(header, CHECK_MIN_LENGTH, &h)) return false;
    // window (history and one longest match beyond what a step hands out) and input
    // buffer: the smallest, the preferred and the largest
    uint32_t m = units(h.history + h.max_length);
    sizes->minimum = m + MIN_BUFFER_UNITS + MIN_BUFFER_UNITS + MODEL_AREA_UNITS;
    sizes->preferred = m + PREFERRED_BUFFER_UNITS + PREFERRED_BUFFER_UNITS + MODEL_AREA_UNITS;
    sizes->maximum = MAX_BUFFER_UNITS + MAX_BUFFER_UNITS + MODEL_AREA_UNITS;
    sizes->fast = sizes->preferred;
    return true;
}

DECODER_COLD bool decoder_init(codec_decoder* dec, const uint8_t* header, void* block,
                               size_t block_size, step_area* input) {
    stream_header h;
    if (!read_header(header, DECODE_MIN_LENGTH, &h)) return false;
    uint8_t* base = align_block(block, &block_size);
    uint32_t window_min = round16(MIN_BUFFER + h.history + h.max_length);
    if (block_size > BLOCK_SIZE_LIMIT) block_size = BLOCK_SIZE_LIMIT;
    uint32_t size = uint32_t(block_size);
    if (size < MODEL_AREA_BYTES + window_min + MIN_BUFFER) return false;

    // Spare memory: the window towards 8,192 + H + L, the input towards 8,192, then both
    // towards 65,520 bytes.
    uint32_t spare = size - MODEL_AREA_BYTES - window_min - MIN_BUFFER;
    uint32_t window = window_min, in = MIN_BUFFER;
    auto grow = [&spare](uint32_t& part, uint32_t target) {
        if (part >= target) return;
        uint32_t more = whole_units(target - part);
        if (more > whole_units(spare)) more = whole_units(spare);
        part += more;
        spare -= more;
    };
    grow(window, round16(PREFERRED_BUFFER + h.history + h.max_length));
    grow(in, PREFERRED_BUFFER);
    grow(window, MAX_BUFFER);
    grow(in, MAX_BUFFER);

    const uint32_t total = dec->progress.total;
    memset(dec, 0, sizeof *dec);
    dec->progress.total = total;
    dec->window = base + MODEL_AREA_BYTES;
    dec->window_size = window;
    dec->input = dec->window + window;
    dec->input_size = in;
    dec->history = h.history;
    dec->max_length = h.max_length;
    dec->width = model_width(h.max_length);
    dec->width_reciprocal = (1u << 16) / dec->width + 1;
    dec->phase = decoder_phase::fresh;
    model_init(&dec->tree, reinterpret_cast<model_area*>(base), h.threshold, dec->width, true);
    input->data = dec->input;
    input->size = dec->input_size;
    return true;
}

bool decoder_stream_complete(const codec_decoder* dec) {
    return dec->complete;
}

namespace {

int step(codec_decoder* dec, uint32_t n, step_area* area);

} // namespace

int decoder_step(codec_decoder* dec, uint32_t n, step_area* area) {
    int result = step(dec, n, area);
    progress_set_done(&dec->progress, dec->total);
    return result;
}

namespace {

int step(codec_decoder* dec, uint32_t n, step_area* area) {
    if (dec->window == nullptr) return STEP_DONE; // never started
    switch (dec->phase) {
    case decoder_phase::ended: return STEP_DONE;
    case decoder_phase::fresh: {
        uint32_t room = dec->input_size - dec->input_fill;
        dec->input_fill += n < room ? n : room;
        dec->last_delivery = n;
        // Wait for byte 9 and the bytes it skips while more input may come.
        uint32_t want =
            dec->input_fill ? (dec->input[0] == STREAM_START ? 1u : dec->input[0] + 1u) : 1u;
        if (n != 0 && dec->input_fill < want) {
            area->data = dec->input + dec->input_fill;
            area->size = dec->input_size - dec->input_fill;
            return STEP_NEED_INPUT;
        }
        if (!start_stream(dec)) {
            dec->phase = decoder_phase::ended;
            return STEP_DONE;
        }
        dec->phase = decoder_phase::running;
        break;
    }
    case decoder_phase::flushed: {
        uint32_t chunk = dec->window_size - dec->max_length - dec->history;
        memmove(dec->window, dec->window + chunk, dec->window_fill - chunk);
        dec->window_fill -= chunk;
        // A small window may still lack room for a longest match: hand out the next chunk
        // before any token is decoded (the history of H bytes stays).
        if (dec->window_size - dec->window_fill <= dec->max_length) {
            area->data = dec->window;
            area->size = chunk;
            return STEP_OUTPUT_READY;
        }
        dec->phase = decoder_phase::running;
        break;
    }
    default: {
        uint32_t room = dec->input_size - dec->input_fill;
        dec->input_fill += n < room ? n : room;
        dec->last_delivery = n;
        break;
    }
    }

    bit_reader bits(dec);
    for (;;) {
        uint32_t unread = dec->input_fill - bits.byte_position();
        if (dec->last_delivery != 0 && unread < LOOKAHEAD_BYTES) {
            bits.sync();
            memmove(dec->input, dec->input + dec->read_pos, unread);
            dec->input_fill = unread;
            dec->read_pos = 0;
            area->data = dec->input + unread;
            area->size = dec->input_size - unread;
            return STEP_NEED_INPUT;
        }
        if (!decode_token(dec, bits)) {
            bits.sync();
            return finish(dec, area);
        }
        if (dec->window_size - dec->window_fill <= dec->max_length) {
            bits.sync();
            dec->phase = decoder_phase::flushed;
            area->data = dec->window;
            area->size = dec->window_size - dec->max_length - dec->history;
            return STEP_OUTPUT_READY;
        }
    }
}

} // namespace
