/*
 * Frame times and sound samples are worked out from state the caller keeps between calls, so calls
 * must follow the clock's order.
 */
#include "host/record/Pacing.h"

int DisplayPeriodMs(int height) {
    return height >= 480 ? 1000 / 60 : 1000 / 70;
}

int64_t PacedFrameTime(FramePacer* pacer, int64_t from, int64_t ms) {
    if (ms <= 0) return -1;
    int64_t due = pacer->lastFrameMs + pacer->periodMs;
    int64_t at = from >= due ? from : due;
    // The end is exclusive: after a frame at 100 with period 14, a picture from 105 gets -1 for 9
    // ms, 114 for 10.
    if (at >= from + ms) return -1;
    pacer->lastFrameMs = at;
    return at;
}

void AppendTone(SquareWave* wave, uint32_t hz, uint32_t ms, std::vector<int16_t>* samples) {
    // An unchanged hz keeps the position, so a tone split over calls continues its wave unbroken.
    if (hz != wave->hz) {
        wave->hz = hz;
        wave->position = 0;
    }
    uint64_t count = static_cast<uint64_t>(ms) * SamplesPerMs;
    bool audible = hz > 0 && hz * 2 < SampleRate;
    for (uint64_t i = 0; i < count; ++i, ++wave->position) {
        // Half periods counted exactly: sample n lies in half period n * 2hz / rate.
        uint64_t half = wave->position * 2 * hz / SampleRate;
        // At 1000 Hz the sign flips every 24 samples.
        samples->push_back(!audible ? 0 : half % 2 == 0 ? ToneAmplitude : -ToneAmplitude);
    }
}
