// kestra: the host layer comes up (window or headless run), then the presentation runs.
#include "engine/StartUp.h"
#include "host/Host.h"

int main(int argc, char** argv) {
    if (!HostStart(argc, argv)) return 1;
    StartUp();
}
