// The input file's `shot` events in a web page: the picture of the screen on view
// (ScreenPicture.cpp) is handed to the page (Module.kestraShot) under its name: there is
// no folder to write PNG files into.
#include "host/HostState.h"

#include <emscripten.h>
#include <string>
#include <vector>

namespace {

EM_JS(void, HandShotToPage, (const char* name, const uint8_t* rgb, int width, int height), {
    if (Module.kestraShot)
        Module.kestraShot(UTF8ToString(name), HEAPU8.slice(rgb, rgb + width * height * 3), width,
                          height);
});

} // namespace

// The shot's name is the file name without its folder and ".png".
bool WriteScreenPng(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
        name.resize(name.size() - 4);
    std::vector<uint8_t> rgb;
    int width, height;
    ComposeScreen(&rgb, &width, &height);
    if (width <= 0 || height <= 0) return false;
    HandShotToPage(name.c_str(), rgb.data(), width, height);
    return true;
}
