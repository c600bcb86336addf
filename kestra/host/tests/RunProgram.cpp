/*
 * Runs a child program with its output and error streams in pipes and collects the text, exit
 * status and times. StartProgram leaves the pipes' read ends in a RunningProgram; WaitForOutput
 * and FinishProgram both read them through ReadSome, which adds to the same result, so a test can
 * wait for some text and finish later. FinishProgram has to follow each successful start, because
 * it alone reaps the child. RunProgram joins the two for runs that need no steps in between.
 */
#include "RunProgram.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A change NAME=value replaces the inherited entry, and NAME= with no value removes the variable
// instead of setting it empty.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e)
        result.push_back(*e);
    for (const std::string& change : changes) {
        // The name keeps its '=', so DISPLAY= does not match an entry such as DISPLAYS=1.
        std::string name = change.substr(0, change.find('=') + 1);
        std::erase_if(result, [&](const std::string& s) { return s.rfind(name, 0) == 0; });
        if (change.size() > name.size()) result.push_back(change);
    }
    return result;
}

// Steady time, so setting the system clock cannot disturb a timeout; only differences between two
// values mean anything.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads what the program wrote within waitMs; false once both pipes are closed.
bool ReadSome(RunningProgram* p, int waitMs) {
    // poll skips negative descriptors and reports nothing for them, so a closed pipe can keep its
    // place here.
    pollfd fds[2] = {{p->out, POLLIN, 0}, {p->err, POLLIN, 0}};
    if (p->out < 0 && p->err < 0) return false;
    if (poll(fds, 2, waitMs) < 0 && errno != EINTR) return false;
    int* ends[2] = {&p->out, &p->err};
    std::string* sinks[2] = {&p->result.out, &p->result.err};
    for (int i = 0; i < 2; ++i) {
        // A pipe whose writer has gone may report only POLLHUP; it must still be read to get the
        // remaining bytes and then the 0 that marks its end.
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[4096];
        ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
            sinks[i]->append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            close(fds[i].fd);
            *ends[i] = -1;
        }
    }
    // Also true when the time ran out with nothing read, so callers watch their own deadline.
    return true;
}

} // namespace

// On failure nothing is left open or running. argv[0] must be a path, as posix_spawn does not
// search PATH; an empty folder keeps the current one.
bool StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& folder, RunningProgram* program) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0) return false;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Named so that the strings outlive the pointers taken from them below.
    std::vector<std::string> environment = MergedEnvironment(env);
    std::vector<char*> envp;
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    program->started = Now();
    int spawned = posix_spawn(&program->pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or reading would never meet an end of file and
    // FinishProgram would not return.
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        program->pid = -1;
        return false;
    }
    program->out = outPipe[0];
    program->err = errPipe[0];
    return true;
}

// Output is searched from the end of the last match, so waiting twice for the same text needs it
// twice; the error stream is searched from its start each time.
bool WaitForOutput(RunningProgram* program, const std::string& text, double timeoutSeconds,
                   bool fromErr) {
    const std::string& stream = fromErr ? program->result.err : program->result.out;
    double end = Now() + timeoutSeconds;
    for (;;) {
        size_t found = stream.find(text, fromErr ? 0 : program->outSeen);
        if (found != std::string::npos) {
            if (!fromErr) program->outSeen = found + text.size();
            return true;
        }
        double left = end - Now();
        // The added 1 keeps the last fraction of a millisecond from becoming a zero timeout and a
        // busy loop.
        if (left <= 0 || !ReadSome(program, static_cast<int>(left * 1000) + 1)) return false;
    }
}

// The timeout counts from the program's start, not from this call. A second call returns the same
// result, since pid is -1 by then.
ProgramResult FinishProgram(RunningProgram* program, double timeoutSeconds) {
    if (program->pid < 0) return program->result;
    bool killed = false;
    // Reading goes on while the child runs, as a full pipe would block it; after a kill it
    // collects what is left.
    while (program->out >= 0 || program->err >= 0) {
        if (!killed && Now() - program->started > timeoutSeconds) {
            kill(program->pid, SIGKILL);
            killed = true;
        }
        ReadSome(program, 100);
    }
    int status = 0;
    // wait4 gives the usage of this child, not the sum over all children.
    rusage usage{};
    wait4(program->pid, &status, 0, &usage);
    program->pid = -1;
    ProgramResult& result = program->result;
    result.wallSeconds = Now() - program->started;
    result.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                        usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    // After a timeout or a signal, status keeps its initial value.
    if (WIFEXITED(status) && !killed) result.status = WEXITSTATUS(status);
    return result;
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         double timeoutSeconds, const std::string& folder) {
    RunningProgram program;
    if (!StartProgram(argv, env, folder, &program)) return {};
    return FinishProgram(&program, timeoutSeconds);
}

std::string MakeTempFolder() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kestra-host-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) return {};
    return name.data();
}

// The temporary stream closes at the end of the statement, so a program started next reads the
// whole text.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
