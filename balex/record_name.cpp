// The names files are stored under. A record holds a DOS name of at most 12 bytes; the
// names of a Linux folder may be longer, hold characters that mean something else to DOS
// (a backslash, a drive colon, wildcards, control bytes) or differ only in case. Those
// files are stored under a DOS short alias, as the usual short-name rule makes it: the
// first valid characters of the name, "~" and a number, and the first three of the
// extension, in capitals.
#include "balex/balex_state.h"

#include <stdio.h>
#include <string.h>

namespace {

enum {
    MAX_NAMES = 65536,   // file_count is a 16-bit number
    HASH_SLOTS = 131072, // a power of two, twice the names
    NAME_BYTES = RECORD_NAME_SIZE - 1,
};

// A set of names in capitals (DOS compares them so), with an open-addressing hash of them.
struct name_set {
    char names[MAX_NAMES][RECORD_NAME_SIZE];
    int count;
    int slots[HASH_SLOTS]; // index + 1 into names, 0 empty
};
// The names records were given, and the names of all the files being packed that a record
// can hold as they are: an alias takes none of them.
name_set taken, reserved;

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

void upper_copy(const char* name, char out[RECORD_NAME_SIZE]) {
    int i = 0;
    for (; name[i] && i < NAME_BYTES; i++)
        out[i] = upper(name[i]);
    out[i] = 0;
}

uint32_t hash(const char* key) {
    uint32_t h = 2166136261u;
    for (; *key; key++)
        h = (h ^ uint8_t(*key)) * 16777619u;
    return h;
}

// The slot that holds key, or the empty one where it would go.
int* find_slot(name_set* set, const char* key) {
    for (uint32_t i = hash(key);; i++) {
        int* slot = &set->slots[i & (HASH_SLOTS - 1)];
        if (*slot == 0 || strcmp(set->names[*slot - 1], key) == 0) return slot;
    }
}

bool holds(name_set* set, const char* name) {
    char key[RECORD_NAME_SIZE];
    upper_copy(name, key);
    return *find_slot(set, key) != 0;
}

void add(name_set* set, const char* name) {
    if (set->count >= MAX_NAMES) return;
    char key[RECORD_NAME_SIZE];
    upper_copy(name, key);
    int* slot = find_slot(set, key);
    if (*slot) return;
    memcpy(set->names[set->count], key, sizeof key);
    *slot = ++set->count;
}

void clear(name_set* set) {
    set->count = 0;
    memset(set->slots, 0, sizeof set->slots);
}

// Bytes a record's name cannot hold as they are: control bytes, and the characters that
// separate paths or drives or stand for wildcards and redirections. Bytes above 127 are
// kept (a UTF-8 name stays readable on Linux).
bool holdable(uint8_t c) {
    return c >= 0x20 && c != 0x7F && !strchr("\"*/:<>?\\|", c);
}

// The characters of a short alias: letters, digits and DOS's punctuation (no blank, no dot
// inside a part, none of + , ; = [ ]), and bytes above 127.
bool short_name_char(uint8_t c) {
    return c > 127 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           strchr("!#$%&'()-@^_`{}~", c);
}

// A DOS name never starts with a dot: such names (.htaccess) are stored under an alias.
bool fits_as_is(const char* name) {
    size_t n = strlen(name);
    if (n == 0 || n > NAME_BYTES || name[0] == '.') return false;
    for (size_t i = 0; i < n; i++)
        if (!holdable(uint8_t(name[i]))) return false;
    return true;
}

// The length of the UTF-8 character at p (n bytes left): 2 ... 4 for a well-formed
// sequence, else 1.
int utf8_sequence(const char* p, int n) {
    uint8_t c = uint8_t(p[0]);
    int seq = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (seq > n) return 1;
    for (int k = 1; k < seq; k++)
        if ((uint8_t(p[k]) & 0xC0) != 0x80) return 1;
    return seq;
}

// The first short-name characters of from[0 .. n) into out, at most room bytes, in capitals;
// a UTF-8 character is never cut in two. Returns the length.
int short_part(const char* from, int n, int room, char* out) {
    int len = 0;
    for (int i = 0; i < n && len < room; i++) {
        uint8_t c = uint8_t(from[i]);
        if (!short_name_char(c)) continue;
        int seq = utf8_sequence(from + i, n - i);
        if (seq > 1) {
            // A whole UTF-8 character or nothing of it.
            if (len + seq > room) break;
            memcpy(out + len, from + i, size_t(seq));
            len += seq;
            i += seq - 1;
            continue;
        }
        out[len++] = upper(char(c));
    }
    out[len] = 0;
    return len;
}

void make_alias(const char* name, char out[RECORD_NAME_SIZE]) {
    int n = int(strlen(name));
    // The extension follows the last dot; a leading dot belongs to the name.
    int dot = -1;
    for (int i = n - 1; i > 0; i--)
        if (name[i] == '.') {
            dot = i;
            break;
        }
    int base_len = dot < 0 ? n : dot;
    char ext[16];
    int ext_len = dot < 0 ? 0 : short_part(name + dot + 1, n - dot - 1, 3, ext);
    for (unsigned number = 1;; number++) {
        char suffix[12];
        int suffix_len = snprintf(suffix, sizeof suffix, "~%u", number);
        char base[16];
        int len = short_part(name, base_len, 8 - suffix_len, base);
        if (len == 0) len = short_part("FILE", 4, 8 - suffix_len, base);
        // At most 8 bytes before the dot and 3 after it.
        char alias[40];
        memcpy(alias, base, size_t(len));
        memcpy(alias + len, suffix, size_t(suffix_len));
        len += suffix_len;
        if (ext_len) {
            alias[len++] = '.';
            memcpy(alias + len, ext, size_t(ext_len));
            len += ext_len;
        }
        alias[len] = 0;
        if (!holds(&taken, alias) && !holds(&reserved, alias)) {
            memcpy(out, alias, RECORD_NAME_SIZE);
            return;
        }
    }
}

} // namespace

void record_names_reset() {
    clear(&taken);
    clear(&reserved);
}

void record_name_reserve(const char* name) {
    if (fits_as_is(name)) add(&reserved, name);
}

bool record_name_take(const char* name, char out[RECORD_NAME_SIZE]) {
    bool alias = !fits_as_is(name) || holds(&taken, name);
    if (alias)
        make_alias(name, out);
    else
        snprintf(out, RECORD_NAME_SIZE, "%s", name);
    add(&taken, out);
    return alias;
}
