// Publishing: the site holds the web player as installed beside kestra, the
// presentation's files in show/ (only those inside its folder, as the export reads them;
// an archive is unpacked there by verto, which compares every file's check value), an
// index.html that plays it at once, and the export's pages in pages/ for visitors
// without WebAssembly and for search engines, the two index pages linked both ways.
#include "export/Publish.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "export/Export.h"
#include "export/ExportFiles.h"
#include "export/Inside.h"
#include "export/Pictures.h"
#include "export/Reach.h"
#include "host/Host.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* ShowFolder = "show";
constexpr const char* PagesFolder = "pages";
// The names of show/'s files, one a line: what the page fetches (web/player.js).
constexpr const char* FileList = "kestra.files";
// The same files, and the program, as scripts for a page opened from the file system,
// where it may not fetch (web/player.js).
constexpr const char* FileScript = "kestra-files.js";
constexpr const char* WasmScript = "kestra-wasm.js";
// What the player needs of its folder; every file at its top is copied.
const char* const PlayerFiles[] = {"player.html", "player.js", "kestra.js", "kestra.wasm"};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "kestra: %s\n", message.c_str());
    HostExit(1);
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool IsArchive(const std::string& name) {
    return name.size() > 4 && Upper(name.substr(name.size() - 4)) == ".EXE";
}

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The web player as installed: PREFIX/share/kestra/web for PREFIX/bin/kestra (in a build
// folder, the link to scripts/web's site).
fs::path PlayerFolder() {
    fs::path folder = fs::path(HostProgramFolder()) / ".." / "share" / "kestra" / "web";
    for (const char* need : PlayerFiles)
        if (!fs::is_regular_file(folder / need))
            Fail("the web player is not installed (" + (folder / need).lexically_normal().string() +
                 " is missing; scripts/web builds it)");
    return folder;
}

// show/ is made afresh. What an earlier publishing put there (its file list names it) is
// removed; a folder holding anything else is the user's, and is left alone.
void ClearShowFolder(const fs::path& show) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(show, error))) return;
    if (!fs::is_directory(fs::symlink_status(show, error)))
        Fail(show.string() + " is not a folder: publish into another folder");
    std::set<std::string> listed = {FileList, FileScript};
    std::istringstream list(ReadFile(show / FileList));
    for (std::string line; std::getline(list, line);)
        listed.insert(line);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(show, error)) {
        if (entry.is_directory() && !entry.is_symlink()) continue;
        std::string name = fs::relative(entry.path(), show).generic_string();
        if (!listed.count(name))
            Fail(show.string() + " holds a file of its own (" + name +
                 "): publish into another folder");
    }
    fs::remove_all(show, error);
    if (error) Fail("cannot empty " + show.string());
}

// The archive's files, unpacked into show/ by the extractor installed beside kestra: a
// file that does not come out intact (or a name it refuses) fails publishing.
void UnpackArchive(const std::string& archive, const fs::path& show) {
    std::string verto = HostProgramFolder() + "/verto";
    int status = HostRunProgram({verto, "--target", show.string(), "--yes", "--quiet", archive});
    if (status != 0)
        Fail(archive + " did not unpack intact" +
             (status < 0 ? " (" + verto + " cannot be run)"
                         : " (verto ended with status " + std::to_string(status) + ")"));
}

// The screen list among the archive's files: the only one, else the one named like the
// archive, else kestra.cfg.
std::string ScreenListOf(const fs::path& show, const std::string& archive) {
    std::vector<std::string> lists;
    for (const fs::directory_entry& entry : fs::directory_iterator(show)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() > 4 &&
            Upper(name.substr(name.size() - 4)) == ".CFG")
            lists.push_back(name);
    }
    if (lists.size() == 1) return lists[0];
    for (const std::string& wanted :
         {Upper(fs::path(archive).stem().string()) + ".CFG", std::string("KESTRA.CFG")})
        for (const std::string& name : lists)
            if (Upper(name) == wanted) return name;
    Fail(archive + (lists.empty() ? " holds no screen list (.CFG)"
                                  : " holds several screen lists, none named like it"));
}

// The files the presentation reads, as kestra finds them from its folder (paths relative
// to it): the screen list, the screens, and the pictures, fonts and Live Text files they
// name. Programs are left out: the page cannot run them.
std::set<std::string> PresentationFiles() {
    std::set<std::string> files;
    auto add = [&](FileKind kind, const std::string& name) {
        std::string path;
        if (NamedFilePlace(kind, name, &path) != FilePlace::Inside) return;
        std::string relative = fs::path(path).lexically_relative(fs::current_path()).string();
        if (fs::path(path).is_relative()) relative = fs::path(path).lexically_normal().string();
        if (!relative.empty() && relative.compare(0, 2, "..") != 0) files.insert(relative);
    };
    if (!ListFileName.empty()) add(FileKind::Screen, ListFileName);
    for (const ReachedScreen& s : ReachedScreens) {
        if (!s.exists || s.outside) continue;
        if (s.parts.kind == ScreenKind::Script) add(FileKind::Screen, s.parts.file);
        if (s.parts.kind == ScreenKind::Picture) add(FileKind::Picture, s.parts.file);
        for (const NamedFile& file : s.facts.files)
            if (file.kind != FileKind::Program) add(file.kind, file.name);
    }
    return files;
}

// Copies the files into show/, each into the subfolder it has in the presentation.
void CopyPresentation(const std::set<std::string>& files, const fs::path& show) {
    for (const std::string& name : files) {
        fs::path target = show / name;
        if (!OpenExportFolder(target.parent_path().string()) ||
            !WriteExportFile(target.filename().string(), ReadFile(name)))
            HostExit(1);
    }
}

std::string Base64(const std::string& bytes) {
    static constexpr char Digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
        for (size_t k = 0; k < 4; k++)
            out += i + k <= bytes.size() ? Digits[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// A JavaScript string of the text: its quotes, backslashes and control characters escaped.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// show/'s list of files, and the same files as a script (read from show/).
void WriteFileList(const std::set<std::string>& files, const fs::path& show) {
    std::string list, script = "window.kestraShowFiles = {\n";
    for (const std::string& name : files) {
        list += name + "\n";
        script += Quoted(name) + ": \"" + Base64(ReadFile(show / name)) + "\",\n";
    }
    script += "};\n";
    if (!OpenExportFolder(show.string()) || !WriteExportFile(FileList, list) ||
        !WriteExportFile(FileScript, script))
        HostExit(1);
}

// Every file of show/ (an unpacked archive).
std::set<std::string> FilesIn(const fs::path& show) {
    std::set<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(show))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), show).generic_string());
    return files;
}

std::string Attribute(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '&' ? "&amp;" : c == '"' ? "&quot;" : c == '<' ? "&lt;" : std::string(1, c);
    return out;
}

// The player's page, made to play the presentation at once (web/player.js reads the
// body's data-show and data-pages), with a way to the pages for browsers without scripts.
std::string IndexPage(const std::string& playerPage, const std::string& list) {
    std::string page = playerPage;
    std::string show = std::string(ShowFolder) + "/" + list;
    std::string pages = std::string(PagesFolder) + "/index.html";
    size_t body = page.find("<body>");
    if (body == std::string::npos) Fail("the web player's page has no <body>");
    page.replace(body, 6,
                 "<body data-show=\"" + Attribute(show) + "\" data-pages=\"" + pages + "\">\n" +
                     "<noscript><p><a href=\"" + pages +
                     "\">The presentation as web pages</a></p></noscript>\n" +
                     "<script>if (location.protocol === \"file:\") document.write('<script src=\"" +
                     WasmScript + "\"><\\/script><script src=\"" + ShowFolder + "/" + FileScript +
                     "\"><\\/script>');</script>");
    size_t title = page.find("<title>kestra</title>");
    if (title != std::string::npos)
        page.replace(title, 21, "<title>" + Attribute(list) + " \xE2\x80\x93 kestra</title>");
    return page;
}

void CopyPlayer(const fs::path& player, const fs::path& site, const std::string& list) {
    if (!OpenExportFolder(site.string())) HostExit(1);
    for (const fs::directory_entry& entry : fs::directory_iterator(player))
        if (entry.is_regular_file() &&
            !WriteExportFile(entry.path().filename().string(), ReadFile(entry.path())))
            HostExit(1);
    if (!WriteExportFile("index.html", IndexPage(ReadFile(player / "player.html"), list)) ||
        !WriteExportFile(WasmScript, "window.kestraWasm = \"" +
                                         Base64(ReadFile(player / "kestra.wasm")) + "\";\n"))
        HostExit(1);
}

} // namespace

bool PublishRequested() {
    return *HostPublishFolder() != '\0';
}

void RunPublish() {
    const fs::path player = PlayerFolder();
    std::error_code error;
    const fs::path site = fs::absolute(HostPublishFolder(), error);
    const fs::path show = site / ShowFolder;
    std::string first = ProgramArg(1);
    if (!OpenExportFolder(site.string())) HostExit(1);
    ClearShowFolder(show);

    // The walk runs in the presentation's folder: the archive's files, or the folder of
    // the screen list (or screen) named.
    const bool archive = IsArchive(first);
    if (archive) {
        UnpackArchive(first, show);
        first = ScreenListOf(show, first);
        fs::current_path(show, error);
    } else if (fs::path(first).has_parent_path()) {
        fs::current_path(fs::path(first).parent_path(), error);
        first = fs::path(first).filename().string();
    }
    if (error) Fail("cannot enter the presentation's folder: " + error.message());
    // The site's own files (index.html, the player's) would replace the presentation's.
    if (fs::equivalent(site, fs::current_path(), error))
        Fail("the site cannot be the presentation's own folder: publish into another folder");
    if (!PrepareScreenRuns()) Fail("no graphics mode for the export");
    ConfineReadsToPresentation();
    WalkPresentation(first, ProgramArg(2));

    std::set<std::string> files = archive ? FilesIn(show) : PresentationFiles();
    if (!WriteExport((site / PagesFolder).string(), "../index.html")) HostExit(1);
    if (!archive) CopyPresentation(files, show);
    files.erase(FileList);
    files.erase(FileScript);
    WriteFileList(files, show);
    std::string list = ListFileName.empty() ? first : ListFileName;
    CopyPlayer(player, site, list);
    std::printf("published %s into %s: open index.html from a web server\n", list.c_str(),
                site.c_str());
    std::fflush(stdout);
    HostExit(0);
}
