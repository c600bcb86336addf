// The export and the check: one walk over the presentation, then either the pages written
// into the export folder (each screen run for its picture) or the report of what is
// missing and what the scripts hold that kestra will not do as their authors may have
// meant.
#include "export/Export.h"

#include <cstdio>
#include <set>

#include "common/Text.h"
#include "dos/dos_file.h"
#include "export/ExportFiles.h"
#include "export/Inside.h"
#include "export/Names.h"
#include "export/Pages.h"
#include "export/Pictures.h"
#include "export/Reach.h"
#include "export/ScriptScan.h"
#include "host/Host.h"

namespace {

std::string Place(const ScriptPlace& at, int listEntry) {
    if (listEntry > 0) return "screen list entry " + std::to_string(listEntry);
    if (at.file.empty()) return "the command line";
    return at.file + " line " + std::to_string(at.line);
}

std::string HowReached(const ReachedScreen& s) {
    if (s.listEntry > 0) return "screen list entry " + std::to_string(s.listEntry);
    if (s.parent < 0) return "the command line";
    return Place(s.namedAt, 0);
}

// What is wrong with the screen list, or nothing.
std::string ListProblem() {
    if (ListFileOutside) return "outside the presentation: screen list " + ListFileName;
    if (ListFileMissing) return "missing screen list " + ListFileName;
    return std::string();
}

// The report of the check on stdout; true when anything is missing or lies outside.
bool PrintCheck() {
    const std::string listProblem = ListProblem();
    if (!listProblem.empty()) std::printf("%s\n", listProblem.c_str());
    std::printf("%zu screen%s reached:\n", ReachedScreens.size(),
                ReachedScreens.size() == 1 ? "" : "s");
    for (const ReachedScreen& s : ReachedScreens) {
        const char* kind = s.parts.kind == ScreenKind::Program   ? "program"
                           : s.parts.kind == ScreenKind::Picture ? "picture"
                                                                 : "screen";
        std::printf("  %-12s %s (%s)%s\n", s.name.c_str(), kind, HowReached(s).c_str(),
                    s.exists    ? ""
                    : s.outside ? ", outside the presentation"
                                : ", missing");
    }
    size_t missing = ListFileMissing && !ListFileOutside ? 1 : 0;
    size_t outside = ListFileOutside ? 1 : 0;
    for (const MissingFile& m : MissingFiles) {
        std::printf("%s %s %s: %s\n", m.outside ? "outside the presentation:" : "missing",
                    FileKindName(m.kind), m.name.c_str(), Place(m.at, m.listEntry).c_str());
        (m.outside ? outside : missing)++;
    }
    // Notes of files that several screens include are told once.
    std::set<std::string> told;
    size_t notes = 0;
    if (ListLineFeedsOnly) {
        std::printf("note: %s: the lines end in LF alone: kestra reads the list so, but its "
                    "screens must end their lines with CR LF\n",
                    ListFileName.c_str());
        notes++;
    }
    for (const ReachedScreen& s : ReachedScreens) {
        std::vector<ScriptNote> all = s.facts.notes;
        if (s.facts.endless)
            all.push_back(
                {s.facts.endlessAt, "the includes go round for ever: the screen never ends"});
        for (const ScriptNote& n : all) {
            std::string line = Place(n.at, 0) + ": " + n.message;
            if (!told.insert(line).second) continue;
            std::printf("note: %s\n", line.c_str());
            notes++;
        }
    }
    std::printf("%zu missing, %zu outside the presentation, %zu note%s\n", missing, outside, notes,
                notes == 1 ? "" : "s");
    return missing + outside > 0;
}

// The Live Text page of a file inside the presentation, read in blocks: memory does not
// grow with the file, and only a regular file is read, up to the size it had when opened.
bool WriteLiveTextPage(const std::string& dosName, const std::string& base) {
    ExportFile out;
    if (!BeginExportFile(base + ".html", &out)) return false;
    AppendExportFile(&out, LiveTextPageHead(dosName));
    std::string path;
    const int file = PlaceOfFile(TrimTrailingBlanks(dosName), &path) == FilePlace::Inside
                         ? dos_open_read_path(path.c_str())
                         : -1;
    static char block[65536];
    bool first = true, scrambled = false;
    for (int32_t n; file >= 0 && (n = dos_read(file, block, sizeof block)) > 0; first = false) {
        std::string_view bytes(block, static_cast<size_t>(n));
        if (first) scrambled = LiveTextScrambled(bytes);
        AppendExportFile(&out, LiveTextPageText(bytes, first, scrambled));
    }
    if (file >= 0) dos_close(file);
    AppendExportFile(&out, LiveTextPageTail());
    return FinishExportFile(&out);
}

bool WritePicture(int index, const ScreenPicture& picture) {
    const std::string& base = ReachedScreens[index].page;
    std::vector<uint8_t> png = EncodePng(picture);
    std::vector<uint8_t> thumb = EncodePng(ScalePicture(picture, ThumbWidth, ThumbHeight));
    // Both pictures are encoded before either is written, and an empty encoding counts as failure,
    // so a thumbnail that cannot be encoded leaves no lone full-size file.
    return !png.empty() && !thumb.empty() &&
           WriteExportFile(
               base + ".png",
               std::string_view(reinterpret_cast<const char*>(png.data()), png.size())) &&
           WriteExportFile(
               base + ".thumb.png",
               std::string_view(reinterpret_cast<const char*>(thumb.data()), thumb.size()));
}

// The page names, and the Live Text files the screens open.
void NameEverything() {
    ResetNamesInUse();
    LiveTextPages.clear();
    // Screens take their names before the Live Text files, so in a clash the Live Text file gets
    // the number: when a screen holds "notes-txt", NOTES.TXT becomes "notes-txt-2".
    for (ReachedScreen& s : ReachedScreens)
        s.page = UniqueSafeName(s.name);
    for (const ReachedScreen& s : ReachedScreens)
        for (const NamedFile& file : s.facts.files) {
            if (file.kind != FileKind::LiveText) continue;
            std::string key = LiveTextKey(file.name);
            if (LiveTextPages.count(key)) continue;
            // An empty base name is kept for a missing file: WriteExport then writes no page for
            // it, and the pages show it as missing instead of linking to it.
            LiveTextPages[key] = NamedFileExists(FileKind::LiveText, file.name)
                                     ? UniqueSafeName(key)
                                     : std::string();
        }
}

} // namespace

bool WriteExport(const std::string& folder, const std::string& playerLink) {
    const std::string listProblem = ListProblem();
    if (!listProblem.empty()) {
        std::fprintf(stderr, "kestra: %s\n", listProblem.c_str());
        return false;
    }
    if (!OpenExportFolder(folder)) return false;
    NameEverything();
    // Each screen is shown in the mode the screen that led to it left, as in a run.
    std::vector<int16_t> modes(ReachedScreens.size(), StartingMode());
    for (size_t i = 0; i < ReachedScreens.size(); i++) {
        const ReachedScreen& s = ReachedScreens[i];
        int16_t mode = s.parent >= 0 ? modes[s.parent] : StartingMode();
        ScreenPicture picture;
        if (s.parts.kind == ScreenKind::Program) {
            picture = ErasedPicture(mode);
        } else if (s.facts.endless) {
            picture = ErasedPicture(mode);
        } else {
            picture = TakeScreenPicture(s.name, mode);
        }
        modes[i] = picture.mode;
        if (s.parts.kind != ScreenKind::Program && !WritePicture(static_cast<int>(i), picture))
            return false;
        if (!WriteExportFile(s.page + ".html", ScreenPage(static_cast<int>(i), picture)))
            return false;
    }
    for (const auto& [key, base] : LiveTextPages)
        if (!base.empty() && !WriteLiveTextPage(key, base)) return false;
    if (!WriteExportFile("index.html", IndexPage(playerLink))) return false;
    std::printf("exported %zu screen%s into %s\n", ReachedScreens.size(),
                ReachedScreens.size() == 1 ? "" : "s", folder.c_str());
    return true;
}

bool ExportRequested() {
    return *HostExportFolder() != '\0' || HostCheckRequested();
}

void RunExport() {
    if (!PrepareScreenRuns()) {
        std::fprintf(stderr, "kestra: no graphics mode for the export\n");
        HostExit(1);
    }
    // Whatever the screens name, nothing from outside the presentation goes onto the pages.
    ConfineReadsToPresentation();
    WalkPresentation(ProgramArg(1), ProgramArg(2));
    int status = 0;
    if (*HostExportFolder() && !WriteExport(HostExportFolder())) status = 1;
    if (HostCheckRequested() && PrintCheck()) status = 1;
    std::fflush(stdout);
    HostExit(status);
}
