#include "dos/dos_dir_cache.h"

#include "dos/dos_name.h"
#include "dos/host_stat.h"

#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A few folders of bounded size: a larger folder is read for every look-up.
enum { FOLDERS = 8, FOLDER_NAMES = 8192, FOLDER_BYTES = 1 << 19 };
// A folder changed less than this before it was listed may change again within the same
// tick of its clock without its time moving, so its listing serves one look-up only.
constexpr int64_t SETTLE_NS = 2'000'000'000;

struct Folder {
    std::string path; // empty: slot free
    dev_t dev;
    ino_t ino;
    int64_t mtime_ns;
    bool settled;
    uint64_t used; // look-up count when last used, for eviction
    // By lower-case form, names of the same form in byte order.
    std::vector<std::string> names;
};

Folder folders[FOLDERS];
uint64_t lookups = 0;
long scans = 0;

// Orders by the lower-case form (as DOS names compare), then by bytes.
bool before(const std::string& a, const std::string& b) {
    int c = dos_name_compare(a.c_str(), b.c_str());
    return c ? c < 0 : a < b;
}

int64_t nanoseconds(const timespec& t) {
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool same_folder(const Folder& f, const struct stat& st) {
    return f.dev == st.st_dev && f.ino == st.st_ino && f.mtime_ns == nanoseconds(st.st_mtim);
}

void add_name(const char* name, void* context) {
    static_cast<Folder*>(context)->names.emplace_back(name);
}

size_t bytes_of(const Folder& f) {
    size_t bytes = 0;
    for (const std::string& name : f.names)
        bytes += name.size() + 1;
    return bytes;
}

void forget(Folder& f) {
    f.path.clear();
    f.names.clear();
    f.names.shrink_to_fit();
}

// Lists dir, whose status is st, into f; false when the folder cannot be read.
bool list(Folder& f, const char* dir, const struct stat& st) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    f.path = dir;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    f.mtime_ns = nanoseconds(st.st_mtim);
    f.settled = nanoseconds(now) - f.mtime_ns > SETTLE_NS;
    f.used = lookups;
    f.names.clear();
    scans++;
    if (!dos_each_entry(dir, add_name, &f)) {
        forget(f);
        return false;
    }
    std::sort(f.names.begin(), f.names.end(), before);
    return true;
}

Folder& slot_for(const char* dir) {
    Folder* oldest = &folders[0];
    for (Folder& f : folders) {
        if (f.path == dir) return f;
        if (f.path.empty() || (!oldest->path.empty() && f.used < oldest->used)) oldest = &f;
    }
    return *oldest;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return host_stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The first name of f like name (n bytes) that is still there and, when wanted, a
// directory.
bool match(const Folder& f, const char* dir, const char* name, int n, bool want_directory,
           char* found) {
    std::string key(name, size_t(n));
    auto it = std::lower_bound(f.names.begin(), f.names.end(), key,
                               [](const std::string& a, const std::string& k) {
                                   return dos_name_compare(a.c_str(), k.c_str()) < 0;
                               });
    std::string base = strcmp(dir, ".") == 0   ? ""
                       : strcmp(dir, "/") == 0 ? "/"
                                               : std::string(dir) + "/";
    for (; it != f.names.end() && dos_name_compare(it->c_str(), key.c_str()) == 0; ++it) {
        std::string path = base + *it;
        if (want_directory ? is_directory(path) : host_exists(path.c_str())) {
            memcpy(found, it->c_str(), size_t(n) + 1);
            return true;
        }
    }
    return false;
}

bool cached_search(const char* dir, const char* name, int n, bool want_directory, char* found) {
    struct stat st;
    if (host_stat(dir, &st) != 0) return false;
    lookups++;
    Folder& f = slot_for(dir);
    bool kept = f.path == dir && f.settled && same_folder(f, st);
    if (kept && match(f, dir, name, n, want_directory, found)) {
        f.used = lookups;
        return true;
    }
    // Not kept, or it lacks the name: the name may have come within the same tick.
    if (!list(f, dir, st)) return false;
    bool matched = match(f, dir, name, n, want_directory, found);
    // A folder too large to keep is read for every look-up.
    if (f.names.size() > FOLDER_NAMES || bytes_of(f) > FOLDER_BYTES) forget(f);
    return matched;
}

} // namespace

void dos_dir_cache_start() {
    dos_set_case_search(cached_search);
}

void dos_dir_cache_clear() {
    for (Folder& f : folders)
        forget(f);
}

long dos_dir_cache_scans() {
    return scans;
}
