// The extractor at the front of every archive: it reads the archive behind its own program
// image and recreates the packed files in the current directory.
#pragma once

#include "balex/archive.h"

#include <stdint.h>

// Runs the whole extraction: the archive is read from archive_path with its header at
// image_size; the window title is the name in title_path without directory and extension.
// Returns the exit status: 0 when every record was extracted or the user declined, 1 after
// a failure (read or write error, memory, an unsafe name, a file that could not be
// created, a damaged archive, a corrupted file that was not kept).
int verto_run(const char* title_path, const char* archive_path, uint32_t image_size);

// ---- shared by the extractor's files ----

enum { EXTRACT_GO_ON, EXTRACT_STOP };

// Run state of one extraction.
extern int archive_handle;
extern int64_t archive_length;
extern uint8_t* decoder_block;
extern uint32_t decoder_block_size;
extern uint16_t extracted_count;
extern bool run_failed; // the exit status will be 1
extern bool run_fatal;  // a read or write error: the program ends at once

// Extracts the record at position; *record_length receives its length field. Reports
// whether the walk goes on.
int extract_record(int64_t position, uint32_t* record_length);

// Shows a message on row 3 of the window, centred by its formatted length.
void show_centred(const char* format, const char* name);
// Reads a key: true for Y or y.
bool answer_yes();
// A read or write error: the message, kept for the normal screen too.
void report_fatal(const char* message);
