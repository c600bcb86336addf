#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "testing/temp_folder.h"
#include "ui/TextFiles.h"

namespace {

// A temporary folder as the current directory for one test.
class TextFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        folder.emplace();
        folder->Enter();
    }
    void TearDown() override {
        CloseListTextFile();
        CloseScreenTextFile();
        IoResult();
        folder.reset();
    }
    std::optional<TempFolder> folder;
};

TEST_F(TextFiles, ReadsDosLinesCutsLongOnesAndStopsAtCtrlZ) {
    WriteFile("Show.cfg", "INTRODUCTION.SCR\r\n\r\nlf only\nlast\r\nafter\x1a"
                          "hidden\r\n");
    AssignListTextFile("SHOW.CFG"); // found by the DOS name rules
    OpenListTextFile();
    ASSERT_EQ(IoResult(), 0);
    Text<12> name;
    std::vector<std::string> lines;
    while (!ListTextFileEnd()) {
        ReadListTextLine(name);
        lines.emplace_back(name.View());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"INTRODUCTION", "", "lf only", "last", "after"}));
    EXPECT_EQ(IoResult(), 0);
    EXPECT_EQ(CloseListTextFile(), 0);
}

TEST_F(TextFiles, CreatesAndWritesLinesWithCrLf) {
    AssignListTextFile("resume");
    CreateListTextFile();
    ASSERT_EQ(IoResult(), 0);
    WriteListTextLine("12");
    EXPECT_EQ(IoResult(), 0);
    EXPECT_EQ(CloseListTextFile(), 0);
    EXPECT_EQ(ReadFile("resume"), "12\r\n");
    // Created again under the existing name of another case; the old text goes.
    AssignListTextFile("RESUME");
    CreateListTextFile();
    WriteListTextLine("5");
    CloseListTextFile();
    EXPECT_EQ(ReadFile("resume"), "5\r\n");
    EXPECT_FALSE(std::filesystem::exists("RESUME"));
}

TEST_F(TextFiles, ErrorsAreCodesThatReadingClears) {
    AssignScreenTextFile("MISSING.SCR");
    OpenScreenTextFile();
    EXPECT_EQ(IoResult(), 2);
    EXPECT_EQ(IoResult(), 0); // reading the code cleared it
    // Closing a slot that was never opened: a code, and nothing left pending.
    EXPECT_NE(CloseScreenTextFile(), 0);
    EXPECT_EQ(IoResult(), 0);
    // Reading an unopened slot fails; writing a file opened for reading fails.
    Text<80> line = "kept?";
    ReadScreenTextLine(line);
    EXPECT_EQ(line, "");
    EXPECT_NE(IoResult(), 0);
    WriteFile("a.txt", "x\r\n");
    AssignListTextFile("a.txt");
    OpenListTextFile();
    ASSERT_EQ(IoResult(), 0);
    WriteListTextLine("no");
    EXPECT_NE(IoResult(), 0);
    // A folder is not a text file; a file in a missing folder cannot be created.
    std::filesystem::create_directory("dir");
    AssignListTextFile("dir");
    OpenListTextFile();
    EXPECT_NE(IoResult(), 0);
    AssignListTextFile("nofolder/new.txt");
    CreateListTextFile();
    EXPECT_NE(IoResult(), 0);
    // Assigning clears a pending code.
    AssignScreenTextFile("MISSING.SCR");
    OpenScreenTextFile();
    AssignScreenTextFile("a.txt");
    EXPECT_EQ(IoResult(), 0);
}

TEST_F(TextFiles, TheTwoSlotsAreIndependent) {
    WriteFile("one", "1\r\n");
    WriteFile("two", "2\r\n");
    AssignListTextFile("one");
    AssignScreenTextFile("two");
    OpenListTextFile();
    OpenScreenTextFile();
    ASSERT_EQ(IoResult(), 0);
    Text<5> a, b;
    ReadScreenTextLine(b);
    ReadListTextLine(a);
    EXPECT_EQ(a, "1");
    EXPECT_EQ(b, "2");
    EXPECT_EQ(CloseScreenTextFile(), 0);
    EXPECT_EQ(CloseListTextFile(), 0);
}

TEST(UpperCaseText, ChangesOnlyTheLettersAToZ) {
    EXPECT_EQ(UpperCaseText(std::string_view("show.cfg z{@`\x84\x94\xe1")),
              "SHOW.CFG Z{@`\x84\x94\xe1");
    const Text<8> name = "arial9";
    EXPECT_EQ(UpperCaseText(name), "ARIAL9");
}

} // namespace
