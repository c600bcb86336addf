// What the builder's files share: the run state of one build and the screen pieces.
// Nothing outside balex/ includes this.
#pragma once

#include "archive/layout.h"
#include "codec/codec.h"
#include "dos/dos_file.h"
#include "dos/dos_find.h"
#include "dos/temp_file.h"

#include <atomic>

#include <stddef.h>
#include <stdint.h>

enum { NAME_SIZE = 512, HOST_PATH_SIZE = 4096 + 256 };

// Run state of one build.
extern char own_name[NAME_SIZE];         // the program's file name, to skip itself
extern char output_arg[NAME_SIZE];       // the output as given
extern char output_name[NAME_SIZE];      // with the extension .EXE
extern char output_path[NAME_SIZE];      // the host path the archive is renamed to when complete
extern char output_temp[TEMP_PATH_SIZE]; // the archive while it is written
extern int output_handle;                // open on output_temp, -1 when none
// The files never packed, looked up once (a folder may hold thousands of files): an old
// archive of the output's name, the builder itself, the archive being written.
extern dos_file_id output_ids[3];
extern uint32_t header_position;
extern uint32_t next_record_position;
extern uint16_t file_count;
extern uint32_t total_bytes;
extern uint32_t compressed_bytes;
extern int skipped_count;
extern int renamed_count;
extern uint8_t* engine_block;
extern size_t engine_block_size;
extern bool user_exit;  // Esc and Y between files: finish with what was packed
extern bool run_failed; // a failure message was shown: end with status 1

// ---- the files to pack, in order (pack.cpp) ----
// The matches of the filespecs one after the other.
struct match_walk {
    char* const* specs;
    int spec_count;
    int next_spec;
    bool searching; // find holds a search
    dos_find find;
    char prefix[NAME_SIZE]; // the filespec's drive and directory
};
// The next match: its path as the filespec names it, its host path, its name. False after
// the last.
bool next_match(match_walk* walk, char* path, char* host_path, char* name);
void end_walk(match_walk* walk);

// A match as found, before the archive's state decides about it.
// MATCH_GONE: deleted, or no longer a regular file, since the folder was listed.
enum { MATCH_FILE, MATCH_ITSELF, MATCH_UNREADABLE, MATCH_TOO_LARGE, MATCH_GONE };
struct file_match {
    char path[NAME_SIZE * 2];
    char name[256];
    int kind;
    int source; // open for MATCH_FILE
    int64_t length;
    dos_file_facts facts; // of the source when it was opened
};
void open_match(const char* path, const char* host_path, const char* name, file_match* match);
void close_match(file_match* match);
// Whether the file is packed, as the archive stands: notices for the files skipped, the
// failure for one that cannot be opened (false, run_failed set).
bool admit_match(const file_match& match);

// Coding a file: its stream from the source into another file.
enum { ENCODE_OK, ENCODE_READ_ERROR, ENCODE_WRITE_ERROR, ENCODE_SYSTEM_ERROR, ENCODE_CANCELLED };
struct encode_result {
    uint16_t crc; // of the bytes read
    uint32_t bytes_read;
    uint32_t stream_length; // bytes written
};
// A worker's coding seen from the screen: the percentage, and a request to stop.
struct encode_watch {
    std::atomic<int> percent;
    std::atomic<bool> cancel;
};
// Where a coded stream goes as it comes: into memory while it fits there (room bytes at
// held, the first RECORD_HEADER_SIZE of them kept for the record's header), then, with
// what the memory held before it, into a file: handle, or, when that is -1, a temporary
// file beside the archive made when the memory is full (its name in temp). A stream of a
// small file thus costs no file of its own, and goes into the archive with its header in
// one write.
enum { HELD_STREAM = 65536 };
struct stream_sink {
    uint8_t* held;
    uint32_t held_size, room;
    int handle;
    bool spilled; // the stream is in the file, the held bytes too
    char temp[TEMP_PATH_SIZE];
};
// Makes stream an empty sink in size bytes of memory (at least RECORD_HEADER_SIZE), whose
// room for the header is zeroed until the header is known.
void start_stream_sink(stream_sink* stream, uint8_t* memory, uint32_t size);
// Codes the length bytes of from into to with the encoder in block. Without a watch the
// screen shows the operation and percentage as it goes.
int encode_file(int from, stream_sink* to, codec_encoder* encoder, uint8_t* block,
                size_t block_size, uint32_t length, encode_result* coded, encode_watch* watch);

// The record of an admitted file, in the archive's order: begin_record starts it (the
// file's name, number and alias notice on the screen) and takes over the source;
// end_record puts it into the archive, its header and the coded stream from the sink, or
// the file's bytes stored when the stream is longer. begin_record is false after a
// failure message; end_record gives RECORD_FAILED after one, and RECORD_UNWRITTEN, with
// none, when the archive could not take the coded stream (a full disk).
enum { RECORD_FAILED, RECORD_DONE, RECORD_UNWRITTEN };
bool begin_record(const file_match& match);
int end_record(int encode_result_code, const encode_result& coded, stream_sink* stream);
// The record begun last coded again the one-worker way (its stream could not be had
// another way), and completed.
void recode_here();
// A match admitted and packed the one-worker way.
void pack_match(const file_match& match);

// Packs every match: one after the other, or several at once (parallel.cpp) with the same
// archive, the same screens and the same outcome on a full disk. Stops early when the user
// chooses to exit or on a failure.
void pack_one_by_one(match_walk* walk);
void pack_in_parallel(match_walk* walk, int workers);
// The number of workers: BALEX_WORKERS, else the processors this process may use.
int worker_count();

// ---- record names (record_name.cpp) ----
// Forgets the names taken and reserved so far (a new archive).
void record_names_reset();
// The name of a file that will be packed, before any is: no alias takes it.
void record_name_reserve(const char* name);
// The name a file is stored under, into out: its own when the record can hold it and no
// earlier file of the archive has it in DOS terms (case aside), else a DOS short alias in
// the usual style (README~1.GZ), unique within the archive and never the name of a file
// reserved. Returns true for an alias.
bool record_name_take(const char* name, char out[RECORD_NAME_SIZE]);

// ---- screen pieces (balex.cpp; window-relative positions in the main window) ----
void show_operation(const char* text);
void show_progress(unsigned percent);
void show_file(const char* name);
// A notice about one file on row 4, kept for the normal screen too.
void show_notice(const char* text);
// Shows a failure message in the window, keeps it for the normal screen and marks the run
// failed.
void report_failure(const char* message);
// Between files: handles Esc and the exit box.
void check_exit_key();
