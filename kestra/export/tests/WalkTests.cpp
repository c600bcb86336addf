// The walk over screen files: which lines a screen executes, what it names and where, and
// what kestra does not do as the script's author may have meant. Files are written into a
// folder of each test's own, which is the current folder while the test runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "export/Names.h"
#include "export/Reach.h"
#include "export/ScreenWalk.h"
#include "export/ScriptScan.h"

#include "testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string Lines(std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string& line : lines)
        s += line + "\r\n";
    return s;
}

class WalkTest : public ::testing::Test {
  protected:
    void SetUp() override { folder.Enter(); }
    void Write(const std::string& name, const std::string& content) {
        std::ofstream(name, std::ios::binary) << content;
    }
    // The targets the screen leads to, in the order the walk found them, kind-tagged.
    static std::vector<std::string> Targets(const ScreenFacts& f) {
        std::vector<std::string> t;
        for (const HotSpotFact& h : f.hotSpots)
            t.push_back((h.key ? "key:" : "spot:") + h.target);
        for (const AnswerFact& a : f.answers)
            t.push_back("answer:" + a.expected + ">" + a.target);
        for (const LinkFact& j : f.jumps)
            t.push_back("jump:" + j.target);
        for (const LinkFact& i : f.includes)
            t.push_back("include:" + i.target);
        return t;
    }
    static bool HasNote(const ScreenFacts& f, const std::string& file, int line,
                        const std::string& part) {
        for (const ScriptNote& n : f.notes)
            if (n.at.file == file && n.at.line == line && n.message.find(part) != std::string::npos)
                return true;
        return false;
    }
    TempFolder folder;
};

// Lines that commands read for themselves are never taken for commands.
TEST_F(WalkTest, LinesACommandReadsAreNotExecuted) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> targets;
    } cases[] = {
        {"the text line of ti", Lines({"ti10 10 DEFAULT", "J NOT", "J YES"}), {"jump:YES"}},
        {"a text block up to ~",
         Lines({"te10 10 DEFAULT", "J NOT", "yXNOT", "~", "yXYES"}),
         {"key:YES"}},
        {"the file line of tv", Lines({"tv0 0 100 100 DEFAULT", "3 J NOT", "J YES"}), {"jump:YES"}},
        {"the two lines Q skips", Lines({"Q", "J NOT", "J NOT", "J YES"}), {"jump:YES"}},
        {"the path of KA up to an empty line",
         Lines({"KA0 0 10 10 5", "J NOT", "20 20", "", "J YES"}),
         {"jump:YES"}},
        {"the font and target lines of Y",
         Lines({"Y 100 80 10  BLUE", "J NOT", "RIGHT", "J YES"}),
         {"answer:BLUE>RIGHT", "jump:YES"}},
        {"the line that ends a run of tones",
         Lines({"S440 100", "S0 10", "J NOT", "J YES"}),
         {"jump:YES"}},
        {"a tone line alone", Lines({"S440 100", "J NOT", "J YES"}), {"jump:YES"}},
        {"targets are cut to 12 characters",
         Lines({"j1 2 3 4 ABCDEFGHIJKLMNOP", "yQSTOP"}),
         {"spot:ABCDEFGHIJKL", "key:STOP"}},
        {"Enter and Esc stand-ins",
         Lines({"y\x1e"
                "A",
                "y\x1f"
                "B"}),
         {"key:A", "key:B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("S", c.script);
        EXPECT_EQ(Targets(WalkScreenScript("S")), c.targets);
    }
}

// An include runs the named file, then the including file goes on after the include; only
// one place is kept, and a jump ends the screen once its file is done.
TEST_F(WalkTest, IncludesFollowTheScreenLoop) {
    Write("B", Lines({"yXB"}));
    Write("N", Lines({"yXN", "I B", "yXNAFTER"}));
    Write("J", Lines({"J JUMPED", "I B", "yXJAFTER"}));
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> targets;
    } cases[] = {
        {"the include, then the rest",
         Lines({"yXA1", "I B", "yXA2"}),
         {"key:A1", "key:B", "key:A2", "include:B"}},
        {"an include in the included file: that file goes on, the first does not",
         Lines({"I N", "yXA2"}),
         {"key:N", "key:NAFTER", "include:N", "include:B"}},
        {"a jump before the include ends the screen with its file",
         Lines({"J GONE", "I B", "yXA2"}),
         {"jump:GONE", "include:B"}},
        {"a jump in the included file",
         Lines({"I J", "yXA2"}),
         {"jump:JUMPED", "include:J", "include:B"}},
        {"a screen that includes itself ends",
         Lines({"yXS1", "I S", "yXS2"}),
         {"key:S1", "key:S1", "key:S2", "include:S", "include:S"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("S", c.script);
        ScreenFacts f = WalkScreenScript("S");
        EXPECT_FALSE(f.endless);
        EXPECT_EQ(Targets(f), c.targets);
    }
}

// Two files that include a third and then each other go round for ever in kestra; the
// walk sees its state repeat and says so.
TEST_F(WalkTest, IncludesThatGoRoundForEverAreFound) {
    Write("X", Lines({"P1 1"}));
    Write("A", Lines({"I X", "I B"}));
    Write("B", Lines({"I X", "I A"}));
    ScreenFacts f = WalkScreenScript("A");
    EXPECT_TRUE(f.endless);
}

TEST_F(WalkTest, NotesSayWhatKestraDoesInstead) {
    std::string longLine = "; " + std::string(120, 'x');
    Write("F", "P1 1\nP2 2\n");
    Write("S", Lines({longLine,       "k12",           "D 100",
                      "L1 2 3",       "C123456 1 1",   "Oabc",
                      "mo  77",       "m31",           "KZ0 0 300 10 0 0 10 10",
                      "yaA",          "j10 10 5 5 A",  "S440 10",
                      "L1 1 2 2",     "ti0 0 DEFAULT", "text",
                      "Y 1 2 3  yes", "DEFAULT",       "A",
                      "IF",           "tq1 1 DEFAULT"}));
    ScreenFacts f = WalkScreenScript("S");
    struct Expect {
        int line;
        const char* part;
    } expected[] = {
        {1, "122 characters: kestra keeps the first 100"},
        {2, "unknown command letter k"},
        {3, "empty number in column 2"},
        {4, "takes 4 numbers and the line has 3"},
        {5, "more than five characters: kestra reads 12345"},
        {6, "\"abc\" is not a number"},
        {7, "video code 77"},
        {8, "video mode 31 does not exist"},
        {9, "stretched block"},
        {10, "lower-case letter a never matches"},
        {11, "rectangle is empty"},
        {13, "ends a run of tones and is not executed"},
        {16, "lower-case letters"},
        {19, "column 2 is not read"},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.part);
        EXPECT_TRUE(HasNote(f, "S", e.line, e.part));
    }
    // The include of "IF" names "" (column 2 is skipped): F is never run.
    EXPECT_TRUE(HasNote(f, "S", 20, "sub-letter q"));
}

TEST_F(WalkTest, TheReaderSplitsLinesAtCarriageReturnsOnly) {
    Write("LF", "yAA\nyBB\n");
    Write("CRLF", "yAA\r\nyBB\r\n");
    ScannedFile lf = ScanScreenFile("LF"), crlf = ScanScreenFile("CRLF");
    ASSERT_EQ(lf.lines.size(), 1u);
    EXPECT_EQ(lf.lines[0].text, "yAAyBB");
    EXPECT_TRUE(lf.lineFeedsOnly);
    // The LF after the last CR is one more (empty) line, as for the reader.
    ASSERT_EQ(crlf.lines.size(), 3u);
    EXPECT_EQ(crlf.lines[1].text, "yBB");
    EXPECT_EQ(crlf.lines[2].text, "");
    EXPECT_TRUE(HasNote(WalkScreenScript("LF"), "LF", 1, "LF alone"));
    // DOS names find files whatever their case; blanks at the end do not count.
    EXPECT_TRUE(ScanScreenFile("crlf  ").found);
}

TEST_F(WalkTest, ScrambledScreensAreReadDecoded) {
    // 0xD1 first, then every character c written as c + 7, the blank, 1 and L as 0x17 to 0x19.
    auto scramble = [](const std::string& line) {
        std::string s;
        for (char c : line)
            s.push_back(c == ' ' ? '\x17' : c == '1' ? '\x18' : c == 'L' ? '\x19' : char(c + 7));
        return s;
    };
    Write("S", "\xD1\r\n" + scramble("J LIST1") + "\r\n");
    ScreenFacts f = WalkScreenScript("S");
    ASSERT_EQ(f.jumps.size(), 1u);
    EXPECT_EQ(f.jumps[0].target, "LIST1");
}

TEST_F(WalkTest, NamedFilesAndWhereTheyAreNamed) {
    Write("S", Lines({"HYPIC.PCX 10 20", "ti1 1 TITLE", "hello", "tv0 0 9 9 BODY", "2 notes.txt",
                      "s TOOL.EXE arg", "h SHOW.GIF", "HZNOTSHOWN.PCX"}));
    ScreenFacts f = WalkScreenScript("S");
    std::vector<std::string> named;
    for (const NamedFile& n : f.files)
        named.push_back(std::string(FileKindName(n.kind)) + " " + n.name + " @" +
                        std::to_string(n.at.line));
    EXPECT_EQ(named, (std::vector<std::string>{"picture PIC.PCX @1", "font TITLE.KFN @2",
                                               "font BODY.KFN @4", "Live Text file notes.txt @5",
                                               "program TOOL.EXE @6", "picture SHOW.GIF @7"}));
    EXPECT_EQ(f.texts, (std::vector<std::string>{"hello"}));
}

// The whole presentation: the list, then breadth-first every screen named, each once.
TEST_F(WalkTest, ThePresentationIsWalkedBreadthFirst) {
    Write("show.cfg", "A\r\n\r\nDEMO.EXE /X\r\nB\r\na\r\n");
    Write("A", Lines({"j0 0 9 9 C", "yQSTOP", "J MISSING"}));
    Write("B", Lines({"yXa", "I B"}));
    Write("C", Lines({"y\x1e"
                      "A"}));
    WalkPresentation("show.cfg", "");
    std::vector<std::string> reached;
    for (const ReachedScreen& s : ReachedScreens)
        reached.push_back(s.name);
    // "a" finds A: one screen.
    EXPECT_EQ(reached, (std::vector<std::string>{"A", "DEMO.EXE /X", "B", "C", "MISSING"}));
    EXPECT_EQ(ListScreens, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(ReachedScreens[3].homeEntry, 1);
    EXPECT_EQ(ReachedScreens[1].parts.kind, ScreenKind::Program);
    std::vector<std::string> missing;
    for (const MissingFile& m : MissingFiles)
        missing.push_back(std::string(FileKindName(m.kind)) + " " + m.name + " " + m.at.file + ":" +
                          std::to_string(m.at.line) + " #" + std::to_string(m.listEntry));
    EXPECT_EQ(missing,
              (std::vector<std::string>{"program DEMO.EXE :0 #2", "screen MISSING A:3 #0"}));

    WalkPresentation("nothing.cfg", "");
    EXPECT_TRUE(ListFileMissing);
    EXPECT_TRUE(ReachedScreens.empty());
}

TEST(ExportNames, SafeUniqueAndEscaped) {
    ResetNamesInUse();
    std::vector<std::string> names;
    for (const char* dos : {"INTRO", "intro", "RINGS.PCX", "index", "CON", "LPT1", "a b/c\\d", "..",
                            "\x82t\xE9", "DEMO.EXE /X 1"})
        names.push_back(UniqueSafeName(dos));
    EXPECT_EQ(names,
              (std::vector<std::string>{"intro", "intro-2", "rings-pcx", "index-1", "con-1",
                                        "lpt1-1", "a-b-c-d", "screen", "t", "demo-exe-x-1"}));
    EXPECT_EQ(HtmlText("<b a=\"1\">&'\x01\x82"), "&lt;b a=&quot;1&quot;&gt;&amp;&#39;\xC3\xA9");
}

} // namespace
