// The tests' way back from a video file, through the same FFmpeg libraries that wrote it:
// the frames on view at given times, the sound as samples, the chapters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedVideo {
    bool ok = false;
    std::string error;
    int width = 0, height = 0;
    // For each time asked for, the frame on view then (the last one that starts at or
    // before it), RGB 3 bytes a pixel.
    std::vector<std::vector<uint8_t>> frames;
    int64_t frameCount = 0;
    // The sound, mono at 48 kHz from time 0, full scale 1.
    std::vector<float> samples;
    struct Chapter {
        std::string title;
        int64_t startMs;
    };
    std::vector<Chapter> chapters;
};

DecodedVideo DecodeVideo(const std::string& path, const std::vector<int64_t>& frameTimesMs);
