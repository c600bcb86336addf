// The scramble tool: the exact bytes it writes for screen and text files, and the bytes
// it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

class ScrambleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/scramble-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs scramble on `input`; returns the exit status, the output file in `out`.
    int Run(const std::string& args, const std::string& input, std::string* out = nullptr,
            std::string* err = nullptr) {
        std::ofstream(dir + "/in", std::ios::binary) << input;
        std::string command = std::string(SCRAMBLE_BIN) + " " + args + " '" + dir + "/in' '" + dir +
                              "/out' 2>'" + dir + "/err'";
        int status = std::system(command.c_str());
        if (out) *out = Slurp(dir + "/out");
        if (err) *err = Slurp(dir + "/err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Slurp(const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::string dir;
};

TEST_F(ScrambleTest, ScreenFileStartsWithACommentLineAndKeepsLineEnds) {
    std::string out;
    ASSERT_EQ(Run("screen", "L1 A\r\nz\n", &out), 0);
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

TEST_F(ScrambleTest, BytesThatCannotBeWrittenAreRefused) {
    for (char bad : {'\x03', '\x06', '\x13', '\x10', '\x11', '\x12'}) {
        SCOPED_TRACE(int(bad));
        std::string err;
        std::remove((dir + "/out").c_str());
        EXPECT_EQ(Run("screen", std::string("ok\r\nP") + bad + "\r\n", nullptr, &err), 1);
        EXPECT_NE(err.find("line 2"), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(dir + "/out"));
    }
}

TEST_F(ScrambleTest, Usage) {
    EXPECT_EQ(Run("other", "x"), 2);
    std::string command = std::string(SCRAMBLE_BIN) + " screen 2>/dev/null";
    int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::string err;
    std::string missing =
        std::string(SCRAMBLE_BIN) + " screen /nonexistent/x '" + dir + "/o' 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(missing.c_str())), 1);
}

} // namespace
