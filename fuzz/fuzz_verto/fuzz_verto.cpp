// libFuzzer: the extractor on arbitrary archives (header at offset 0), every prompt answered
// Y, in a folder of its own that is removed at the end. Nothing may crash, hang or land
// outside that folder.
#include "verto/verto.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The folder becomes the current one; standard input answers Y to every prompt and
// standard output is dropped.
void Prepare() {
    if (chdir(MakeTempFolder().c_str()) != 0) abort();
    int answers = open("answers", O_RDWR | O_CREAT | O_TRUNC, 0600);
    char ys[4096];
    memset(ys, 'y', sizeof ys);
    if (answers < 0 || write(answers, ys, sizeof ys) != ssize_t(sizeof ys)) abort();
    dup2(answers, 0);
    close(answers);
    int null = open("/dev/null", O_WRONLY);
    if (null < 0) abort();
    dup2(null, 1);
    close(null);
}

// Everything the run wrote goes, read-only files and folders included; the answers stay.
void Clean() {
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(".", error)) {
        if (e.path().filename() == "answers") continue;
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(e.path(), error);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) Prepare();
    ready = true;
    int fd = open("arc", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, data, size) != ssize_t(size)) abort();
    close(fd);
    lseek(0, 0, SEEK_SET);
    verto_run("arc", "arc", 0);
    Clean();
    return 0;
}
