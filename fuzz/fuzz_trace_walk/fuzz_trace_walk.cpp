// Fuzzing the export's walk against the interpreter: any bytes as three screen files (A,
// then B and C after lines made of "#"), played by the kestra program headless with a
// trace and a key for every request (RunInput); every target a screen's run told or
// took must be one the walk reports, and, for a screen the run went through, every target
// the walk reports must be one the run told.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "TraceCheck.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempFolder folder;
    static bool entered = (folder.Enter(), true);
    (void)entered;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const char* const names[] = {"A", "B", "C"};
    for (const char* name : names) {
        size_t end = bytes.find("\n#\n");
        WriteFile(folder.Path(name), bytes.substr(0, end));
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 3);
    }
    WriteFile(folder.Path("input.txt"), RunInput());
    std::remove(folder.Path("trace.txt").c_str());

    ChildOptions run;
    run.folder = folder.Path();
    run.seconds = 10;
    ChildResult r = RunChild(
        {KESTRA_BIN, "--headless", "--input", "input.txt", "--trace", "trace.txt", "--", "A"}, run);
    std::vector<ScreenTrace> screens = ParseTrace(ReadFile(folder.Path("trace.txt")));
    if (r.timedOut) {
        // Includes that go round for ever end only by the guard of a headless run, after
        // ten minutes of its work: the walk must have found them so.
        if (!screens.empty() && WalkFindsEndless(screens.back().name)) return 0;
        std::fprintf(stderr, "kestra did not end\n");
        std::abort();
    }
    // A run whose input ended stopped inside its last screen, where "l" may replay lines
    // from wherever its buffer began: that screen is not held to the walk.
    size_t held = r.status == 0 || screens.empty() ? screens.size() : screens.size() - 1;
    for (size_t i = 0; i < held; i++) {
        std::string wrong = WalkDisagrees(screens[i], true);
        if (wrong.empty()) continue;
        std::fprintf(stderr, "%s", wrong.c_str());
        std::abort();
    }
    return 0;
}
