// The scramble tool: the exact bytes it writes for screen and text files, and the bytes
// it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace {

// googletest builds a new fixture for each test, so every test starts with its own folder and no
// output left by another.
class ScrambleTest : public ::testing::Test {
  protected:
    // Runs scramble on `input`; returns the exit status, the output file in `out`.
    int Run(const std::string& args, const std::string& input, std::string* out = nullptr,
            std::string* err = nullptr) {
        WriteFile(folder.Path("in"), input);
        ChildResult r = RunChild({SCRAMBLE_BIN, args, folder.Path("in"), folder.Path("out")});
        if (out) *out = ReadFile(folder.Path("out"));
        if (err) *err = r.err;
        return r.status;
    }
    TempFolder folder;
};

TEST_F(ScrambleTest, ScreenFileStartsWithACommentLineAndKeepsLineEnds) {
    std::string out;
    ASSERT_EQ(Run("screen", "L1 A\r\nz\n", &out), 0);
    // The bytes fit a shift of 7: 'A' 0x41 becomes 'H' 0x48 and 'z' 0x7A becomes 0x81. Space, '1'
    // and 'L' get 0x17, 0x18 and 0x19 instead, and line ends stay. The explicit length, here 3 + 6
    // + 2 = 11, has to change with the literal.
    EXPECT_EQ(out, std::string("\xD1\r\n"
                               "\x19\x18\x17H\r\n"
                               "\x81\n",
                               11));
}

TEST_F(ScrambleTest, TextFileStartsWithItsMarker) {
    std::string out;
    ASSERT_EQ(Run("text", "a 1\r\n\xF0", &out), 0);
    EXPECT_EQ(out, std::string("\xD1\xD3"
                               "h\x17\x18\r\n\xF7",
                               8));
}

class RefusedByte : public ScrambleTest, public testing::WithParamInterface<char> {};

TEST_P(RefusedByte, FailsTheFileWithItsLine) {
    std::string err;
    EXPECT_EQ(Run("screen", std::string("ok\r\nP") + GetParam() + "\r\n", nullptr, &err), 1);
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    // A refused byte must leave no output at all, not even the good first line.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("out")));
}

// Shifted by 7, 0x03, 0x06 and 0x13 would turn into line feed, carriage return and 0x1A, while
// 0x10 to 0x12 would collide with the codes of space, '1' and 'L'.
INSTANTIATE_TEST_SUITE_P(Bytes, RefusedByte,
                         testing::Values('\x03', '\x06', '\x13', '\x10', '\x11', '\x12'),
                         [](const auto& info) {
                             return "byte_" + std::to_string(int(info.param));
                         });

TEST_F(ScrambleTest, Usage) {
    // The input file exists here, so status 2 can only come from the unknown mode; an unreadable
    // input gives 1.
    EXPECT_EQ(Run("other", "x"), 2);
    EXPECT_EQ(RunChild({SCRAMBLE_BIN, "screen"}).status, 2);
    EXPECT_EQ(RunChild({SCRAMBLE_BIN, "screen", "/nonexistent/x", folder.Path("o")}).status, 1);
}

} // namespace
