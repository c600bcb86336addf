// The extractor program: the archive is its own program file, its header right behind the
// program image, whose size the build seals into it.
#include "verto/size_mark.h"
#include "verto/verto.h"

int main(int argc, char** argv) {
    return verto_main(argc, argv, "/proc/self/exe", sealed_size());
}
