// Fuzzing the export's walk over a whole presentation: the input is a folder of files
// (screen list, screens, pictures, Live Text files, folders and symbolic links, any of
// them leading out of the folder), walked as --export and --check walk it. Beside the
// folder lies a screen whose only hot-spot names LEAKED: the walk reads nothing outside
// the folder, so LEAKED is never reached, and every screen found lies inside.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "export/Inside.h"
#include "export/Reach.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The names the entries take: those the scripts of the input are likely to name.
const char* const Names[] = {"kestra.cfg", "SHOW.CFG", "A",     "B",    "MENU.SCR", "PIC.PCX",
                             "NOTES.TXT",  "sub",      "sub/C", "LINK", "..",       "outside"};
constexpr int NameCount = sizeof Names / sizeof Names[0];

// Entries: a kind-and-name byte, a length byte, that many bytes of content (for a link,
// its target).
void MakeFolder(const uint8_t* data, size_t size) {
    size_t i = 0;
    while (i + 2 <= size) {
        const uint8_t what = data[i], length = data[i + 1];
        i += 2;
        const size_t n = length < size - i ? length : size - i;
        std::string content(reinterpret_cast<const char*>(data + i), n);
        // Only the screen outside names LEAKED.
        for (size_t at; (at = content.find("LEAKED")) != std::string::npos;)
            content[at + 4] = 'X';
        i += n;
        const std::string name = Names[(what & 15) % NameCount];
        if (name == ".." || name == "outside") continue;
        std::error_code error;
        if (name.find('/') != std::string::npos) fs::create_directory("sub", error);
        switch (what >> 6) {
        case 0:
        case 1: WriteFile(name, content); break;
        case 2:
            if (content.find('\0') == std::string::npos) symlink(content.c_str(), name.c_str());
            break;
        default: fs::create_directory(name, error); break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string root = MakeTempFolder();
    static bool ready = false;
    if (!ready) {
        fs::create_directory(root + "/show");
        WriteFile(root + "/SECRET", "j0 0 100 100 LEAKED\r\n");
        WriteFile(root + "/secret.cfg", "SECRET\r\nLEAKED\r\n");
        if (chdir((root + "/show").c_str()) != 0) abort();
        ConfineReadsToPresentation();
        ready = true;
    }
    MakeFolder(data, size);
    WalkPresentation("", "");
    WalkPresentation("SHOW.CFG", "B");
    for (const ReachedScreen& s : ReachedScreens) {
        if (s.name == "LEAKED") abort();
        std::string path;
        if (s.exists && PlaceOfFile(s.parts.file, &path) == FilePlace::Inside &&
            !InsidePresentation(path.c_str()))
            abort();
    }
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(".", error))
        fs::remove_all(e.path(), error);
    return 0;
}
