// Start and end of the native kestra: the host options (Options.cpp) checked against the
// machine, the window opened, and the close of the display on every way out.
#include "host/Host.h"

#include "host/HostState.h"

#include <SDL.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool HostOffersOption(const std::string&) {
    return true;
}

// The recording's settings need --record, which walks no presentation.
static bool CheckRecordOptions() {
    if (Options.recordFile.empty()) {
        bool settings =
            Options.durationMs || Options.fps || Options.videoWidth || Options.autoSeconds >= 0;
        return !settings || HostFail("--duration, --fps, --size and --auto go with --record", "");
    }
    if (*HostExportFolder() || HostCheckRequested())
        return HostFail("--record cannot go with --export or --check", "");
    return true;
}

bool HostStart(int argc, char** argv) {
    if (!ReadHostOptions(argc, argv)) return false;
    // A wrong shots folder is better told now than at every shot.
    struct stat folder;
    if (stat(Options.shotsFolder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return HostFail("the shots folder does not exist: ", Options.shotsFolder.c_str());
    if (!Options.soundLog.empty() && !OpenSoundLog(Options.soundLog.c_str())) return false;
    if (!CheckRecordOptions() || !StartRecording()) return false;
    StartClock();
    if (!Options.headless && !WindowOpen()) return false;
    return true;
}

void HostExit(int status) {
    HostCloseDisplay();
    // A run that ends by the headless rules (status 3) is recorded as far as it went.
    if (!FinishRecording(status == 0 || status == 3)) status = 1;
    fflush(stdout);
    // Not SDL_Quit: it would destroy the window that WindowClose keeps (Window.cpp); the
    // window system frees it with the program. The sound device is closed already.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    exit(status);
}

std::string HostProgramFolder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    std::string program(path, static_cast<size_t>(n));
    return program.substr(0, program.rfind('/'));
}

int HostRunProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t child;
    if (posix_spawn(&child, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
