// Runs a program for a test and collects what it wrote and how it ended.
#pragma once

#include <string>
#include <vector>

struct ProgramResult {
    int status = -1; // exit status, or -1 when it did not end normally
    std::string out, err;
    double cpuSeconds = 0, wallSeconds = 0;
};

// argv[0] is the program's path. env entries "NAME=VALUE" are added to the environment
// ("NAME=" alone removes NAME). The program runs in folder (when given) and is killed
// after timeoutSeconds.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::vector<std::string>& env = {}, double timeoutSeconds = 30,
                         const std::string& folder = "");

// A fresh empty folder under the system's temporary folder.
std::string MakeTempFolder();
void WriteFile(const std::string& path, const std::string& text);
