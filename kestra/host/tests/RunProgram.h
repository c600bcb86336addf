// The host tests' way of running a program: testing/child_process.h and
// testing/temp_folder.h under their earlier names, until the tests use those directly.
#pragma once

#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/temp_folder.h"

using ProgramResult = ChildResult;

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
