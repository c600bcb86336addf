// The extractor program: the archive is its own program file, its header right behind the
// program image.
#include "verto/size_mark.h"
#include "verto/verto.h"

// Eight mark bytes, then the image size as a little-endian word: the build writes the size
// of the finished program here (it is 0 in the linked program until then).
extern "C" volatile const unsigned char verto_size_mark[VERTO_MARK_SIZE + 4]
    __attribute__((used)) = {VERTO_MARK_BYTES, 0, 0, 0, 0};

int main(int, char** argv) {
    uint32_t size = 0;
    for (int i = 0; i < 4; i++)
        size |= uint32_t(verto_size_mark[VERTO_MARK_SIZE + i]) << (8 * i);
    return verto_run(argv[0] ? argv[0] : "VERTO", "/proc/self/exe", size);
}
