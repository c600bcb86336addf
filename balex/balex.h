// The archive builder: packs files into a self-extracting archive behind the extractor's
// program image.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Runs the builder with its command line (argv[0] is the invocation path). Returns the
// exit status: 0 after a normal run (or a declined overwrite), 1 after a failure, 2 after
// the usage screen.
int balex_run(int argc, char** argv);

// ---- shared by the builder's files ----

enum { NAME_SIZE = 512 };

// Run state of one build.
extern char own_name[NAME_SIZE];    // the program's file name, to skip itself
extern char output_arg[NAME_SIZE];  // the output as given
extern char output_name[NAME_SIZE]; // with the extension .EXE
extern uint32_t header_position;
extern uint32_t next_record_position;
extern uint16_t file_count;
extern uint32_t total_bytes;
extern uint32_t compressed_bytes;
extern int skipped_count;
extern uint8_t* engine_block;
extern size_t engine_block_size;
extern bool user_exit;  // Esc and Y between files: finish with what was packed
extern bool run_failed; // a failure message was shown: end with status 1

// Packs every match of one filespec; stops early when the user chooses to exit or on a
// failure.
void search_and_pack(const char* filespec);

// Screen pieces (window-relative positions in the main window).
void show_operation(const char* text);
void show_progress(unsigned percent);
void show_file(const char* name);
// Shows a failure message in the window, keeps it for the normal screen and marks the run
// failed.
void report_failure(const char* message);
// Between files: handles Esc and the exit box.
void check_exit_key();
