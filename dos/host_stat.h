// The status of a file as stat, lstat and fstat give it, and opening a file and changing its
// mode as open and fchmod do. On Linux the system calls are made directly: the C library's
// ways round them (statx and its fallbacks, a second call for O_CLOEXEC on old kernels, a
// path through /proc for some handles) cost the small static programs a kilobyte. C
// library only.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#ifdef __linux__
#include <sys/syscall.h>
#include <unistd.h>
#endif

inline int host_stat_at(int dir, const char* path, struct stat* st, int flags) {
#ifdef __linux__
    return int(syscall(SYS_newfstatat, dir, path, st, flags));
#else
    return fstatat(dir, path, st, flags);
#endif
}

inline int host_stat(const char* path, struct stat* st) {
    return host_stat_at(AT_FDCWD, path, st, 0);
}

inline int host_lstat(const char* path, struct stat* st) {
    return host_stat_at(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW);
}

inline int host_fstat(int handle, struct stat* st) {
    return host_stat_at(handle, "", st, AT_EMPTY_PATH);
}

// Whether an entry of that host path exists (a link counts, whatever it points to).
inline bool host_exists(const char* path) {
    struct stat st;
    return host_lstat(path, &st) == 0;
}

inline int host_open(const char* path, int flags, int mode = 0) {
#ifdef __linux__
    return int(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
#else
    return open(path, flags, mode);
#endif
}

inline int host_fchmod(int handle, mode_t mode) {
#ifdef __linux__
    return int(syscall(SYS_fchmod, handle, mode));
#else
    return fchmod(handle, mode);
#endif
}
