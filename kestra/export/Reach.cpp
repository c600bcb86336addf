// The breadth-first walk over the screens of a presentation.
#include "export/Reach.h"

#include <deque>
#include <map>
#include <set>

#include "dos/dos_name.h"
#include "dos/program.h"
#include "export/ScriptScan.h"
#include "navigation/ScreenList.h"

// Turns the names in a presentation into a table of distinct screens and a list of files that
// cannot be found. WalkPresentation resets the shared state, seeds it through Reach from the
// screen list or first name, then works through Queue. Reach reduces a name to a key, so that
// different spellings of one file share a table entry, and queues the index of each new screen.
// Scripts taken from the queue are scanned, and their targets go back through Reach.
// FindReachedScreen answers from the same key map, so it depends on a walk having been made.
std::string ListFileName;
bool ListFileMissing = false;
std::vector<std::string> ListEntries;
std::vector<int> ListScreens;
std::vector<ReachedScreen> ReachedScreens;
std::vector<MissingFile> MissingFiles;

namespace {

// Screens are known by their index in ReachedScreens. The table only grows during a walk, so
// indices held here and in Queue stay good where references would not.
std::map<std::string, int> ScreenByKey;
std::deque<int> Queue;

// Changes the letters a to z only; bytes outside ASCII stay as they are.
std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// The path is written only on success, so a caller's string is untouched when the name is empty or
// finds nothing.
bool Resolves(const std::string& dosName, std::string* path = nullptr) {
    char resolved[1024];
    if (dosName.empty() || !dos_resolve(dosName.c_str(), resolved, sizeof resolved, false))
        return false;
    if (path) *path = resolved;
    return true;
}

// The file a picture screen or picture command shows: the name upper-cased, then found by
// the DOS name rules.
std::string PictureFile(const std::string& name) {
    return Upper(name);
}

// Two names lead to the same screen when they find the same file; names that find no file
// are the same when they are equal in DOS terms.
std::string ScreenKey(const ScreenNameParts& parts, std::string_view name) {
    std::string path;
    switch (parts.kind) {
    // Arguments are part of a program's key: "SHOW.EXE A" and "show.exe a" are one screen,
    // "SHOW.EXE B" is another.
    case ScreenKind::Program: return "program:" + Upper(TrimTrailingBlanks(name));
    case ScreenKind::Stop: return "stop";
    case ScreenKind::Picture:
        return Resolves(PictureFile(parts.file), &path) ? "file:" + path
                                                        : "missing:" + Upper(parts.file);
    case ScreenKind::Script:
        return Resolves(parts.file, &path) ? "file:" + path : "missing:" + Upper(parts.file);
    }
    return std::string();
}

bool ScreenExists(const ScreenNameParts& parts) {
    switch (parts.kind) {
    case ScreenKind::Program: return NamedFileExists(FileKind::Program, parts.file);
    case ScreenKind::Picture: return NamedFileExists(FileKind::Picture, parts.file);
    case ScreenKind::Script: return ScanScreenFile(parts.file).found;
    case ScreenKind::Stop: return true;
    }
    return false;
}

// One entry per place that names the file: two lines naming the same missing font give two
// entries, while a line met again through a shared include adds nothing.
void NoteMissing(FileKind kind, const std::string& name, const ScriptPlace& at, int entry) {
    for (const MissingFile& m : MissingFiles)
        if (m.kind == kind && m.name == name && m.at.file == at.file && m.at.line == at.line &&
            m.listEntry == entry)
            return;
    MissingFiles.push_back({kind, name, at, entry});
}

// The screen the name leads to, added to the walk when it is new; -1 for "STOP" and an
// empty name.
int Reach(std::string_view name, int parent, const ScriptPlace& at, int entry) {
    if (TrimTrailingBlanks(name).empty()) return -1;
    ScreenNameParts parts = SplitScreenName(name);
    if (parts.kind == ScreenKind::Stop) return -1;
    std::string key = ScreenKey(parts, name);
    auto known = ScreenByKey.find(key);
    // A known screen's answer is taken from the table, which saves another look at the disk. A
    // missing one is still noted below for each further place that names it.
    bool exists =
        known != ScreenByKey.end() ? ReachedScreens[known->second].exists : ScreenExists(parts);
    if (!exists) {
        FileKind kind = parts.kind == ScreenKind::Program   ? FileKind::Program
                        : parts.kind == ScreenKind::Picture ? FileKind::Picture
                                                            : FileKind::Screen;
        NoteMissing(kind, parts.file, at, entry);
    }
    if (known != ScreenByKey.end()) return known->second;
    ReachedScreen screen;
    // The name keeps its arguments, while parts.file has them split off.
    screen.name = std::string(TrimTrailingBlanks(name));
    screen.parts = parts;
    screen.exists = exists;
    screen.listEntry = entry;
    screen.parent = parent;
    screen.namedAt = at;
    // The home entry is handed down the chain: if list entry 3 leads to A and A names B, B gets
    // listEntry 0 and homeEntry 3.
    screen.homeEntry = entry > 0 ? entry : parent >= 0 ? ReachedScreens[parent].homeEntry : 0;
    int index = static_cast<int>(ReachedScreens.size());
    ReachedScreens.push_back(std::move(screen));
    ScreenByKey.emplace(key, index);
    Queue.push_back(index);
    return index;
}

// The order of these loops decides the order of new screens in the table, and which place counts
// as the first to name a screen reached in several ways.
void FollowTargets(int index) {
    // Copies: reaching a screen grows the table.
    const ScreenFacts facts = ReachedScreens[index].facts;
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
    for (const NamedFile& file : facts.files)
        if (!NamedFileExists(file.kind, file.name)) NoteMissing(file.kind, file.name, file.at, 0);
}

// "main.cfg" has it at offset 4 and is a list; ".cfg" alone has it at offset 0 and is taken as a
// screen name.
bool IsListFile(std::string_view argument) {
    // ".CFG" at the second character or later, whatever the case.
    std::string upper = Upper(argument);
    size_t at = upper.find(".CFG");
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

bool NamedFileExists(FileKind kind, const std::string& name) {
    switch (kind) {
    case FileKind::Picture: return Resolves(PictureFile(name));
    case FileKind::Program: {
        ScreenNameParts parts = SplitScreenName(name);
        std::string upper = Upper(parts.file);
        // A batch file is run by the command interpreter from the current folder; the
        // font-effects program is looked for there only.
        if (upper.size() > 4 && upper.substr(upper.size() - 4) == ".BAT")
            return Resolves(parts.file);
        char path[1024];
        bool searchPath = upper != "LETTRA.EXE";
        return program_find(parts.file.c_str(), searchPath, path, sizeof path);
    }
    case FileKind::LiveText: return Resolves(name); // opened as named
    case FileKind::Font:
    case FileKind::Screen: return Resolves(std::string(TrimTrailingBlanks(name)));
    }
    return false;
}

// The key is worked out afresh from the disk, so a file that appeared or vanished since the walk
// can make a reached name give -1.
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
    ListEntries.clear();
    ListScreens.clear();
    ReachedScreens.clear();
    MissingFiles.clear();
    ScreenByKey.clear();
    Queue.clear();

    // The start as kestra chooses it: the default list, a list named, or a first screen.
    if (first.empty() || IsListFile(first)) {
        ListFileName = first.empty() ? "kestra.cfg" : std::string(first);
        LoadScreenList(ListFileName);
        if (ScreenListFailed) {
            ListFileMissing = true;
        } else {
            // ScreenList counts from 1, ListEntries from 0.
            for (int k = 1; k <= ScreenCount; k++)
                ListEntries.emplace_back(ScreenList[k].View());
        }
    } else {
        ListEntries.emplace_back(first.substr(0, 60));
    }
    for (size_t k = 0; k < ListEntries.size(); k++) {
        int entry = ListFileName.empty() ? 0 : static_cast<int>(k) + 1;
        // A "STOP" or blank entry stores -1, which keeps ListScreens in step with ListEntries.
        ListScreens.push_back(Reach(ListEntries[k], -1, {}, entry));
    }
    // The go-to command shows the second argument's screen.
    if (!second.empty()) Reach(second.substr(0, 60), -1, {}, 0);

    // Ends because a key is queued once, when its screen is new, so screens that link in a circle
    // are not walked again.
    while (!Queue.empty()) {
        int index = Queue.front();
        Queue.pop_front();
        // This reference holds only until FollowTargets, which can grow the table and move its
        // elements.
        ReachedScreen& screen = ReachedScreens[index];
        // Programs, pictures and missing scripts stay in the table with empty facts and lead
        // nowhere.
        if (screen.parts.kind != ScreenKind::Script || !screen.exists) continue;
        screen.facts = WalkScreenScript(screen.name);
        NoteMissingFiles(screen.facts);
        FollowTargets(index);
    }
}
