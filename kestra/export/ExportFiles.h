// Files of the export folder. Every file is written under a temporary name in the folder
// and renamed into place when complete, so a page is never left half-written and a name
// in the folder that is a link to elsewhere is replaced, never written through.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Creates the folder when it is missing; false (after a message on stderr) when it cannot
// be had.
bool OpenExportFolder(const std::string& folder);
// Writes the file name (no folder part) into the export folder; false after a message.
bool WriteExportFile(const std::string& name, std::string_view bytes);

// A file of the export folder written piece by piece, for pages made from files of any
// length. Begin and Finish are false after a message; a failed Append makes Finish fail.
struct ExportFile {
    std::string name;
    std::FILE* file = nullptr;
    bool ok = false;
};
bool BeginExportFile(const std::string& name, ExportFile* out);
void AppendExportFile(ExportFile* out, std::string_view bytes);
bool FinishExportFile(ExportFile* out);
