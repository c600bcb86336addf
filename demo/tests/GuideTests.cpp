// The author's guide held to what kestra does: its starter presentation, copied from the
// guide as an author would, runs as it stands, and its table of the 16 colours is what a
// screen shows in them, in mode 16 and in a 256-colour mode, where colour 255 is black
// until a script sets it.
#include "testing/headless_kestra.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> GuideLines() {
    std::ifstream f(AUTHORING_GUIDE);
    std::vector<std::string> lines;
    for (std::string line; std::getline(f, line);)
        lines.push_back(line);
    return lines;
}

// The files the guide gives as "File NAME:" followed by an indented block, with CR LF.
std::map<std::string, std::string> GuideFiles() {
    std::map<std::string, std::string> files;
    const std::vector<std::string> lines = GuideLines();
    const std::regex head("File ([A-Z0-9.]+):");
    std::smatch m;
    for (size_t i = 0; i < lines.size(); i++) {
        if (!std::regex_match(lines[i], m, head)) continue;
        std::string content;
        size_t k = i + 1;
        while (k < lines.size() && lines[k].empty())
            k++;
        for (; k < lines.size() && lines[k].rfind("    ", 0) == 0; k++)
            content += lines[k].substr(4) + "\r\n";
        files[m[1]] = content;
    }
    return files;
}

struct Colour {
    int number;
    Rgb rgb;
};

// The rows of the guide's table of colour numbers.
std::vector<Colour> GuideColours() {
    std::vector<Colour> colours;
    const std::regex row(R"(\| (\d+) \| [a-z ]+ \| (\d+) (\d+) (\d+) \|)");
    std::smatch m;
    for (const std::string& line : GuideLines())
        if (std::regex_match(line, m, row))
            colours.push_back(
                {std::stoi(m[1]),
                 {uint8_t(std::stoi(m[2])), uint8_t(std::stoi(m[3])), uint8_t(std::stoi(m[4]))}});
    return colours;
}

class GuideTest : public HeadlessTest {};

TEST_F(GuideTest, TheStarterPresentationRunsAsItStands) {
    std::map<std::string, std::string> files = GuideFiles();
    ASSERT_EQ(files.size(), 3u);
    for (const auto& [name, content] : files)
        Write(name, content);
    fs::copy_file(fs::path(DEMO_SHOW) / "LAND.GIF", Path("PHOTO.GIF"));

    RunResult check = Kestra("SHOW.CFG", "", "--check");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("\n0 missing, 0 outside the presentation, 0 notes"), std::string::npos)
        << check.out;

    // The button leads on; the bar follows THANKS; Esc and Y quit on the first entry.
    RunResult run = Kestra("SHOW.CFG", "shot hello\nclick 320 310\nshot thanks\nkey Esc\nkey y\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Read("resume"), "1\r\n");
    Shot hello = LoadShot("hello"), thanks = LoadShot("thanks");
    ASSERT_TRUE(hello.Loaded());
    ASSERT_TRUE(thanks.Loaded());
    EXPECT_EQ(thanks.At(5, 5), (Rgb{0, 170, 0}));
    EXPECT_NE(hello.At(5, 5), thanks.At(5, 5));
    // The picture stands where the script puts it: not the plain background.
    int picture = 0;
    for (int x = 200; x < 400; x++)
        picture += hello.At(x, 150) != hello.At(5, 150);
    EXPECT_GT(picture, 50);
}

TEST_F(GuideTest, TheColourTableIsWhatTheScreenShows) {
    const std::vector<Colour> colours = GuideColours();
    ASSERT_EQ(colours.size(), 16u);
    for (int i = 0; i < 16; i++)
        ASSERT_EQ(colours[i].number, i);
    struct Mode {
        int mode, stripe, height;
    } modes[] = {{16, 40, 350}, {19, 20, 200}};
    for (const Mode& m : modes) {
        SCOPED_TRACE("mode " + std::to_string(m.mode));
        std::string script = "m" + std::to_string(m.mode) + "\r\n";
        for (int i = 0; i < 16; i++)
            script += "O" + std::to_string(i) + "\r\nRF" + std::to_string(i * m.stripe) + " 0 " +
                      std::to_string(i * m.stripe + m.stripe - 1) + " " +
                      std::to_string(m.height / 2) + "\r\n";
        if (m.mode == 19) script += "O255\r\nRF0 150 319 199\r\n";
        Write("COLOURS", script);
        RunResult r = Kestra("COLOURS", "shot colours\nkey x\n");
        ASSERT_EQ(r.status, 0) << r.err;
        Shot shot = LoadShot("colours");
        ASSERT_TRUE(shot.Loaded());
        for (const Colour& c : colours)
            EXPECT_EQ(shot.At(c.number * m.stripe + m.stripe / 2, 10), c.rgb)
                << "colour " << c.number;
        if (m.mode != 19) continue;
        // Colour 255 is black until the script sets it, as the guide's example does.
        EXPECT_EQ(shot.At(160, 175), (Rgb{0, 0, 0}));
        Write("COLOURS", "m19\r\nn255 63 63 63\r\nO255\r\nRF0 150 319 199\r\n");
        RunResult set = Kestra("COLOURS", "shot set\nkey x\n");
        ASSERT_EQ(set.status, 0) << set.err;
        EXPECT_EQ(LoadShot("set").At(160, 175), (Rgb{255, 255, 255}));
    }
}

} // namespace
