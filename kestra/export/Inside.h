// The presentation's folder and what lies inside it. The export, the check and publishing
// read only files inside that folder (the current folder, in which kestra finds every
// name), judged after "..", absolute names and symbolic links are resolved: a name that
// leads elsewhere is reported and never read. The player itself opens what a screen names.
#pragma once

#include <string>
#include <string_view>

enum class FilePlace {
    Inside,  // a regular file inside the folder that opens for reading
    Missing, // nothing there, or nothing that opens as a file (a folder, a device, ...)
    Outside, // the name leads out of the folder
};

// Where the DOS name leads by kestra's name rules; for Inside, its host path in *path.
FilePlace PlaceOfFile(std::string_view dosName, std::string* path = nullptr);
// Whether the host path, with its symbolic links followed, lies inside the folder.
bool InsidePresentation(const char* path);
// From now on every file kestra opens for reading by a DOS name must lie inside the
// folder: a name that leads outside reads as missing.
void ConfineReadsToPresentation();
