// kestra --export and --check as a user runs them: the demo presentation exported and its
// pages compared with what its scripts define, presentations that loop, miss screens or
// include themselves, the check's report and exit status, and the safety of the folder.
#include "testing/headless_kestra.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Drops LF and ends a line at CR, so lines[k] is line k + 1 of the file. A file that cannot be
// opened gives no lines at all rather than an error.
std::vector<std::string> FileLines(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    std::vector<std::string> lines;
    std::string all = s.str(), line;
    // The scrambled form: 0xD1 first, every character c stored as c + 7, with the blank, 1
    // and L stored as 0x17, 0x18 and 0x19.
    if (all.size() > 2 && static_cast<unsigned char>(all[0]) == 0xD1)
        for (char& c : all) {
            // CR and LF are left as stored. Taking 7 from them as well would destroy the line ends
            // that the split below looks for.
            if (c == '\r' || c == '\n') continue;
            unsigned char d = static_cast<unsigned char>(c - 7);
            // A stored 0x48 becomes 0x41, an 'A', while 0x18 becomes 0x11 and so needs the table
            // to turn it into '1'.
            c = d == 0x10 ? ' ' : d == 0x11 ? '1' : d == 0x12 ? 'L' : char(d);
        }
    for (char c : all) {
        if (c == '\r') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\n') {
            line.push_back(c);
        }
    }
    // A last line without a CR still counts. After "x\r\n" the line is empty again, so the final
    // LF adds nothing.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Must give the same names as the exporter, as the tests open pages by it: "NOTES.TXT" becomes
// "notes-txt". Names that differ just in case or punctuation fall together.
std::string PageName(std::string name) {
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) c = '-';
    }
    return name;
}

// A line that names a screen, found by a small reading of the scripts of its own.
struct Named {
    std::string file;
    int line;
    std::string target;
    char kind; // 'j' a pointer hot-spot, 'E' an Enter key hot-spot, else the command letter
};

// The command lines a screen executes: lines that commands read for themselves (texts,
// file names, paths, answers) are left out.
std::vector<std::pair<int, std::string>> CommandLines(const std::string& path) {
    // Each entry pairs the 1-based line number in the file with the line. Skipped and empty lines
    // still count, so the numbers can be compared with those in reports and in data-line.
    std::vector<std::pair<int, std::string>> commands;
    std::vector<std::string> lines = FileLines(path);
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& l = lines[i];
        if (l.empty()) continue;
        commands.push_back({int(i) + 1, l});
        char sub = l.size() > 1 ? l[1] : ' ';
        if (l[0] == 'Y' || l[0] == 'Q') {
            // Two lines belong to the command, and the loop's own i++ then moves past the second:
            // from index 4 this goes to 6 and the next command is read at 7.
            i += 2;
        } else if (l[0] == 't' && (sub == 'i' || sub == 'l' || sub == 'v')) {
            i++;
        } else if (l[0] == 't' && sub == 'e') {
            // Stops on the line before "~"; the i++ after it lands on "~" and the loop steps over
            // it. Without a "~" the rest of the file counts as text.
            while (i + 1 < lines.size() && lines[i + 1] != "~")
                i++;
            i++;
        } else if (l[0] == 'K' && sub == 'A') {
            // The same walk as for "te", but an empty line ends the list.
            while (i + 1 < lines.size() && !lines[i + 1].empty())
                i++;
            i++;
        }
    }
    return commands;
}

// Collects what leads on from the screen's own file. Included files appear as targets of kind 'I'
// and are not opened here, so a caller has to follow them itself.
std::vector<Named> TargetsOf(const std::string& folder, const std::string& screen) {
    std::vector<Named> named;
    std::vector<std::string> lines = FileLines(folder + "/" + screen);
    for (const auto& [n, l] : CommandLines(folder + "/" + screen)) {
        if (l[0] == 'j') {
            // Four numbers come before the target: "j0 0 99 99 B" gives B. Reading by stream skips
            // however many blanks separate them.
            std::istringstream in(l.substr(1));
            int v;
            for (int k = 0; k < 4; k++)
                in >> v;
            std::string target;
            in >> target;
            named.push_back({screen, n, target, 'j'});
        } else if (l[0] == 'y') {
            // The key is the second character and the target starts at the third, so "yQSTOP"
            // gives STOP. The line must have at least two characters, as substr throws beyond the
            // end.
            named.push_back({screen, n, l.substr(2), l[1] == '\x1e' ? 'E' : 'y'});
        } else if (l[0] == 'J' || l[0] == 'I') {
            named.push_back({screen, n, l.substr(2), l[0]});
        } else if (l[0] == 'Y' && size_t(n) + 1 < lines.size()) {
            named.push_back({screen, n, lines[n + 1], 'Y'});
        }
    }
    return named;
}

// Screens reached breadth-first from the start, leaving out one screen when asked.
std::vector<std::string> Reachable(const std::string& folder, const std::vector<std::string>& start,
                                   const std::string& without = "") {
    std::vector<std::string> order;
    std::set<std::string> seen;
    // One index runs over the start list and then over order, which grows while it is walked; that
    // makes the search breadth-first. It ends in spite of loops because seen lets each name in
    // once.
    for (size_t i = 0; i < start.size() + order.size(); i++) {
        // A copy, not a reference: push_back below may move the strings of order.
        std::string s = i < start.size() ? start[i] : order[i - start.size()];
        if (i < start.size()) {
            if (seen.insert(s).second && s != without) order.push_back(s);
            continue;
        }
        // Missing screens and names with a dot stay in the result, since they get pages too, but
        // there is no script to follow in them.
        if (!fs::exists(folder + "/" + s) || s.find('.') != std::string::npos) continue;
        for (const Named& n : TargetsOf(folder, s))
            if (n.target != "STOP" && n.target != without && seen.insert(n.target).second)
                order.push_back(n.target);
    }
    return order;
}

// A hot-spot as the page has it: the rectangle in picture pixels, the link, and the script file
// and line it came from.
struct Area {
    int x1, y1, x2, y2;
    std::string href, file;
    int line;
};

std::vector<Area> Areas(const std::string& html) {
    std::vector<Area> areas;
    std::regex area(
        R"re(<area shape="rect" coords="(\d+),(\d+),(\d+),(\d+)" href="([^"]+)"[^>]*data-line="([^":]+):(\d+)")re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), area);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        areas.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), m[5],
                         m[6], std::stoi(m[7])});
    }
    return areas;
}

class ExportTest : public HeadlessTest {
  protected:
    // Tests change and delete files, so they work on a copy. Call it before writing files of the
    // same names, as fs::copy throws when the target exists.
    void CopyDemo() {
        for (const auto& e : fs::directory_iterator(DEMO_DIR))
            fs::copy(e.path(), dir + "/" + e.path().filename().string());
    }
    // The demo starts from its screen list when it has one, else from its title screen.
    std::vector<std::string> DemoStart(std::string* argument) {
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string name = e.path().filename().string(), upper = name;
            for (char& c : upper)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            // The extension matches in either case, while *argument keeps the name as it is on
            // disk, ready for the command line.
            if (upper.size() > 4 && upper.substr(upper.size() - 4) == ".CFG") {
                *argument = name;
                std::vector<std::string> list;
                // Empty lines are no entries, and an entry longer than 12 characters is cut to its
                // first 12.
                for (const std::string& l : FileLines(e.path()))
                    if (!l.empty()) list.push_back(l.substr(0, 12));
                return list;
            }
        }
        *argument = "INTRO";
        return {"INTRO"};
    }
};

TEST_F(ExportTest, EveryReachableScreenOfTheDemoHasAPageAndItsMapLeadsWhereItsHotSpotsDo) {
    CopyDemo();
    std::string argument;
    std::vector<std::string> start = DemoStart(&argument);
    RunResult r = Kestra(argument, "", "--export out");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> screens = Reachable(dir, start);
    // Keeps the test from passing on next to nothing if the demo's start leads nowhere.
    ASSERT_GE(screens.size(), 2u);
    for (const std::string& s : screens) {
        SCOPED_TRACE(s);
        std::string page = Read("out/" + PageName(s) + ".html");
        ASSERT_FALSE(page.empty());
        if (!fs::exists(Path(s)) || s.find('.') != std::string::npos) continue;
        EXPECT_TRUE(Exists("out/" + PageName(s) + ".png"));
        // Every area is a hot-spot of the script, scaled from 640 x 350 to 640 x 480, and
        // leads to the page of that hot-spot's target.
        std::map<int, Named> pointerLines;
        // Other key hot-spots have no place on the picture, so no area is expected for them.
        for (const Named& n : TargetsOf(dir, s))
            if (n.kind == 'j' || n.kind == 'E') pointerLines[n.line] = n;
        std::vector<Area> areas = Areas(page);
        std::set<int> mapped;
        for (const Area& a : areas) {
            // An area may come from an included file, whose line numbers mean nothing in this
            // script.
            if (a.file != s) continue;
            ASSERT_TRUE(pointerLines.count(a.line)) << a.line;
            const Named& n = pointerLines[a.line];
            // An Enter key hot-spot is followed by a click anywhere.
            int x1 = 0, y1 = 0, x2 = 639, y2 = 349;
            if (n.kind == 'j') {
                std::istringstream in(FileLines(Path(s))[a.line - 1].substr(1));
                in >> x1 >> y1 >> x2 >> y2;
            }
            EXPECT_EQ(a.x1, x1);
            EXPECT_EQ(a.y1, y1 * 480 / 350);
            EXPECT_EQ(a.x2, x2);
            // y2 is inclusive, so the edge after it is scaled and 1 taken off. 349 gives 350 * 480
            // / 350 - 1 = 479, the last row. A hot-spot ending at 99 ends at 136 and one starting
            // at 100 starts at 137, so neighbours still touch without overlapping.
            EXPECT_EQ(a.y2, (y2 + 1) * 480 / 350 - 1);
            EXPECT_EQ(a.href, n.target == "STOP" ? "index.html" : PageName(n.target) + ".html");
            mapped.insert(a.line);
        }
        // The other direction: the loop above would also pass on a page with no areas.
        for (const auto& [line, n] : pointerLines)
            EXPECT_TRUE(mapped.count(line)) << "hot-spot of line " << line << " has no area";
    }
    // The index links every page, the list's entries first.
    std::string index = Read("out/index.html");
    for (const std::string& s : screens)
        EXPECT_NE(index.find("href=\"" + PageName(s) + ".html\""), std::string::npos) << s;
}

TEST_F(ExportTest, LoopsMissingScreensAndScreensThatIncludeThemselvesEndWithEveryPageOnce) {
    // A is listed twice but has to give one page.
    Write("kestra.cfg", "A\r\nC\r\nD\r\nA\r\n");
    Write("A", Script({"tl10 10 DEFAULT", "screen A", "j0 0 99 99 B", "yQSTOP", "l"}));
    Write("B", Script({"tl10 10 DEFAULT", "screen B", "J A", "yNNOWHERE"}));
    // The Enter key's string is split because "\x1eC" in one piece would be read as a single,
    // longer hex escape.
    Write("C", Script({"tl10 10 DEFAULT", "screen C", "I C",
                       "y\x1e"
                       "C"}));
    // D and E include X and then each other: kestra never finishes them.
    Write("X", Script({"P1 1"}));
    Write("D", Script({"I X", "I E"}));
    Write("E", Script({"I X", "I D"}));
    RunResult r = Kestra("", "", "--export out");
    ASSERT_EQ(r.status, 0) << r.err;
    std::multiset<std::string> pages;
    for (const auto& e : fs::directory_iterator(Path("out")))
        if (e.path().extension() == ".html") pages.insert(e.path().filename().string());
    EXPECT_EQ(pages, (std::multiset<std::string>{"a.html", "b.html", "c.html", "d.html", "e.html",
                                                 "index.html", "nowhere.html", "x.html"}));
    // An endless screen still gets a page that says so, and the export as a whole ends with status
    // 0.
    EXPECT_NE(Read("out/d.html").find("never ends"), std::string::npos);
    EXPECT_NE(Read("out/nowhere.html").find("missing"), std::string::npos);
    // The loop screen is taken at its first pass.
    EXPECT_NE(Read("out/a.html").find("alt=\"screen A\""), std::string::npos);
}

// Picks a picture, a font and a screen that the demo uses, checks that nothing is missing at
// first, then deletes all three and expects each to be reported where it is named.
TEST_F(ExportTest, TheCheckNamesEveryMissingFileWithItsScreenAndLine) {
    CopyDemo();
    std::string argument;
    std::vector<std::string> start = DemoStart(&argument);
    std::vector<std::string> screens = Reachable(dir, start);
    // A picture named by an "H" line, a font and a target screen that removing the other
    // two leaves reachable.
    Named picture{"", 0, "", 'H'};
    for (const std::string& s : screens) {
        if (!fs::exists(Path(s)) || s.find('.') != std::string::npos) continue;
        // Takes the first "H" line found. The name runs from the third character to the next
        // blank: in "H A.PIC 0" the blank is at 7, giving 5 characters. Without a blank the count
        // is huge and substr takes the rest.
        for (const auto& [n, l] : CommandLines(Path(s)))
            if (picture.line == 0 && l.size() > 2 && l[0] == 'H')
                picture = {s, n, l.substr(2, l.find(' ', 2) - 2), 'H'};
    }
    ASSERT_GT(picture.line, 0) << "the demo shows no picture";
    Named font{"", 0, "", 't'};
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".KFN" || e.path().extension() == ".kfn")
            font.target = e.path().filename();
    if (font.target.empty()) {
        // A demo without fonts gets one here: a line in the first screen uses it.
        std::string first = start[0];
        std::string script = Read(first) + "tl10 340 TITLE\r\na line in a font of its own\r\n";
        Write(first, script);
        Write("TITLE.KFN", "a font file");
        font = {first, int(FileLines(Path(first)).size()) - 1, "TITLE.KFN", 't'};
    } else {
        for (const std::string& s : screens) {
            if (!fs::exists(Path(s)) || s.find('.') != std::string::npos) continue;
            std::string stem = font.target.substr(0, font.target.size() - 4);
            for (const auto& [n, l] : CommandLines(Path(s)))
                if (font.line == 0 && l[0] == 't' && l.find(stem) != std::string::npos)
                    font = {s, n, font.target, 't'};
        }
    }
    ASSERT_GT(font.line, 0);

    RunResult clean = Kestra(argument, "", "--check");
    EXPECT_EQ(clean.status, 0) << clean.out;
    // The newline in front keeps "10 missing" from passing as "0 missing".
    EXPECT_NE(clean.out.find("\n0 missing"), std::string::npos) << clean.out;

    Named target{"", 0, "", ' '};
    for (const std::string& s : screens)
        for (const Named& n : fs::exists(Path(s)) ? TargetsOf(dir, s) : std::vector<Named>{}) {
            if (target.line || n.target == "STOP" || n.target == start[0] ||
                n.target == picture.file || n.target == font.file ||
                n.target.find('.') != std::string::npos)
                continue;
            // Deleting a screen also cuts off whatever it alone leads to. The candidate is
            // accepted when the screens naming the picture, the font and the candidate itself can
            // all be reached without it; otherwise their reports would vanish with it.
            std::vector<std::string> rest = Reachable(dir, start, n.target);
            bool keeps = std::count(rest.begin(), rest.end(), picture.file) &&
                         std::count(rest.begin(), rest.end(), font.file) &&
                         std::count(rest.begin(), rest.end(), s);
            if (keeps) target = n;
        }
    ASSERT_GT(target.line, 0);
    fs::remove(Path(picture.target));
    fs::remove(Path(font.target));
    fs::remove(Path(target.target));
    RunResult r = Kestra(argument, "", "--check");
    EXPECT_EQ(r.status, 1);
    for (const std::string& expected :
         {"missing picture " + picture.target + ": " + picture.file + " line " +
              std::to_string(picture.line),
          "missing font " + font.target + ": " + font.file + " line " + std::to_string(font.line),
          "missing screen " + target.target + ": " + target.file + " line " +
              std::to_string(target.line)})
        EXPECT_NE(r.out.find(expected + "\n"), std::string::npos) << expected << "\n" << r.out;
    EXPECT_EQ(r.out.find("0 missing"), std::string::npos);
    // Nothing was written.
    EXPECT_FALSE(Exists("out"));
}

TEST_F(ExportTest, ProgramsNeverRunTextIsEscapedAndNothingIsWrittenOutsideTheFolder) {
    WriteArgvRecorder("RUNME.EXE", "ran.log");
    Write("kestra.cfg", "A\r\nRUNME.EXE /X\r\n");
    std::string scrambled = "\xD1\xD3";
    // The reverse of the decoding in FileLines. 'L' is stored here as 'S', which also turns back
    // into 'L' when 7 is taken off.
    for (char c : std::string("Live <text>, scrambled."))
        scrambled.push_back(c == ' ' ? '\x17' : char(c + 7));
    scrambled += "\r\n";
    Write("NOTES.TXT", scrambled);
    // The program is named by a command and by a hot-spot here and by an entry of the list, so
    // each of these ways could start it and leave ran.log behind.
    Write("A", Script({"s RUNME.EXE", "tl10 10 DEFAULT", "<script>alert(1)</script> & more",
                       "tv0 100 300 300 DEFAULT", "0 notes.txt", "j0 0 9 9 RUNME.EXE"}));
    Write("outside.txt", "keep");
    fs::create_directory(Path("out"));
    // The link sits where the page of A goes. Writing through it would overwrite outside.txt, so
    // the export has to replace the link itself, which the checks below confirm.
    fs::create_symlink("../outside.txt", Path("out/a.html"));
    RunResult r = Kestra("", "", "--export out");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Exists("ran.log"));
    EXPECT_EQ(Read("outside.txt"), "keep");
    EXPECT_FALSE(fs::is_symlink(Path("out/a.html")));
    std::string page = Read("out/a.html");
    EXPECT_NE(page.find("alt=\"&lt;script&gt;alert(1)&lt;/script&gt; &amp; more\""),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    // The script writes notes.txt in lower case while the file is NOTES.TXT, so this also covers
    // finding a DOS name whatever its case.
    EXPECT_NE(page.find("href=\"notes-txt.html\""), std::string::npos);
    EXPECT_NE(Read("out/notes-txt.html").find("<pre>Live &lt;text&gt;, scrambled.\n"),
              std::string::npos);
    EXPECT_NE(Read("out/index.html").find("starts RUNME.EXE /X"), std::string::npos);
    // Every file is in the folder, with a safe name.
    for (const auto& e : fs::directory_iterator(Path("out")))
        EXPECT_TRUE(std::regex_match(e.path().filename().string(),
                                     std::regex("[a-z0-9-]+(\\.thumb)?\\.(html|png)")))
            << e.path();
}

// Names that lead out of the presentation's folder (absolute, through "..", through a link
// to a file or to a folder) are never read: the check lists each with its screen and line,
// the pages say so, and nothing of the outside files reaches the export, not even the
// picture of a Live Text window, which comes out as for a missing file.
TEST_F(ExportTest, FilesOutsideThePresentationAreNeverRead) {
    TempFolder other;
    const std::string secret = "SECRET-OUTSIDE-TEXT";
    WriteFile(other.Path("SECRET.TXT"), secret + "\r\n");
    WriteFile(other.Path("SCREEN"), Script({"tl10 10 DEFAULT", secret.c_str()}));
    WriteFile(other.Path("FONT.KFN"), secret);
    const std::string up = "../" + fs::path(other.Path()).filename().string();
    fs::create_symlink(other.Path("SECRET.TXT"), Path("LINKED.TXT"));
    fs::create_symlink(other.Path(), Path("sub"));
    fs::create_symlink(other.Path("SCREEN"), Path("OUTSIDE"));
    const std::vector<std::string> names = {other.Path("SECRET.TXT"), up + "/SECRET.TXT",
                                            "LINKED.TXT", "sub/SECRET.TXT"};
    // A shows windows onto the outside files, B onto files that are not there at all.
    std::string outsideWindows, missingWindows;
    for (const std::string& name : names) {
        outsideWindows += "tv0 100 600 300 DEFAULT\r\n0 " + name + "\r\n";
        missingWindows += "tv0 100 600 300 DEFAULT\r\n0 NOWHERE.TXT\r\n";
    }
    Write("kestra.cfg", "A\r\nB\r\nC\r\n");
    Write("A", outsideWindows);
    Write("B", missingWindows);
    Write("C", "tl10 10 " + up + "/FONT\r\nin a font from outside\r\nj0 0 9 9 OUTSIDE\r\nI " +
                   other.Path("SCREEN") + "\r\n");

    RunResult check = Kestra("", "", "--check");
    EXPECT_EQ(check.status, 1);
    for (size_t i = 0; i < names.size(); i++)
        EXPECT_NE(check.out.find("outside the presentation: Live Text file " + names[i] +
                                 ": A line " + std::to_string(2 * i + 2) + "\n"),
                  std::string::npos)
            << names[i] << "\n"
            << check.out;
    for (const std::string& expected :
         {"outside the presentation: font " + up + "/FONT.KFN: C line 1",
          std::string("outside the presentation: screen OUTSIDE: C line 3"),
          "outside the presentation: screen " + other.Path("SCREEN") + ": C line 4",
          std::string("missing Live Text file NOWHERE.TXT: B line 2")})
        EXPECT_NE(check.out.find(expected + "\n"), std::string::npos) << expected << "\n"
                                                                      << check.out;
    EXPECT_NE(check.out.find("\n4 missing, 7 outside the presentation"), std::string::npos)
        << check.out;
    EXPECT_EQ(check.out.find(secret), std::string::npos);

    RunResult r = Kestra("", "", "--export out");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& e : fs::directory_iterator(Path("out"))) {
        EXPECT_EQ(ReadFile(e.path()).find(secret), std::string::npos) << e.path();
        EXPECT_EQ(e.path().filename().string().find("secret"), std::string::npos) << e.path();
    }
    std::string page = Read("out/a.html");
    EXPECT_NE(page.find("outside the presentation"), std::string::npos) << page;
    EXPECT_NE(Read("out/outside.html").find("lies outside the presentation"), std::string::npos);
    EXPECT_TRUE(Read("out/a.png") == Read("out/b.png"));
}

// Named files that do not open as files (a folder, whatever the kind) are missing.
TEST_F(ExportTest, TheCheckCountsAFolderAsMissing) {
    fs::create_directory(Path("NOTES.TXT"));
    fs::create_directory(Path("RINGS.PCX"));
    fs::create_directory(Path("TITLE.KFN"));
    fs::create_directory(Path("INNER"));
    Write("kestra.cfg", "A\r\n");
    Write("A", Script({"tv0 100 600 300 DEFAULT", "0 NOTES.TXT", "HYRINGS.PCX", "tl10 10 TITLE",
                       "text", "J INNER"}));
    RunResult r = Kestra("", "", "--check");
    EXPECT_EQ(r.status, 1);
    for (const char* expected :
         {"missing Live Text file NOTES.TXT: A line 2", "missing picture RINGS.PCX: A line 3",
          "missing font TITLE.KFN: A line 4", "missing screen INNER: A line 6"})
        EXPECT_NE(r.out.find(std::string(expected) + "\n"), std::string::npos) << expected << "\n"
                                                                               << r.out;
}

// A list that cannot be read: the check and the export say so and end with 1, and the
// export writes nothing; a list outside the folder is not read.
TEST_F(ExportTest, AMissingListEndsTheCheckAndTheExportWithOne) {
    RunResult r = Kestra("", "", "--check");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("missing screen list kestra.cfg"), std::string::npos) << r.out;
    fs::create_directory(Path("SHOW.CFG"));
    RunResult e = Kestra("SHOW.CFG", "", "--export out");
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.err.find("missing screen list SHOW.CFG"), std::string::npos) << e.err;
    EXPECT_FALSE(Exists("out/index.html"));
    TempFolder other;
    WriteFile(other.Path("SHOW.CFG"), "A\r\n");
    RunResult outside = Kestra(other.Path("SHOW.CFG"), "", "--check");
    EXPECT_EQ(outside.status, 1);
    EXPECT_NE(outside.out.find("outside the presentation: screen list " + other.Path("SHOW.CFG")),
              std::string::npos)
        << outside.out;
    RunResult help = Kestra("", "", "--help");
    EXPECT_NE(help.out.find("--export DIR"), std::string::npos);
    EXPECT_NE(help.out.find("--check"), std::string::npos);
}

// The report's small words: one screen, and a list whose lines end in LF alone.
TEST_F(ExportTest, TheCheckOfOneScreenAndOfAListWithLineFeedsOnly) {
    Write("SHOW.CFG", "A\n\n");
    Write("A", Script({"P1 1"}));
    RunResult r = Kestra("SHOW.CFG", "", "--check");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("1 screen reached:\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("note: SHOW.CFG: the lines end in LF alone"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0 missing, 0 outside the presentation, 1 note\n"), std::string::npos)
        << r.out;
    RunResult e = Kestra("SHOW.CFG", "", "--export out");
    EXPECT_NE(e.out.find("exported 1 screen into out"), std::string::npos) << e.out;
}

} // namespace
