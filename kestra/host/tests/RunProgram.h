// The host tests' way of running kestra_host_driver and kestra: the test-support library's
// child processes under the names these tests use.
#pragma once

#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/temp_folder.h"

using ProgramResult = ChildResult;
using RunningProgram = RunningChild;

// argv[0] is the program's path. env entries "NAME=VALUE" are added to the environment
// ("NAME=" alone removes NAME). The program runs in folder (when given) and is killed
// after timeoutSeconds.
inline ProgramResult RunProgram(const std::vector<std::string>& argv,
                                const std::vector<std::string>& env = {},
                                double timeoutSeconds = 30, const std::string& folder = "") {
    ChildOptions options;
    options.folder = folder;
    options.env = env;
    options.seconds = timeoutSeconds;
    return RunChild(argv, options);
}

// A program that runs while the test talks to it (see RunningChild).
inline bool StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& folder, RunningProgram* program) {
    ChildOptions options;
    options.folder = folder;
    options.env = env;
    return StartChild(argv, options, program);
}
inline bool WaitForOutput(RunningProgram* program, const std::string& text,
                          double timeoutSeconds = 30, bool fromErr = false) {
    return WaitForChildOutput(program, text, timeoutSeconds, fromErr);
}
inline ProgramResult FinishProgram(RunningProgram* program, double timeoutSeconds = 30) {
    return FinishChild(program, timeoutSeconds);
}
