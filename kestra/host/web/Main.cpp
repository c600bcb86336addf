// kestra in a web page: the host layer comes up on the page's canvas, then the
// presentation runs. The page plays presentations; exporting them is the native
// program's work, so the export is not part of this build.
#include "engine/StartUp.h"
#include "host/Host.h"

int main(int argc, char** argv) {
    if (!HostStart(argc, argv)) return 1;
    StartUp();
}
