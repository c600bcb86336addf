// A video file with sound written through FFmpeg's libraries. The kind follows the file's
// extension:
//   .mp4   H.264 (yuv420p) and AAC: plays in every browser, player and video site.
//   .webm  VP9 (yuv420p) and Opus: the open formats of the web.
//   .mkv   FFV1 (RGB) and FLAC, both lossless: for archives. FFV1 rather than
//          lossless H.264: it keeps the RGB pixels themselves (no conversion to YUV, which
//          loses colour even at H.264's lossless setting), every frame stands alone (a
//          cut or a seek lands exactly), and it is the format archives keep video in.
// The file is written under a temporary name in the same folder and renamed to its own
// when complete, so that nothing half-written ever carries the real name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VideoFile;

struct VideoSettings {
    std::string path;
    int width = 1280, height = 960;
    int fps = 0; // 0: timestamps in milliseconds, a frame whenever one is given
};

// The kind of video a file name asks for ("mp4", "webm", "mkv"), or "" when its extension
// is none of them (compared without regard to case).
std::string VideoKindOf(const std::string& path);

// Creates the temporary file and sets up the encoders. Null with error set when the kind is
// unknown or the file cannot be written.
VideoFile* OpenVideoFile(const VideoSettings& settings, std::string* error);
// The temporary name the file is written under until it is complete.
const std::string& VideoTemporaryPath(const VideoFile* video);
// A frame: rgb is width x height (the settings' size) x 3 bytes. at is in milliseconds, or
// the frame's number at a fixed rate; frames come in order of time.
bool AddVideoFrame(VideoFile* video, const std::vector<uint8_t>& rgb, int64_t at);
// Sound at 48 kHz, mono, following what came before.
bool AddSamples(VideoFile* video, const std::vector<int16_t>& samples);
// A chapter starting at ms, named (containers that keep chapters: .mkv and .webm).
void AddChapter(VideoFile* video, const std::string& name, int64_t ms);
// Ends the video at endMs (the last frame stays until then), writes the rest and renames
// the file to its own name. False with error set; the temporary file is gone either way.
bool FinishVideoFile(VideoFile* video, int64_t endMs, std::string* error);
// Drops the file: nothing stays behind.
void AbandonVideoFile(VideoFile* video);
