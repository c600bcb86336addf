// The extractor built with the ordinary toolchain (so that it can run under the
// sanitizers) for the tests: it reads the archive named by its first argument, with the
// archive header at the offset given as the second.
#include "verto/verto.h"

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: verto_check ARCHIVE HEADER-OFFSET\n");
        return 2;
    }
    return verto_run(argv[1], argv[1], uint32_t(strtoul(argv[2], nullptr, 10)));
}
