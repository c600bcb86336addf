// Any bytes as an input file: parsed or refused, never read past.
#include "host/InputScript.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ScriptEvent> events;
    std::string error;
    ParseInputScript(std::string_view(reinterpret_cast<const char*>(data), size), &events, &error);
    return 0;
}
