// Start and end of the native kestra: the host options (Options.cpp) checked against the
// machine, the window opened, and the close of the display on every way out.
#include "host/Host.h"

#include "host/HostState.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

bool HostOffersOption(const std::string&) {
    return true;
}

bool HostStart(int argc, char** argv) {
    if (!ReadHostOptions(argc, argv)) return false;
    // A wrong shots folder is better told now than at every shot.
    struct stat folder;
    if (stat(Options.shotsFolder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return HostFail("the shots folder does not exist: ", Options.shotsFolder.c_str());
    if (!Options.soundLog.empty() && !OpenSoundLog(Options.soundLog.c_str())) return false;
    StartClock();
    if (!Options.headless && !WindowOpen()) return false;
    return true;
}

void HostExit(int status) {
    HostCloseDisplay();
    fflush(stdout);
    // Not SDL_Quit: it would destroy the window that WindowClose keeps (Window.cpp); the
    // window system frees it with the program. The sound device is closed already.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    exit(status);
}
