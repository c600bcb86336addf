/*
 * Runs the real program without a display in a temporary directory and hands its results to the
 * tests. SetUp makes the directory, Write puts scripts into it, and Kestra starts the program
 * there and collects status, output and sound log. Pictures stay on disk until LoadShot reads one,
 * so it has to follow the run that took the shot. Tones turns the text of the sound log into
 * values. TearDown removes the directory unless the test failed.
 */
#include "Headless.h"

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "rgb(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

Rgb Shot::At(int x, int y) const {
    // Outside the picture, or in an empty shot, the result is a colour that is neither black nor
    // white, so LitInRow and LitInColumn count such a pixel as lit.
    if (x < 0 || y < 0 || x >= width || y >= height) return {1, 2, 3};
    size_t i = (size_t(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

int Shot::LitInRow(int y, int x1, int x2) const {
    int n = 0;
    for (int x = x1; x <= x2; x++)
        if (At(x, y) != Rgb{0, 0, 0}) n++;
    return n;
}

int Shot::LitInColumn(int x, int y1, int y2) const {
    int n = 0;
    for (int y = y1; y <= y2; y++)
        if (At(x, y) != Rgb{0, 0, 0}) n++;
    return n;
}

void HeadlessTest::SetUp() {
    char pattern[] = "/tmp/kestra-engine-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::create_directory(dir + "/shots");
    fs::create_directory(dir + "/bin");
}

void HeadlessTest::TearDown() {
    // After a failure the directory stays, with its path printed, so that scripts, shots and logs
    // can be looked at.
    if (!dir.empty() && !HasFailure())
        fs::remove_all(dir);
    else if (!dir.empty())
        std::cerr << "kept " << dir << "\n";
}

void HeadlessTest::Write(const std::string& name, const std::string& content, bool executable) {
    // Makes the missing directories on the way, so a name such as "sub/A" works without
    // preparation.
    fs::create_directories(fs::path(Path(name)).parent_path());
    std::ofstream(Path(name), std::ios::binary) << content;
    if (executable)
        fs::permissions(Path(name),
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

std::string HeadlessTest::Read(const std::string& name) const {
    std::ifstream f(Path(name), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool HeadlessTest::Exists(const std::string& name) const {
    return fs::exists(Path(name));
}

RunResult HeadlessTest::Kestra(const std::string& args, const std::string& input,
                               const std::string& options) {
    Write("input.txt", input);
    // dir/bin comes first in PATH, so a program written there is found before one of the system.
    // args is not quoted and the shell splits it into several arguments. The time limit ends a run
    // that would wait for input for ever.
    std::string command = "cd '" + dir + "' && PATH='" + dir + "/bin':\"$PATH\" timeout 60 " +
                          KESTRA_BIN + " --headless --input input.txt --shots shots" +
                          " --sound-log sound.log " + options + " -- " + args +
                          " >stdout.txt 2>stderr.txt </dev/null";
    int status = std::system(command.c_str());
    RunResult r;
    // -1 stands for a shell that did not exit normally; a run stopped by timeout gives its status
    // 124.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Read("stdout.txt");
    r.err = Read("stderr.txt");
    r.soundLog = Read("sound.log");
    return r;
}

Shot HeadlessTest::LoadShot(const std::string& name) const {
    Shot shot;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::string file = Path("shots/" + name + ".png");
    if (!png_image_begin_read_from_file(&image, file.c_str())) return shot;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows without padding, which the index calculation in At depends on.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return shot;
    shot.width = int(image.width);
    shot.height = int(image.height);
    shot.rgb = std::move(pixels);
    return shot;
}

std::vector<Tone> HeadlessTest::Tones(const std::string& soundLog) {
    std::vector<Tone> tones;
    std::istringstream in(soundLog);
    long ms;
    std::string what;
    while (in >> ms >> what) {
        int hz = 0;
        // Only a tone is followed by a frequency. "120 tone 440" becomes {120, 440}, and any other
        // word is kept with 0.
        if (what == "tone") in >> hz;
        tones.push_back({ms, hz});
    }
    return tones;
}

void HeadlessTest::WriteArgvRecorder(const std::string& programPath, const std::string& logName) {
    // The script writes its own path and then each argument on a line of its own. Each run
    // overwrites the log, so it shows the last call.
    Write(programPath,
          "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > '" + Path(logName) +
              "'\n",
          true);
}

std::string Script(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* line : lines)
        s += std::string(line) + "\r\n";
    return s;
}
