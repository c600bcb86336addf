// What the builder's files share: the run state of one build and the screen pieces.
// Nothing outside balex/ includes this.
#pragma once

#include "balex/archive.h"
#include "dos/temp_file.h"

#include <stddef.h>
#include <stdint.h>

enum { NAME_SIZE = 512 };

// Run state of one build.
extern char own_name[NAME_SIZE];         // the program's file name, to skip itself
extern char output_arg[NAME_SIZE];       // the output as given
extern char output_name[NAME_SIZE];      // with the extension .EXE
extern char output_path[NAME_SIZE];      // the host path the archive is renamed to when complete
extern char output_temp[TEMP_PATH_SIZE]; // the archive while it is written
extern int output_handle;                // open on output_temp, -1 when none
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

// Packs every match of one filespec; stops early when the user chooses to exit or on a
// failure.
void search_and_pack(const char* filespec);

// ---- record names (record_name.cpp) ----
// Forgets the names taken so far (a new archive).
void record_names_reset();
// The name a file is stored under, into out: its own when the record can hold it and no
// earlier file of the archive has it in DOS terms (case aside), else a DOS short alias in
// the usual style (README~1.GZ), unique within the archive. Returns true for an alias.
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
