// Finishes the extractor's image: writes the image's size behind its size mark, so that
// the program finds the archive header right behind itself.
//   verto_seal LINKED OUTPUT
#include "verto/size_mark.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <sys/stat.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: verto_seal LINKED OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<unsigned char> image((std::istreambuf_iterator<char>(in)), {});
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
    size_t size = image.size();
    for (int i = 0; i < 4; i++)
        image[found + sizeof mark + i] = (unsigned char)(size >> (8 * i));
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
