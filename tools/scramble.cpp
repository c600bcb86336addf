// scramble: writes screen files and Live Text files in the scrambled form that kestra
// reads, so that authors can ship presentations whose scripts are not plain text.
//
//   scramble screen IN OUT   a screen script: a first line holding the byte 0xD1 (it
//                            reads as a comment), then every line of IN scrambled
//   scramble text IN OUT     a Live Text file: the marker bytes 0xD1 0xD3, then IN
//                            scrambled
//
// Every byte c becomes c + 7 (modulo 256), except that the blank, the digit 1 and the
// capital L are written as 0x17, 0x18 and 0x19; CR and LF are copied unchanged, so the
// lines stay where they were. Bytes that would come out as a line end or Ctrl-Z, and the
// bytes that cannot be told apart from the three special ones once decoded, are refused.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "suite_version.h"

namespace {

constexpr uint8_t Shift = 7;

uint8_t Scramble(uint8_t c) {
    if (c == ' ') return 0x17;
    if (c == '1') return 0x18;
    if (c == 'L') return 0x19;
    return uint8_t(c + Shift);
}

// Why a byte cannot be scrambled, or nullptr when it can.
const char* Refusal(uint8_t c) {
    switch (uint8_t(c + Shift)) {
    case 13: return "would be written as CR";
    case 10: return "would be written as LF";
    case 26: return "would be written as Ctrl-Z";
    case 0x17:
    case 0x18:
    case 0x19: return "would read back as a blank, 1 or L";
    default: return nullptr;
    }
}

int Usage(std::FILE* to, int status) {
    std::fputs(
        "Usage: scramble screen IN OUT\n"
        "  or:  scramble text IN OUT\n"
        "Writes a screen script or a Live Text file in the scrambled form that kestra reads,\n"
        "so that a presentation's scripts and texts need not be shipped as plain text.\n"
        "\n"
        "  screen IN OUT  a scrambled screen script: a first line that reads as a comment,\n"
        "                 then every line of IN scrambled\n"
        "  text IN OUT    a scrambled Live Text file: its marker bytes, then IN scrambled\n"
        "  --help         show this text\n"
        "  --version      show the version\n"
        "\n"
        "Line ends stay where they were. A byte that would come out as a line end or\n"
        "Ctrl-Z, or that could not be told from a blank, 1 or L once decoded, is refused\n"
        "with its line, and nothing is written.\n"
        "Exit status: 0 written, 1 a file could not be read or written or a byte was\n"
        "refused, 2 a wrong command line.\n",
        to);
    return status;
}

bool ReadAll(const char* name, std::vector<uint8_t>& data) {
    std::FILE* f = std::fopen(name, "rb");
    if (!f) return false;
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        data.insert(data.end(), block, block + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return Usage(stdout, 0);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return std::printf("scramble %s\n", SUITE_VERSION), 0;
    if (argc != 4) return Usage(stderr, 2);
    bool screen = std::strcmp(argv[1], "screen") == 0;
    if (!screen && std::strcmp(argv[1], "text") != 0) return Usage(stderr, 2);

    std::vector<uint8_t> in;
    if (!ReadAll(argv[2], in)) {
        std::fprintf(stderr, "scramble: cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<uint8_t> out;
    out.reserve(in.size() + 3);
    if (screen)
        out.insert(out.end(), {0xD1, 13, 10});
    else
        out.insert(out.end(), {0xD1, 0xD3});
    long line = 1;
    for (size_t i = 0; i < in.size(); i++) {
        uint8_t c = in[i];
        if (c == 13 || c == 10) {
            if (c == 10) line++;
            out.push_back(c);
            continue;
        }
        if (const char* why = Refusal(c)) {
            std::fprintf(stderr, "scramble: %s: line %ld: byte %u %s; nothing written\n", argv[2],
                         line, unsigned(c), why);
            return 1;
        }
        out.push_back(Scramble(c));
    }

    std::FILE* f = std::fopen(argv[3], "wb");
    if (!f) {
        std::fprintf(stderr, "scramble: cannot create %s\n", argv[3]);
        return 1;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "scramble: cannot write %s\n", argv[3]);
        std::remove(argv[3]);
        return 1;
    }
    return 0;
}
