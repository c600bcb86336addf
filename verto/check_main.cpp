// The extractor built with the ordinary toolchain (so that it can run under the
// sanitizers) for the tests. It has no archive of its own:
//   verto_check ARCHIVE HEADER-OFFSET       expands ARCHIVE as the program in front of it
//   verto_check --at OFFSET [OPTIONS] ARCHIVE   the options, with the header at OFFSET
//   verto_check [OPTIONS] ARCHIVE               the options, the header looked for
#include "verto/verto.h"

#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc == 3 && argv[1][0] != '-')
        return verto_run(argv[1], argv[1], uint32_t(strtoul(argv[2], nullptr, 10)));
    if (argc >= 3 && strcmp(argv[1], "--at") == 0) {
        int64_t at = strtoll(argv[2], nullptr, 10);
        argv[2] = argv[0];
        return verto_main(argc - 2, argv + 2, nullptr, 0, at);
    }
    return verto_main(argc, argv, nullptr, 0);
}
