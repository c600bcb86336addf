// What the extractor's files share: how the run was asked for, the run state of one
// extraction, and the pieces each file offers the others. Nothing outside verto/ includes
// this.
#pragma once

#include "archive/data.h"
#include "archive/input.h"
#include "archive/walk.h"

#include <stdint.h>

// ---- how the run was asked for (options.cpp) ----
extern bool quiet;         // no screens: problems as lines on stderr
extern bool assume_yes;    // every question answered Y; corrupted data is an error
extern bool no_overwrite;  // an existing file is never replaced, nor asked about
extern bool to_stdout;     // the files' bytes go to standard output, nothing to the folder
extern const char* target; // the folder given to unpack into, or null
// The NAME arguments (DOS wildcards) that select records; none selects every record.
bool record_selected(const char* name);
// After a walk: each NAME that matched no record is reported; false when one did not.
bool names_all_matched();

// ---- run state of one extraction (verto.cpp) ----
enum { TITLE_SIZE = 64 };
extern char title[TITLE_SIZE];
extern archive_input archive; // the archive's file
extern archive_header header;
extern int64_t header_position;
extern data_source reading; // the archive and the decoder block
extern record_walk walk;    // the records from the first one
extern uint16_t extracted_count;
extern bool run_failed; // the exit status will be 1
extern bool run_fatal;  // a read or write error: the program ends at once

void reset_run();
// Derives the window title from a path: the name without directory and extension.
void derive_title(const char* path);
// Reads the archive header at position into header.
bool read_archive_header(int64_t position);
// The decoder's memory for the archive's selector; false for a selector out of range.
bool obtain_decoder_block(unsigned selector);
// The extraction of the open archive with the header at header_position, screens and
// questions included. Returns the exit status.
int expand_archive();
void close_archive();

// ---- records' data (record.cpp) ----
// Copies or decodes the data of a record, which starts at the archive position at, into
// out (-1: nowhere, for a check); show_percent prints the decoder's percentage line (or
// leaves it in percent_sink, when set). Returns a DATA_* value.
int extract_data(const file_record* record, int64_t at, int out, bool show_percent,
                 data_result* result);
extern int* percent_sink;
void show_percent_line(int percent);

// ---- extracting one record (extract.cpp) ----
enum { EXTRACT_GO_ON, EXTRACT_STOP, EXTRACT_END };
// Extracts the walk's next record. Reports whether the walk goes on, stops, or has reached
// the end of the records.
int extract_record();

// ---- decoding on several cores (parallel.cpp) ----
// Workers of the extraction (1: the records one after the other, as the program always
// did), and their number by default: VERTO_WORKERS, else the processors this process may
// use.
extern int worker_total;
int verto_worker_count();
// Starts the workers for the walk, which they read ahead; false with a single worker (or
// without the shared page), when the walk runs without them.
bool parallel_start();
// Stops every worker and removes what they left.
void parallel_end();
// Ends the workers in the middle of the walk: the records behind the one being extracted
// are walked again, without them.
void parallel_fall_back();
bool parallel_on();
// What extract_record does with workers, in the archive's order: the walk's next record
// (as walk_next), the handle of its file's temporary file once the user agrees to its
// name (-1 when it cannot be created; JOB_IN_WORKER when a worker writes it, gives it the
// time stamp and closes it), its data as read_data gives it (waiting for its worker, and
// printing the percentage when show_percent), or dropping it.
enum { JOB_IN_WORKER = -2 };
int job_record(int64_t* position, file_record* record);
int job_output(const char* path, char* temp);
int job_data(bool show_percent, data_result* data);
void job_drop();

// ---- the archive's end: complete or not (record.cpp) ----
// After the walk reached the end of the records: false, with the text for the user, when
// the files or bytes found are not what the header counts (fewer: the archive is cut).
bool archive_complete(char* problem, int size);

// ---- messages and questions (messages.cpp) ----
// Shows a message on row 3 of the window, centred by its formatted length.
void show_centred(const char* format, const char* name);
// A problem with a file: on the screen (the window cleared, the text centred) or as a line
// on stderr when quiet, kept for the normal screen; the run fails.
void report_problem(const char* format, const char* name);
// A read or write error: the message at the cursor (or on stderr), kept for the normal
// screen; the run fails and ends at once.
void report_fatal(const char* format, const char* name);
// Reads a key: true for Y or y.
bool answer_yes();
// The questions, as the screen asks them (or a line on stderr when quiet); assume_yes
// answers Y without asking; no_overwrite answers N without asking, with a line.
bool ask_overwrite(const char* name);
// Corrupted data: true when the user keeps the file (never with assume_yes, where it is an
// error). Either way the message stays for the normal screen.
bool ask_keep_corrupted(const char* name);
// Waits for a key to acknowledge a message on the screen (not when quiet or assume_yes).
void acknowledge();
// A formatted line to a file descriptor (1 or 2), bytes as they are.
void print_line(int fd, const char* format, ...);
// A line on stderr about a name (a path, an argument), shown with '?' for control bytes.
void print_name_line(const char* format, const char* name);
// A line that stays: on stderr, or on a terminal kept for the normal screen.
void note_line(const char* format, const char* name);

// ---- the options' actions (listing.cpp) ----
// The files, or (names_only) their names alone; verbose adds each record's check value,
// ratio and position.
int list_archive(bool names_only, bool verbose);
int check_archive();
int show_info(const char* path, const char* kind);
