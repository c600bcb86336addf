// codec encode IN OUT / codec decode IN OUT: the archives' compressed stream on raw files,
// driving the engines' step interfaces in chunks.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "codec/codec.h"
#include "suite_version.h"

namespace {

enum { STREAM_BUFFER = 256 * 1024 };

// Closes whatever is still open on each way out of main. A copy would close the same streams
// twice, so it is passed by reference.
struct files {
    FILE* in = nullptr;
    FILE* out = nullptr;
    const char* in_name;
    const char* out_name;
    ~files() {
        if (in) fclose(in);
        if (out) fclose(out);
    }
};

// Reads errno, so call it straight after the failing call, before anything else can change it. The
// 1 is the exit status, so callers can return the call itself.
int fail(const char* what, const char* name) {
    fprintf(stderr, "codec: %s %s: %s\n", what, name, strerror(errno));
    return 1;
}

// For failures that errno knows nothing about, such as a damaged stream.
int fail_plain(const char* message, const char* name) {
    fprintf(stderr, "codec: %s: %s\n", name, message);
    return 1;
}

bool write_all(files& f, const step_area& area) {
    return area.size == 0 || fwrite(area.data, 1, area.size, f.out) == area.size;
}

void report(const char* name, long long from, long long to, bool ratio) {
    // The ratio is the output as a share of the input: 1000 -> 250 prints 25.0%. An empty input
    // prints 0.0 instead of dividing by zero.
    if (ratio)
        printf("%s: %lld -> %lld bytes (%.1f%%)\n", name, from, to, from ? 100.0 * to / from : 0.0);
    else
        printf("%s: %lld -> %lld bytes\n", name, from, to);
}

// Feeds an engine (step: its step call) from IN and writes what it hands back to OUT until
// it is done; the byte counts grow by what was read and written. 0, or the status after a
// message.
template <typename Step>
int run_steps(files& f, Step step, step_area* area, long long* read_total, long long* written) {
    // The area serves both directions: before a read it says where input goes and how much fits,
    // and after STEP_OUTPUT_READY it holds the bytes to write. The engine may change it at each
    // step, so it is looked at afresh every time.
    uint32_t n = uint32_t(fread(area->data, 1, area->size, f.in));
    for (;;) {
        // Checked at the top so that one test covers both the first read and the reads at the
        // loop's end. At the end of the file the read gives 0 without an error, and that 0 goes to
        // the engine.
        if (ferror(f.in)) return fail("cannot read", f.in_name);
        *read_total += n;
        int r = step(n, area);
        // The bytes have been handed over; a step that follows an output step must not count them
        // again.
        n = 0;
        if (r == STEP_DONE) break;
        if (r == STEP_OUTPUT_READY) {
            if (!write_all(f, *area)) return fail("cannot write", f.out_name);
            *written += area->size;
        } else {
            n = uint32_t(fread(area->data, 1, area->size, f.in));
        }
    }
    // Forces buffered bytes out now, so that a full disk is reported here and not after a success
    // line has been printed.
    if (fflush(f.out) != 0 || ferror(f.out)) return fail("cannot write", f.out_name);
    return 0;
}

int encode_file(files& f) {
    engine_sizes sizes;
    engine_plan(0, &sizes);
    // The engine works inside this block, whose size is the plan's unit count times CODEC_UNIT. It
    // has to outlive the last step, as do the encoder and the area.
    std::vector<uint8_t> block(size_t(sizes.fast) * CODEC_UNIT);
    step_area area;
    codec_encoder encoder = {};
    if (!encoder_init(&encoder, 0, block.data(), block.size(), &area))
        return fail_plain("cannot start the encoder", f.in_name);
    long long read_total = 0, written = 0;
    auto step = [&encoder](uint32_t n, step_area* a) { return encoder_step(&encoder, n, a); };
    if (int status = run_steps(f, step, &area, &read_total, &written)) return status;
    report(f.in_name, read_total, written, true);
    return 0;
}

int decode_file(files& f) {
    uint8_t header[STREAM_CHECK_SIZE];
    // The header is read apart from the steps because the size of the decoder's memory comes from
    // it. The steps then go on from the byte after it.
    size_t got = fread(header, 1, sizeof header, f.in);
    if (ferror(f.in)) return fail("cannot read", f.in_name);
    engine_sizes sizes;
    // The length is tested first, so a short file never has its unfilled header bytes checked.
    if (got < sizeof header || !decoder_check_header(header, &sizes))
        return fail_plain("not a compressed stream (header check failed)", f.in_name);
    std::vector<uint8_t> block(size_t(sizes.preferred) * CODEC_UNIT);
    step_area area;
    codec_decoder decoder = {};
    if (!decoder_init(&decoder, header, block.data(), block.size(), &area))
        return fail_plain("the stream's parameters are not supported", f.in_name);
    // Starts at the header's size, so the report counts the whole file.
    long long read_total = got, written = 0;
    auto step = [&decoder](uint32_t n, step_area* a) { return decoder_step(&decoder, n, a); };
    if (int status = run_steps(f, step, &area, &read_total, &written)) return status;
    // The steps can end without the stream being complete, so this decides between success and
    // damage. By now the output has been written, and it stays.
    if (!decoder_stream_complete(&decoder))
        return fail_plain("the stream is damaged or cut short (output kept)", f.in_name);
    report(f.in_name, read_total, written, false);
    return 0;
}

// The memory the engines take with the archives' selector, as balex and verto size it.
int print_memory() {
    engine_sizes sizes;
    if (!engine_plan(0, &sizes)) return fail_plain("no plan for the archives' selector", "0");
    // Adding 512 rounds to the nearest KB: 1536 bytes show as 2 KB, 1535 as 1 KB.
    auto line = [](const char* what, uint64_t bytes) {
        printf("%-30s %8llu bytes (%llu KB)\n", what, static_cast<unsigned long long>(bytes),
               static_cast<unsigned long long>((bytes + 512) / 1024));
    };
    line("encoder, fast match search", uint64_t(sizes.fast) * CODEC_UNIT);
    line("encoder, preferred", uint64_t(sizes.preferred) * CODEC_UNIT);
    line("decoder", CODEC_DECODER_MEMORY);
    return 0;
}

} // namespace

const char USAGE[] =
    "Usage: codec encode IN OUT\n"
    "  or:  codec decode IN OUT\n"
    "  or:  codec memory\n"
    "Runs the compressed stream of balex's archives on plain files: an adaptive Huffman\n"
    "coder over LZ77 matches, the stream verto decodes.\n"
    "\n"
    "  encode IN OUT  compress the file IN into the stream OUT\n"
    "  decode IN OUT  decode the stream IN into the file OUT\n"
    "  memory         show the memory the encoder and the decoder take (each balex worker\n"
    "                 has the fast size, or the preferred one when that cannot be had)\n"
    "  --help         show this text\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be read or written or the stream is damaged\n"
    "(the output written so far is kept), 2 a wrong command line.\n";

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--help") == 0) return fputs(USAGE, stdout), 0;
    if (argc == 2 && strcmp(argv[1], "--version") == 0)
        return printf("codec %s\n", SUITE_VERSION), 0;
    if (argc == 2 && strcmp(argv[1], "memory") == 0) return print_memory();
    if (argc != 4 || (strcmp(argv[1], "encode") != 0 && strcmp(argv[1], "decode") != 0)) {
        fputs("codec: the command is encode or decode, with two files, or memory\n", stderr);
        fputs(USAGE, stderr);
        return 2;
    }
    files f;
    f.in_name = argv[2];
    f.out_name = argv[3];
    // IN is opened before OUT is created, so a missing input does not empty an existing output
    // file.
    f.in = fopen(f.in_name, "rb");
    if (!f.in) return fail("cannot open", f.in_name);
    f.out = fopen(f.out_name, "wb");
    if (!f.out) return fail("cannot create", f.out_name);
    // The engines hand over a few kilobytes per step: large stream buffers keep that from
    // becoming a system call per step.
    static char in_buffer[STREAM_BUFFER], out_buffer[STREAM_BUFFER];
    // setvbuf has to come before the first read or write. The buffers are static so that they
    // still exist when the destructor closes the streams.
    setvbuf(f.in, in_buffer, _IOFBF, sizeof in_buffer);
    setvbuf(f.out, out_buffer, _IOFBF, sizeof out_buffer);
    // The first letter is enough, as the command was checked above to be encode or decode.
    int status = argv[1][0] == 'e' ? encode_file(f) : decode_file(f);
    // Closed by hand because the destructor drops fclose's result. An earlier failure keeps its
    // own status, and the null below stops a second close.
    if (f.out && fclose(f.out) != 0 && status == 0) status = fail("cannot write", f.out_name);
    f.out = nullptr;
    return status;
}
