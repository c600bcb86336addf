#include "dos/dos_file.h"

#include "dos/dos_name.h"
#include "dos/host_stat.h"
#include "dos/local_time.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/statfs.h>
#include <sys/syscall.h>
#endif

namespace {

enum { PATH_SIZE = 4096 };

// A file's DOS attributes and identity as its status gives them.
int attributes_of(const struct stat& st) {
    return DOS_ARCHIVE | ((st.st_mode & S_IWUSR) ? 0 : DOS_READ_ONLY);
}
dos_file_id id_of(const struct stat& st) {
    return {true, uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

// The size each read handle had when it was opened, plus one (0: no bound): reads stop
// there, so a file that grows while it is read still ends.
enum { BOUNDED_HANDLES = 4096 };
int64_t read_bound[BOUNDED_HANDLES];

void set_bound(int handle, int64_t size_plus_one) {
    if (handle >= 0 && handle < BOUNDED_HANDLES) read_bound[handle] = size_plus_one;
}

// How many of n bytes a read at position may take.
uint32_t bounded_count(int handle, int64_t position, uint32_t n) {
    if (handle < 0 || handle >= BOUNDED_HANDLES || read_bound[handle] == 0) return n;
    int64_t left = read_bound[handle] - 1 - position;
    return left <= 0 ? 0 : left < int64_t(n) ? uint32_t(left) : n;
}

// Opens a regular file for reading, never waiting: O_NONBLOCK keeps the open of a FIFO
// from waiting for a writer (and does nothing to the reads of a regular file), O_NOCTTY
// keeps a terminal from becoming the program's own. What opened is then refused unless it
// is a regular file, so no read goes on for ever.
int open_regular(const char* path) {
    int fd;
    do {
        fd = host_open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    if (host_fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int refusal = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        close(fd);
        errno = refusal;
        return -1;
    }
    set_bound(fd, int64_t(st.st_size) + 1);
    return fd;
}

int open_resolved(const char* name, int flags, bool for_create) {
    char path[PATH_SIZE];
    if (!dos_resolve(name, path, PATH_SIZE, for_create)) return -1;
    int fd;
    do {
        fd = host_open(path, flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

int dos_open_read(const char* name) {
    char path[PATH_SIZE];
    if (!dos_resolve(name, path, PATH_SIZE, false)) return -1;
    return open_regular(path);
}

int dos_open_read_path(const char* path) {
    return open_regular(path);
}

bool dos_refused_as_no_file() {
    return errno == EISDIR || errno == ENODEV;
}

int64_t dos_read_bound(int handle) {
    if (handle < 0 || handle >= BOUNDED_HANDLES || read_bound[handle] == 0) return -1;
    return read_bound[handle] - 1;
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
        fd = host_open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int32_t dos_read(int handle, void* buffer, uint32_t n) {
    uint8_t* p = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    if (dos_read_bound(handle) >= 0) n = bounded_count(handle, lseek(handle, 0, SEEK_CUR), n);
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

int32_t dos_read_at(int handle, int64_t position, void* buffer, uint32_t n) {
    uint8_t* p = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    n = bounded_count(handle, position, n);
    while (done < n) {
        ssize_t r = pread(handle, p + done, n - done, off_t(position + done));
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
        // A write that takes nothing counts as failure; going on would loop forever.
        if (r <= 0) return false;
        p += r;
        n -= uint32_t(r);
    }
    return true;
}

// Success means the kernel landed exactly on the requested offset. A position past the end of the
// file is accepted.
bool dos_seek(int handle, uint32_t position) {
    return lseek(handle, off_t(position), SEEK_SET) == off_t(position);
}

int64_t dos_tell(int handle) {
    return int64_t(lseek(handle, 0, SEEK_CUR));
}

int64_t dos_file_length(int handle) {
    struct stat st;
    if (host_fstat(handle, &st) != 0) return -1;
    return int64_t(st.st_size);
}

// An error counts as the end, so a loop that reads until dos_eof stops. A handle without a
// position, such as a pipe, therefore reports the end at once.
bool dos_eof(int handle) {
    int64_t pos = dos_tell(handle), len = dos_file_length(handle);
    return pos < 0 || len < 0 || pos >= len;
}

// A length beyond the present end extends the file with zero bytes. The handle's position does not
// move.
bool dos_truncate(int handle, uint32_t length) {
    return ftruncate(handle, off_t(length)) == 0;
}

bool dos_close(int handle) {
    set_bound(handle, 0);
    return close(handle) == 0 || errno == EINTR;
}

bool dos_delete(const char* name) {
    char path[PATH_SIZE];
    return dos_resolve(name, path, PATH_SIZE, false) && unlink(path) == 0;
}

// The lookup itself is the test, so a directory or a dangling symbolic link counts as existing
// too.
bool dos_exists(const char* name) {
    char path[PATH_SIZE];
    return dos_resolve(name, path, PATH_SIZE, false);
}

uint32_t dos_time_from_unix(int64_t seconds) {
    int64_t local = seconds + local_offset(seconds);
    // Division rounds toward zero, so times before 1970 need one day less: local = -1 gives days =
    // -1 and second_of_day = 86399, that is 23:59:59 of the day before.
    int64_t days = local / 86400 - (local % 86400 < 0), year;
    int month, day;
    civil_from_days(days, &year, &month, &day);
    // The year has 7 bits counted from 1980, so years outside 1980 to 2107 would spill or wrap;
    // they are clamped before packing.
    if (year < 1980) return 0x00210000; // 1980-01-01 00:00:00
    if (year > 2107) return 0xFF9FBF7D; // 2107-12-31 23:59:58
    int32_t second_of_day = int32_t(local - days * 86400);
    // 12:30:10 packs as 5 | 30 << 5 | 12 << 11 = 0x63C5. Seconds are halved, so an odd second is
    // lost.
    uint32_t time_word = uint32_t(second_of_day % 60 / 2) | uint32_t(second_of_day / 60 % 60) << 5 |
                         uint32_t(second_of_day / 3600) << 11;
    // 1995-06-15 packs as 15 | 6 << 5 | 15 << 9 = 0x1ECF.
    uint32_t date_word = uint32_t(day) | uint32_t(month) << 5 | uint32_t(year - 1980) << 9;
    return time_word | date_word << 16;
}

int64_t dos_time_to_unix(uint32_t stamp) {
    // Fields out of their range (a damaged record) carry over, as a calendar would: month 0
    // is the December before, day 0 the last day of the month before.
    int64_t year = int64_t(stamp >> 25 & 127) + 1980;
    int month = int(stamp >> 21 & 15) - 1;
    // month is 0-based here and runs from -1 to 14. A stored 0 gives -1, which becomes December of
    // the year before; a stored 15 gives 14, which becomes March of the next year.
    year += month / 12 - (month < 0);
    month = (month % 12 + 12) % 12 + 1;
    int64_t days = days_from_civil(year, month, 1) + int(stamp >> 16 & 31) - 1;
    int64_t local = days * 86400 + int64_t(stamp >> 11 & 31) * 3600 +
                    int64_t(stamp >> 5 & 63) * 60 + int64_t(stamp & 31) * 2;
    return local_to_utc(local);
}

bool dos_get_time(int handle, uint32_t* stamp) {
    struct stat st;
    if (host_fstat(handle, &st) != 0) return false;
    *stamp = dos_time_from_unix(int64_t(st.st_mtime));
    return true;
}

bool dos_set_time(int handle, uint32_t stamp) {
    int64_t t = dos_time_to_unix(stamp);
    // The earliest stamp decodes to the end of November 1979, so -1 cannot be a real time and is
    // taken as a failed conversion.
    if (t == -1) return false;
    struct timespec times[2];
    times[0].tv_sec = 0;
    // The access time becomes the present; only the modification time comes from the stamp.
    times[0].tv_nsec = UTIME_NOW;
    times[1].tv_sec = time_t(t);
    times[1].tv_nsec = 0;
#ifdef __linux__
    // The system call itself, as for the status (host_stat.h).
    return syscall(SYS_utimensat, handle, nullptr, times, 0) == 0;
#else
    return futimens(handle, times) == 0;
#endif
}

int dos_get_attributes(const char* name) {
    char path[PATH_SIZE];
    struct stat st;
    if (!dos_resolve(name, path, PATH_SIZE, false) || host_stat(path, &st) != 0) return -1;
    return attributes_of(st);
}

int dos_get_attributes_handle(int handle) {
    struct stat st;
    if (host_fstat(handle, &st) != 0) return -1;
    return attributes_of(st);
}

bool dos_set_attributes(const char* name, int attributes) {
    // Without the read-only bit nothing changes and the name is not even looked up, so true does
    // not prove that the file exists.
    if (!(attributes & DOS_READ_ONLY)) return true;
    char path[PATH_SIZE];
    struct stat st;
    // The status is that of the entry itself: chmod would follow a symbolic link, so a link has to
    // fail the regular-file test below.
    if (!dos_resolve(name, path, PATH_SIZE, false) || host_lstat(path, &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) return false;
    // The mask drops the file type and keeps the other permission bits: 0644 becomes 0444.
    return chmod(path, st.st_mode & 07777 & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool dos_set_attributes_handle(int handle, int attributes) {
    if (!(attributes & DOS_READ_ONLY)) return true;
    struct stat st;
    if (host_fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return host_fchmod(handle, st.st_mode & 07777 & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

namespace {

// The current directory as an absolute path. On Linux the system call itself: the C
// library's getcwd brings an allocator into the small static programs.
bool current_directory(char* cwd, int size) {
#ifdef __linux__
    // The kernel can return a path that does not start at the root when the directory is
    // unreachable; that is refused.
    return syscall(SYS_getcwd, cwd, size) > 0 && cwd[0] == '/';
#else
    return getcwd(cwd, size_t(size)) != nullptr;
#endif
}

} // namespace

bool dos_host_directory(char* out, int out_size) {
    return current_directory(out, out_size);
}

bool dos_current_directory(char* out, int out_size) {
    char cwd[PATH_SIZE];
    if (!current_directory(cwd, sizeof cwd) || out_size < 4) return false;
    int len = 0;
    out[len++] = 'C';
    out[len++] = ':';
    for (const char* p = cwd; *p; p++) {
        // Keeps two bytes free for the closing backslash and the NUL.
        if (len + 2 >= out_size) return false;
        out[len++] = *p == '/' ? '\\' : *p;
    }
    // The root has already become "C:\" and gets no second backslash; "/home/a" becomes
    // "C:\home\a\".
    if (out[len - 1] != '\\') out[len++] = '\\';
    out[len] = 0;
    return true;
}

dos_file_id dos_id_of_name(const char* name) {
    char path[PATH_SIZE];
    struct stat st;
    if (!dos_resolve(name, path, PATH_SIZE, false) || host_stat(path, &st) != 0) return {};
    return id_of(st);
}

dos_file_id dos_id_of_handle(int handle) {
    struct stat st;
    if (handle < 0 || host_fstat(handle, &st) != 0) return {};
    return id_of(st);
}

bool dos_facts_of_handle(int handle, dos_file_facts* facts) {
    struct stat st;
    *facts = {-1, {}, 0, DOS_ARCHIVE};
    if (handle < 0 || host_fstat(handle, &st) != 0) return false;
    facts->length = int64_t(st.st_size);
    facts->id = id_of(st);
    facts->time_stamp = dos_time_from_unix(int64_t(st.st_mtime));
    facts->attributes = attributes_of(st);
    return true;
}

// An id from a failed lookup is not valid and equals nothing, not even another such id.
bool dos_same_id(const dos_file_id& a, const dos_file_id& b) {
    return a.valid && b.valid && a.device == b.device && a.inode == b.inode;
}

bool dos_make_executable_handle(int handle) {
    mode_t mask = umask(0);
    umask(mask);
    return host_fchmod(handle, 0755 & ~mask) == 0;
}

int64_t dos_free_space(const char* folder) {
#ifdef __linux__
    // The system call itself: the C library's statvfs converts the answer at some cost in
    // the small static programs.
    struct statfs st;
    if (syscall(SYS_statfs, folder, &st) != 0) return -1;
    return int64_t(st.f_bavail) * int64_t(st.f_frsize ? st.f_frsize : st.f_bsize);
#else
    struct statvfs st;
    if (statvfs(folder, &st) != 0) return -1;
    return int64_t(st.f_bavail) * int64_t(st.f_frsize);
#endif
}

bool dos_enter_directory(const char* path, bool create) {
    if (create) {
        char partial[PATH_SIZE];
        size_t n = strlen(path);
        if (n == 0 || n >= sizeof partial) return false;
        memcpy(partial, path, n + 1);
        // Each parent in turn, then the folder itself.
        for (size_t i = 1; i <= n; i++) {
            // Starting at 1 skips a leading slash, which would give an empty path. "/a/b" is cut
            // at the second slash to make "/a", then at its NUL to make "/a/b".
            if (partial[i] != '/' && partial[i] != 0) continue;
            char c = partial[i];
            partial[i] = 0;
            // EEXIST also covers an entry that is not a directory; the next mkdir or the final
            // chdir then fails.
            if (mkdir(partial, 0777) != 0 && errno != EEXIST) return false;
            partial[i] = c;
        }
    }
    return chdir(path) == 0;
}
