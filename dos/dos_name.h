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
// dos_resolve for creating, which also tells whether the last component was found missing
// (the path then named no entry a moment ago), so that the caller need not look again.
bool dos_resolve_new(const char* dos_name, char* out, int out_size, bool* missing);

// A check that every name resolved for reading must pass from now on (nullptr: none):
// dos_resolve hands it the host path, and a path it refuses is not resolved, as if the file
// were missing. kestra's export confines what it reads to the presentation's folder so.
void dos_set_read_check(bool (*allowed)(const char* path));

// A search that stands in for reading a directory whenever a component has no exact match
// (nullptr: the directory is read): given the host directory ("." for the current one), the
// component of n bytes (n < 256) and whether only a directory will do, it writes the
// smallest such case-insensitive match in byte order (n bytes and a NUL) to found, or
// returns false when there is none. kestra keeps listings of folders so (dos_dir_cache.h).
void dos_set_case_search(bool (*search)(const char* dir, const char* name, int n,
                                        bool want_directory, char* found));

// Compares two names without regard to the case of the letters a-z / A-Z.
int dos_name_compare(const char* a, const char* b);

// Calls visit(name, context) for every entry of the host directory dir (. and .. too);
// false when it cannot be read.
bool dos_each_entry(const char* dir, void (*visit)(const char*, void*), void* context);

// A program that fills the current directory with many files keeps its listing instead of
// searching it for every name: from dos_listing_start on, a case-insensitive match for a
// file in the current directory is looked up in the listing as it was then, with the
// names the program adds (dos_listing_add) after creating them. Names that other programs
// create meanwhile in another case are not seen; the exact name always is.
void dos_listing_start();
void dos_listing_add(const char* name);
void dos_listing_end();
// Whether the listing is kept and holds no name like this one (without regard to case): a
// file of that name did not exist when the listing was made and was not added since.
bool dos_listing_lacks(const char* name);
