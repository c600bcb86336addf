#include "dos/temp_file.h"

#include "dos/dos_name.h"
#include "dos/exit_guard.h"
#include "dos/host_stat.h"
#include "dos/text_format.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace {

// One slot per temporary file that may exist at once (the extractor creates 2,048 files
// ahead).
enum { SLOTS = 2560, FREE = 0, CLAIMED = 1, LIVE = 2 };

struct Slot {
    int state; // FREE, CLAIMED (being filled in) or LIVE (the name is complete)
    // The name, or for a file without one the way to it through handle, which is held
    // until the file is committed or discarded (else -1).
    char path[TEMP_PATH_SIZE];
    int handle;
    const char* tag; // of a file without a name: for the temporary name it may need
    // The file created under the name: a name that leads elsewhere is never put in place.
    uint64_t device, inode;
};

Slot slots[SLOTS];
unsigned counter;
// Where the search for a free slot and for a name begins: files are mostly committed in
// the order they were created, so both searches end at once.
unsigned claim_hint, find_hint;
#ifdef __linux__
// Whether files can be made without a name (unknown until the first is asked for).
enum { UNNAMED_UNKNOWN, UNNAMED_NO, UNNAMED_YES };
int unnamed_state;
#endif

int claim_slot() {
    unsigned start = __atomic_load_n(&claim_hint, __ATOMIC_RELAXED);
    for (unsigned k = 0; k < SLOTS; k++) {
        unsigned i = (start + k) % SLOTS;
        int expected = FREE;
        if (__atomic_compare_exchange_n(&slots[i].state, &expected, CLAIMED, false,
                                        __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) {
            __atomic_store_n(&claim_hint, i + 1, __ATOMIC_RELAXED);
            return int(i);
        }
    }
    return -1;
}

void release_slot(int i) {
    __atomic_store_n(&slots[i].state, FREE, __ATOMIC_RELEASE);
}

int find_slot(const char* temp) {
    unsigned start = __atomic_load_n(&find_hint, __ATOMIC_RELAXED);
    for (unsigned k = 0; k < SLOTS; k++) {
        unsigned i = (start + k) % SLOTS;
        if (__atomic_load_n(&slots[i].state, __ATOMIC_ACQUIRE) == LIVE &&
            strcmp(slots[i].path, temp) == 0) {
            __atomic_store_n(&find_hint, i + 1, __ATOMIC_RELAXED);
            return int(i);
        }
    }
    return -1;
}

int open_new(const char* path) {
    int fd;
    do
        fd = host_open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Gives the file without a name (reached as unnamed) the temporary name too.
int link_new(const char* unnamed, const char* path) {
    return linkat(AT_FDCWD, unnamed, AT_FDCWD, path, AT_SYMLINK_FOLLOW);
}

// A named temporary file beside path: a new one, or the unnamed file's link there.
int make_temp(const char* path, const char* tag, char* temp, const char* unnamed) {
    exit_guard_start();
    int folder = 0;
    for (int i = 0; path[i]; i++)
        if (path[i] == '/') folder = i + 1;
    int slot = claim_slot();
    if (slot < 0) return -1;
    slots[slot].handle = -1;
    for (int attempt = 0; attempt < 100; attempt++) {
        unsigned n = __atomic_add_fetch(&counter, 1, __ATOMIC_RELAXED);
        if (folder > TEMP_PATH_SIZE - 64) break;
        memcpy(slots[slot].path, path, size_t(folder));
        int len = folder + text_format(slots[slot].path + folder, TEMP_PATH_SIZE - folder,
                                       ".%s-%d-%u.tmp", tag, int(getpid()), n);
        if (len >= TEMP_PATH_SIZE - 1) break;
        // Remembered before it exists, so that no moment leaves it unknown to the clean-up.
        __atomic_store_n(&slots[slot].state, LIVE, __ATOMIC_RELEASE);
        int fd = unnamed ? link_new(unnamed, slots[slot].path) : open_new(slots[slot].path);
        struct stat st;
        if (fd >= 0 && (unnamed ? host_stat(unnamed, &st) : host_fstat(fd, &st)) != 0) {
            unlink(slots[slot].path);
            if (!unnamed) close(fd);
            fd = -1;
            errno = EIO;
        }
        if (fd >= 0) {
            slots[slot].device = uint64_t(st.st_dev);
            slots[slot].inode = uint64_t(st.st_ino);
            memcpy(temp, slots[slot].path, size_t(len) + 1);
            return fd;
        }
        __atomic_store_n(&slots[slot].state, CLAIMED, __ATOMIC_RELEASE);
        if (errno != EEXIST) break;
    }
    release_slot(slot);
    return -1;
}

#ifdef __linux__
// A file without a name in the current folder, reached through a second handle held in its
// slot: the handle for writing, or -1 when the system makes none here.
int create_unnamed(const char* tag, char* temp) {
    int fd = int(syscall(SYS_openat, AT_FDCWD, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0666));
    int kept = fd < 0 ? -1 : int(syscall(SYS_fcntl, fd, F_DUPFD_CLOEXEC, 0));
    int slot = kept < 0 ? -1 : claim_slot();
    if (slot < 0) {
        if (kept >= 0) close(kept);
        if (fd >= 0) close(fd);
        unnamed_state = UNNAMED_NO;
        return -1;
    }
    Slot& s = slots[slot];
    s.handle = kept;
    s.tag = tag;
    text_format(s.path, TEMP_PATH_SIZE, "/proc/self/fd/%d", kept);
    strcpy(temp, s.path);
    __atomic_store_n(&s.state, LIVE, __ATOMIC_RELEASE);
    return fd;
}
#endif

// Puts the file without a name in place: a new name is linked to it; a name that exists is
// replaced by way of a temporary name, as a named file is.
bool commit_unnamed(Slot& s, const char* path) {
    if (link_new(s.path, path) == 0) return true;
    char named[TEMP_PATH_SIZE];
    if (errno != EEXIST || make_temp(path, s.tag, named, s.path) < 0) return false;
    if (temp_commit(named, path)) return true;
    temp_discard(named);
    return false;
}

} // namespace

int temp_create(const char* path, const char* tag, char* temp) {
    return make_temp(path, tag, temp, nullptr);
}

int temp_create_new(const char* path, const char* tag, char* temp) {
#ifdef __linux__
    // Nothing to remove on a signal, but a file past the size limit must be a write error.
    exit_guard_start();
    // The file is put in place through the process's own entry for its handle.
    if (unnamed_state == UNNAMED_UNKNOWN)
        unnamed_state = access("/proc/self/fd", F_OK) == 0 ? UNNAMED_YES : UNNAMED_NO;
    if (unnamed_state == UNNAMED_YES && !strchr(path, '/')) {
        int fd = create_unnamed(tag, temp);
        if (fd >= 0) return fd;
    }
#endif
    return make_temp(path, tag, temp, nullptr);
}

namespace {

// Whether the name is the slot's own file and its only name: a regular file of the same
// device and inode with one link, not a link to anything.
bool leads_to_own_file(const char* name, const Slot& s) {
    struct stat st;
    return host_lstat(name, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
           uint64_t(st.st_dev) == s.device && uint64_t(st.st_ino) == s.inode;
}

} // namespace

bool temp_commit(const char* temp, const char* path) {
    // Someone who can write into the folder may have swapped the temporary name for a link
    // (symbolic or hard) to another file: only the file created is put in place, and a
    // swap between the check and the rename is undone (the entry that came is removed).
    int slot = find_slot(temp);
    if (slot >= 0 && slots[slot].handle >= 0) {
        if (!commit_unnamed(slots[slot], path)) return false;
        close(slots[slot].handle);
        release_slot(slot);
        return true;
    }
    if (slot < 0 || !leads_to_own_file(temp, slots[slot])) return false;
    if (rename(temp, path) != 0) return false;
    if (!leads_to_own_file(path, slots[slot])) {
        unlink(path);
        return false;
    }
    release_slot(slot);
    return true;
}

void temp_discard(const char* temp) {
    int slot = find_slot(temp);
    if (slot >= 0 && slots[slot].handle >= 0)
        close(slots[slot].handle);
    else
        unlink(temp);
    if (slot >= 0) release_slot(slot);
}

namespace {

// The process id in a name ".TAG-PID-N.tmp", else 0.
int temporary_pid(const char* name, const char* tag) {
    size_t n = strlen(tag);
    if (name[0] != '.' || strncmp(name + 1, tag, n) != 0 || name[n + 1] != '-') return 0;
    const char* p = name + n + 2;
    unsigned pid = 0;
    for (; *p >= '0' && *p <= '9' && pid < 100000000; p++)
        pid = pid * 10 + unsigned(*p - '0');
    if (*p++ != '-' || *p < '0' || *p > '9') return 0;
    while (*p >= '0' && *p <= '9')
        p++;
    return strcmp(p, ".tmp") == 0 ? int(pid) : 0;
}

struct StaleSearch {
    const char* folder;
    const char* tag;
    int removed;
};

void remove_if_stale(const char* name, void* context) {
    StaleSearch& s = *static_cast<StaleSearch*>(context);
    int pid = temporary_pid(name, s.tag);
    // A process that still exists (or is another user's) keeps its file.
    if (pid == 0 || pid == int(getpid()) || kill(pid, 0) == 0 || errno != ESRCH) return;
    char path[TEMP_PATH_SIZE];
    if (text_format(path, sizeof path, "%s/%s", s.folder, name) >= TEMP_PATH_SIZE - 1) return;
    if (unlink(path) == 0) s.removed++;
}

} // namespace

bool temp_is_temporary(const char* name) {
    return temporary_pid(name, "balex") || temporary_pid(name, "verto");
}

int temp_remove_stale(const char* folder, const char* tag) {
    StaleSearch search = {folder, tag, 0};
    dos_each_entry(folder, remove_if_stale, &search);
    return search.removed;
}

void temp_remove_all() {
    for (Slot& s : slots)
        if (__atomic_load_n(&s.state, __ATOMIC_ACQUIRE) == LIVE) unlink(s.path);
}
