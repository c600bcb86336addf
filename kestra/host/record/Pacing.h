// When the video takes a frame and what its sound is: plain rules over the virtual clock,
// apart from the encoding (VideoFile.h) and the host (Recorder.cpp), so that tests can
// hold them to their promises.
#pragma once

#include <cstdint>
#include <vector>

// The time of one refresh of the monitor in a mode, in whole milliseconds (rounded down,
// so that no picture that stayed for a refresh is lost): 60 Hz from 480 rows on, 70 Hz
// below (the VGA card's rate for its 200-, 350- and 400-line modes).
int DisplayPeriodMs(int height);

// A variable frame rate: a picture gets a frame at the moment it comes on view, unless the
// last frame is less than a display period old; then the picture on view when that period
// ends gets the frame, at that moment. Every picture that stays for a display period
// gets its frame, and a fast animation is sampled like a monitor would show it.
struct FramePacer {
    int periodMs = 14;
    int64_t lastFrameMs = -1000000;
};
// A picture unlike the last frame's is on view from `from` for ms milliseconds: the time
// of its frame, or -1 when none is due in that time (it may be replaced before).
int64_t PacedFrameTime(FramePacer* pacer, int64_t from, int64_t ms);

// The speaker's square wave at 48 kHz: each millisecond of the clock is 48 samples; a tone
// starts at the top of its wave whenever its frequency changes from silence or another.
constexpr int SampleRate = 48000;
constexpr int SamplesPerMs = SampleRate / 1000;
// As loud as the window's speaker, far from full scale: the real one was not loud.
constexpr int16_t ToneAmplitude = 4000;
struct SquareWave {
    uint32_t hz = 0;
    uint64_t position = 0; // samples since the tone began
};
// Appends ms milliseconds of the tone hz (0: silence; above half the sample rate the
// speaker cannot be heard either).
void AppendTone(SquareWave* wave, uint32_t hz, uint32_t ms, std::vector<int16_t>* samples);
