// The compressed stream shared by the archive builder and the extractor: an adaptive
// Huffman code over LZ77 matches, driven as resumable engines that own no files.
//
// Both engines work inside one memory block that the caller obtains after asking how much
// the engine wants (sizes in 16-byte units; blocks are passed in bytes). Nothing is
// allocated while a stream runs. Each running engine is a codec_encoder or codec_decoder
// object that the caller owns (static, on its stack or in its own memory) and passes to
// every call; the library keeps no run state of its own, so any number of engines can run
// side by side, each with its own block. A caller starts a fresh engine per stream with
// encoder_init or decoder_init.
//
// Only C library headers are used here: the decoder side is also built into a small static
// program without the C++ library's runtime.
#ifndef CODEC_CODEC_H
#define CODEC_CODEC_H

#include <stddef.h>
#include <stdint.h>

#include "codec/dictionary.h"
#include "codec/model.h"

// Results of encoder_step and decoder_step.
enum {
    STEP_OUTPUT_READY = -1, // area holds bytes to write out before the next call
    STEP_DONE = 0,          // the stream is complete; nothing more will come
    STEP_NEED_INPUT = 1,    // fill area (up to area.size bytes) and pass the count
};

// Bytes per memory unit of the size plans.
enum { CODEC_UNIT = 16 };

// Stream constants written by the encoder.
enum {
    STREAM_HEADER_SIZE = 10,  // tag, magic, H, L, T, start-of-data byte
    STREAM_CHECK_SIZE = 9,    // bytes given to decoder_check_header / decoder_init
    CODEC_MAX_LENGTH = 1024,  // L: longest match the encoder writes
    CODEC_THRESHOLD = 8192,   // T: rescale threshold the encoder writes
    CODEC_MIN_WINDOW = 512,   // smallest H
    CODEC_MAX_WINDOW = 32768, // largest H
    CODEC_MAX_SELECTOR = 255, // dictionary-size selectors are 0 ... 255
};

// Marker bytes of the stream header.
enum {
    STREAM_TAG = 0x09,     // byte 0 (written, not tested)
    STREAM_MAGIC = 0xFEFF, // bytes 1 and 2, little-endian
    STREAM_START = 0xFF,   // byte 9 as written: the bit stream follows; any other value counts
                           // bytes to skip, the last of which must be STREAM_START
};

// What the last result of an engine's step asked of the caller, or that it is done.
enum class encoder_phase : uint8_t {
    want_input, // the last result asked for input (or init offered it)
    running,    // the last result handed out output
    finished,   // the end token has been handed out
};
enum class decoder_phase : uint8_t {
    fresh,   // byte 9 of the stream not yet seen
    running, // decoding tokens
    flushed, // the first part of the window has just been handed out
    ended,   // the end symbol was met, or the stream could not be followed
};

// A part of an engine's memory block handed to the caller: where to put input (size =
// room) or where output lies (size = byte count).
struct step_area {
    uint8_t* data;
    uint32_t size;
};

// Memory wanted by an engine, in units of CODEC_UNIT bytes.
struct engine_sizes {
    uint32_t minimum;
    uint32_t preferred;
    uint32_t maximum;
    // Encoder only: room for a faster match search (four-byte tree buckets and tables for
    // the shorter matches); a block of this size or more finds the same matches sooner.
    uint32_t fast;
};

// Window size H for a dictionary-size selector s (0 ... 255): f(0) = 32,768, f(255) = 512,
// stepwise linear between the powers of two.
uint32_t window_size(unsigned selector);

// Check value: CRC-16/KERMIT (reflected 0x8408, initial 0, no final inversion). A running
// value starts at 0 for every file; a length of 0 returns crc unchanged.
uint16_t crc16_update(const uint8_t* bytes, size_t length, uint16_t crc);

// Progress of one engine (the encoder counts coded positions, the decoder decoded bytes):
// the `progress` member of its object. Set the expected byte count before or after the
// engine's init (init keeps it and restarts the count).
struct codec_progress {
    uint32_t total; // expected byte count
    uint32_t done;  // positions coded or bytes decoded
};
void progress_set_total(codec_progress* progress, uint32_t total);
// 0 ... 100, rounded half up; 100 when the expected count is 0.
unsigned progress_percent(const codec_progress* progress);

// ---- engine objects -------------------------------------------------------------------
// Start an object zeroed (a static object, or `codec_encoder e = {};`) so that its
// progress total is defined before the first progress_set_total. The fields other than
// `progress` belong to the engine.

// How the match tree's buckets are keyed: chosen from the first bytes of the input (four
// bytes where matches are many and the block has room for the short match tables), or
// fixed. The matches, and so the stream, are the same every way.
enum class encoder_buckets : uint8_t { chosen, two_bytes, four_bytes };

struct codec_encoder {
    codec_progress progress;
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
    bool chain;           // the chain walk in place of the match tree
    uint8_t* short_room;  // room for the short match tables (null: the block has none)
    bool tables_ready;    // the dictionary's tables are chosen and cleared
    encoder_buckets buckets;
    encoder_phase phase;
};

struct codec_decoder {
    codec_progress progress;
    model tree;
    uint8_t* window;
    uint32_t window_size;
    uint32_t window_fill;
    uint8_t* input;
    uint32_t input_size;
    uint32_t input_fill;
    uint32_t read_pos;   // byte of the next bit
    unsigned bit_offset; // 0 ... 7 within that byte
    uint32_t last_delivery;
    uint32_t history;    // H
    uint32_t max_length; // L
    unsigned width;      // W
    unsigned width_reciprocal;
    uint32_t total;
    bool exhausted; // a bit was wanted beyond the buffered input
    bool complete;  // the end symbol was decoded
    decoder_phase phase;
};

// ---- plans --------------------------------------------------------------------------

// Memory sizes for selector s (0 ... 255); false for a selector out of range.
bool engine_plan(unsigned selector, engine_sizes* sizes);

// The preferred size of the largest window's plan (selector 0, the one archives carry), in
// bytes: every selector's preferred size is within it, so the extractor reserves this much
// decoder memory once.
enum : uint32_t { CODEC_DECODER_MEMORY = 11872 * CODEC_UNIT };

// ---- encoder --------------------------------------------------------------------------

// Starts encoder e on a stream for selector s inside block (block_size bytes; an odd
// address costs a byte). The window shrinks when the block is small; false when not even a
// 512-byte window fits. On success *input is the area for the first input; the stream
// header is already in the output.
bool encoder_init(codec_encoder* e, unsigned selector, void* block, size_t block_size,
                  step_area* input);

// Runs encoder e. n is the number of bytes just placed into the last input area (the one
// of encoder_init or of the last STEP_NEED_INPUT); n = 0 there means the input has ended.
// After STEP_OUTPUT_READY, n is ignored (pass 0). Returns a STEP_* value and its *area.
int encoder_step(codec_encoder* e, uint32_t n, step_area* area);

// Window size H of encoder e (32,768 unless the block forced a smaller one).
uint32_t encoder_window(const codec_encoder* e);

// Makes encoder e (after encoder_init) search with the chain walk of the dictionary
// instead of the match tree: the same matches, so the same stream, only slower.
void encoder_use_chain_dictionary(codec_encoder* e, bool on);

// Fixes how encoder e (after encoder_init, before its first step) keys its tree buckets.
void encoder_choose_buckets(codec_encoder* e, encoder_buckets choice);

// ---- decoder --------------------------------------------------------------------------

// Checks the first 9 stream bytes (tag, magic, H, L, T) and gives the memory sizes;
// false for a header that no decoder block can take.
bool decoder_check_header(const uint8_t* header, engine_sizes* sizes);

// Starts decoder d on the stream whose first 9 bytes are header inside block (block_size
// bytes). On success *input is the area for the stream's bytes from offset 9 on. False for
// a bad header or a block below the minimum.
bool decoder_init(codec_decoder* d, const uint8_t* header, void* block, size_t block_size,
                  step_area* input);

// Runs decoder d. n is the number of bytes just placed into the last input area; 0 means
// the input has ended. After STEP_OUTPUT_READY, n is ignored (pass 0). The decoder stops
// at the end symbol, so bytes after the stream may be fed; it never reads them. A damaged
// stream ends quietly (the file's check value tells).
int decoder_step(codec_decoder* d, uint32_t n, step_area* area);

// Whether decoder d has met the end symbol (false after a stream that ran out of input or
// was damaged beyond following).
bool decoder_stream_complete(const codec_decoder* d);

#endif
