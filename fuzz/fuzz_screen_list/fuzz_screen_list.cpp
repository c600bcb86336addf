// Fuzzing the screen list and the resume file: any bytes as the list and as the resume
// file, either of which may also be a FIFO without a writer, a link to an endless device
// or a folder. Loading the list, Resume and Quit's writing end, and what they give holds
// to the formats: at most 132 names of 1 to 12 characters, the resume file the index's
// digits and a line end, written in place of a link rather than through it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "navigation/RunLoop.h"
#include "navigation/ScreenList.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Makes name what the kind byte says: 0-3 a file of the bytes, 4 a FIFO, 5 a link to
// /dev/zero, 6 a folder, 7 a link to a file outside the folder.
void Make(const std::string& name, uint8_t kind, const uint8_t* data, size_t size) {
    switch (kind & 7) {
    case 4: mkfifo(name.c_str(), 0600); break;
    case 5: symlink("/dev/zero", name.c_str()); break;
    case 6: mkdir(name.c_str(), 0700); break;
    case 7: symlink("../outside", name.c_str()); break;
    default: WriteFile(name, std::string_view(reinterpret_cast<const char*>(data), size)); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string root = MakeTempFolder();
    static bool ready = false;
    if (!ready) {
        fs::create_directory(root + "/in");
        if (chdir((root + "/in").c_str()) != 0) abort();
        ready = true;
    }
    WriteFile("../outside", "outside");
    if (size < 2) return 0;
    const uint8_t kinds = data[0];
    const size_t split = 2 + (size - 2) * data[1] / 256;
    Make("SHOW.CFG", kinds, data + 2, split - 2);
    Make("resume", kinds >> 3, data + split, size - split);

    ScreenCount = 0;
    LoadScreenList("SHOW.CFG");
    if (!ScreenListFailed) {
        if (ScreenCount < 1 || ScreenCount > MaxScreens) abort();
        for (int k = 1; k <= ScreenCount; k++)
            if (ScreenList[k].Empty() || ScreenList[k].Length() > 12) abort();
    }
    ScreenIndex = 1;
    ReadResumeFile();
    const unsigned index = ScreenIndex;
    WriteResumeFile();
    // Written, unless "resume" is a folder; a link there is replaced.
    if (!fs::is_directory(fs::symlink_status("resume"))) {
        if (ReadFile("resume") != std::to_string(index) + "\r\n") abort();
        if (ReadFile("../outside") != "outside") abort();
    }
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(".", error))
        fs::remove_all(e.path(), error);
    return 0;
}
