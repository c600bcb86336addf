// The rule of the presentation's folder: real paths compared, so that "..", absolute names
// and symbolic links (anywhere along the path) cannot lead a name out of it.
#include "export/Inside.h"

#include <climits>
#include <cstdlib>

#include "dos/dos_file.h"
#include "dos/dos_name.h"

namespace {

// The folder's real path, taken once: kestra changes its current folder only before the
// walk (publishing enters the presentation's folder first).
const std::string& Folder() {
    static const std::string folder = [] {
        char real[PATH_MAX];
        return realpath(".", real) ? std::string(real) : std::string();
    }();
    return folder;
}

// Set when the confined resolution refused a name for leading outside.
bool RefusedOutside = false;

bool ConfinedRead(const char* path) {
    if (InsidePresentation(path)) return true;
    RefusedOutside = true;
    return false;
}

// A regular file that opens for reading (without waiting on anything), by the file
// layer's one rule for reading.
bool OpensAsFile(const char* path) {
    int handle = dos_open_read_path(path);
    if (handle < 0) return false;
    dos_close(handle);
    return true;
}

} // namespace

bool InsidePresentation(const char* path) {
    const std::string& folder = Folder();
    char real[PATH_MAX];
    if (folder.empty() || path == nullptr || !realpath(path, real)) return false;
    std::string_view r(real);
    if (r == folder) return true;
    // The root holds everything.
    if (folder == "/") return true;
    return r.size() > folder.size() && r.compare(0, folder.size(), folder) == 0 &&
           r[folder.size()] == '/';
}

FilePlace PlaceOfFile(std::string_view dosName, std::string* path) {
    const std::string name(dosName);
    char resolved[PATH_MAX];
    RefusedOutside = false;
    if (name.empty() || !dos_resolve(name.c_str(), resolved, sizeof resolved, false))
        return RefusedOutside ? FilePlace::Outside : FilePlace::Missing;
    if (!InsidePresentation(resolved)) return FilePlace::Outside;
    if (!OpensAsFile(resolved)) return FilePlace::Missing;
    if (path) *path = resolved;
    return FilePlace::Inside;
}

void ConfineReadsToPresentation() {
    Folder();
    dos_set_read_check(ConfinedRead);
}
