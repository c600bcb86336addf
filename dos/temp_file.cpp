#include "dos/temp_file.h"

#include "dos/exit_guard.h"
#include "dos/text_format.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

// One slot per temporary file that may be open at once (a worker each).
enum { SLOTS = 64, FREE = 0, CLAIMED = 1, LIVE = 2 };

struct Slot {
    int state; // FREE, CLAIMED (being filled in) or LIVE (the name is complete)
    char path[TEMP_PATH_SIZE];
};

Slot slots[SLOTS];
unsigned counter;

int claim_slot() {
    for (int i = 0; i < SLOTS; i++) {
        int expected = FREE;
        if (__atomic_compare_exchange_n(&slots[i].state, &expected, CLAIMED, false,
                                        __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            return i;
    }
    return -1;
}

void release_slot(int i) {
    __atomic_store_n(&slots[i].state, FREE, __ATOMIC_RELEASE);
}

int find_slot(const char* temp) {
    for (int i = 0; i < SLOTS; i++)
        if (__atomic_load_n(&slots[i].state, __ATOMIC_ACQUIRE) == LIVE &&
            strcmp(slots[i].path, temp) == 0)
            return i;
    return -1;
}

void remove_at_exit() {
    temp_remove_all();
}

} // namespace

int temp_create(const char* path, const char* tag, char* temp) {
    static bool registered;
    if (!__atomic_exchange_n(&registered, true, __ATOMIC_ACQ_REL)) atexit(remove_at_exit);
    exit_guard_start();
    int folder = 0;
    for (int i = 0; path[i]; i++)
        if (path[i] == '/') folder = i + 1;
    int slot = claim_slot();
    if (slot < 0) return -1;
    for (int attempt = 0; attempt < 100; attempt++) {
        unsigned n = __atomic_add_fetch(&counter, 1, __ATOMIC_RELAXED);
        if (folder > TEMP_PATH_SIZE - 64) break;
        memcpy(slots[slot].path, path, size_t(folder));
        int len = folder + text_format(slots[slot].path + folder, TEMP_PATH_SIZE - folder,
                                       ".%s-%d-%u.tmp", tag, int(getpid()), n);
        if (len >= TEMP_PATH_SIZE - 1) break;
        // Remembered before it exists, so that no moment leaves it unknown to the clean-up.
        __atomic_store_n(&slots[slot].state, LIVE, __ATOMIC_RELEASE);
        int fd;
        do
            fd = open(slots[slot].path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            memcpy(temp, slots[slot].path, size_t(len) + 1);
            return fd;
        }
        __atomic_store_n(&slots[slot].state, CLAIMED, __ATOMIC_RELEASE);
        if (errno != EEXIST) break;
    }
    release_slot(slot);
    return -1;
}

bool temp_commit(const char* temp, const char* path) {
    if (rename(temp, path) != 0) return false;
    int slot = find_slot(temp);
    if (slot >= 0) release_slot(slot);
    return true;
}

void temp_discard(const char* temp) {
    unlink(temp);
    int slot = find_slot(temp);
    if (slot >= 0) release_slot(slot);
}

void temp_remove_all() {
    for (Slot& s : slots)
        if (__atomic_load_n(&s.state, __ATOMIC_ACQUIRE) == LIVE) unlink(s.path);
}
