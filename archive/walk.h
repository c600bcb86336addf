// Walking the records of an archive: each record header read in its place, the walk going
// on by record_length until the archive ends, and finding where the records start behind
// an extractor's program image. C library only: the extractor compiles this too.
#pragma once

#include "archive/input.h"
#include "archive/layout.h"

#include <stdint.h>

enum { RECORD_READ, RECORD_END, RECORD_CUT, RECORD_DAMAGED };
// Reads the record header at position: RECORD_READ, RECORD_END at the end of the archive,
// RECORD_CUT when the archive ends inside the header (or position lies past its end),
// RECORD_DAMAGED for a length below the smallest record.
int read_record(const archive_input* in, int64_t position, file_record* record);
// Whether a record of that length at position ends inside the archive.
bool record_is_whole(const archive_input* in, int64_t position, const file_record* record);

struct record_walk {
    const archive_input* input;
    int64_t next;     // where the next record starts
    uint32_t records; // records read that lie wholly inside the archive
    uint64_t bytes;   // their file sizes
};
void walk_start(record_walk* walk, const archive_input* in, int64_t first);
// Reads the next record (as read_record) into record, its start into *position; a record
// read moves the walk on behind it.
int walk_next(record_walk* walk, int64_t* position, file_record* record);

// Whether an archive header lies at position: a known selector, and a first record that is
// well formed as far as the archive holds it (an archive cut short is still one, whatever
// its header counts), or no record at all behind a header that counts none.
bool header_plausible(const archive_input* in, int64_t position);
// The offset of the archive header: behind the program image that the archive's own start
// gives (a DOS program's page count, an extractor's sealed size), else at the DOS
// extractor's size, where a plausible header lies; hint, when not 0, is tried first.
// False when there is none. *kind describes the image.
bool locate_archive(const archive_input* in, uint32_t hint, int64_t* position, const char** kind);
