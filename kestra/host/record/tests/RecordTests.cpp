// --record: the rules of pacing, the speaker's wave and the scaling, then the demo recorded
// to every kind and read back through FFmpeg: the frames at the shots' times against the
// shots, the sound against the sound log, the duration against the clock.
#include "VideoReader.h"

#include "host/record/Pacing.h"
#include "host/record/Scale.h"
#include "testing/child_process.h"
#include "testing/headless_kestra.h"
#include "testing/temp_folder.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <unistd.h>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

namespace fs = std::filesystem;

// ---- Pacing ---------------------------------------------------------------------------

// Pictures one after another (how long each stays, in ms): which get frames, when.
std::vector<int64_t> FramesOf(const std::vector<int>& stays, int periodMs) {
    FramePacer pacer;
    pacer.periodMs = periodMs;
    std::vector<int64_t> frames;
    int64_t at = 0;
    for (int stay : stays) {
        // Each picture arrives as polls of 1 ms, as a headless run advances its clock.
        for (int ms = 0; ms < stay; ++ms) {
            int64_t frame = PacedFrameTime(&pacer, at + ms, 1);
            if (frame >= 0) {
                frames.push_back(frame);
                break;
            }
        }
        at += stay;
    }
    return frames;
}

TEST(RecordPacing, EveryPictureThatStaysAPeriodGetsAFrameAndNoneComeCloser) {
    struct Case {
        std::vector<int> stays;
        std::vector<int64_t> frames;
    } cases[] = {
        {{500, 500, 500}, {0, 500, 1000}},     // sparse changes: frames at their moments
        {{14, 14, 14}, {0, 14, 28}},           // one period each: all kept
        {{3, 3, 3, 3, 3, 3, 20}, {0, 14, 28}}, // faster than the monitor: sampled by it
        {{10, 2, 30}, {0, 14}},                // the short one is replaced before it is due
    };
    for (const Case& c : cases)
        EXPECT_EQ(FramesOf(c.stays, 14), c.frames);
    // A long animation of 5 ms steps: one frame a period, none lost that stayed longer.
    std::vector<int64_t> frames = FramesOf(std::vector<int>(200, 5), 14);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GE(frames[i] - frames[i - 1], 14);
    EXPECT_EQ(DisplayPeriodMs(350), 14);
    EXPECT_EQ(DisplayPeriodMs(480), 16);
}

TEST(RecordPacing, TheToneIsASquareWaveOfItsFrequencyStartingAtItsTop) {
    SquareWave wave;
    std::vector<int16_t> samples;
    AppendTone(&wave, 1000, 2, &samples); // 48 samples a period: 24 up, 24 down
    ASSERT_EQ(samples.size(), 96u);
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(samples[i], (i / 24) % 2 == 0 ? ToneAmplitude : -ToneAmplitude) << i;
    AppendTone(&wave, 0, 1, &samples);
    AppendTone(&wave, 30000, 1, &samples); // above half the sample rate: silent
    for (size_t i = 96; i < samples.size(); ++i)
        EXPECT_EQ(samples[i], 0);
    // A new tone starts again at the top of its wave.
    samples.clear();
    AppendTone(&wave, 440, 1, &samples);
    EXPECT_EQ(samples[0], ToneAmplitude);
}

// ---- Scaling --------------------------------------------------------------------------

std::vector<uint8_t> Checkerboard(int w, int h) {
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<size_t>(y) * w + x) * 3 + c] =
                    ((x + y) % 2) ? 255 : (c == 2 ? 170 : 0);
    return rgb;
}

TEST(RecordScale, WholeRepetitionFirstSmoothOnlyForTheLastStep) {
    PictureScaler scaler;
    std::vector<uint8_t> out;
    // 640 x 480 into 1280 x 960: every pixel exactly twice across and down.
    std::vector<uint8_t> vga = Checkerboard(640, 480);
    ScalePicture(&scaler, vga.data(), 640, 480, 1280, 960, &out);
    for (int y = 0; y < 960; y += 7)
        for (int x = 0; x < 1280; x += 3)
            ASSERT_EQ(out[(static_cast<size_t>(y) * 1280 + x) * 3],
                      vga[(static_cast<size_t>(y / 2) * 640 + x / 2) * 3])
                << x << "," << y;
    // 640 x 350: twice across (sharp columns in pairs, as the colour planes of yuv420p
    // take them), three times down and then smoothly to 960 rows.
    std::vector<uint8_t> ega = Checkerboard(640, 350);
    ScalePicture(&scaler, ega.data(), 640, 350, 1280, 960, &out);
    for (int y = 0; y < 960; y += 5)
        for (int x = 0; x < 1280; x += 2)
            ASSERT_EQ(out[(static_cast<size_t>(y) * 1280 + x) * 3],
                      out[(static_cast<size_t>(y) * 1280 + x + 1) * 3]);
    // A frame wider than 4:3 shows the picture in its middle with black beside it.
    PictureArea area = PictureAreaIn(1920, 1080);
    EXPECT_EQ(area.width, 1440);
    EXPECT_EQ(area.height, 1080);
    EXPECT_EQ(area.x, 240);
    ScalePicture(&scaler, vga.data(), 640, 480, 1920, 1080, &out);
    EXPECT_EQ(out[(540 * 1920 + 100) * 3 + 2], 0);
    FreePictureScaler(&scaler);
}

// The picture through yuv420p and back, as a player shows the .mp4 and .webm kinds.
std::vector<uint8_t> ThroughYuv420(const std::vector<uint8_t>& rgb, int w, int h) {
    std::vector<uint8_t> y(static_cast<size_t>(w) * h), u(y.size() / 4), v(y.size() / 4),
        back(rgb.size());
    const int flags = SWS_BILINEAR | SWS_ACCURATE_RND;
    SwsContext* to = sws_getContext(w, h, AV_PIX_FMT_RGB24, w, h, AV_PIX_FMT_YUV420P, flags,
                                    nullptr, nullptr, nullptr);
    SwsContext* from = sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_RGB24,
                                      flags | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    const uint8_t* in[1] = {rgb.data()};
    int inStride[1] = {w * 3}, yuvStride[3] = {w, w / 2, w / 2};
    uint8_t* yuv[3] = {y.data(), u.data(), v.data()};
    sws_scale(to, in, inStride, 0, h, yuv, yuvStride);
    uint8_t* out[1] = {back.data()};
    sws_scale(from, yuv, yuvStride, 0, h, out, inStride);
    sws_freeContext(to);
    sws_freeContext(from);
    return back;
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

TEST(RecordScale, TextKeepsItsColoursThroughYuv420AtTheDefaultSize) {
    // Yellow strokes one pixel wide on blue, like a line of the ROM font, in 640 x 480.
    const int w = 640, h = 480;
    std::vector<uint8_t> text(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool stroke = (x % 7 == 2) || (y % 9 == 4 && x % 7 < 5);
            uint8_t* p = &text[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = p[1] = stroke ? 255 : 0;
            p[2] = stroke ? 85 : 170;
        }
    // Through yuv420p at the mode's own size, each colour sample is shared by two pixels
    // across and two down: a stroke one pixel wide loses its colour to the background.
    double native = Psnr(text, ThroughYuv420(text, w, h));
    // At the default size each pixel is two columns and two rows, a colour sample of its
    // own; seen back at the mode's size (the mean of each 2 x 2), the strokes keep theirs.
    PictureScaler scaler;
    std::vector<uint8_t> large;
    ScalePicture(&scaler, text.data(), w, h, 2 * w, 2 * h, &large);
    FreePictureScaler(&scaler);
    std::vector<uint8_t> shown = ThroughYuv420(large, 2 * w, 2 * h), back(text.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum +=
                        shown[((static_cast<size_t>(2 * y + k / 2)) * 2 * w + 2 * x + k % 2) * 3 +
                              c];
                back[(static_cast<size_t>(y) * w + x) * 3 + c] =
                    static_cast<uint8_t>((sum + 2) / 4);
            }
    double doubled = Psnr(text, back);
    EXPECT_GT(doubled, native + 4) << native << " dB at the mode's size";
}

// ---- The demo, recorded -----------------------------------------------------------------

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The clock's length of the run, as kestra tells it at the end.
int64_t RecordedMs(const std::string& err) {
    std::smatch m;
    if (!std::regex_search(err, m, std::regex("recorded (\\d+)\\.(\\d{3}) s of video"))) return -1;
    return std::stoll(m[1]) * 1000 + std::stoll(m[2]);
}

// ffprobe's duration of the container, in ms.
int64_t ProbedMs(const std::string& path) {
    ChildOptions options;
    options.seconds = 60;
    ChildResult r = RunChild({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                              "default=noprint_wrappers=1:nokey=1", path},
                             options);
    if (r.status != 0) return -1;
    return std::llround(std::stod(r.out) * 1000);
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    if (sum == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 / (sum / a.size()));
}

// The amplitude of the frequency hz in the samples from..to (Goertzel's recurrence), full
// scale 1 for a sine of full scale.
double ToneAmplitudeAt(const std::vector<float>& s, size_t from, size_t to, double hz) {
    double w = 2 * M_PI * hz / 48000, k = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) {
        double s0 = s[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / static_cast<double>(to - from);
}

double Rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to && i < s.size(); ++i)
        sum += s[i] * s[i];
    return std::sqrt(sum / std::max<size_t>(1, to - from));
}

// A stretch of the sound log: the tone (0 for silence) from startMs to endMs.
struct Stretch {
    int64_t startMs, endMs;
    int hz;
};

std::vector<Stretch> Stretches(const std::string& soundLog, int64_t endMs) {
    std::vector<Stretch> out;
    std::istringstream lines(soundLog);
    int64_t at = 0, ms;
    int hz = 0;
    std::string word;
    while (lines >> ms >> word) {
        int next = 0;
        if (word == "tone") lines >> next;
        if (ms > at) out.push_back({at, ms, hz});
        at = ms;
        hz = next;
    }
    if (endMs > at) out.push_back({at, endMs, hz});
    return out;
}

// The square wave's fundamental: 4 / pi of its amplitude.
const double Fundamental = 4 / M_PI * ToneAmplitude / 32768.0;

void ExpectSound(const DecodedVideo& video, const std::vector<Stretch>& stretches,
                 const std::string& kind) {
    int tones = 0, silences = 0;
    for (const Stretch& s : stretches) {
        // Away from the edges, where a lossy coder smears the change.
        size_t from = static_cast<size_t>(s.startMs + 10) * 48,
               to = static_cast<size_t>(s.endMs - 10) * 48;
        if (to <= from + 480) continue;
        to = std::min(to, from + 48000); // a second of a long stretch tells enough
        if (s.hz == 0) {
            EXPECT_LT(Rms(video.samples, from, to), 0.003) << kind << ": silence at " << s.startMs;
            silences++;
            continue;
        }
        double at = ToneAmplitudeAt(video.samples, from, to, s.hz);
        EXPECT_NEAR(at, Fundamental, Fundamental * 0.15)
            << kind << ": " << s.hz << " Hz at " << s.startMs;
        // Half-way between two harmonics a square wave has nothing.
        EXPECT_LT(ToneAmplitudeAt(video.samples, from, to, s.hz * 1.5), Fundamental * 0.1)
            << kind << ": not only " << s.hz << " Hz at " << s.startMs;
        tones++;
    }
    EXPECT_GE(tones, 4) << kind;
    EXPECT_GE(silences, 2) << kind;
}

// On the virtual clock the program draws in no time, so the moment of a shot holds two
// pictures: the one the shot sees, on view until then, and the one drawn after the events
// taken with the shot (a key), on view from then. For each time, the frame on view just
// before it and the one from it; video receives the rest of the file.
std::vector<std::vector<uint8_t>>
FramesAroundShots(const std::string& path, const std::vector<int64_t>& times, DecodedVideo* video) {
    std::vector<int64_t> around;
    for (int64_t t : times) {
        around.push_back(t - 1);
        around.push_back(t);
    }
    std::vector<size_t> order(around.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return around[a] < around[b]; });
    std::vector<int64_t> sorted;
    for (size_t i : order)
        sorted.push_back(around[i]);
    *video = DecodeVideo(path, sorted);
    std::vector<std::vector<uint8_t>> frames(around.size());
    for (size_t k = 0; k < order.size() && k < video->frames.size(); ++k)
        frames[order[k]] = std::move(video->frames[k]);
    return frames;
}

struct DemoKind {
    const char* extension;
    double minPsnr; // 99: equal
};

// One kind a case, in a folder of its own, so that the three run side by side.
class RecordDemo : public ::testing::TestWithParam<DemoKind> {
  protected:
    void SetUp() override {
        fs::copy(DEMO_SHOW, folder.Path("show"), fs::copy_options::recursive);
        fs::create_directory(folder.Path("shots"));
    }

    // kestra --record with the demo's automatic walk (demo/auto.input) and its shots.
    ChildResult Record(const std::string& file, const std::vector<std::string>& options = {}) {
        ChildOptions child;
        child.folder = folder.Path("show");
        child.seconds = 300;
        std::vector<std::string> argv = {KESTRA_BIN, "--record", folder.Path(file)};
        argv.insert(argv.end(), options.begin(), options.end());
        for (const char* word : {"--input", DEMO_INPUT, "--shots"})
            argv.push_back(word);
        argv.push_back(folder.Path("shots"));
        argv.push_back("--sound-log");
        argv.push_back(folder.Path("sound.log"));
        argv.push_back("SHOW.CFG");
        return RunChild(argv, child);
    }

    TempFolder folder;
};

// Each shot is the frame on view at its time, and the sound is the sound log's. The .mkv
// and .webm files have a chapter at every shot; the .mp4 file has none, and takes the
// shots' times from a small .mkv of the same walk, which the virtual clock makes the same
// run.
TEST_P(RecordDemo, TheShotsAreTheFramesAtTheirTimesAndTheTonesThoseOfTheSoundLog) {
    const DemoKind kind = GetParam();
    std::string path = folder.Path(std::string("demo.") + kind.extension);
    std::string chaptered = path;
    if (std::string(kind.extension) == "mp4") {
        chaptered = folder.Path("times.mkv");
        ASSERT_NE(Record("times.mkv", {"--size", "64x48"}).status, 1);
    }
    ChildResult r = Record(std::string("demo.") + kind.extension);
    // The walk ends with Quit, whatever the length of the guide that the reader scrolls.
    ASSERT_EQ(r.status, 0) << r.err;
    // The run's length on the clock, told by kestra (the walk takes over a minute and a
    // half); ffprobe reads the same.
    int64_t length = RecordedMs(r.err);
    ASSERT_GT(length, 90000) << r.err;
    EXPECT_NEAR(ProbedMs(path), length, 30) << kind.extension;
    std::vector<int64_t> times;
    std::vector<std::string> names;
    for (const auto& c : DecodeVideo(chaptered, {}).chapters) {
        times.push_back(c.startMs);
        names.push_back(c.title);
    }
    ASSERT_EQ(names.size(), 18u);
    EXPECT_EQ(names.front(), "01-INTRO");
    DecodedVideo video;
    std::vector<std::vector<uint8_t>> frames = FramesAroundShots(path, times, &video);
    ASSERT_TRUE(video.ok) << video.error;
    EXPECT_EQ(video.width, 1280);
    EXPECT_EQ(video.height, 960);
    PictureScaler scaler;
    for (size_t i = 0; i < names.size(); ++i) {
        Shot shot = ReadShot(folder.Path("shots/" + names[i] + ".png"));
        ASSERT_TRUE(shot.Loaded()) << names[i];
        std::vector<uint8_t> expected;
        ScalePicture(&scaler, shot.rgb.data(), shot.width, shot.height, 1280, 960, &expected);
        double psnr = std::max(Psnr(frames[2 * i], expected), Psnr(frames[2 * i + 1], expected));
        EXPECT_GE(psnr, kind.minPsnr) << kind.extension << " at " << names[i];
    }
    FreePictureScaler(&scaler);
    ExpectSound(video, Stretches(Slurp(folder.Path("sound.log")), length), kind.extension);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecordDemo,
                         ::testing::Values(DemoKind{"mkv", 99}, DemoKind{"mp4", 28},
                                           DemoKind{"webm", 28}),
                         [](const auto& info) { return std::string(info.param.extension); });

// ---- The demonstration and the ways a recording ends -------------------------------------

class RecordRun : public HeadlessTest {
  protected:
    // kestra --record FILE [options] args, in the test's folder, without an input file.
    ChildResult Record(const std::string& file, std::vector<std::string> args) {
        std::vector<std::string> argv = {KESTRA_BIN, "--record", file};
        argv.insert(argv.end(), args.begin(), args.end());
        ChildOptions options;
        options.folder = dir;
        options.seconds = 120;
        return RunChild(argv, options);
    }
    void WriteShow() {
        Write("SHOW.CFG", "ONE\r\nTWO\r\nTHREE\r\n");
        const char* colours[] = {"1", "2", "4"};
        const char* names[] = {"ONE", "TWO", "THREE"};
        const char* tones[] = {"S440 200", "S660 200", "S880 200"};
        for (int i = 0; i < 3; ++i)
            Write(names[i], Script({"m16", (std::string("O") + colours[i]).c_str(), "RF0 0 639 349",
                                    tones[i]}));
    }
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != "bin" && e.path().filename() != "shots")
                names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(RecordRun, WithoutInputTheListPlaysOnceAsTheDemonstrationAndBackToScreenOne) {
    WriteShow();
    ChildResult r = Record("demo.mkv", {"--auto", "2", "SHOW.CFG"});
    ASSERT_EQ(r.status, 0) << r.err;
    DecodedVideo video = DecodeVideo(Path("demo.mkv"), {});
    ASSERT_TRUE(video.ok) << video.error;
    std::vector<std::string> titles;
    for (const auto& c : video.chapters)
        titles.push_back(c.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"ONE", "TWO", "THREE", "ONE"}));
    // Each screen stays its two seconds (100 polls of the automatic mode, 19 ms each).
    for (size_t i = 1; i < video.chapters.size(); ++i)
        EXPECT_NEAR(video.chapters[i].startMs - video.chapters[i - 1].startMs, 2100, 150);
    int64_t length = RecordedMs(r.err);
    EXPECT_NEAR(length - video.chapters.back().startMs, 2100, 150);
    // Each screen's tone at its start, silence after it.
    for (size_t i = 0; i < 4; ++i) {
        size_t from = static_cast<size_t>(video.chapters[i].startMs + 20) * 48;
        double hz = std::vector<double>{440, 660, 880, 440}[i];
        EXPECT_NEAR(ToneAmplitudeAt(video.samples, from, from + 48 * 150, hz), Fundamental,
                    Fundamental * 0.1);
        EXPECT_LT(Rms(video.samples, from + 48 * 300, from + 48 * 1500), 1e-6);
    }
    EXPECT_FALSE(Exists("resume")); // never quit
}

TEST_F(RecordRun, DurationEndsTheRecordingEarly) {
    WriteShow();
    ChildResult r = Record("short.mp4", {"--duration", "3", "SHOW.CFG"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(RecordedMs(r.err), 3000);
    EXPECT_NEAR(ProbedMs(Path("short.mp4")), 3000, 30);
}

TEST_F(RecordRun, AFixedRateGivesAFrameEveryPeriod) {
    WriteShow();
    ChildResult r = Record("fixed.webm", {"--fps", "25", "--duration", "2", "SHOW.CFG"});
    ASSERT_EQ(r.status, 0) << r.err;
    DecodedVideo video = DecodeVideo(Path("fixed.webm"), {});
    ASSERT_TRUE(video.ok) << video.error;
    EXPECT_EQ(video.frameCount, 50);
}

TEST_F(RecordRun, AWrongNameOrFolderIsToldAndLeavesNothing) {
    WriteShow();
    struct Case {
        std::string file, message;
    } cases[] = {
        {"show.avi", "must end in .mp4, .webm or .mkv"},
        {"show", "must end in .mp4, .webm or .mkv"},
        {"missing/show.mp4", "cannot write missing/show.mp4"},
    };
    for (const Case& c : cases) {
        ChildResult r = Record(c.file, {"SHOW.CFG"});
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(Leftovers().size(), 4u); // the list and its three screens
}

TEST_F(RecordRun, InterruptedItLeavesNeitherTheFileNorItsTemporaryName) {
    WriteShow();
    // A long demonstration, stopped as soon as its temporary file is there.
    std::vector<std::string> argv = {KESTRA_BIN, "--record", "long.webm",
                                     "--auto",   "600",      "SHOW.CFG"};
    ChildOptions options;
    options.folder = dir;
    RunningChild child;
    ASSERT_TRUE(StartChild(argv, options, &child));
    bool started = false;
    for (int i = 0; i < 200 && !started; ++i) {
        for (const std::string& name : Leftovers())
            started = started || name.find(".part") != std::string::npos;
        if (!started) usleep(20000);
    }
    ASSERT_TRUE(started);
    usleep(100000);
    kill(child.pid, SIGINT);
    ChildResult r = FinishChild(&child, 30);
    EXPECT_EQ(r.status, 128 + SIGINT);
    EXPECT_EQ(Leftovers().size(), 4u);
}

} // namespace
