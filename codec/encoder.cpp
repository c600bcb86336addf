// The encoding engine (being written).
#include "codec/codec.h"

bool engine_plan(unsigned, engine_sizes*) {
    return false;
}
bool encoder_init(unsigned, void*, size_t, step_area*) {
    return false;
}
int encoder_step(uint32_t, step_area*) {
    return STEP_DONE;
}
uint32_t encoder_window() {
    return 0;
}
