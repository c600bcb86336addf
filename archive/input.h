// Where an archive is read from: a file open for reading, or the whole archive in memory
// (the browser's unpacker has it so). C library only: the extractor compiles this too.
#pragma once

#include <stdint.h>

// A block of the archive's file read ahead. The records are read in order, each header
// and then its data, so that one read serves many small records; larger reads go
// straight to where they are wanted.
enum { INPUT_AHEAD_SIZE = 64 * 1024 };
struct input_ahead {
    int64_t at;    // where the block starts in the file
    uint32_t fill; // bytes it holds (0: none)
    uint8_t bytes[INPUT_AHEAD_SIZE];
};

struct archive_input {
    int handle;                   // the archive's file, read by position, when bytes is null
    const uint8_t* bytes;         // else the archive's bytes
    int64_t length;               // the archive's length
    input_ahead* ahead = nullptr; // for the file: the block read ahead, or null to read each time
};

// Up to n bytes at position: fewer only at the end of the archive; -1 on a read error.
int32_t input_read_at(const archive_input* in, int64_t position, void* out, uint32_t n);
// Exactly n bytes at position.
bool input_read_exact(const archive_input* in, int64_t position, void* out, uint32_t n);
