// Runs a program as a child process for the program tests: in a given directory, with
// bytes on stdin, stdout and stderr captured, and a time limit so that a hang fails the
// test instead of stalling it.
#pragma once

#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
    ProgramResult r;
    std::string input_path = "/tmp/runprog.in.XXXXXX";
    int in_fd = mkstemp(input_path.data());
    if (in_fd < 0) return r;
    if (!opt.input.empty() && write(in_fd, opt.input.data(), opt.input.size()) < 0) return r;
    lseek(in_fd, 0, SEEK_SET);
    unlink(input_path.c_str());
    int out[2];
    if (pipe(out) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in_fd, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        if (chdir(opt.dir.c_str()) != 0) _exit(126);
        if (opt.file_size_limit >= 0) {
            struct rlimit rl = {rlim_t(opt.file_size_limit), rlim_t(opt.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &rl);
        }
        alarm(unsigned(opt.seconds));
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(in_fd);
    close(out[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        r.out.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) {
        r.status = 128 + WTERMSIG(status);
        r.timed_out = WTERMSIG(status) == SIGALRM;
    }
    return r;
}
