// First and next match of a DOS filespec ("DIR\*.TXT"): `*` and `?` compared without
// regard to case, "*.*" matching every name, regular files only. The directory part of
// the filespec follows the DOS name rules. Names that start with a dot are names like any
// other (`*` and `*.*` match them too). Matches come in byte order of
// their names. C library only.
#pragma once

#include <stdint.h>

struct dos_find {
    char name[256];  // the match, without the directory
    uint32_t size;   // its length (cut to 32 bits)
    char dir[4096];  // the host path of the directory searched
    char* names;     // internal: the matches, NUL-separated, sorted
    char** order;    // internal
    int count, next; // internal
};

// Finds the first match; false (and nothing to release) when there is none.
bool dos_find_first(const char* filespec, dos_find* find);
// The next match; false at the end, which also releases the search.
bool dos_find_next(dos_find* find);
// The host path of the current match (its name taken as it is, whatever characters it
// holds) into out; false when it does not fit.
bool dos_find_path(const dos_find* find, char* out, int out_size);
// Releases a search that is abandoned before its end.
void dos_find_close(dos_find* find);

// True when name matches the DOS wildcard pattern.
bool dos_wildcard_match(const char* pattern, const char* name);
