// Writing into the export folder.
#include "export/ExportFiles.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Folder;

} // namespace

bool OpenExportFolder(const std::string& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error)) {
        std::fprintf(stderr, "kestra: cannot make the export folder %s\n", folder.c_str());
        return false;
    }
    Folder = folder;
    return true;
}

bool WriteExportFile(const std::string& name, std::string_view bytes) {
    // Names come from the export's own name table: no folder part, never "." or "..".
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') {
        std::fprintf(stderr, "kestra: refusing to write %s\n", name.c_str());
        return false;
    }
    fs::path target = fs::path(Folder) / name;
    fs::path part = fs::path(Folder) / ("." + name + ".part");
    std::error_code error;
    fs::remove(part, error); // a stale part of an earlier run (a link is removed, not followed)
    std::FILE* f = std::fopen(part.c_str(), "wbx");
    bool ok = f != nullptr;
    if (f) {
        ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        ok = std::fclose(f) == 0 && ok;
    }
    if (ok) {
        fs::rename(part, target, error);
        ok = !error;
    }
    if (!ok) {
        fs::remove(part, error);
        std::fprintf(stderr, "kestra: cannot write %s\n", target.c_str());
    }
    return ok;
}
