// Finishes the extractor's image: drops what the loader never reads (the section headers,
// their names and the linker's comments, all behind the last segment) and writes the
// image's size behind its size mark, so that the program finds the archive header right
// behind itself.
//   verto_seal LINKED OUTPUT
#include "archive/size_mark.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <sys/stat.h>

namespace {

uint64_t get(const std::vector<unsigned char>& image, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; i--)
        v = v << 8 | image[at + size_t(i)];
    return v;
}

void put(std::vector<unsigned char>& image, size_t at, int bytes, uint64_t v) {
    for (int i = 0; i < bytes; i++)
        image[at + size_t(i)] = (unsigned char)(v >> (8 * i));
}

// A 64-bit little-endian ELF program cut to its ELF header, program headers and segments.
bool drop_section_headers(std::vector<unsigned char>& image) {
    if (image.size() < 64 || std::memcmp(image.data(),
                                         "\x7f"
                                         "ELF\x02\x01",
                                         6) != 0)
        return false;
    uint64_t phoff = get(image, 0x20, 8), phentsize = get(image, 0x36, 2),
             phnum = get(image, 0x38, 2);
    uint64_t end = phoff + phentsize * phnum;
    if (end > image.size() || phentsize < 56) return false;
    for (uint64_t i = 0; i < phnum; i++) {
        size_t ph = size_t(phoff + i * phentsize);
        uint64_t offset = get(image, ph + 8, 8), filesz = get(image, ph + 32, 8);
        if (offset + filesz > image.size()) return false;
        if (offset + filesz > end) end = offset + filesz;
    }
    image.resize(size_t(end));
    put(image, 0x28, 8, 0); // e_shoff
    put(image, 0x3A, 2, 0); // e_shentsize
    put(image, 0x3C, 2, 0); // e_shnum
    put(image, 0x3E, 2, 0); // e_shstrndx
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: verto_seal LINKED OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<unsigned char> image((std::istreambuf_iterator<char>(in)), {});
    if (!drop_section_headers(image)) {
        std::fprintf(stderr, "verto_seal: %s is not a 64-bit ELF program\n", argv[1]);
        return 1;
    }
    const unsigned char mark[] = {VERTO_MARK_BYTES};
    size_t found = image.size(), count = 0;
    for (size_t i = 0; i + sizeof mark + 4 <= image.size(); i++)
        if (std::memcmp(&image[i], mark, sizeof mark) == 0) {
            found = i;
            count++;
        }
    if (count != 1) {
        std::fprintf(stderr, "verto_seal: %s holds the size mark %zu times\n", argv[1], count);
        return 1;
    }
    put(image, found + sizeof mark, 4, image.size());
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "verto_seal: cannot write %s\n", argv[2]);
        return 1;
    }
    out.close();
    chmod(argv[2], 0755);
    return 0;
}
