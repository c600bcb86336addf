// A record's data: stored bytes copied, a compressed stream decoded, the check value
// computed on the way, the bytes going to a file or nowhere (a check). C library
// only: the extractor compiles this too.
#pragma once

#include "archive/input.h"
#include "archive/layout.h"

#include <stdint.h>

// The archive and the decoder's memory (for compressed records).
struct data_source {
    const archive_input* input;
    uint8_t* block;
    uint32_t block_size;
};

// Where the bytes go: a file open for writing, or nowhere (-1, for a check). percent, when
// set, is called with each new percentage of a stream being decoded.
struct data_sink {
    int handle;
    void (*percent)(int percent);
};

enum { DATA_DONE, DATA_BAD_HEADER, DATA_READ_ERROR, DATA_WRITE_ERROR };
struct data_result {
    uint16_t crc;      // check value of the bytes produced
    uint32_t count;    // bytes produced, at most file_size
    bool too_long;     // the data gave more bytes than file_size
    bool close_failed; // a worker's file could not be closed (a write error)
};

// Copies or decodes the data of the record, which starts at the archive position at, into
// the sink. Returns a DATA_* value.
int read_data(const data_source* source, const file_record* record, int64_t at,
              const data_sink* sink, data_result* result);
// The data matches the record: size and check value.
bool data_intact(const file_record* record, const data_result* result);
