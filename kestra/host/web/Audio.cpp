// The speaker's sound device in a web page: a square wave of the tone's frequency through
// Web Audio (the page's oscillator, see web/player.js).
#include "host/HostState.h"

#include <emscripten.h>

namespace {

EM_JS(void, PagePlayTone, (int hz), {
    if (Module.kestraTone) Module.kestraTone(hz);
});

} // namespace

void PlayTone(uint16_t hz) {
    PagePlayTone(hz);
}

// The page's oscillator stays with the page.
void CloseSoundDevice() {}
