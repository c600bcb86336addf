// Running one screen headless for its picture. The request-for-input hook takes the
// picture at the screen's first request and then ends the screen: the script is finished
// where it stands, and every later request is answered at once (Esc on every other one,
// so that a wait for released buttons also ends), so each screen runs in bounded time. A
// screen that waits longer than a headless run waits for input is pictured when its waits
// run out.
#include "export/Pictures.h"

#include <algorithm>
#include <png.h>

#include "engine/Launcher.h"
#include "engine/Screens.h"
#include "engine/Script.h"
#include "graphics/Kit.h"
#include "graphics/Screen.h"
#include "host/Bios.h"
#include "host/Host.h"
#include "ui/Fonts.h"
#include "ui/Input.h"
#include "ui/Memory.h"
#include "ui/SharedState.h"
#include "ui/Video.h"

namespace {

int16_t FirstMode = 16;
ScreenPicture* Taking = nullptr;
bool PictureTaken = false;
bool AnswerWithEsc = false;

// The visible page through the palette at the mode's resolution, then at 4:3 as the
// window shows it: at least 640 x 480, and at least as wide as the mode.
ScreenPicture CaptureScreen() {
    ScreenPicture raw;
    raw.width = ScreenWidth();
    raw.height = ScreenHeight();
    raw.columns = GetMaxX() + 1;
    raw.rows = GetMaxY() + 1;
    raw.mode = VideoMode;
    if (raw.width <= 0 || raw.height <= 0) return raw;
    uint8_t palette[768];
    ScreenPalette(palette);
    const uint8_t* pixels = ScreenPixels();
    size_t n = static_cast<size_t>(raw.width) * raw.height;
    raw.rgb.resize(n * 3);
    for (size_t i = 0; i < n; i++)
        for (int c = 0; c < 3; c++)
            raw.rgb[i * 3 + c] = palette[pixels[i] * 3 + c];
    int w = std::max(640, (raw.width + 3) / 4 * 4);
    return ScalePicture(raw, w, w * 3 / 4);
}

// Takes the picture, once, and ends the screen where it stands: nothing more of its file
// is read, no include is resumed.
void TakePictureAndEnd(bool atRequest) {
    if (PictureTaken) return;
    *Taking = CaptureScreen();
    Taking->waited = atRequest;
    Taking->waitsRanOut = !atRequest;
    PictureTaken = true;
    BytesLeft = 0;
    ReturnScreen.Clear();
    LinkTaken = true;
}

bool AnswerRequest(bool reportKeys) {
    TakePictureAndEnd(true);
    AnswerWithEsc = !AnswerWithEsc;
    if (AnswerWithEsc) {
        LastKey = 27;
        LastKeyKind = KeyKindChar;
        if (reportKeys) CancelPressed = true;
    }
    return true;
}

// A screen whose waits add up past what a headless run waits for input is pictured then,
// and the export goes on with the next.
bool WaitsRanOut() {
    TakePictureAndEnd(false);
    return true;
}

// Weights of the source cells that output cell i of n covers, over a source of m cells.
struct Span {
    int first, last;
    double firstWeight, lastWeight; // the cells between count whole
};

std::vector<Span> Spans(int m, int n) {
    std::vector<Span> spans(n);
    for (int i = 0; i < n; i++) {
        double a = static_cast<double>(i) * m / n, b = static_cast<double>(i + 1) * m / n;
        Span& s = spans[i];
        s.first = static_cast<int>(a);
        s.last = std::min(m - 1, static_cast<int>(b - 1e-9));
        s.firstWeight = std::min(b, s.first + 1.0) - a;
        s.lastWeight = s.last > s.first ? b - s.last : 0;
    }
    return spans;
}

} // namespace

bool PrepareScreenRuns() {
    InstallOutOfMemoryHandler();
    InitUserInterface();
    ProgramStartsBlocked = true;
    for (int16_t mode : {16, 6, 11})
        if (SetupVideoMode(mode)) {
            FirstMode = mode;
            return true;
        }
    return false;
}

int16_t StartingMode() {
    return FirstMode;
}

ScreenPicture ScalePicture(const ScreenPicture& picture, int w, int h) {
    ScreenPicture scaled = picture;
    scaled.width = w;
    scaled.height = h;
    scaled.rgb.assign(static_cast<size_t>(w) * h * 3, 0);
    if (picture.width <= 0 || picture.height <= 0) return scaled;
    std::vector<Span> xs = Spans(picture.width, w), ys = Spans(picture.height, h);
    double area = static_cast<double>(picture.width) / w * picture.height / h;
    for (int y = 0; y < h; y++) {
        const Span& sy = ys[y];
        for (int x = 0; x < w; x++) {
            const Span& sx = xs[x];
            double sum[3] = {0, 0, 0};
            for (int j = sy.first; j <= sy.last; j++) {
                double wy = j == sy.first ? sy.firstWeight : j == sy.last ? sy.lastWeight : 1;
                for (int i = sx.first; i <= sx.last; i++) {
                    double wx = i == sx.first ? sx.firstWeight : i == sx.last ? sx.lastWeight : 1;
                    const uint8_t* p =
                        &picture.rgb[(static_cast<size_t>(j) * picture.width + i) * 3];
                    for (int c = 0; c < 3; c++)
                        sum[c] += p[c] * wx * wy;
                }
            }
            uint8_t* q = &scaled.rgb[(static_cast<size_t>(y) * w + x) * 3];
            for (int c = 0; c < 3; c++)
                q[c] = static_cast<uint8_t>(std::clamp(sum[c] / area + 0.5, 0.0, 255.0));
        }
    }
    return scaled;
}

ScreenPicture TakeScreenPicture(std::string_view name, int16_t mode) {
    // Each screen is a run of its own, from the mode it is shown in and an erased screen.
    RestartHeadlessClock();
    SetupVideoMode(mode);
    AutoMode = false;
    KeepScreen = false;
    SelectPressed = CancelPressed = MiddlePressed = false;
    LastKey = NoKey;
    LastKeyKind = KeyKindNone;
    HidePointer();
    ErasePage();
    ScreenName = name;

    ScreenPicture picture;
    Taking = &picture;
    PictureTaken = false;
    AnswerWithEsc = false;
    InputRequestHook = AnswerRequest;
    InputEndedHook = WaitsRanOut;
    ShowScreen("");
    if (!PictureTaken) picture = CaptureScreen();
    InputRequestHook = nullptr;
    InputEndedHook = nullptr;
    Taking = nullptr;
    CloseScript();
    FreeFonts();
    NoSound();
    return picture;
}

ScreenPicture ErasedPicture(int16_t mode) {
    RestartHeadlessClock();
    SetupVideoMode(mode);
    ErasePage();
    return CaptureScreen();
}

namespace {

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

void NoFlush(png_structp) {}

} // namespace

// Pictures of screens are large areas of few colours: the "sub" filter and quick
// compression make them nearly as small as the thorough settings do, several times
// faster. libpng reports errors by longjmp, so nothing here changes after the setjmp.
std::vector<uint8_t> EncodePng(const ScreenPicture& picture) {
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return bytes;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::vector<uint8_t>();
    }
    png_set_write_fn(png, &bytes, AppendPngBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; y++)
        png_write_row(png, &picture.rgb[static_cast<size_t>(y) * picture.width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}
