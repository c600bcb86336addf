// --record: the headless run written down as it goes. Before the virtual clock moves on,
// the recorder hears for how long: the picture on view and the speaker's tone stay as
// they are for that time, so that time goes into the video as frames (when the picture
// changed, paced by Pacing.h) and into the sound as the tone's square wave. The program
// itself never sees the recording.
#include "host/Host.h"

#include "graphics/Screen.h"
#include "host/HostState.h"
#include "host/record/Pacing.h"
#include "host/record/Scale.h"
#include "host/record/VideoFile.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

struct Recording {
    VideoFile* video = nullptr;
    std::string temporary; // for the signal handler
    int width = 1280, height = 960;
    FramePacer pacer;
    SquareWave wave;
    std::vector<int16_t> samples;
    // The picture of the last frame at the mode's size, and the video's frame of it.
    std::vector<uint8_t> framePicture, picture, scaled;
    int frameW = 0, frameH = 0, pictureW = 0, pictureH = 0;
    uint32_t seenScreen = 0, seenMouse = 0;
    bool composed = false;
    PictureScaler scaler;
    int64_t frames = 0;
    // The demonstration: its screens, and whether it holds the screen shown.
    uint32_t demonstrationScreens = 0;
    bool holding = false;
    std::chrono::steady_clock::time_point lastProgress;
    bool progressShown = false;
    uint32_t endMs = 0; // where --duration ended it, before the clock moved there
};
Recording Rec;

// Ctrl+C and the like end the run at once: the half-written file goes with it.
char TemporaryPath[4096];
void OnSignal(int signal) {
    unlink(TemporaryPath);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

// The screen on view now; true when it differs from the last frame's.
bool PictureChanged() {
    if (!Rec.composed || ScreenChangeCount() != Rec.seenScreen ||
        MouseChangeCount() != Rec.seenMouse) {
        ComposeScreen(&Rec.picture, &Rec.pictureW, &Rec.pictureH);
        Rec.seenScreen = ScreenChangeCount();
        Rec.seenMouse = MouseChangeCount();
        Rec.composed = true;
    }
    return Rec.frames == 0 || Rec.pictureW != Rec.frameW || Rec.pictureH != Rec.frameH ||
           Rec.picture != Rec.framePicture;
}

// A frame of the picture on view; changed: it differs from the last frame's.
bool AddFrame(int64_t at, bool changed) {
    if (changed) {
        Rec.framePicture = Rec.picture;
        Rec.frameW = Rec.pictureW;
        Rec.frameH = Rec.pictureH;
        Rec.pacer.periodMs = DisplayPeriodMs(Rec.pictureH);
        ScalePicture(&Rec.scaler, Rec.picture.data(), Rec.pictureW, Rec.pictureH, Rec.width,
                     Rec.height, &Rec.scaled);
    }
    ++Rec.frames;
    return AddVideoFrame(Rec.video, Rec.scaled, at);
}

// The picture on view from `from` for ms milliseconds: its frames.
bool RecordPicture(uint32_t from, uint32_t ms, bool changed) {
    if (Options.fps) {
        // A fixed rate: frame n shows what is on view at n / fps seconds.
        int64_t first = (static_cast<int64_t>(from) * Options.fps + 999) / 1000;
        int64_t end = (static_cast<int64_t>(from + ms) * Options.fps + 999) / 1000;
        for (int64_t n = first; n < end; ++n)
            if (!AddFrame(n, changed && n == first)) return false;
        return true;
    }
    if (!changed) return true;
    int64_t at = PacedFrameTime(&Rec.pacer, from, ms);
    return at < 0 || AddFrame(at, true);
}

void ShowProgress(uint32_t now, bool last) {
    if (!isatty(STDERR_FILENO)) return;
    auto real = std::chrono::steady_clock::now();
    if (!last && Rec.progressShown && real - Rec.lastProgress < std::chrono::milliseconds(250))
        return;
    Rec.lastProgress = real;
    Rec.progressShown = true;
    uint32_t screens = Rec.demonstrationScreens ? Rec.demonstrationScreens : ScreenStarts();
    fprintf(stderr, "\rkestra: recording %s: %u screens, %u:%02u of video",
            Options.recordFile.c_str(), screens, now / 60000, now / 1000 % 60);
    if (last) fputc('\n', stderr);
    fflush(stderr);
}

bool Failed(const std::string& what) {
    fprintf(stderr, "%skestra: %s\n", Rec.progressShown ? "\n" : "", what.c_str());
    return false;
}

} // namespace

bool StartRecording() {
    if (Options.recordFile.empty()) return true;
    if (Options.videoWidth) {
        Rec.width = Options.videoWidth;
        Rec.height = Options.videoHeight;
    }
    VideoSettings settings;
    settings.path = Options.recordFile;
    settings.width = Rec.width;
    settings.height = Rec.height;
    settings.fps = Options.fps;
    std::string error;
    Rec.video = OpenVideoFile(settings, &error);
    if (!Rec.video) return Failed(error);
    Rec.temporary = VideoTemporaryPath(Rec.video);
    snprintf(TemporaryPath, sizeof TemporaryPath, "%s", Rec.temporary.c_str());
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        std::signal(s, OnSignal);
    return true;
}

void RecordClockStep(uint32_t ms) {
    if (!Rec.video) return;
    uint32_t from = VirtualClockMs();
    bool ends = Options.durationMs && from + ms >= Options.durationMs;
    if (ends) ms = from < Options.durationMs ? Options.durationMs - from : 0;
    Rec.samples.clear();
    AppendTone(&Rec.wave, SpeakerTone(), ms, &Rec.samples);
    bool changed = PictureChanged();
    if (!AddSamples(Rec.video, Rec.samples) || !RecordPicture(from, ms, changed)) HostExit(1);
    // The demonstration stands in for the viewer's input while it moves on: a screen that
    // changes its picture or is held for its time does not end the run.
    if (Rec.demonstrationScreens && (changed || Rec.holding)) RestartInputGuards();
    ShowProgress(from + ms, false);
    if (ends) {
        Rec.endMs = from + ms;
        HostExit(0);
    }
}

void RecordShot(const std::string& path) {
    if (!Rec.video) return;
    size_t slash = path.rfind('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.size() > 4) name.resize(name.size() - 4); // ".png"
    AddChapter(Rec.video, name, VirtualClockMs());
}

bool FinishRecording(bool keep) {
    if (!Rec.video) return true;
    VideoFile* video = Rec.video;
    Rec.video = nullptr;
    if (!keep) {
        AbandonVideoFile(video);
        return true;
    }
    uint32_t end = Rec.endMs ? Rec.endMs : VirtualClockMs();
    // A run that ended before its clock moved still shows what it drew.
    Rec.video = video;
    if (Rec.frames == 0) AddFrame(0, PictureChanged());
    Rec.video = nullptr;
    std::string error;
    bool ok = FinishVideoFile(video, end, &error);
    FreePictureScaler(&Rec.scaler);
    if (!ok) return Failed(error);
    ShowProgress(end, true);
    fprintf(stderr, "kestra: recorded %u.%03u s of video into %s\n", end / 1000, end % 1000,
            Options.recordFile.c_str());
    return true;
}

// As long as the automatic mode's own default.
constexpr int32_t DefaultDemonstrationSeconds = 15;

int32_t HostDemonstrationSeconds() {
    if (Options.recordFile.empty() || !Options.inputFile.empty()) return -1;
    return Options.autoSeconds >= 0 ? Options.autoSeconds : DefaultDemonstrationSeconds;
}

void HostDemonstrationScreen(const char* name) {
    ++Rec.demonstrationScreens;
    Rec.holding = false;
    RestartInputGuards();
    if (Rec.video) AddChapter(Rec.video, name, VirtualClockMs());
}

void HostDemonstrationHold() {
    Rec.holding = true;
}
