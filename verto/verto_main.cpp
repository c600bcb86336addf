// The extractor program: the archive is its own program file, its header right behind the
// program image, whose size the build seals into it.
#include "archive/size_mark.h"
#include "dos/console.h"
#include "dos/temp_file.h"
#include "verto/verto.h"

int main(int argc, char** argv) {
    int status = verto_main(argc, argv, "/proc/self/exe", sealed_size());
    console_end();
    temp_remove_all();
    return status;
}
