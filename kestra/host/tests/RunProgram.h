// Runs a program for a test and collects what it wrote and how it ended.
#pragma once

#include <string>
#include <sys/types.h>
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

// A program that runs while the test talks to it: its output is read as it comes, and the
// test can wait for a line before it goes on (instead of guessing how long the program
// takes).
struct RunningProgram {
    pid_t pid = -1;
    int out = -1, err = -1; // the read ends of its output pipes, -1 once closed
    ProgramResult result;
    size_t outSeen = 0; // output before this was matched by an earlier wait
    double started = 0;
};

// False when the program could not be started.
bool StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& folder, RunningProgram* program);
// Reads output until text appears on standard output (or on standard error, for fromErr)
// after what earlier waits matched; false when the program ended or timeoutSeconds passed
// first.
bool WaitForOutput(RunningProgram* program, const std::string& text, double timeoutSeconds = 30,
                   bool fromErr = false);
// Reads the rest of the output and waits for the end; the program is killed when it has
// not ended after timeoutSeconds.
ProgramResult FinishProgram(RunningProgram* program, double timeoutSeconds = 30);

// A fresh empty folder under the system's temporary folder.
std::string MakeTempFolder();
void WriteFile(const std::string& path, const std::string& text);
