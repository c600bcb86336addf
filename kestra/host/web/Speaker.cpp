// The PC speaker in a web page: a square wave of the tone's frequency through Web Audio
// (the page's oscillator, see web/player.js); headless runs are silent. With --sound-log
// every change of the speaker is written as a line "MS tone HZ" or "MS off", MS being the
// clock, as in the native program.
#include "host/Bios.h"
#include "host/HostState.h"

#include <cstdio>
#include <emscripten.h>

namespace {

FILE* SoundLog = nullptr;
uint16_t ToneHz = 0; // 0: silent

EM_JS(void, PlayTone, (int hz), {
    if (Module.kestraTone) Module.kestraTone(hz);
});

void Change(uint16_t hz) {
    if (hz == ToneHz) return;
    ToneHz = hz;
    if (SoundLog) {
        if (hz)
            fprintf(SoundLog, "%u tone %u\n", ClockMs(), hz);
        else
            fprintf(SoundLog, "%u off\n", ClockMs());
        fflush(SoundLog);
    }
    if (Options.headless) return;
    PlayTone(hz);
}

} // namespace

bool OpenSoundLog(const char* path) {
    SoundLog = fopen(path, "w");
    if (!SoundLog) {
        fprintf(stderr, "kestra: cannot write the sound log %s\n", path);
        return false;
    }
    return true;
}

void Sound(uint16_t hz) {
    Change(hz);
}

void NoSound() {
    Change(0);
}

void SpeakerShutdown() {
    Change(0);
    if (SoundLog) fclose(SoundLog);
    SoundLog = nullptr;
}
