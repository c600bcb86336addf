// The trace of a run (--trace FILE): the lines the engine writes, one per executed script
// line, each written out at once so that the trace of a run that hangs or is ended ends
// with the line it stood at.
#include "host/Bios.h"
#include "host/HostState.h"

#include <cstdio>

namespace {

FILE* TraceFile = nullptr;

} // namespace

bool OpenTrace(const char* path) {
    TraceFile = fopen(path, "w");
    if (!TraceFile) {
        fprintf(stderr, "kestra: cannot write the trace %s\n", path);
        return false;
    }
    setvbuf(TraceFile, nullptr, _IOLBF, 0);
    return true;
}

bool TraceWanted() {
    return TraceFile != nullptr;
}

void WriteTraceLine(std::string_view line) {
    if (!TraceFile) return;
    fwrite(line.data(), 1, line.size(), TraceFile);
    fputc('\n', TraceFile);
}
