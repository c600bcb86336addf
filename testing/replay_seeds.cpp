// The seed replay of a fuzz target: its LLVMFuzzerTestOneInput called once with each file of
// the folders given, in name order, by an ordinary build (no libFuzzer). A crash or a
// sanitizer report ends the run with the name of the file on standard error.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED-FOLDER...\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<fs::path> seeds;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        for (const fs::directory_entry& e : fs::directory_iterator(argv[i], error))
            if (e.is_regular_file()) seeds.push_back(e.path());
        if (error) {
            std::fprintf(stderr, "cannot read %s: %s\n", argv[i], error.message().c_str());
            return 2;
        }
    }
    std::sort(seeds.begin(), seeds.end());
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds\n");
        return 2;
    }
    for (const fs::path& seed : seeds) {
        std::fprintf(stderr, "%s\n", seed.c_str());
        std::ifstream file(seed, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    // stdout may be taken over by the target: the verdict goes to stderr.
    std::fprintf(stderr, "%zu passed, 0 failed\n", seeds.size());
    return 0;
}
