// The breadth-first walk over the screens of a presentation.
#include "export/Reach.h"

#include <deque>
#include <map>
#include <set>

#include "dos/dos_name.h"
#include "dos/program.h"
#include "export/ScriptScan.h"
#include "navigation/ScreenList.h"

// Starting from the screen list or a single named screen, the walk numbers every distinct screen
// it meets and records each place that names a file it cannot use. WalkPresentation empties the
// tables and reaches the starting names; Reach turns a name into a key, adds a new screen to
// ReachedScreens and queues its index. The queue is then drained: a script's facts are read, its
// missing files noted and its targets reached, which may queue more. Because a key enters the
// table once, screens that lead back to each other do not keep the walk going. FindReachedScreen
// answers from the same keys afterwards.
std::string ListFileName;
bool ListFileMissing = false;
bool ListFileOutside = false;
bool ListLineFeedsOnly = false;
std::vector<std::string> ListEntries;
// Runs parallel to ListEntries: the index in ReachedScreens of each entry, or -1 where the entry
// is blank or a stop. Two entries may hold the same index.
std::vector<int> ListScreens;
std::vector<ReachedScreen> ReachedScreens;
std::vector<MissingFile> MissingFiles;

namespace {

// Indices stay good throughout a walk because ReachedScreens only grows until the next walk clears
// it.
std::map<std::string, int> ScreenByKey;
std::deque<int> Queue;

// Changes only a to z, whatever the locale; all other bytes stay as they are.
std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// The key of a file by where it is: its path inside the folder, else its DOS name.
std::string FileKey(const std::string& dosName) {
    std::string path;
    switch (PlaceOfFile(dosName, &path)) {
    case FilePlace::Inside: return "file:" + path;
    case FilePlace::Outside: return "outside:" + Upper(dosName);
    case FilePlace::Missing: break;
    }
    return "missing:" + Upper(dosName);
}

// The file a picture screen or picture command shows: the name upper-cased, then found by
// the DOS name rules.
std::string PictureFile(const std::string& name) {
    return Upper(name);
}

// Two names lead to the same screen when they find the same file; names that find no file
// are the same when they are equal in DOS terms.
std::string ScreenKey(const ScreenNameParts& parts, std::string_view name) {
    // The prefixes keep the kinds of key apart, so a program never shares an entry with a file of
    // the same name.
    switch (parts.kind) {
    case ScreenKind::Program: return "program:" + Upper(TrimTrailingBlanks(name));
    case ScreenKind::Stop: return "stop";
    case ScreenKind::Picture: return FileKey(PictureFile(parts.file));
    case ScreenKind::Script: return FileKey(parts.file);
    }
    return std::string();
}

FilePlace ScreenPlace(const ScreenNameParts& parts) {
    switch (parts.kind) {
    case ScreenKind::Program: return NamedFilePlace(FileKind::Program, parts.file);
    case ScreenKind::Picture: return NamedFilePlace(FileKind::Picture, parts.file);
    case ScreenKind::Script: {
        FilePlace place = PlaceOfFile(parts.file);
        // A script file that is in its place but that the scan does not find counts as missing, so
        // the walk does not try to read it.
        if (place == FilePlace::Inside && !ScanScreenFile(parts.file).found)
            return FilePlace::Missing;
        return place;
    }
    case ScreenKind::Stop: return FilePlace::Inside;
    }
    return FilePlace::Missing;
}

// One record per place that names the file: the same name on two lines gives two records, while a
// repeat on the same line gives one. Names are compared as written, so two spellings stay
// separate.
void NoteMissing(FileKind kind, const std::string& name, const ScriptPlace& at, int entry,
                 FilePlace place) {
    for (const MissingFile& m : MissingFiles)
        if (m.kind == kind && m.name == name && m.at.file == at.file && m.at.line == at.line &&
            m.listEntry == entry)
            return;
    MissingFiles.push_back({kind, name, at, entry, place == FilePlace::Outside});
}

// The screen the name leads to, added to the walk when it is new; -1 for "STOP" and an
// empty name.
int Reach(std::string_view name, int parent, const ScriptPlace& at, int entry) {
    if (TrimTrailingBlanks(name).empty()) return -1;
    ScreenNameParts parts = SplitScreenName(name);
    if (parts.kind == ScreenKind::Stop) return -1;
    std::string key = ScreenKey(parts, name);
    auto known = ScreenByKey.find(key);
    FilePlace place = FilePlace::Inside;
    if (known == ScreenByKey.end())
        place = ScreenPlace(parts);
    else if (!ReachedScreens[known->second].exists)
        place = ReachedScreens[known->second].outside ? FilePlace::Outside : FilePlace::Missing;
    const bool exists = place == FilePlace::Inside;
    if (!exists) {
        FileKind kind = parts.kind == ScreenKind::Program   ? FileKind::Program
                        : parts.kind == ScreenKind::Picture ? FileKind::Picture
                                                            : FileKind::Screen;
        NoteMissing(kind, parts.file, at, entry, place);
    }
    if (known != ScreenByKey.end()) return known->second;
    ReachedScreen screen;
    screen.name = std::string(TrimTrailingBlanks(name));
    screen.parts = parts;
    screen.exists = exists;
    screen.outside = place == FilePlace::Outside;
    screen.listEntry = entry;
    screen.parent = parent;
    screen.namedAt = at;
    // The list entry a screen belongs to is handed down from its parent: a screen first reached by
    // a jump from entry 3's screen gets 3, and so does one reached from there. It is 0 when the
    // chain starts outside the list.
    screen.homeEntry = entry > 0 ? entry : parent >= 0 ? ReachedScreens[parent].homeEntry : 0;
    int index = static_cast<int>(ReachedScreens.size());
    ReachedScreens.push_back(std::move(screen));
    ScreenByKey.emplace(key, index);
    Queue.push_back(index);
    return index;
}

void FollowTargets(int index) {
    // Copies: reaching a screen grows the table.
    const ScreenFacts facts = ReachedScreens[index].facts;
    // The order of these loops decides the indices of new screens and which mention becomes a
    // screen's namedAt. Entry 0 makes a new screen inherit this one's homeEntry.
    for (const HotSpotFact& spot : facts.hotSpots)
        Reach(spot.target, index, spot.at, 0);
    for (const AnswerFact& answer : facts.answers)
        Reach(answer.target, index, answer.at, 0);
    for (const LinkFact& jump : facts.jumps)
        Reach(jump.target, index, jump.at, 0);
    for (const LinkFact& include : facts.includes)
        Reach(include.target, index, include.at, 0);
}

void NoteMissingFiles(const ScreenFacts& facts) {
    for (const NamedFile& file : facts.files) {
        FilePlace place = NamedFilePlace(file.kind, file.name);
        if (place != FilePlace::Inside) NoteMissing(file.kind, file.name, file.at, 0, place);
    }
}

bool IsListFile(std::string_view argument) {
    // ".CFG" at the second character or later, whatever the case.
    std::string upper = Upper(argument);
    size_t at = upper.find(".CFG");
    // "a.cfg" matches at 1 and is a list; a bare ".cfg" matches at 0 and is taken as a screen
    // name.
    return at != std::string::npos && at >= 1;
}

} // namespace

const char* FileKindName(FileKind kind) {
    switch (kind) {
    case FileKind::Screen: return "screen";
    case FileKind::Picture: return "picture";
    case FileKind::Font: return "font";
    case FileKind::LiveText: return "Live Text file";
    case FileKind::Program: return "program";
    }
    return "file";
}

// The path is handed back only for kinds looked up through PlaceOfFile with it; for a program the
// caller learns the place alone.
FilePlace NamedFilePlace(FileKind kind, const std::string& name, std::string* path) {
    switch (kind) {
    case FileKind::Picture: return PlaceOfFile(PictureFile(name), path);
    case FileKind::Program: {
        ScreenNameParts parts = SplitScreenName(name);
        std::string upper = Upper(parts.file);
        // A batch file is run by the command interpreter from the current folder; the
        // font-effects program is looked for there only.
        if (upper.size() > 4 && upper.substr(upper.size() - 4) == ".BAT")
            return PlaceOfFile(parts.file) == FilePlace::Inside ? FilePlace::Inside
                                                                : FilePlace::Missing;
        char path[1024];
        bool searchPath = upper != "LETTRA.EXE";
        return program_find(parts.file.c_str(), searchPath, path, sizeof path) ? FilePlace::Inside
                                                                               : FilePlace::Missing;
    }
    case FileKind::LiveText: return PlaceOfFile(name, path); // opened as named
    case FileKind::Font:
    case FileKind::Screen: return PlaceOfFile(TrimTrailingBlanks(name), path);
    }
    return FilePlace::Missing;
}

// A file outside the folder counts as not existing here.
bool NamedFileExists(FileKind kind, const std::string& name) {
    return NamedFilePlace(kind, name) == FilePlace::Inside;
}

// Looks up without adding: -1 also means a name the last walk did not reach.
int FindReachedScreen(std::string_view name) {
    if (TrimTrailingBlanks(name).empty()) return -1;
    ScreenNameParts parts = SplitScreenName(name);
    if (parts.kind == ScreenKind::Stop) return -1;
    auto known = ScreenByKey.find(ScreenKey(parts, name));
    return known == ScreenByKey.end() ? -1 : known->second;
}

void WalkPresentation(std::string_view first, std::string_view second) {
    ListFileName.clear();
    ListFileMissing = false;
    ListFileOutside = false;
    ListLineFeedsOnly = false;
    ListEntries.clear();
    ListScreens.clear();
    ReachedScreens.clear();
    MissingFiles.clear();
    ScreenByKey.clear();
    Queue.clear();

    // The start as kestra chooses it: the default list, a list named, or a first screen.
    if (first.empty() || IsListFile(first)) {
        ListFileName = first.empty() ? "kestra.cfg" : std::string(first);
        ListFileOutside = PlaceOfFile(ListFileName) == FilePlace::Outside;
        if (!ListFileOutside) LoadScreenList(ListFileName);
        // An outside list is never loaded, so it is tested first, before the flag that loading
        // sets. It counts as missing as well as outside.
        if (ListFileOutside || ScreenListFailed) {
            ListFileMissing = true;
        } else {
            ListLineFeedsOnly = ScanScreenFile(ListFileName).lineFeedsOnly;
            // ScreenList counts from 1, ListEntries from 0.
            for (int k = 1; k <= ScreenCount; k++)
                ListEntries.emplace_back(ScreenList[k].View());
        }
    } else {
        ListEntries.emplace_back(first.substr(0, 60));
    }
    for (size_t k = 0; k < ListEntries.size(); k++) {
        // Entry numbers start at 1, leaving 0 to mean that no list named the screen.
        int entry = ListFileName.empty() ? 0 : static_cast<int>(k) + 1;
        // All entries are reached before any script is read, so a listed screen keeps its own
        // entry number even if another screen jumps to it. A screen listed twice keeps the first.
        ListScreens.push_back(Reach(ListEntries[k], -1, {}, entry));
    }
    // The go-to command shows the second argument's screen.
    if (!second.empty()) Reach(second.substr(0, 60), -1, {}, 0);

    while (!Queue.empty()) {
        int index = Queue.front();
        Queue.pop_front();
        // This reference holds only until FollowTargets, which may grow the table and move its
        // elements; nothing may use it after that call.
        ReachedScreen& screen = ReachedScreens[index];
        // Pictures, programs and unusable screens stay in the table but lead nowhere.
        if (screen.parts.kind != ScreenKind::Script || !screen.exists) continue;
        screen.facts = WalkScreenScript(screen.name);
        NoteMissingFiles(screen.facts);
        FollowTargets(index);
    }
}
