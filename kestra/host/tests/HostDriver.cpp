// A small program on the host layer and the kit for the host's tests. It takes the host
// options like kestra, then a scenario name:
//   trace [MODE]  polls like kestra's input service and prints every key and every change
//                 of the mouse state with the clock; some keys make it act (below)
//   flush         one KeyPressed, then ClearKeyboardBuffer, then reads keys with ReadKey
//   delays [N]    waits 1000 ms N times (for ever without N), then prints the keys it reads
//   lines [N]     as delays, with an executed script line (ChargeScriptLine) for each wait
//   starts [N]    the same with a screen start (ChargeScreenStart)
//   show MODE MS  draws a test picture in MODE and polls until the clock passes MS,
//                 printing keys and mouse changes; w moves the mouse to (100, 50)
//   args          prints the program's arguments
// Keys that act in trace: f fills the screen with the next colour, m shows and h hides
// the mouse pointer, d waits 250 ms, s sounds 440 Hz, n silences, c empties the buffer,
// q ends the program.
// At its end (also the end through HostExit) it prints "end CLOCK".
#include "graphics/Kit.h"
#include "host/Bios.h"
#include "host/Host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void PrintEnd() {
    printf("end %u\n", ClockMs());
}

void Act(uint8_t key) {
    static int16_t colour = 0;
    switch (key) {
    case 'f':
        SetColor(++colour);
        FillRect(0, GetMaxX(), 0, GetMaxY());
        break;
    case 'm': MouseShowCursor(1); break;
    case 'h': MouseShowCursor(0); break;
    case 'd': Delay(250); break;
    case 's': Sound(440); break;
    case 'n': NoSound(); break;
    case 'c': ClearKeyboardBuffer(); break;
    case 'q': HostExit(0);
    default: break;
    }
}

[[noreturn]] void Trace(int16_t mode) {
    SetVideoMode(mode);
    int16_t buttons = MouseInit();
    int16_t x = -1, y = -1, b = 0; // the first mouse read is always printed
    printf("mode %d buttons %d svga %d\n", GetVideoMode(), buttons, TestVideoMode(27, 0));
    for (;;) {
        if (KeyPressed()) {
            uint8_t c = ReadKey();
            if (c == 0)
                printf("%u ext %u\n", ClockMs(), ReadKey());
            else
                printf("%u key %u\n", ClockMs(), c);
            Act(c);
        } else if (buttons > 0) {
            int16_t nx, ny, nb;
            MouseGetState(&nx, &ny, &nb);
            if (nx != x || ny != y || nb != b) printf("%u mouse %d %d %d\n", ClockMs(), nx, ny, nb);
            x = nx;
            y = ny;
            b = nb;
        }
    }
}

[[noreturn]] void Flush() {
    SetVideoMode(16);
    printf("pressed %d\n", KeyPressed());
    ClearKeyboardBuffer();
    for (;;) {
        uint8_t c = ReadKey();
        printf("%u read %u\n", ClockMs(), c);
    }
}

// Four quarters in colours 1, 2, 4 and 14 (in mode 19: DACs set to known values).
void DrawTestPicture(int16_t mode) {
    SetVideoMode(mode);
    int16_t colours[4] = {1, 2, 4, 14};
    if (mode == 19) {
        SetDacRgb(200, 63, 0, 0);
        SetDacRgb(201, 0, 63, 0);
        SetDacRgb(202, 0, 0, 63);
        SetDacRgb(203, 63, 63, 0);
        for (int i = 0; i < 4; ++i)
            colours[i] = static_cast<int16_t>(200 + i);
    }
    int16_t mx = GetMaxX(), my = GetMaxY();
    int16_t hx = (mx + 1) / 2, hy = (my + 1) / 2;
    SetColor(colours[0]);
    FillRect(0, hx - 1, 0, hy - 1);
    SetColor(colours[1]);
    FillRect(hx, mx, 0, hy - 1);
    SetColor(colours[2]);
    FillRect(0, hx - 1, hy, my);
    SetColor(colours[3]);
    FillRect(hx, mx, hy, my);
}

// One step of a scenario that works without asking for input.
enum class Step { Delay, Line, ScreenStart };

[[noreturn]] void Work(Step step, const char* count) {
    long n = *count ? atol(count) : -1;
    for (long i = 0; n < 0 || i < n; ++i) {
        if (step == Step::Delay) Delay(1000);
        if (step == Step::Line) ChargeScriptLine(0);
        if (step == Step::ScreenStart) ChargeScreenStart();
    }
    for (;;) {
        uint8_t c = ReadKey();
        printf("%u key %u\n", ClockMs(), c);
    }
}

void Closed() {
    printf("closed\n");
    HostExit(0);
}

// Prints the keys and the changes of the mouse state as they come.
[[noreturn]] void Show(int16_t mode, uint32_t ms) {
    SetWindowCloseHandler(Closed);
    DrawTestPicture(mode);
    int16_t buttons = MouseInit();
    printf("shown\n");
    fflush(stdout);
    int16_t x = -1, y = -1, b = 0;
    while (ClockMs() < ms) {
        if (KeyPressed()) {
            uint8_t c = ReadKey();
            printf("key %u\n", c);
            fflush(stdout);
            if (c == 'w') MouseMoveTo(100, 50);
        } else if (buttons > 0) {
            int16_t nx, ny, nb;
            MouseGetState(&nx, &ny, &nb);
            if (nx != x || ny != y || nb != b) {
                printf("mouse %d %d %d\n", nx, ny, nb);
                fflush(stdout);
            }
            x = nx;
            y = ny;
            b = nb;
        }
    }
    HostExit(0);
}

} // namespace

int main(int argc, char** argv) {
    if (!HostStart(argc, argv)) return 1;
    atexit(PrintEnd);
    const char* scenario = ProgramArg(1);
    if (strcmp(scenario, "trace") == 0)
        Trace(ProgramArgCount() >= 2 ? static_cast<int16_t>(atoi(ProgramArg(2))) : 16);
    if (strcmp(scenario, "flush") == 0) Flush();
    if (strcmp(scenario, "delays") == 0) Work(Step::Delay, ProgramArg(2));
    if (strcmp(scenario, "lines") == 0) Work(Step::Line, ProgramArg(2));
    if (strcmp(scenario, "starts") == 0) Work(Step::ScreenStart, ProgramArg(2));
    if (strcmp(scenario, "show") == 0)
        Show(static_cast<int16_t>(atoi(ProgramArg(2))), static_cast<uint32_t>(atol(ProgramArg(3))));
    if (strcmp(scenario, "args") == 0) {
        printf("%d", ProgramArgCount());
        for (int i = 1; i <= ProgramArgCount(); ++i)
            printf(" [%s]", ProgramArg(i));
        printf(" [%s]\n", ProgramArg(ProgramArgCount() + 1));
        HostExit(0);
    }
    fprintf(stderr, "unknown scenario %s\n", scenario);
    HostExit(2);
}
