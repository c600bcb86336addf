// The speaker's sound device in the window: a square wave of the tone's frequency through
// SDL audio, opened with the first tone and closed again after some seconds of silence.
#include "host/HostState.h"

#include <SDL.h>
#include <atomic>
#include <cstdio>
#include <dlfcn.h>

namespace {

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

// The ALSA library that SDL loads writes its errors on stderr: eight lines when the
// machine has no sound card (a server, a container), which is nothing to report. Its
// error handler is set, in the same library SDL uses, to one that says nothing.
void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(QuietAlsaError);
    // Kept loaded: SDL's use of the library goes on with the handler in place.
}

// No sound device: the speaker stays silent, which --verbose mentions once.
void NoSoundDevice() {
    if (Options.verbose)
        fprintf(stderr, "kestra: no sound device (%s): the speaker stays silent\n", SDL_GetError());
}

void OpenAudio() {
    AudioTried = true;
    static bool silenced = false;
    if (!silenced) SilenceAlsa();
    silenced = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return NoSoundDevice();
    SDL_AudioSpec want{}, have{};
    want.freq = SampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = FillAudio;
    AudioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (AudioDevice == 0) return NoSoundDevice();
    SampleRate = have.freq;
    SDL_PauseAudioDevice(AudioDevice, 0);
}

// A silent device still wakes its thread for every buffer (about 90 times a second);
// after a while without a tone it is closed, and opened again for the next one.
constexpr uint32_t CloseAfterSilenceMs = 3000;

} // namespace

void PlayTone(uint16_t hz) {
    if (hz == 0) SilentSince = SDL_GetTicks();
    if (!AudioTried && hz != 0) OpenAudio();
    AudioHz.store(hz);
}

void CloseSoundDevice() {
    if (AudioDevice) SDL_CloseAudioDevice(AudioDevice);
    AudioDevice = 0;
    AudioTried = false;
}

void SpeakerRest() {
    if (AudioDevice && AudioHz.load() == 0 && SDL_GetTicks() - SilentSince >= CloseAfterSilenceMs)
        CloseSoundDevice();
}
