// DOS file names on a case-sensitive file system.
//
// A DOS name uses `\` or `/` between its components and may start with a drive ("C:"),
// which is dropped. Each component is looked up in the directory reached so far: the
// exact name when it exists, else the first case-insensitive match in byte order. A name
// that starts with a separator starts at the root, any other at the current directory.
// C library only, so that the small static programs can use it too.
#pragma once

// Resolves dos_name into a host path in out (NUL-terminated, at most out_size bytes with
// the NUL). For reading (for_create false) every component must exist. For creating, the
// directories must exist and the last component becomes the existing case-insensitive
// match or, when there is none, stays as written. False when the name cannot be resolved
// (a missing file or directory, an empty name) or the result does not fit.
bool dos_resolve(const char* dos_name, char* out, int out_size, bool for_create);

// Compares two names without regard to the case of the letters a-z / A-Z.
int dos_name_compare(const char* a, const char* b);
