// The picture of the screen on view (ScreenPicture.cpp) as a PNG file, for `shot` events
// and Ctrl+F5.
#include "host/HostState.h"

#include <cstdio>
#include <png.h>

namespace {

// libpng reports errors by longjmp, so nothing here is changed after the setjmp.
bool WritePng(FILE* file, const std::vector<uint8_t>& rgb, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, &rgb[static_cast<size_t>(y) * width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool WriteScreenPng(const std::string& path) {
    std::vector<uint8_t> rgb;
    int width, height;
    ComposeScreen(&rgb, &width, &height);
    FILE* file = width > 0 && height > 0 ? fopen(path.c_str(), "wb") : nullptr;
    bool written = file && WritePng(file, rgb, width, height);
    if (file && fclose(file) != 0) written = false;
    if (!written) fprintf(stderr, "kestra: cannot write the picture %s\n", path.c_str());
    if (written) RecordShot(path);
    return written;
}
