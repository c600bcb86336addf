/*
 * Searches one host directory for regular files that fit a DOS wildcard and hands them out one at
 * a time. The first call does all the reading: it splits the filespec, scans the directory, packs
 * each match with its size into one growing block, sorts pointers into that block and then
 * delivers the first match through the same step that serves later ones. Files created or deleted
 * after that do not change the sequence. The caller's dos_find holds both heap blocks, which are
 * freed at the end of the matches or by an early close.
 */
#include "dos/dos_find.h"

#include "dos/dos_name.h"
#include "dos/host_stat.h"

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

namespace {

// Must not exceed the size of dos_find::dir, because split_filespec resolves straight into that
// array with this limit.
enum { PATH_SIZE = 4096 };

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool glob_match(const char* p, const char* s) {
    // Iterative match with one backtrack point for the last star.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*s) {
        if (*p == '*') {
            star = p++;
            resume = s;
        } else if (*p == '?' || (*p && lower(*p) == lower(*s))) {
            p++;
            s++;
        } else if (star) {
            // Lets the last star take one more character and retries. "*ab" on "aab" first fails
            // at the second "a", then restarts there and matches.
            p = star + 1;
            s = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*')
        p++;
    return *p == 0;
}

// qsort passes pointers to the elements, which are themselves char pointers, hence the extra
// dereference.
int compare_names(const void* a, const void* b) {
    return strcmp(*static_cast<char* const*>(a), *static_cast<char* const*>(b));
}

bool is_regular(const char* dir, const char* name, uint32_t* size) {
    char path[PATH_SIZE];
    size_t dl = strlen(dir), nl = strlen(name);
    if (dl + 1 + nl + 1 > sizeof path) return false;
    memcpy(path, dir, dl);
    path[dl] = '/';
    memcpy(path + dl + 1, name, nl + 1);
    struct stat st;
    if (host_stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (size) *size = uint32_t(st.st_size);
    return true;
}

// Splits the filespec at its last separator (or after a drive) into the directory, resolved
// to a host path, and the pattern.
bool split_filespec(const char* filespec, char* dir, const char** pattern) {
    const char* last = nullptr;
    for (const char* p = filespec; *p; p++)
        if (*p == '\\' || *p == '/') last = p;
    // "C:*.TXT" has no separator, so its pattern is "*.TXT" and the directory is ".".
    const char* after_drive = (filespec[0] && filespec[1] == ':') ? filespec + 2 : filespec;
    if (!last) {
        *pattern = after_drive;
        dir[0] = '.';
        dir[1] = 0;
        return true;
    }
    *pattern = last + 1;
    char dos_dir[PATH_SIZE];
    size_t n = size_t(last - filespec) + 1; // keep the separator: "\" alone is the root
    if (n >= sizeof dos_dir) return false;
    memcpy(dos_dir, filespec, n);
    dos_dir[n] = 0;
    return dos_resolve(dos_dir, dir, PATH_SIZE, false);
}

} // namespace

bool dos_wildcard_match(const char* pattern, const char* name) {
    if (strcmp(pattern, "*.*") == 0) return true;
    if (glob_match(pattern, name)) return true;
    // "NAME.*" also takes "NAME" without an extension, as DOS does.
    size_t n = strlen(pattern);
    if (n >= 2 && pattern[n - 2] == '.' && pattern[n - 1] == '*' && !strchr(name, '.')) {
        char base[256];
        if (n - 2 >= sizeof base) return false;
        memcpy(base, pattern, n - 2);
        base[n - 2] = 0;
        return glob_match(base, name);
    }
    return false;
}

// The matches are kept as entries of a 4-byte size followed by the NUL-ended name.
bool dos_find_first(const char* filespec, dos_find* find) {
    // Clears the pointers without freeing them, so a search still held in find must be closed
    // beforehand.
    memset(find, 0, sizeof *find);
    char* dir = find->dir;
    const char* pattern;
    if (!split_filespec(filespec, dir, &pattern) || !*pattern) return false;
    DIR* d = opendir(dir);
    if (!d) return false;
    size_t used = 0, capacity = 0;
    while (struct dirent* e = readdir(d)) {
        const char* name = e->d_name;
        uint32_t size = 0;
        if (!dos_wildcard_match(pattern, name) || !is_regular(dir, name, &size)) continue;
        // "A.TXT" takes 4 + 5 + 1 = 10 bytes. Entries are unaligned, so sizes are moved with
        // memcpy.
        size_t len = 4 + strlen(name) + 1;
        if (used + len > capacity) {
            size_t grown = capacity ? capacity * 2 : 4096;
            while (grown < used + len)
                grown *= 2;
            char* p = static_cast<char*>(realloc(find->names, grown));
            if (!p) break;
            find->names = p;
            capacity = grown;
        }
        memcpy(find->names + used, &size, 4);
        memcpy(find->names + used + 4, name, len - 4);
        used += len;
        find->count++;
    }
    closedir(d);
    if (find->count > 0)
        find->order = static_cast<char**>(malloc(sizeof(char*) * size_t(find->count)));
    if (!find->order) {
        dos_find_close(find);
        return false;
    }
    // Pointers are taken only now, since realloc may have moved the block during the scan. Each
    // points at the name, with its size in the 4 bytes before it.
    char* p = find->names;
    for (int i = 0; i < find->count; i++, p += 4 + strlen(p + 4) + 1)
        find->order[i] = p + 4;
    qsort(find->order, size_t(find->count), sizeof(char*), compare_names);
    return dos_find_next(find);
}

bool dos_find_next(dos_find* find) {
    // Closing zeroes both counters, so further calls keep returning false.
    if (find->next >= find->count) {
        dos_find_close(find);
        return false;
    }
    const char* name = find->order[find->next++];
    memcpy(&find->size, name - 4, 4);
    size_t len = strlen(name);
    if (len >= sizeof find->name) len = sizeof find->name - 1;
    memcpy(find->name, name, len);
    find->name[len] = 0;
    return true;
}

void dos_find_close(dos_find* find) {
    free(find->order);
    free(find->names);
    find->order = nullptr;
    find->names = nullptr;
    find->count = find->next = 0;
}

// Uses only the arrays inside find, so the last match's path can still be built after the search
// has been released.
bool dos_find_path(const dos_find* find, char* out, int out_size) {
    size_t dl = strlen(find->dir), nl = strlen(find->name);
    if (dl + 1 + nl + 1 > size_t(out_size)) return false;
    memcpy(out, find->dir, dl);
    out[dl] = '/';
    memcpy(out + dl + 1, find->name, nl + 1);
    return true;
}
