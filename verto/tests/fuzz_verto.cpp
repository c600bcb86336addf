// libFuzzer: the extractor on arbitrary archives (header at offset 0), every prompt answered
// Y, in a directory of its own. Nothing may crash, hang or land outside that directory.
#include "verto/verto.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

char work[] = "/tmp/fuzz_verto.XXXXXX";

void prepare() {
    if (!mkdtemp(work) || chdir(work) != 0) abort();
    int answers = open("answers", O_RDWR | O_CREAT | O_TRUNC, 0600);
    char ys[4096];
    memset(ys, 'y', sizeof ys);
    if (answers < 0 || write(answers, ys, sizeof ys) != ssize_t(sizeof ys)) abort();
    dup2(answers, 0);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
}

void clean() {
    DIR* d = opendir(".");
    while (struct dirent* e = readdir(d)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..") || !strcmp(e->d_name, "answers"))
            continue;
        chmod(e->d_name, 0600);
        unlink(e->d_name);
    }
    closedir(d);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) prepare();
    ready = true;
    int fd = open("arc", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, data, size) != ssize_t(size)) abort();
    close(fd);
    lseek(0, 0, SEEK_SET);
    verto_run("arc", "arc", 0);
    clean();
    return 0;
}
