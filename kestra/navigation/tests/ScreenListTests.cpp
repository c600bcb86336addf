// The screen list and the resume file, read and written in a folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "navigation/RunLoop.h"
#include "navigation/ScreenList.h"

#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class InTempFolder : public ::testing::Test {
  protected:
    void SetUp() override { folder.Enter(); }
    // Binary mode keeps CR, LF and Ctrl-Z bytes exactly as given. The stream is a temporary, so
    // the file is flushed and closed before the caller goes on to load it.
    static void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    // A file that can't be opened gives an empty string, so a missing file shows up as a failed
    // comparison.
    static std::string Read(const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    TempFolder folder;
};

// Numbering starts at 1 to match the slots of ScreenList: Lines(2) gives "S1\r\nS2\r\n".
std::string Lines(int count, const std::string& prefix = "S") {
    std::string text;
    for (int i = 1; i <= count; i++)
        text += prefix + std::to_string(i) + "\r\n";
    return text;
}

struct ListCase {
    const char* name;
    std::string content;
    int count;                        // 0: the list is unusable
    // May be shorter than count; slots past its end are not compared.
    std::vector<std::string> entries; // the first ones
};

class ScreenListTest : public InTempFolder, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ScreenListTest, Loads) {
    const ListCase& c = GetParam();
    Write("show.cfg", c.content);
    // Stale values, so that a load which fails to set the count or the index is noticed.
    ScreenCount = 7; // from an earlier list
    ScreenIndex = 9;
    LoadScreenList("show.cfg");
    EXPECT_EQ(ScreenListFailed, c.count == 0);
    EXPECT_EQ(ScreenCount, c.count);
    // A list that opens but holds no name sets the count to 0 and leaves the index alone; a usable
    // one puts the index back to 1.
    EXPECT_EQ(ScreenIndex, c.count == 0 ? 9 : 1);
    for (size_t i = 0; i < c.entries.size(); i++)
        EXPECT_EQ(ScreenList[i + 1].View(), c.entries[i]) << "entry " << i + 1;
}

// In the Ctrl-Z case the literal is split because a hex escape takes in every hex digit after it:
// "\x1aB" would be one escape, not Ctrl-Z followed by B.
const ListCase ListCases[] = {
    {"names_in_order", "INTRO\r\nMENU.SCR\r\nDEMO.EXE\r\n", 3, {"INTRO", "MENU.SCR", "DEMO.EXE"}},
    {"140_lines_load_132_names", Lines(140), 132, {"S1", "S2"}},
    {"the_132nd_name_is_the_last", Lines(132) + "LATE\r\n", 132, {"S1"}},
    {"a_line_of_16_characters_loads_its_first_12", "INTRODUCTION.SCR\r\n", 1, {"INTRODUCTION"}},
    {"blank_lines_take_no_slot", "\r\nA\r\n\r\n\r\nB\r\n\r\n", 2, {"A", "B"}},
    {"names_kept_exactly", "  Lower.scr \r\n", 1, {"  Lower.scr "}},
    {"lines_ended_by_LF_alone", "A\nB\n", 2, {"A", "B"}},
    {"no_line_end_at_the_end", "A\r\nB", 2, {"A", "B"}},
    {"Ctrl_Z_ends_the_file",
     "A\r\n\x1a"
     "B\r\n",
     1,
     {"A"}},
    {"only_blank_lines", "\r\n\r\n\r\n", 0, {}},
    {"an_empty_file", "", 0, {}},
};
// The case names become part of the test names, so they must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lists, ScreenListTest, ::testing::ValuesIn(ListCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InTempFolder, ListFileMissingOrAFolder) {
    fs::create_directory("DIR.CFG");
    for (const char* name : {"NONE.CFG", "DIR.CFG", ""}) {
        SCOPED_TRACE(name);
        ScreenCount = 4;
        LoadScreenList(name);
        EXPECT_TRUE(ScreenListFailed);
        // Unlike an empty file, which sets the count to 0, a list that can't be opened leaves the
        // earlier count.
        EXPECT_EQ(ScreenCount, 4);
    }
}

TEST_F(InTempFolder, ListFileNameInAnyCase) {
    Write("Show.Cfg", "A\r\n");
    LoadScreenList("SHOW.CFG");
    EXPECT_FALSE(ScreenListFailed);
    EXPECT_EQ(ScreenCount, 1);
}

struct ResumeCase {
    const char* name;
    std::string content;
    int index; // ScreenIndex afterwards
};

class ReadResumeTest : public InTempFolder, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ReadResumeTest, SetsTheIndex) {
    Write("resume", GetParam().content);
    // No case expects 5, so an index left untouched fails the comparison.
    ScreenIndex = 5;
    ReadResumeFile();
    EXPECT_EQ(ScreenIndex, GetParam().index);
}

// The index is a byte, so numbers wrap: 300 - 256 = 44, and -1 becomes 255. In the last case 99
// blanks and "4" fill the 100 characters that count; the "5" is dropped, giving 4 and not 45.
const ResumeCase ResumeCases[] = {
    {"the_number", "12\r\n", 12},
    {"300_is_44", "300\r\n", 44},
    {"a_blank_then_7", " 7\r\n", 7},
    {"7_then_a_blank_is_no_number", "7 \r\n", 0},
    {"a_letter", "x\r\n", 0},
    {"empty", "", 0},
    {"negative", "-1\r\n", 255},
    {"plus_sign", "+3\r\n", 3},
    {"hexadecimal", "$10\r\n", 16},
    {"a_line_of_101_characters_counts_its_first_100", std::string(99, ' ') + "4" + "5\r\n", 4},
};
INSTANTIATE_TEST_SUITE_P(Contents, ReadResumeTest, ::testing::ValuesIn(ResumeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A missing file differs from an empty one, which sets the index to 0.
TEST_F(InTempFolder, NoResumeFileLeavesTheIndex) {
    ScreenIndex = 5;
    ReadResumeFile();
    EXPECT_EQ(ScreenIndex, 5);
}

TEST_F(InTempFolder, WritesTheResumeFile) {
    for (int index : {1, 12, 132, 255}) {
        ScreenIndex = static_cast<uint8_t>(index);
        WriteResumeFile();
        EXPECT_EQ(Read("resume"), std::to_string(index) + "\r\n");
    }
    // An existing file of another case is replaced, not doubled.
    fs::remove("resume");
    // Longer than the new content, so leftover bytes of the old file would show.
    Write("RESUME", "99\r\nold\r\n");
    ScreenIndex = 3;
    WriteResumeFile();
    EXPECT_EQ(Read("RESUME"), "3\r\n");
    EXPECT_FALSE(fs::exists("resume"));
}

// A list or a resume file that is a FIFO without a writer, a link to an endless device or a
// folder reads as missing, at once (a forked child bounds a hang).
TEST_F(InTempFolder, ListAndResumeThatAreNoFiles) {
    ASSERT_EQ(mkfifo("FIFO.CFG", 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", "ZERO.CFG"), 0);
    fs::create_directory("DIR.CFG");
    ChildOptions bounded;
    bounded.seconds = 10;
    for (const char* name : {"FIFO.CFG", "ZERO.CFG", "DIR.CFG"}) {
        SCOPED_TRACE(name);
        // The child works on its own copy of the globals, so its verdict comes back as the exit
        // status: 0 when the load failed and the count stayed 4.
        ChildResult list = RunForked(
            [name] {
                ScreenCount = 4;
                LoadScreenList(name);
                return ScreenListFailed && ScreenCount == 4 ? 0 : 1;
            },
            bounded);
        EXPECT_FALSE(list.timedOut);
        EXPECT_EQ(list.status, 0);
        fs::remove("resume");
        // ReadResumeFile takes no name, so the entry itself has to be called resume. Renaming
        // moves a link, not what it points to.
        fs::rename(name, "resume");
        ChildResult resume = RunForked(
            [] {
                ScreenIndex = 5;
                ReadResumeFile();
                return ScreenIndex == 5 ? 0 : 1;
            },
            bounded);
        EXPECT_FALSE(resume.timedOut);
        EXPECT_EQ(resume.status, 0);
        // Frees the name resume for the next entry.
        fs::rename("resume", name);
    }
}

// The resume file is written under a temporary name and renamed into place: a link named
// resume is replaced, never written through, whether it leads to a file or to nothing.
TEST_F(InTempFolder, WritesTheResumeFileInPlaceOfALink) {
    fs::create_directory("inside");
    fs::create_directory("outside");
    Write("outside/victim", "precious");
    // Working inside a folder of its own lets the entry count below see just what the write leaves
    // there.
    fs::current_path("inside");
    for (const char* target : {"../outside/victim", "../outside/new"}) {
        SCOPED_TRACE(target);
        // The first pass leaves a regular file here, and create_symlink fails on a name that
        // exists.
        fs::remove("resume");
        fs::create_symlink(target, "resume");
        ScreenIndex = 2;
        WriteResumeFile();
        EXPECT_FALSE(fs::is_symlink("resume"));
        EXPECT_EQ(Read("resume"), "2\r\n");
        EXPECT_EQ(Read("../outside/victim"), "precious");
        // Writing through the dangling link of the second pass would create this file.
        EXPECT_FALSE(fs::exists("../outside/new"));
        // One entry, resume itself: the temporary file must be gone. The iterator skips "." and
        // "..".
        EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
    }
}

} // namespace
