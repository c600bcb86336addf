// Writing into the export folder.
#include "export/ExportFiles.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Builds each export file under a temporary name and renames it into place once its bytes are
// written and the file is closed. OpenExportFolder must come first, because the folder it stores
// here is the base of the paths built later. A file then goes through Begin, any number of Appends
// and Finish, and WriteExportFile runs that sequence for content already in memory.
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

namespace {

fs::path PartOf(const std::string& name) {
    return fs::path(Folder) / ("." + name + ".part");
}

} // namespace

bool BeginExportFile(const std::string& name, ExportFile* out) {
    out->name = name;
    out->file = nullptr;
    out->ok = false;
    // Names come from the export's own name table: no folder part, never "." or "..".
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') {
        std::fprintf(stderr, "kestra: refusing to write %s\n", name.c_str());
        return false;
    }
    std::error_code error;
    fs::remove(PartOf(name),
               error); // a stale part of an earlier run (a link is removed, not followed)
    // The x mode makes fopen fail if the name still exists, so a leftover that could not be
    // removed is not opened.
    out->file = std::fopen(PartOf(name).c_str(), "wbx");
    out->ok = out->file != nullptr;
    if (!out->ok)
        std::fprintf(stderr, "kestra: cannot write %s\n", (fs::path(Folder) / name).c_str());
    return out->ok;
}

void AppendExportFile(ExportFile* out, std::string_view bytes) {
    if (out->ok) out->ok = std::fwrite(bytes.data(), 1, bytes.size(), out->file) == bytes.size();
}

bool FinishExportFile(ExportFile* out) {
    if (out->file == nullptr) return false;
    // fclose stands first so that the file is closed even after a failed Append, and because
    // buffered bytes may fail only then.
    bool ok = std::fclose(out->file) == 0 && out->ok;
    out->file = nullptr;
    fs::path target = fs::path(Folder) / out->name;
    std::error_code error;
    if (ok) {
        fs::rename(PartOf(out->name), target, error);
        ok = !error;
    }
    if (!ok) {
        fs::remove(PartOf(out->name), error);
        std::fprintf(stderr, "kestra: cannot write %s\n", target.c_str());
    }
    return ok;
}

bool WriteExportFile(const std::string& name, std::string_view bytes) {
    ExportFile out;
    if (!BeginExportFile(name, &out)) return false;
    AppendExportFile(&out, bytes);
    return FinishExportFile(&out);
}
