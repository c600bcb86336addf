#include "dos/dos_file.h"

#include "dos/dos_name.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

enum { PATH_SIZE = 4096 };

int open_resolved(const char* name, int flags, bool for_create) {
    char path[PATH_SIZE];
    if (!dos_resolve(name, path, PATH_SIZE, for_create)) return -1;
    int fd;
    do {
        fd = open(path, flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

int dos_open_read(const char* name) {
    return open_resolved(name, O_RDONLY, false);
}

int dos_open_write(const char* name) {
    return open_resolved(name, O_WRONLY | O_CREAT, true);
}

int dos_create(const char* name) {
    return open_resolved(name, O_WRONLY | O_CREAT | O_TRUNC, true);
}

int dos_create_new_path(const char* path) {
    int fd;
    do {
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int32_t dos_read(int handle, void* buffer, uint32_t n) {
    uint8_t* p = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    // A pipe or terminal may deliver less than asked; a file only at its end.
    while (done < n) {
        ssize_t r = read(handle, p + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        done += uint32_t(r);
    }
    return int32_t(done);
}

bool dos_write(int handle, const void* buffer, uint32_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    while (n > 0) {
        ssize_t r = write(handle, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= uint32_t(r);
    }
    return true;
}

bool dos_seek(int handle, uint32_t position) {
    return lseek(handle, off_t(position), SEEK_SET) == off_t(position);
}

int64_t dos_tell(int handle) {
    return int64_t(lseek(handle, 0, SEEK_CUR));
}

int64_t dos_file_length(int handle) {
    struct stat st;
    if (fstat(handle, &st) != 0) return -1;
    return int64_t(st.st_size);
}

bool dos_eof(int handle) {
    int64_t pos = dos_tell(handle), len = dos_file_length(handle);
    return pos < 0 || len < 0 || pos >= len;
}

bool dos_truncate(int handle, uint32_t length) {
    return ftruncate(handle, off_t(length)) == 0;
}

bool dos_close(int handle) {
    return close(handle) == 0 || errno == EINTR;
}

bool dos_delete(const char* name) {
    char path[PATH_SIZE];
    return dos_resolve(name, path, PATH_SIZE, false) && unlink(path) == 0;
}

bool dos_exists(const char* name) {
    char path[PATH_SIZE];
    return dos_resolve(name, path, PATH_SIZE, false);
}

uint32_t dos_time_from_unix(int64_t seconds) {
    time_t t = time_t(seconds);
    struct tm tm;
    if (!localtime_r(&t, &tm)) return 0x00210000; // 1980-01-01 00:00:00
    int year = tm.tm_year + 1900;
    if (year < 1980) return 0x00210000;
    if (year > 2107) return 0xFF9FBF7D; // 2107-12-31 23:59:58
    uint32_t time_word =
        uint32_t(tm.tm_sec / 2) | uint32_t(tm.tm_min) << 5 | uint32_t(tm.tm_hour) << 11;
    uint32_t date_word =
        uint32_t(tm.tm_mday) | uint32_t(tm.tm_mon + 1) << 5 | uint32_t(year - 1980) << 9;
    return time_word | date_word << 16;
}

int64_t dos_time_to_unix(uint32_t stamp) {
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    tm.tm_sec = int(stamp & 31) * 2;
    tm.tm_min = int(stamp >> 5 & 63);
    tm.tm_hour = int(stamp >> 11 & 31);
    tm.tm_mday = int(stamp >> 16 & 31);
    tm.tm_mon = int(stamp >> 21 & 15) - 1;
    tm.tm_year = int(stamp >> 25 & 127) + 80;
    tm.tm_isdst = -1;
    // Fields out of their range (a damaged record) are carried over by mktime.
    return int64_t(mktime(&tm));
}

bool dos_get_time(int handle, uint32_t* stamp) {
    struct stat st;
    if (fstat(handle, &st) != 0) return false;
    *stamp = dos_time_from_unix(int64_t(st.st_mtime));
    return true;
}

bool dos_set_time(int handle, uint32_t stamp) {
    int64_t t = dos_time_to_unix(stamp);
    if (t == -1) return false;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_NOW;
    times[1].tv_sec = time_t(t);
    times[1].tv_nsec = 0;
    return futimens(handle, times) == 0;
}

int dos_get_attributes(const char* name) {
    char path[PATH_SIZE];
    struct stat st;
    if (!dos_resolve(name, path, PATH_SIZE, false) || stat(path, &st) != 0) return -1;
    return DOS_ARCHIVE | ((st.st_mode & S_IWUSR) ? 0 : DOS_READ_ONLY);
}

bool dos_set_attributes(const char* name, int attributes) {
    if (!(attributes & DOS_READ_ONLY)) return true;
    char path[PATH_SIZE];
    struct stat st;
    if (!dos_resolve(name, path, PATH_SIZE, false) || lstat(path, &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) return false;
    return chmod(path, st.st_mode & 07777 & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool dos_current_directory(char* out, int out_size) {
    char cwd[PATH_SIZE];
    if (!getcwd(cwd, sizeof cwd) || out_size < 4) return false;
    int len = 0;
    out[len++] = 'C';
    out[len++] = ':';
    for (const char* p = cwd; *p; p++) {
        if (len + 2 >= out_size) return false;
        out[len++] = *p == '/' ? '\\' : *p;
    }
    if (out[len - 1] != '\\') out[len++] = '\\';
    out[len] = 0;
    return true;
}

bool dos_same_file(const char* name_a, const char* name_b) {
    char a[PATH_SIZE], b[PATH_SIZE];
    struct stat sa, sb;
    if (!dos_resolve(name_a, a, PATH_SIZE, false) || !dos_resolve(name_b, b, PATH_SIZE, false))
        return false;
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool dos_make_executable(const char* name) {
    char path[PATH_SIZE];
    if (!dos_resolve(name, path, PATH_SIZE, false)) return false;
    mode_t mask = umask(0);
    umask(mask);
    return chmod(path, 0755 & ~mask) == 0;
}
