// Font files of any content: loading refuses or accepts them, and drawing, measuring and
// freeing an accepted one stay inside the page and the bytes that were read.
#include <cstdio>
#include <string>

#include "graphics/Kit.h"
#include "testing/temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = MakeTempFolder() + "/font.kfn";
    static bool modeSet = false;
    if (!modeSet) {
        SetVideoMode(19);
        modeSet = true;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const int16_t slot = LoadFontFile(path.c_str());
    if (slot > 0) {
        static const char text[] = " !AZaz~\x7f\x05g\x80\x1f\x7f";
        for (int h = -1; h <= 1; ++h) {
            SetFontJustify(h, h);
            MoveTo(int16_t(h * 10), 100);
            DrawFontText(std::string_view(text, sizeof text - 1));
            MoveTo(300, 5);
            DrawFontText("Yy");
        }
        FontTextWidth("Hello");
        FontTextHeight("Yy");
        FreeFont(slot);
    }
    std::remove(path.c_str());
    return 0;
}
