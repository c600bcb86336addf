// The PC speaker: a square wave of the tone's frequency through SDL audio in the window;
// headless runs are silent. With --sound-log every change of the speaker is written as a
// line "MS tone HZ" or "MS off", MS being the clock.
#include "host/Bios.h"
#include "host/HostState.h"

#include <SDL.h>
#include <atomic>
#include <cstdio>

namespace {

FILE* SoundLog = nullptr;
uint16_t ToneHz = 0; // 0: silent
uint32_t SilentSince = 0;

std::atomic<uint32_t> AudioHz{0};
SDL_AudioDeviceID AudioDevice = 0;
bool AudioTried = false;
int SampleRate = 44100;
double Phase = 0; // only touched by the audio thread

// Quiet enough not to startle: the real speaker was not loud either.
constexpr int16_t Amplitude = 4000;

void FillAudio(void*, Uint8* stream, int length) {
    auto* samples = reinterpret_cast<int16_t*>(stream);
    int count = length / 2;
    uint32_t hz = AudioHz.load();
    // Tones above half the sample rate cannot be played; the speaker is silent for them.
    if (hz == 0 || hz * 2 >= static_cast<uint32_t>(SampleRate)) {
        for (int i = 0; i < count; ++i)
            samples[i] = 0;
        Phase = 0;
        return;
    }
    double step = static_cast<double>(hz) / SampleRate;
    for (int i = 0; i < count; ++i) {
        samples[i] = Phase < 0.5 ? Amplitude : -Amplitude;
        Phase += step;
        if (Phase >= 1) Phase -= 1;
    }
}

void OpenAudio() {
    AudioTried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return; // no sound device: stay silent
    SDL_AudioSpec want{}, have{};
    want.freq = SampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = FillAudio;
    AudioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (AudioDevice == 0) return;
    SampleRate = have.freq;
    SDL_PauseAudioDevice(AudioDevice, 0);
}

// A silent device still wakes its thread for every buffer (about 90 times a second);
// after a while without a tone it is closed, and opened again for the next one.
constexpr uint32_t CloseAfterSilenceMs = 3000;

void CloseAudio() {
    if (AudioDevice) SDL_CloseAudioDevice(AudioDevice);
    AudioDevice = 0;
    AudioTried = false;
}

void Change(uint16_t hz) {
    if (hz == ToneHz) return;
    ToneHz = hz;
    if (hz == 0) SilentSince = SDL_GetTicks();
    if (SoundLog) {
        if (hz)
            fprintf(SoundLog, "%u tone %u\n", ClockMs(), hz);
        else
            fprintf(SoundLog, "%u off\n", ClockMs());
        fflush(SoundLog);
    }
    if (Options.headless) return;
    if (!AudioTried && hz != 0) OpenAudio();
    AudioHz.store(hz);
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

void SpeakerRest() {
    if (AudioDevice && ToneHz == 0 && SDL_GetTicks() - SilentSince >= CloseAfterSilenceMs)
        CloseAudio();
}

void SpeakerShutdown() {
    Change(0);
    CloseAudio();
    if (SoundLog) fclose(SoundLog);
    SoundLog = nullptr;
}
