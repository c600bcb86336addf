/*
 * Runs the builder, then clears up console and temporary files whatever its status.
 */
#include "balex/balex.h"
#include "dos/console.h"
#include "dos/temp_file.h"

int main(int argc, char** argv) {
    int status = balex_run(argc, argv);
    console_end();
    temp_remove_all();
    return status;
}
