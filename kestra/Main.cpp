// kestra: the host layer comes up (window or headless run), then the presentation runs,
// or is exported or checked.
#include "dos/dos_dir_cache.h"
#include "engine/StartUp.h"
#include "export/Export.h"
#include "export/Publish.h"
#include "host/Host.h"

int main(int argc, char** argv) {
    if (!HostStart(argc, argv)) return 1;
    // Every picture, font and screen is found by its DOS name: folders are listed once.
    dos_dir_cache_start();
    // --export and --check walk the presentation instead of playing it, --publish too.
    if (PublishRequested()) RunPublish();
    if (ExportRequested()) RunExport();
    StartUp();
}
