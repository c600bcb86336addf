// The command.com wrapper for DOSBox: a screen starts a real DOS program (a few bytes of
// machine code made here, which writes a file into the presentation's folder), DOSBox
// runs it with that folder as drive C:, and kestra's screen goes on afterwards.
#include "testing/child_process.h"
#include "testing/headless_kestra.h"

#include <cstdlib>
#include <filesystem>

namespace {

// A .COM program: creates DOSRAN.TXT, writes "hello from DOS" and a line end, closes
// it and ends with status 0 (DOS calls 3Ch, 40h, 3Eh and 4Ch).
std::string HelloCom() {
    const unsigned char code[] = {
        0xB4, 0x3C, 0x31, 0xC9, 0xBA, 0x1E, 0x01, 0xCD, 0x21,                   // create DS:011E
        0x89, 0xC3, 0xB4, 0x40, 0xB9, 0x10, 0x00, 0xBA, 0x29, 0x01, 0xCD, 0x21, // write 16
        0xB4, 0x3E, 0xCD, 0x21,                                                 // close
        0xB8, 0x00, 0x4C, 0xCD, 0x21};                                          // exit 0
    return std::string(reinterpret_cast<const char*>(code), sizeof code) +
           std::string("DOSRAN.TXT\0", 11) + "hello from DOS\r\n";
}

bool DosBoxInstalled() {
    return RunChild({"sh", "-c", "command -v dosbox"}).status == 0;
}

struct DosStart {
    const char* name;
    const char* line; // the script line that starts the program
};

class DosBox : public HeadlessTest, public ::testing::WithParamInterface<DosStart> {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // DOSBox runs without a window (SDL's dummy driver) and is ended if it hangs.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("KESTRA_DOS_TIMEOUT", "50", 1);
        std::filesystem::copy_file(COMMAND_COM_WRAPPER, Path("bin/command.com"));
    }
};

TEST_P(DosBox, RunsTheProgramInThePresentationFolderAndComesBack) {
    if (!DosBoxInstalled()) GTEST_SKIP() << "dosbox is not installed (scripts/bootstrap)";
    Write("HELLO.COM", HelloCom());
    Write("GO.BAT", "@echo off\r\nHELLO.COM\r\n");
    Write("START", Script({"O2", "RF0 0 639 349", GetParam().line, "O14", "RF100 100 200 200"}));
    const RunResult run = Kestra("START", "wait 100\nshot after\nkey Enter\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Read("DOSRAN.TXT"), "hello from DOS\r\n");
    const Shot shot = LoadShot("after");
    ASSERT_TRUE(shot.Loaded());
    // The screen drawn before the program is still there, and the lines after it ran.
    EXPECT_EQ(shot.At(10, 10), (Rgb{0, 170, 0}));
    EXPECT_EQ(shot.At(150, 150), (Rgb{255, 255, 85}));
}

INSTANTIATE_TEST_SUITE_P(Starts, DosBox,
                         ::testing::Values(DosStart{"BatchFile", "s GO.BAT"},
                                           DosStart{"ComProgram", "s command.com /c HELLO.COM"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
