/*
 * Finds a program by its DOS name and runs it to its end. The search tries the current directory
 * and then the PATH entries in order, and the first regular file wins; the start takes the
 * resolved host path and does no searching. Only the start is reported: the exit status of the
 * program is dropped.
 */
#include "dos/program.h"

#include "dos/dos_name.h"

#include <errno.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

bool is_regular_file(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Resolves dos_name inside dir (n bytes of a PATH entry; 0 bytes = current directory).
bool find_in(const char* dir, int n, const char* dos_name, char* out, int out_size) {
    char joined[1024];
    int name_len = int(strlen(dos_name));
    // Counts a slash and the NUL; an entry too long for the buffer is passed over and the search
    // goes on.
    if (n + 1 + name_len + 1 > int(sizeof joined)) return false;
    int len = 0;
    if (n > 0) {
        memcpy(joined, dir, size_t(n));
        len = n;
        if (joined[len - 1] != '/') joined[len++] = '/';
    }
    memcpy(joined + len, dos_name, size_t(name_len) + 1);
    return dos_resolve(joined, out, out_size, false) && is_regular_file(out);
}

int dos_code_for(int error) {
    switch (error) {
    case 0: return dos_ok;
    case ENOENT:
    case ENOTDIR: return dos_not_found;
    case ENOMEM:
    case E2BIG:
    case EAGAIN: return dos_no_memory;
    case ENOEXEC:
    case ELIBBAD: return dos_bad_format;
    default: return dos_access_denied;
    }
}

} // namespace

bool program_find(const char* dos_name, bool search_path, char* out, int out_size) {
    if (!dos_name || !*dos_name) return false;
    if (find_in("", 0, dos_name, out, out_size)) return true;
    if (!search_path) return false;
    // A name with a directory or a drive is not looked for along PATH (as DOS did).
    if (strchr(dos_name, '/') || strchr(dos_name, '\\') || strchr(dos_name, ':')) return false;
    const char* path = getenv("PATH");
    if (!path) return false;
    for (const char* p = path;;) {
        const char* end = strchr(p, ':');
        // An empty entry gives n = 0, which find_in takes as the current directory.
        int n = end ? int(end - p) : int(strlen(p));
        if (find_in(p, n, dos_name, out, out_size)) return true;
        if (!end) return false;
        p = end + 1;
    }
}

int program_start(const char* path, const char* tail, void (*idle)()) {
    // argv: the path, then the words of the tail; the words live in one copy of the tail.
    char words[256];
    size_t tail_len = tail ? strlen(tail) : 0;
    if (tail_len >= sizeof words) tail_len = sizeof words - 1;
    if (tail_len) memcpy(words, tail, tail_len);
    words[tail_len] = 0;
    // Room for the path, up to 128 words and the closing null; further words are dropped.
    char* argv[130];
    int argc = 0;
    argv[argc++] = const_cast<char*>(path);
    for (char* p = words; *p && argc < 129;) {
        // Blanks turn into NULs, which end the word before them: two blanks between a and b leave
        // just the words a and b.
        while (*p == ' ')
            *p++ = 0;
        if (!*p) break;
        argv[argc++] = p;
        while (*p && *p != ' ')
            p++;
    }
    argv[argc] = nullptr;

    pid_t pid;
    // posix_spawn returns the error number itself, so errno is not read.
    int error = posix_spawn(&pid, path, nullptr, nullptr, argv, environ);
    if (error != 0) return dos_code_for(error);
    for (;;) {
        int status;
        pid_t r = waitpid(pid, &status, idle ? WNOHANG : 0);
        // With idle the wait gives 0 while the program runs; an interrupted wait is repeated, any
        // other failure ends the loop.
        if (r == pid || (r < 0 && errno != EINTR)) break;
        if (r == 0) {
            idle();
            struct timespec pause = {0, 5 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }
    return dos_ok;
}

bool program_output_is_terminal() {
    return isatty(1) == 1;
}
