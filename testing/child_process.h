// Child processes for tests: a program started with its argv (never through a shell), or
// a function run in a forked copy of the test program. Standard input is the text given,
// standard output and error are captured, and a child that runs past its time is killed
// with everything it started, so that a hang fails the test instead of stalling the run.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct ChildOptions {
    std::string folder;           // where it runs; empty: the current folder
    std::string input;            // all of its standard input
    std::vector<std::string> env; // "NAME=VALUE" sets NAME, "NAME=" removes it
    double seconds = 60;          // then its process group is killed
    bool errorIntoOut = false;    // standard error into out, in the order written
    long fileSizeLimit = -1;      // the largest file it may write (bytes), -1 no limit
};

struct ChildResult {
    int status = -1; // exit status, 128 + the signal that ended it, -1 when it never ran
    bool timedOut = false;
    std::string out, err;
    double cpuSeconds = 0, wallSeconds = 0;
};

// argv[0] is the program: a path, or a name looked up along PATH. Exit status 127 with a
// message on err when it cannot be started.
ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

// Runs body in a forked child of this process, which ends with the status body returns.
// For state that must not leak from one case into the next.
ChildResult RunForked(const std::function<int()>& body, const ChildOptions& options = {});

// A child that runs while the test talks to it: its output is read as it comes, so the
// test can wait for a line before it goes on instead of guessing how long the child takes.
struct RunningChild {
    pid_t pid = -1;
    int out = -1, err = -1; // read ends of its output pipes, -1 once closed
    ChildResult result;     // what it wrote so far; the rest after FinishChild
    size_t outSeen = 0;     // standard output before this was matched by an earlier wait
    double started = 0;     // steady clock, seconds
};

// False when it cannot be started. options.seconds is not used: FinishChild takes the time.
bool StartChild(const std::vector<std::string>& argv, const ChildOptions& options,
                RunningChild* child);
// Reads output until text appears on standard output after what earlier waits matched (or
// anywhere on standard error, for fromErr); false when the child ended or the time passed.
bool WaitForChildOutput(RunningChild* child, const std::string& text, double seconds = 30,
                        bool fromErr = false);
// Reads the rest and waits for the end; the child's process group is killed when it has not
// ended within seconds of its start.
ChildResult FinishChild(RunningChild* child, double seconds = 60);
