// Starting programs the way DOS did: found by DOS name rules in the current directory and
// then along PATH, started directly (never through a shell) with the command tail split
// at blanks, and waited for. Results are DOS error codes.
#pragma once

#include "dos/dos_error.h"

// Looks the DOS name up in the current directory and then, when search_path is set, in
// each directory of the PATH environment variable (an empty entry is the current
// directory). Only regular files count. The host path goes to out; false when the name
// is found nowhere or does not fit.
bool program_find(const char* dos_name, bool search_path, char* out, int out_size);

// Starts the program at path with argv = path followed by the words of tail (split at
// blanks; runs of blanks separate like one) and waits for it to end. While the program
// runs, idle (when not null) is called every few milliseconds, so that a window stays
// responsive. Returns the DOS code of the start: 0 started, 2 not found, 5 access
// denied, 8 no memory, 11 bad format.
int program_start(const char* path, const char* tail, void (*idle)());

// Whether standard output is a terminal (colours are written only then).
bool program_output_is_terminal();
