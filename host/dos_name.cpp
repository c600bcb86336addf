#include "host/dos_name.h"

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

namespace {

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool is_directory(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const char* path) {
    struct stat st;
    return lstat(path, &st) == 0;
}

// The path being built: out[0 .. len) holds the directory reached so far ("" for the
// current directory, "/" for the root).
struct PathBuilder {
    char* out;
    int size;
    int len;
};

// Appends "/" (unless at the start or after the root) and the component of n bytes.
bool append(PathBuilder& p, const char* name, int n) {
    bool need_slash = p.len > 0 && p.out[p.len - 1] != '/';
    if (p.len + (need_slash ? 1 : 0) + n + 1 > p.size) return false;
    if (need_slash) p.out[p.len++] = '/';
    memcpy(p.out + p.len, name, size_t(n));
    p.len += n;
    p.out[p.len] = 0;
    return true;
}

bool same_ignoring_case(const char* a, const char* b, int n) {
    for (int i = 0; i < n; i++)
        if (lower(a[i]) != lower(b[i])) return false;
    return b[n] == 0;
}

// Finds the smallest entry (in byte order) of the directory p names whose name equals the
// component without regard to case; want_directory restricts it to directories. Appends it
// to p and returns true when found.
bool append_case_match(PathBuilder& p, const char* name, int n, bool want_directory) {
    DIR* dir = opendir(p.len ? p.out : ".");
    if (!dir) return false;
    char best[256];
    bool found = false;
    int base_len = p.len;
    while (struct dirent* e = readdir(dir)) {
        if (!same_ignoring_case(name, e->d_name, n)) continue;
        if (found && strcmp(e->d_name, best) >= 0) continue;
        if (want_directory) {
            if (!append(p, e->d_name, n)) continue;
            bool ok = is_directory(p.out);
            p.len = base_len;
            p.out[p.len] = 0;
            if (!ok) continue;
        }
        memcpy(best, e->d_name, size_t(n) + 1);
        found = true;
    }
    closedir(dir);
    return found && append(p, best, n);
}

// Resolves one component: the exact name when it exists (as a directory when one is
// wanted), else the case-insensitive match.
bool resolve_component(PathBuilder& p, const char* name, int n, bool want_directory,
                       bool may_be_missing) {
    int base_len = p.len;
    if (!append(p, name, n)) return false;
    if (want_directory ? is_directory(p.out) : exists(p.out)) return true;
    p.len = base_len;
    p.out[p.len] = 0;
    if (n < 256 && append_case_match(p, name, n, want_directory)) return true;
    return may_be_missing && append(p, name, n);
}

} // namespace

bool dos_resolve(const char* dos_name, char* out, int out_size, bool for_create) {
    if (!dos_name || !out || out_size < 2) return false;
    out[0] = 0;
    const char* s = dos_name;
    if (((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')) && s[1] == ':') s += 2;
    PathBuilder p{out, out_size, 0};
    if (is_separator(*s)) {
        out[0] = '/';
        out[1] = 0;
        p.len = 1;
    }
    bool any = false;
    while (*s) {
        while (is_separator(*s))
            s++;
        const char* start = s;
        while (*s && !is_separator(*s))
            s++;
        int n = int(s - start);
        if (n == 0) break;
        const char* rest = s;
        while (is_separator(*rest))
            rest++;
        bool last = *rest == 0;
        any = true;
        // "." and ".." exist everywhere; they are not looked up.
        if ((n == 1 && start[0] == '.') || (n == 2 && start[0] == '.' && start[1] == '.')) {
            if (!append(p, start, n)) return false;
            if (!is_directory(out)) return false;
            continue;
        }
        if (!resolve_component(p, start, n, !last, last && for_create)) return false;
    }
    if (!any) {
        // Only a drive, or only the root: the directory itself.
        if (p.len == 0 && !append(p, ".", 1)) return false;
        if (dos_name[0] == 0) return false;
    }
    return true;
}

int dos_name_compare(const char* a, const char* b) {
    for (;; a++, b++) {
        unsigned char ca = (unsigned char)lower(*a), cb = (unsigned char)lower(*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}
