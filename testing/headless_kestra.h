// Runs kestra headless in a folder of its own with a screen script, scripted input and
// PNG shots, and reads the results back: exit status, terminal output, sound log, shots.
// The kestra program is the one built beside the test program (build/bin/kestra).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "testing/temp_folder.h"

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c);

struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool Loaded() const { return width > 0; }
    Rgb At(int x, int y) const;
    // Pixels of row y from x1 to x2 (inclusive) that are not black.
    int LitInRow(int y, int x1, int x2) const;
    int LitInColumn(int x, int y1, int y2) const;
};

// An RGB PNG file; not Loaded() when it is missing or unreadable.
Shot ReadShot(const std::string& path);

struct RunResult {
    int status = -1;
    std::string out, err, soundLog;
};

// One sound-log line: the clock in ms and the frequency (0 for "off").
struct Tone {
    long ms;
    int hz;
};

// The kestra program built with the tests.
const std::string& KestraProgram();

class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return dir + "/" + name; }
    void Write(const std::string& name, const std::string& content, bool executable = false);
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
    // kestra --headless --input IN --shots DIR --sound-log LOG [options] -- args, run in the
    // folder; fixture programs are found in its "bin" folder first along PATH. options and
    // args are words split at blanks, a word in single quotes keeping its blanks.
    RunResult Kestra(const std::string& args, const std::string& input,
                     const std::string& options = "");
    Shot LoadShot(const std::string& name) const;
    static std::vector<Tone> Tones(const std::string& soundLog);
    // Milliseconds from the first tone of `fromHz` to the first tone of `toHz`, -1 when
    // either is missing: two tones around a command time it on the virtual clock.
    static long Between(const std::string& soundLog, int fromHz, int toHz);
    // A program that writes its argv, one word a line, to the file named (in the folder).
    void WriteArgvRecorder(const std::string& programPath, const std::string& logName);

    std::optional<TempFolder> folder;
    std::string dir;
    double seconds = 60; // a run that takes longer is killed and fails the test
};

// A screen script from lines: each line ends with CR LF.
std::string Script(std::initializer_list<const char*> lines);
