// The PC speaker, in every build: the tone it plays, handed to the build's sound device
// (Audio.cpp) outside headless runs, which are silent. With --sound-log every change of
// the speaker is written as a line "MS tone HZ" or "MS off", MS being the clock.
#include "host/Bios.h"
#include "host/HostState.h"

#include <cstdio>

namespace {

FILE* SoundLog = nullptr;
uint16_t ToneHz = 0; // 0: silent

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

// A frequency of 0 has no tone: the speaker stays off.
void Sound(uint16_t hz) {
    Change(hz);
}

void NoSound() {
    Change(0);
}

uint16_t SpeakerTone() {
    return ToneHz;
}

void SpeakerShutdown() {
    Change(0);
    CloseSoundDevice();
    if (SoundLog) fclose(SoundLog);
    SoundLog = nullptr;
}
