/*
 * Runs the kestra binary from a test fixture that owns a temporary folder, and turns what the run
 * leaves there into values a test can compare. SetUp makes the folder with its shots and bin
 * subfolders, and a run writes the scripted input there, builds an argv, passes it to RunChild and
 * gathers status, output and sound log. The picture and tone helpers then work on those results.
 * The folder lasts for the whole test, so several runs in one test share their files, and TearDown
 * keeps it after a failure.
 */
#include "testing/headless_kestra.h"

#include <png.h>

#include <filesystem>
#include <sstream>

#include "testing/child_process.h"

namespace fs = std::filesystem;

namespace {

// "a 'b c' d" -> a, "b c", d.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // `any` records that a word has begun even if it has no characters yet, so "a '' b" gives
    // three words, the middle one empty, while repeated blanks give none.
    bool quoted = false, any = false;
    for (char c : text) {
        if (c == '\'') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

} // namespace

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "rgb(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

Rgb Shot::At(int x, int y) const {
    // The answer outside the picture is not black, so the Lit counts include such pixels: keep
    // their ranges inside the picture.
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

Shot ReadShot(const std::string& path) {
    Shot shot;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return shot;
    // The format must be set before PNG_IMAGE_SIZE, which depends on it. Stride 0 below means rows
    // without padding, as At() expects.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return shot;
    // Width is set after the pixels have been decoded, so a file cut short midway leaves Loaded()
    // false.
    shot.width = int(image.width);
    shot.height = int(image.height);
    shot.rgb = std::move(pixels);
    return shot;
}

const std::string& KestraProgram() {
    static const std::string program =
        (fs::read_symlink("/proc/self/exe").parent_path() / "kestra").string();
    return program;
}

void HeadlessTest::SetUp() {
    folder.emplace();
    dir = folder->Path();
    fs::create_directory(dir + "/shots");
    fs::create_directory(dir + "/bin");
}

void HeadlessTest::TearDown() {
    // The failure check comes before the reset, which removes the folder. The optional is empty
    // here if making the folder threw in SetUp.
    if (folder && HasFailure()) folder->Keep();
    folder.reset();
}

void HeadlessTest::Write(const std::string& name, const std::string& content, bool executable) {
    fs::create_directories(fs::path(Path(name)).parent_path());
    WriteFile(Path(name), content);
    if (executable)
        fs::permissions(Path(name),
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

std::string HeadlessTest::Read(const std::string& name) const {
    return ReadFile(Path(name));
}

bool HeadlessTest::Exists(const std::string& name) const {
    return fs::exists(Path(name));
}

RunResult HeadlessTest::Kestra(const std::string& args, const std::string& input,
                               const std::string& options) {
    Write("input.txt", input);
    // The file names are relative because the child runs with `dir` as its current folder.
    std::vector<std::string> argv = {KestraProgram(), "--headless", "--input",     "input.txt",
                                     "--shots",       "shots",      "--sound-log", "sound.log"};
    for (const std::string& word : Words(options))
        argv.push_back(word);
    argv.push_back("--");
    for (const std::string& word : Words(args))
        argv.push_back(word);
    const char* path = std::getenv("PATH");
    ChildOptions run;
    run.folder = dir;
    run.env = {"PATH=" + dir + "/bin:" + (path ? path : "/usr/bin:/bin")};
    run.seconds = seconds;
    ChildResult child = RunChild(argv, run);
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_FALSE(child.timedOut) << "kestra " << args << " did not end";
    RunResult r;
    // A killed run reports -1, so it cannot be mistaken for a program that died by a signal (128 +
    // signal).
    r.status = child.timedOut ? -1 : child.status;
    r.out = std::move(child.out);
    r.err = std::move(child.err);
    r.soundLog = Read("sound.log");
    return r;
}

Shot HeadlessTest::LoadShot(const std::string& name) const {
    return ReadShot(Path("shots/" + name + ".png"));
}

std::vector<Tone> HeadlessTest::Tones(const std::string& soundLog) {
    std::vector<Tone> tones;
    std::istringstream in(soundLog);
    long ms;
    std::string what;
    while (in >> ms >> what) {
        // "120 tone 440" gives {120, 440}; a line with another word, such as "300 off", has no
        // number to read and gives {300, 0}.
        int hz = 0;
        if (what == "tone") in >> hz;
        tones.push_back({ms, hz});
    }
    return tones;
}

long HeadlessTest::Between(const std::string& soundLog, int fromHz, int toHz) {
    long from = -1, to = -1;
    for (const Tone& t : Tones(soundLog)) {
        if (t.hz == fromHz && from < 0) from = t.ms;
        if (t.hz == toHz && to < 0) to = t.ms;
    }
    // With 440 first at 100 ms and 880 first at 350 ms the result is 250. It is negative when toHz
    // came first.
    return from < 0 || to < 0 ? -1 : to - from;
}

void HeadlessTest::WriteArgvRecorder(const std::string& programPath, const std::string& logName) {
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
