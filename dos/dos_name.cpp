#include "dos/dos_name.h"

#include "dos/host_stat.h"

#include <stdint.h>
#include <string.h>
#include <sys/stat.h>

#ifdef __linux__
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#else
#include <dirent.h>
#endif

namespace {

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool is_directory(const char* path) {
    struct stat st;
    return host_stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const char* path) {
    struct stat st;
    return host_lstat(path, &st) == 0;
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

} // namespace

// On Linux the entries are read straight from the kernel, which keeps the small static
// programs free of the C library's allocator.
bool dos_each_entry(const char* dir, void (*visit)(const char*, void*), void* context) {
#ifdef __linux__
    int fd = host_open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    alignas(8) char buffer[4096];
    for (;;) {
        long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (long off = 0; off < n;) {
            // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name
            unsigned short reclen;
            memcpy(&reclen, buffer + off + 16, sizeof reclen);
            visit(buffer + off + 19, context);
            off += reclen;
        }
    }
    close(fd);
    return true;
#else
    DIR* d = opendir(dir);
    if (!d) return false;
    while (struct dirent* e = readdir(d))
        visit(e->d_name, context);
    closedir(d);
    return true;
#endif
}

namespace {

struct CaseMatch {
    PathBuilder* p;
    const char* name;
    int n;
    bool want_directory;
    bool found;
    char best[256];
};

void consider(const char* entry, void* context) {
    CaseMatch& m = *static_cast<CaseMatch*>(context);
    if (!same_ignoring_case(m.name, entry, m.n)) return;
    if (m.found && strcmp(entry, m.best) >= 0) return;
    if (m.want_directory) {
        PathBuilder& p = *m.p;
        int base_len = p.len;
        if (!append(p, entry, m.n)) return;
        bool ok = is_directory(p.out);
        p.len = base_len;
        p.out[p.len] = 0;
        if (!ok) return;
    }
    memcpy(m.best, entry, size_t(m.n) + 1);
    m.found = true;
}

// The listing of the current directory while a program fills it (dos_listing_start): its
// names by their lower-case form, each the smallest in byte order of those that share it.
// At most half the slots are taken, so a probe always ends at an empty one.
enum { LISTING_SLOTS = 1 << 17, LISTING_NAMES = LISTING_SLOTS / 2, LISTING_POOL = 1 << 21 };
struct Listing {
    bool active;
    uint32_t slots[LISTING_SLOTS]; // pool offset + 1, 0 empty
    char pool[LISTING_POOL];
    uint32_t used;  // bytes of the pool
    uint32_t names; // slots taken
};
Listing listing;

uint32_t* listing_slot(const char* name, int n) {
    uint32_t h = 2166136261u;
    for (int i = 0; i < n; i++)
        h = (h ^ uint8_t(lower(name[i]))) * 16777619u;
    for (;; h++) {
        uint32_t* slot = &listing.slots[h & (LISTING_SLOTS - 1)];
        if (*slot == 0 || same_ignoring_case(name, listing.pool + *slot - 1, n)) return slot;
    }
}

void listing_add(const char* name, void*) {
    int n = int(strlen(name));
    // Full: the directory is searched as it stands from now on.
    if (listing.used + uint32_t(n) + 1 > LISTING_POOL || listing.names >= LISTING_NAMES) {
        listing.active = false;
        return;
    }
    uint32_t* slot = listing_slot(name, n);
    if (*slot && strcmp(name, listing.pool + *slot - 1) >= 0) return;
    if (*slot == 0) listing.names++;
    memcpy(listing.pool + listing.used, name, size_t(n) + 1);
    *slot = listing.used + 1;
    listing.used += uint32_t(n) + 1;
}

bool (*case_search)(const char*, const char*, int, bool, char*) = nullptr;

// Finds the smallest entry (in byte order) of the directory p names whose name equals the
// component without regard to case; want_directory restricts it to directories. Appends it
// to p and returns true when found.
bool append_case_match(PathBuilder& p, const char* name, int n, bool want_directory) {
    if (listing.active && p.len == 0 && !want_directory) {
        uint32_t* slot = listing_slot(name, n);
        return *slot && append(p, listing.pool + *slot - 1, n);
    }
    if (case_search) {
        char found[256];
        return case_search(p.len ? p.out : ".", name, n, want_directory, found) &&
               append(p, found, n);
    }
    CaseMatch m;
    m.p = &p;
    m.name = name;
    m.n = n;
    m.want_directory = want_directory;
    m.found = false;
    if (!dos_each_entry(p.len ? p.out : ".", consider, &m)) return false;
    return m.found && append(p, m.best, n);
}

// Resolves one component: the exact name when it exists (as a directory when one is
// wanted), else the case-insensitive match.
bool resolve_component(PathBuilder& p, const char* name, int n, bool want_directory,
                       bool may_be_missing, bool* missing) {
    int base_len = p.len;
    if (!append(p, name, n)) return false;
    if (want_directory ? is_directory(p.out) : exists(p.out)) return true;
    p.len = base_len;
    p.out[p.len] = 0;
    if (n < 256 && append_case_match(p, name, n, want_directory)) return true;
    *missing = may_be_missing;
    return may_be_missing && append(p, name, n);
}

} // namespace

namespace {

bool (*read_check)(const char* path) = nullptr;

bool resolve_name(const char* dos_name, char* out, int out_size, bool for_create, bool* missing) {
    *missing = false;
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
        if (!resolve_component(p, start, n, !last, last && for_create, missing)) return false;
    }
    if (!any) {
        // Only a drive, or only the root: the directory itself.
        if (p.len == 0 && !append(p, ".", 1)) return false;
        if (dos_name[0] == 0) return false;
    }
    return true;
}

} // namespace

void dos_set_case_search(bool (*search)(const char* dir, const char* name, int n,
                                        bool want_directory, char* found)) {
    case_search = search;
}

void dos_set_read_check(bool (*allowed)(const char* path)) {
    read_check = allowed;
}

bool dos_resolve(const char* dos_name, char* out, int out_size, bool for_create) {
    bool missing;
    if (!resolve_name(dos_name, out, out_size, for_create, &missing)) return false;
    if (for_create || read_check == nullptr || read_check(out)) return true;
    out[0] = 0;
    return false;
}

bool dos_resolve_new(const char* dos_name, char* out, int out_size, bool* missing) {
    return resolve_name(dos_name, out, out_size, true, missing);
}

int dos_name_compare(const char* a, const char* b) {
    for (;; a++, b++) {
        unsigned char ca = (unsigned char)lower(*a), cb = (unsigned char)lower(*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

void dos_listing_start() {
    listing.active = false;
    listing.used = 0;
    listing.names = 0;
    memset(listing.slots, 0, sizeof listing.slots);
    listing.active = dos_each_entry(".", listing_add, nullptr);
}

void dos_listing_add(const char* name) {
    if (listing.active && !strchr(name, '/')) listing_add(name, nullptr);
}

void dos_listing_end() {
    listing.active = false;
}

bool dos_listing_lacks(const char* name) {
    return listing.active && *listing_slot(name, int(strlen(name))) == 0;
}
