// Any bytes as an input file, read line by line as a run reads it: parsed or refused,
// never read past, no line kept beyond its bound.
#include "host/InputScript.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ScriptEvent> events;
    std::string error;
    ParseInputScript(std::string_view(reinterpret_cast<const char*>(data), size), &events, &error);
    return 0;
}
