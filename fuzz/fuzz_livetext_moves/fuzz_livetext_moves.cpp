// Fuzzing the sliding buffer and the moves of the window: any bytes as lines (the text is
// repeated until the buffer has to slide), plain or scrambled, any window height, and any
// sequence of moves, each followed by the page's rows as the drawing takes them.
#include <cstdint>
#include <cstdio>
#include <string>

#include "livetext/View.h"
#include "testing/temp_folder.h"

namespace {

void TakePage() {
    FitLastPage();
    int32_t q = FirstRowPos();
    for (int row = 0; row < Viewer.Rows; row++)
        TakeRowText(q);
}

} // namespace

// data: the window's rows, the number of moves, the moves, then the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int rows = 1 + data[0] % 40;
    const size_t moves = data[1] % 64;
    if (size < 2 + moves) return 0;
    const std::string pattern(reinterpret_cast<const char*>(data + 2 + moves), size - 2 - moves);
    std::string text = pattern;
    while (!pattern.empty() && text.size() < 30000)
        text += pattern;

    static const std::string path = MakeTempFolder() + "/TEXT";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);

    Viewer = {};
    if (!OpenLiveTextFile(path)) return 0;
    Viewer.Rows = static_cast<int16_t>(rows);
    LoadTextStart();
    TakePage();
    for (size_t i = 0; i < moves; i++) {
        switch (data[2 + i] % 6) {
        case 0: ScrollLineDown(); break;
        case 1: ScrollLineUp(); break;
        case 2: ScrollPageDown(); break;
        case 3: ScrollPageUp(); break;
        case 4: LoadTextStart(); break;
        default: LoadTextEnd(); break;
        }
        TakePage();
    }
    ReleaseLiveText();
    return 0;
}
