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

#include "fuzz/fuzz_verto/run_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        PrepareRunFolder();
    }
    ready = true;
    int fd = open("arc", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, data, size) != ssize_t(size)) abort();
    close(fd);
    lseek(0, 0, SEEK_SET);
    verto_run("arc", "arc", 0);
    CleanRunFolder();
    return 0;
}
