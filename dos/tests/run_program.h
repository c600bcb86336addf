// The archive tests' way of running a program: testing/child_process.h with standard
// output and error read together. Kept for balex/tests and verto/tests until they use
// RunChild themselves.
#pragma once

#include <string>
#include <vector>

// What the tests that include this header take from it.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/child_process.h"

struct ProgramResult {
    int status = -1; // exit status, or 128 + signal
    bool timed_out = false;
    std::string out; // stdout and stderr together
};

struct ProgramOptions {
    std::string dir = ".";
    std::string input;
    int seconds = 20;
    long file_size_limit = -1; // RLIMIT_FSIZE for the child, -1 none
};

inline ProgramResult RunProgram(const std::vector<std::string>& argv,
                                const ProgramOptions& opt = {}) {
    ChildOptions options;
    options.folder = opt.dir;
    options.input = opt.input;
    options.seconds = opt.seconds;
    options.errorIntoOut = true;
    options.fileSizeLimit = opt.file_size_limit;
    ChildResult r = RunChild(argv, options);
    return {r.status, r.timedOut, r.out};
}
