// The walk over a whole presentation: from the screen list (or the first screen named on
// the command line) breadth-first through every screen that a hot-spot, an answer, a jump
// or an include names, until no screen is new. Nothing is run: each screen script is
// followed by WalkScreenScript. The result is the export's and the check's common ground.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "export/Inside.h"
#include "export/ScreenWalk.h"

struct ReachedScreen {
    std::string name; // the DOS name as it was first named
    ScreenNameParts parts;
    bool exists = false;
    bool outside = false; // its file lies outside the presentation's folder (not read)
    int listEntry = 0;    // the first screen list entry that names it (1-based), 0 for none
    int homeEntry = 0;    // the list entry whose chain reached it first (0: no list)
    int parent = -1;      // the screen that named it first, -1 for the start
    ScriptPlace namedAt;  // where it was first named (by a screen)
    ScreenFacts facts;    // for screen scripts
    std::string page;     // its base name in the export folder
};

struct MissingFile {
    FileKind kind;
    std::string name;
    ScriptPlace at;       // the line that names it
    int listEntry = 0;    // or the screen list entry that names it
    bool outside = false; // not missing: it lies outside the presentation's folder
};

// The walk's results, the export subsystem's state.
extern std::string ListFileName;             // the screen list file, empty for a chain of screens
extern bool ListFileMissing;                 // it could not be loaded
extern bool ListFileOutside;                 // ... because it lies outside the folder
extern bool ListLineFeedsOnly;               // its lines end in LF alone
extern std::vector<std::string> ListEntries; // the screen list, entry k at index k - 1
extern std::vector<int> ListScreens;         // entry k's screen (index into ReachedScreens)
extern std::vector<ReachedScreen> ReachedScreens; // in the order reached
extern std::vector<MissingFile> MissingFiles;

// first and second are the command line's arguments (either may be empty).
void WalkPresentation(std::string_view first, std::string_view second);

// The screen a name leads to, or -1 ("STOP" and names not reached).
int FindReachedScreen(std::string_view name);
// Where a file a screen names is (programs along PATH as kestra finds them, never
// outside: they are not read); for a file found inside the folder (not a program), its
// host path in *path.
FilePlace NamedFilePlace(FileKind kind, const std::string& name, std::string* path = nullptr);
// Whether it is there to be read.
bool NamedFileExists(FileKind kind, const std::string& name);
// The text of a file kind for people: "picture", "font", ...
const char* FileKindName(FileKind kind);
