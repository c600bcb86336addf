// The pictures of the export: each screen run headless until its first request for input
// (or its end), taken as the window shows it, at 4:3, and written as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ScreenPicture {
    int width = 0, height = 0; // of rgb, 4:3
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top first
    int columns = 0, rows = 0; // the kit's coordinates in the mode shown (pixels or cells)
    int16_t mode = 0;          // the video mode in force when the picture was taken
    bool waited = false;       // taken at a request for input (else at the screen's end)
    bool waitsRanOut = false;  // taken when the screen had waited a minute without a request
};

// Brings up what a run needs, as start-up does: the user-interface defaults and the first
// graphics mode that can be had. Programs are never started from then on.
bool PrepareScreenRuns();
// The video mode start-up established.
int16_t StartingMode();

// Runs the screen named (ScreenName) in the mode given, from an erased screen, until its
// first request for input or its end, and returns what was on view then.
ScreenPicture TakeScreenPicture(std::string_view name, int16_t mode);
// An erased screen of the mode: for screens that are not run.
ScreenPicture ErasedPicture(int16_t mode);

// The picture brought to w x h, each new pixel the average of the area of the old one it
// covers (sharp pixels, evenly wide lines).
ScreenPicture ScalePicture(const ScreenPicture& picture, int w, int h);

// The PNG file's bytes for the picture.
std::vector<uint8_t> EncodePng(const ScreenPicture& picture);
