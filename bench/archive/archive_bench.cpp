// Packing and extracting about 100 MB of mixed files (text, random bytes, structured
// records, long runs, many small files) with balex and an archive's extractor, against the
// codec's own throughput on the same bytes in memory. The programs run once with plain
// lines and once on a pseudo-terminal, where they draw their screens.
//   ARCHIVE_BENCH_MB=<n> changes the amount; ARCHIVE_BENCH_KEEP=1 keeps the files.
#include "codec/codec.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Measures how fast the codec and the two programs handle one shared set of generated files.
// corpus() builds that set on its first call, on disk for the programs and in memory for the
// codec, and each benchmark reports its uncompressed size as the bytes processed, so the rates
// compare directly. The encoder leaves its streams for the decoders, and balex leaves ARCH.EXE for
// the extraction. Where such a result is absent, the later benchmark makes it before its timed
// loop, so each can run alone.
struct Corpus {
    fs::path dir;
    std::vector<std::string> files; // contents, in name order
    size_t total = 0;
    std::vector<std::string> streams; // the codec's stream of each file
};

// A 32-bit xorshift step that updates the caller's state and returns it: 1 becomes 270369. Zero
// would stay zero for ever, so a seed must not be zero.
uint32_t next_random(uint32_t& x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Draws from 3000 made-up words of 2 to 9 letters, so words repeat as in real text. About one word
// in twelve ends a line, and the end is cut to give exactly n bytes.
std::string make_text(size_t n, uint32_t seed) {
    std::vector<std::string> words;
    uint32_t x = seed;
    for (int i = 0; i < 3000; i++) {
        std::string w;
        for (int k = 2 + next_random(x) % 8; k > 0; k--)
            w += char('a' + next_random(x) % 26);
        words.push_back(w);
    }
    std::string s;
    while (s.size() < n) {
        s += words[next_random(x) % words.size()];
        s += next_random(x) % 12 ? " " : ".\r\n";
    }
    s.resize(n);
    return s;
}

std::string make_random(size_t n, uint32_t seed) {
    std::string s(n, 0);
    uint32_t x = seed;
    for (char& c : s)
        c = char(next_random(x) >> 24);
    return s;
}

// Each record is 49 characters long while id stays below 100000000, so it fits in line and the
// columns repeat at a fixed distance.
std::string make_records(size_t n, uint32_t seed) {
    std::string s;
    uint32_t x = seed;
    char line[96];
    for (unsigned id = 0; s.size() < n; id++) {
        snprintf(line, sizeof line, "%08u;CUSTOMER-%05u;%6u.%02u;2024-%02u-%02u;OK\r\n", id,
                 next_random(x) % 20000, next_random(x) % 100000, next_random(x) % 100,
                 1 + next_random(x) % 12, 1 + next_random(x) % 28);
        s += line;
    }
    s.resize(n);
    return s;
}

// Each run is 1 to 3000 bytes of one value from 0 to 3; neighbours may draw the same value and
// join into a longer run.
std::string make_runs(size_t n, uint32_t seed) {
    std::string s;
    uint32_t x = seed;
    while (s.size() < n)
        s.append(1 + next_random(x) % 3000, char(next_random(x) % 4));
    s.resize(n);
    return s;
}

std::string compress(const std::string& in) {
    engine_sizes sizes;
    engine_plan(0, &sizes);
    static std::vector<uint8_t> block(sizes.preferred * CODEC_UNIT);
    step_area area;
    codec_encoder encoder = {};
    encoder_init(&encoder, 0, block.data(), block.size(), &area);
    std::string out;
    size_t pos = 0;
    int result = STEP_NEED_INPUT;
    for (;;) {
        uint32_t n = 0;
        if (result == STEP_NEED_INPUT) {
            // With an area of 4096 bytes, 10000 bytes of input would go in as 4096, 4096 and 1808;
            // a further request gets n = 0, as nothing remains.
            n = uint32_t(std::min<size_t>(area.size, in.size() - pos));
            memcpy(area.data, in.data() + pos, n);
            pos += n;
        } else if (result == STEP_OUTPUT_READY) {
            out.append(reinterpret_cast<char*>(area.data), area.size);
        }
        result = encoder_step(&encoder, n, &area);
        progress_percent(&encoder.progress);
        if (result == STEP_DONE) return out;
    }
}

// Decodes a stream; with out >= 0 the bytes also go to that file, as an extractor's would.
size_t decompress(const std::string& stream, int fd = -1) {
    engine_sizes sizes;
    // The length is tested first, so a stream shorter than STREAM_CHECK_SIZE never reaches the
    // header check. A result of 0 also stands for a failed write further down.
    if (stream.size() < STREAM_CHECK_SIZE ||
        !decoder_check_header(reinterpret_cast<const uint8_t*>(stream.data()), &sizes))
        return 0;
    static std::vector<uint8_t> block(sizes.preferred * CODEC_UNIT);
    step_area area;
    codec_decoder decoder = {};
    decoder_init(&decoder, reinterpret_cast<const uint8_t*>(stream.data()), block.data(),
                 block.size(), &area);
    // decoder_init was handed the start of the stream directly, so feeding begins behind the first
    // STREAM_CHECK_SIZE bytes.
    size_t pos = STREAM_CHECK_SIZE, out = 0;
    uint16_t crc = 0;
    int result = STEP_NEED_INPUT;
    for (;;) {
        uint32_t n = 0;
        if (result == STEP_NEED_INPUT) {
            n = uint32_t(std::min<size_t>(area.size, stream.size() - pos));
            memcpy(area.data, stream.data() + pos, n);
            pos += n;
        } else if (result == STEP_OUTPUT_READY) {
            crc = crc16_update(area.data, area.size, crc);
            if (fd >= 0 && write(fd, area.data, area.size) != ssize_t(area.size)) return 0;
            out += area.size;
        }
        result = decoder_step(&decoder, n, &area);
        progress_percent(&decoder.progress);
        // crc & 0 adds nothing, so the result is the byte count alone; the checksum is compared
        // with nothing.
        if (result == STEP_DONE) return out + (crc & 0);
    }
}

Corpus& corpus() {
    static Corpus c = [] {
        Corpus c;
        const char* mb = getenv("ARCHIVE_BENCH_MB");
        size_t total = size_t(mb ? atoi(mb) : 100) << 20;
        c.dir = fs::temp_directory_path() / ("archive_bench." + std::to_string(getpid()));
        fs::create_directories(c.dir / "src");
        // Shares: 40 % text, 20 % records, 20 % random, 10 % runs, 10 % small files.
        struct Part {
            double share;
            int count;
            std::string (*make)(size_t, uint32_t);
        } parts[] = {{0.40, 4, make_text},
                     {0.20, 2, make_records},
                     {0.20, 2, make_random},
                     {0.10, 1, make_runs},
                     {0.10, 200, make_text}};
        // Runs on across the parts, so the 209 files get the names F0000.DAT to F0208.DAT and the
        // seeds 1 to 209. The leading zeros keep name order and creation order the same.
        int index = 0;
        for (const Part& p : parts)
            for (int i = 0; i < p.count; i++) {
                // At 100 MB each of the 200 small files gets 0.10 * 104857600 / 200 = 52428 bytes,
                // the fraction dropped, so c.total sums the real sizes instead of taking total.
                std::string data = p.make(size_t(double(total) * p.share / p.count), 1 + index);
                char name[16];
                snprintf(name, sizeof name, "F%04d.DAT", index++);
                std::ofstream(c.dir / "src" / name, std::ios::binary) << data;
                c.total += data.size();
                c.files.push_back(std::move(data));
            }
        return c;
    }();
    return c;
}

// Runs argv in dir with stdin from answers and stdout thrown away.
int run_plain(const std::vector<std::string>& argv, const fs::path& dir, const char* answers) {
    // The pipeline's status is that of its last command, the program, so 0 means it succeeded.
    // answers is printf's format inside single quotes, so it must hold no quote or percent sign.
    std::string cmd = "cd '" + dir.string() + "' && printf '" + answers + "' | ";
    for (const std::string& a : argv)
        cmd += "'" + a + "' ";
    cmd += "> /dev/null";
    return system(cmd.c_str());
}

// Runs argv in dir on a pseudo-terminal of 80 x 25, answering each prompt with its key
// when a word of it is drawn (only the cells that change are drawn, so a text may come in
// pieces), and reads everything drawn as a terminal would.
int run_on_pty(const std::vector<std::string>& argv, const fs::path& dir,
               const std::vector<std::pair<std::string, char>>& prompts) {
    struct winsize ws = {25, 80, 0, 0};
    int master;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
        // The child has the terminal as stdin, stdout and stderr. It leaves with _exit, so the
        // parent's exit handlers and buffered output are not run a second time here.
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    std::string seen;
    size_t next = 0;
    char buf[65536];
    for (;;) {
        ssize_t n = read(master, buf, sizeof buf);
        // On Linux, reading the master fails with EIO once the program's side is closed, so an
        // error is the usual end here.
        if (n <= 0) break;
        seen.append(buf, size_t(n));
        if (next < prompts.size() && seen.find(prompts[next].first) != std::string::npos) {
            if (write(master, &prompts[next].second, 1) != 1) break;
            // Forgets what was drawn so far, so the next prompt's word can match only text read
            // from now on.
            seen.clear();
            next++;
        }
        // Keeps the last 256 bytes, so a word split between two reads is still found.
        if (seen.size() > 4096) seen.erase(0, seen.size() - 256);
    }
    // Closed before the wait: after a failed write the program may still be running, and it then
    // gets a hangup instead of blocking on a terminal nobody reads.
    close(master);
    int status;
    waitpid(pid, &status, 0);
    return status;
}

const std::string balex_path = std::string(BIN_DIR) + "/balex";

void BM_CodecEncode(benchmark::State& state) {
    Corpus& c = corpus();
    for (auto _ : state) {
        c.streams.clear();
        for (const std::string& f : c.files)
            c.streams.push_back(compress(f));
    }
    state.SetBytesProcessed(int64_t(state.iterations() * c.total));
}

void BM_BalexPack(benchmark::State& state) {
    Corpus& c = corpus();
    for (auto _ : state) {
        fs::remove(c.dir / "ARCH.EXE");
        int status = state.range(0)
                         ? run_on_pty({balex_path, "src/*.*", "ARCH"}, c.dir, {{"exit", 'x'}})
                         : run_plain({balex_path, "src/*.*", "ARCH"}, c.dir, "");
        if (status != 0) state.SkipWithError("balex failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * c.total));
    state.counters["archive_MB"] = double(fs::file_size(c.dir / "ARCH.EXE")) / 1048576.0;
}

void BM_CodecDecode(benchmark::State& state) {
    Corpus& c = corpus();
    if (c.streams.empty())
        for (const std::string& f : c.files)
            c.streams.push_back(compress(f));
    for (auto _ : state) {
        size_t out = 0;
        // A stream longer than its file counts as stored: only the file's size is added, so it
        // takes no decoding time but still counts in the rate. One of equal length is decoded.
        for (size_t i = 0; i < c.files.size(); i++)
            // What an extractor does for a stored file is a plain copy.
            out += c.streams[i].size() > c.files[i].size() ? c.files[i].size()
                                                           : decompress(c.streams[i]);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * c.total));
}

// The same decoding with every file written out: the codec's own throughput with the
// extractor's file output.
void BM_CodecDecodeToFiles(benchmark::State& state) {
    Corpus& c = corpus();
    if (c.streams.empty())
        for (const std::string& f : c.files)
            c.streams.push_back(compress(f));
    for (auto _ : state) {
        fs::remove_all(c.dir / "plain");
        fs::create_directories(c.dir / "plain");
        size_t out = 0;
        for (size_t i = 0; i < c.files.size(); i++) {
            std::string name = (c.dir / "plain" / std::to_string(i)).string();
            int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (c.streams[i].size() > c.files[i].size()) {
                const std::string& f = c.files[i];
                // Takes a checksum of the stored bytes, as decompress does in the other branch, so
                // both carry that cost; & 0 keeps it out of the count.
                out += crc16_update(reinterpret_cast<const uint8_t*>(f.data()), f.size(), 0) & 0;
                out += size_t(write(fd, f.data(), f.size()));
            } else {
                out += decompress(c.streams[i], fd);
            }
            close(fd);
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * c.total));
}

void BM_VertoExtract(benchmark::State& state) {
    Corpus& c = corpus();
    if (!fs::exists(c.dir / "ARCH.EXE") &&
        run_plain({balex_path, "src/*.*", "ARCH"}, c.dir, "") != 0)
        state.SkipWithError("balex failed");
    for (auto _ : state) {
        // A file left from the last pass would bring up an overwrite prompt, for which no answer
        // is given below.
        fs::remove_all(c.dir / "out");
        fs::create_directories(c.dir / "out");
        std::string archive = (c.dir / "ARCH.EXE").string();
        int status = state.range(0)
                         ? run_on_pty({archive}, c.dir / "out", {{"expanding", 'y'}, {"exit", 'x'}})
                         : run_plain({archive}, c.dir / "out", "yx");
        if (status != 0) state.SkipWithError("extraction failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * c.total));
}

BENCHMARK(BM_CodecEncode)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
// Argument 0 runs with plain lines, 1 on a pseudo-terminal. The work is done in a child process,
// so the wall clock is measured; this process's own CPU time would miss it.
BENCHMARK(BM_BalexPack)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodecDecode)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodecDecodeToFiles)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VertoExtract)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // Only the variable's presence is tested, so even the value 0 keeps the files. With ec a
    // failed removal is ignored instead of throwing.
    if (!getenv("ARCHIVE_BENCH_KEEP")) fs::remove_all(corpus().dir, ec);
    return 0;
}
