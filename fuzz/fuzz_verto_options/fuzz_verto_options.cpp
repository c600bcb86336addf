// Fuzzing verto's command line with an archive: the input's first part is up to eight
// words (options, their values and NAME patterns), the rest the archive file named by the
// last word. Every prompt is answered Y. Nothing may crash or hang, and nothing lands
// outside the run's folder: words hold no slash and none is "..", so --target stays
// inside it too.
#include "verto/verto.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_verto/run_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        // One process: no workers forked.
        setenv("VERTO_WORKERS", "1", 1);
        PrepareRunFolder();
    }
    ready = true;
    // Words end at a NUL; a byte 0x01 ends the words and starts the archive.
    std::vector<std::string> words = {"verto"};
    std::string word;
    // ".." as --target's folder would be the run folder's parent.
    auto add_word = [&] { words.push_back(word == ".." ? "." : word); };
    size_t i = 0;
    for (; i < size && data[i] != 1 && words.size() < 9; i++) {
        if (data[i] == 0) {
            add_word();
            word.clear();
        } else if (data[i] != '/') {
            word.push_back(char(data[i]));
        }
    }
    if (!word.empty() && words.size() < 9) add_word();
    words.push_back("arc");
    if (i < size) i++;
    int fd = open("arc", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, data + i, size - i) != ssize_t(size - i)) abort();
    close(fd);
    lseek(0, 0, SEEK_SET);
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    verto_main(int(words.size()), argv.data(), "verto", 0);
    CleanRunFolder();
    return 0;
}
