// Lines per second of the interpreter on a long drawing script (headless, mode 16), and
// the memory the run adds: the reader keeps one 16 KB buffer whatever the file's length,
// so the resident size must not grow with the script.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/Screens.h"
#include "engine/Script.h"
#include "host/Host.h"
#include "ui/Video.h"

namespace {

// One cycle of drawing commands, as a presentation's shapes screen would have them.
const char* const Cycle[] = {
    "O4",
    "L10 10 600 300",
    "T3",
    "L600 10 10 300",
    "T1",
    "RF100 100 140 130",
    "O14",
    "C320 175 60",
    "E320 175 90 40",
    "R 20 20 620 330",
    "d0 200 639 200 $F0F0",
    "P5 5",
    "B320 175 100 80 30 150",
    "O15",
    "; a comment line between the shapes",
};

std::string WriteScript(long lines) {
    std::string name =
        "/tmp/kestra-bench-" + std::to_string(getpid()) + "-" + std::to_string(lines) + ".scr";
    std::FILE* f = std::fopen(name.c_str(), "wb");
    for (long i = 0; i < lines; i++) {
        std::fputs(Cycle[i % (sizeof Cycle / sizeof Cycle[0])], f);
        std::fputs("\r\n", f);
    }
    std::fclose(f);
    return name;
}

long ResidentKb() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void RunScript(const std::string& name) {
    OpenScript(name);
    while (BytesLeft > 0)
        ExecuteNextLine("");
    CloseScript();
}

void BM_DrawingScript(benchmark::State& state) {
    long lines = state.range(0);
    std::string name = WriteScript(lines);
    RunScript(name); // warm up: the buffer, the page, the caches
    long before = ResidentKb();
    for (auto _ : state)
        RunScript(name);
    long after = ResidentKb();
    std::remove(name.c_str());
    state.counters["lines_per_s"] =
        benchmark::Counter(double(lines) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["rss_growth_kb"] = double(after - before);
    state.counters["rss_kb"] = double(after);
}
BENCHMARK(BM_DrawingScript)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    char program[] = "bench_interpreter";
    char headless[] = "--headless";
    char* hostArgs[] = {program, headless, nullptr};
    if (!HostStart(2, hostArgs)) return 1;
    SetupVideoMode(16);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
