/*
 * Runs a program or a function in a child process, feeds it input, and collects its output, exit
 * status and times. StartChild and RunForked both go through Launch, which forks and leaves the
 * pipe read ends in a RunningChild. WaitForChildOutput and FinishChild then draw text from them
 * through ReadSome. After a successful StartChild, FinishChild must be called once the caller is
 * done, since it closes the pipes and reaps the child.
 */
#include "testing/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Copies this process's environment and applies the changes in order. "A=1" replaces or adds A,
// and "A=" removes it. Every change needs an equals sign.
std::vector<std::string> Environment(const std::vector<std::string>& changes) {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e)
        result.push_back(*e);
    for (const std::string& change : changes) {
        // Keeps the equals sign in the prefix, so that changing PATH does not also erase a
        // variable such as PATHS.
        const std::string name = change.substr(0, change.find('=') + 1);
        std::erase_if(result, [&](const std::string& s) { return s.starts_with(name); });
        if (change.size() > name.size()) result.push_back(change);
    }
    return result;
}

// The pointers lead into the given strings, which must outlive them unchanged; execve needs the
// null at the end.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& t : texts)
        pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A name without a slash is looked up along this process's PATH, before the fork.
std::string ProgramPath(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    // The bound includes the size itself, so the empty entry after a trailing colon is still
    // visited and read as the current folder.
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return name;
}

// Standard input: a memory file holding the text, read from its start.
int InputFile(const std::string& text) {
    // The whole input is in place before the fork, so the parent never has to feed a pipe while
    // the child blocks on its own output.
    const int fd = memfd_create("child-input", MFD_CLOEXEC);
    if (fd < 0) return -1;
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        done += size_t(n);
    }
    // The child's descriptor shares this offset, which the writes left at the end.
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// A value of -1 marks an end that is not open or has been handed over; ClosePipes skips it.
struct Pipes {
    int input = -1, out[2] = {-1, -1}, err[2] = {-1, -1};
};

bool OpenPipes(const ChildOptions& options, Pipes& p) {
    p.input = InputFile(options.input);
    // Close-on-exec keeps the originals out of the started program; the copies dup2 makes on 0, 1
    // and 2 do not carry the flag. On failure some ends may be open, and Launch closes them.
    if (p.input < 0 || pipe2(p.out, O_CLOEXEC) != 0) return false;
    return options.errorIntoOut || pipe2(p.err, O_CLOEXEC) == 0;
}

void ClosePipes(Pipes& p) {
    for (int fd : {p.input, p.out[0], p.out[1], p.err[0], p.err[1]})
        if (fd >= 0) close(fd);
}

// In the child after the fork: only calls that are safe there (the parent may have threads).
void SetUpChild(const ChildOptions& options, const Pipes& p) {
    // A process group of its own lets FinishChild kill the child's descendants along with it.
    setpgid(0, 0);
    dup2(p.input, 0);
    dup2(p.out[1], 1);
    dup2(options.errorIntoOut ? p.out[1] : p.err[1], 2);
    if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(126);
    if (options.fileSizeLimit >= 0) {
        const rlimit limit = {rlim_t(options.fileSizeLimit), rlim_t(options.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
}

double Now() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Starts body in a fork with the pipes of options; the parent keeps the read ends.
template <class Body> bool Launch(const ChildOptions& options, const Body& body, RunningChild* c) {
    Pipes p;
    if (!OpenPipes(options, p)) {
        ClosePipes(p);
        return false;
    }
    // Otherwise text still buffered in the parent would be copied into the child and could be
    // written twice.
    std::fflush(nullptr);
    c->started = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        SetUpChild(options, p);
        // Must not return, or the child would run on through the parent's code; both callers end
        // in _exit.
        body();
    }
    if (pid > 0) setpgid(pid, pid); // also here: a kill must find the group even if it comes early
    c->pid = pid;
    // Takes the read ends out of p, so ClosePipes closes just the rest. The parent has to drop its
    // write ends, or reading would never reach the end of the stream.
    c->out = std::exchange(p.out[0], -1);
    c->err = std::exchange(p.err[0], -1);
    ClosePipes(p);
    if (pid > 0) return true;
    for (int* fd : {&c->out, &c->err})
        if (*fd >= 0) close(std::exchange(*fd, -1));
    c->pid = -1;
    return false;
}

// Reads what the child wrote within waitMs; false once both pipes are closed.
bool ReadSome(RunningChild* c, int waitMs) {
    if (c->out < 0 && c->err < 0) return false;
    // poll ignores negative descriptors, so a closed stream, or an error stream merged into
    // output, simply drops out.
    pollfd fds[2] = {{c->out, POLLIN, 0}, {c->err, POLLIN, 0}};
    if (poll(fds, 2, waitMs) < 0 && errno != EINTR) return false;
    int* ends[2] = {&c->out, &c->err};
    std::string* sinks[2] = {&c->result.out, &c->result.err};
    for (int i = 0; i < 2; ++i) {
        // A hang-up still leads to a read, because unread bytes may remain; the end shows as a
        // read of 0.
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[4096];
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
            sinks[i]->append(buffer, size_t(n));
        } else if (n == 0 || errno != EINTR) {
            close(fds[i].fd);
            *ends[i] = -1;
        }
    }
    return true;
}

} // namespace

bool StartChild(const std::vector<std::string>& argv, const ChildOptions& options,
                RunningChild* child) {
    if (argv.empty()) return false;
    std::vector<std::string> args = argv;
    // Everything the child needs is built before the fork, as allocating memory there is unsafe if
    // the parent has threads.
    args[0] = ProgramPath(argv[0]);
    std::vector<std::string> environment = Environment(options.env);
    std::vector<char*> argp = Pointers(args), envp = Pointers(environment);
    const std::string failed = "cannot start " + args[0] + "\n";
    const auto exec = [&] {
        // Returns only on failure. The message then arrives as child output with status 127, so
        // StartChild returns true even for a program that cannot be run.
        execve(argp[0], argp.data(), envp.data());
        [[maybe_unused]] const ssize_t said = write(2, failed.data(), failed.size());
        _exit(127);
    };
    return Launch(options, exec, child);
}

bool WaitForChildOutput(RunningChild* child, const std::string& text, double seconds,
                        bool fromErr) {
    const std::string& stream = fromErr ? child->result.err : child->result.out;
    const double end = Now() + seconds;
    for (;;) {
        // Output is searched from just past the last match, so waiting twice for "ready" needs it
        // printed twice; the error stream is searched from its start each time.
        const size_t found = stream.find(text, fromErr ? 0 : child->outSeen);
        if (found != std::string::npos) {
            if (!fromErr) child->outSeen = found + text.size();
            return true;
        }
        const double left = end - Now();
        // Adding 1 rounds up, so 0.4 ms left waits 1 ms instead of polling with 0. A false result
        // leaves the child running.
        if (left <= 0 || !ReadSome(child, int(left * 1000) + 1)) return false;
    }
}

ChildResult FinishChild(RunningChild* child, double seconds) {
    ChildResult& result = child->result;
    if (child->pid < 0) return result;
    while (child->out >= 0 || child->err >= 0) {
        // Counted from the launch, so time spent in WaitForChildOutput uses up the same allowance.
        const double left = child->started + seconds - Now();
        if (left <= 0) {
            if (result.timedOut) break; // killed, yet something still holds a pipe
            // The negative number addresses the whole group; the second call reaches the child
            // even if it is not in that group.
            kill(-child->pid, SIGKILL);
            kill(child->pid, SIGKILL);
            result.timedOut = true;
            continue;
        }
        if (!ReadSome(child, int(std::min(left * 1000 + 1, 1000.0)))) break;
    }
    for (int* fd : {&child->out, &child->err})
        if (*fd >= 0) close(std::exchange(*fd, -1));
    int status = 0;
    rusage usage{};
    while (wait4(child->pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // Marks the child as reaped: another call returns the stored result and cannot signal a
    // process that has since received the same number.
    child->pid = -1;
    result.wallSeconds = Now() - child->started;
    result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    // Follows the shell's convention: a child ended by SIGKILL, signal 9, gives 137.
    if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
    return result;
}

ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options) {
    RunningChild child;
    if (!StartChild(argv, options, &child)) return {};
    return FinishChild(&child, options.seconds);
}

ChildResult RunForked(const std::function<int()>& body, const ChildOptions& options) {
    const auto run = [&] {
        // Applied after the fork, so the parent's environment stays as it was. For "A=" the equals
        // sign is the last character, and A is unset.
        for (const std::string& change : options.env) {
            const size_t equals = change.find('=');
            if (equals + 1 == change.size())
                unsetenv(change.substr(0, equals).c_str());
            else
                setenv(change.substr(0, equals).c_str(), change.c_str() + equals + 1, 1);
        }
        const int status = body();
        // _exit does not flush stdio buffers, so without this the body's buffered output would be
        // lost.
        std::fflush(nullptr);
        _exit(status);
    };
    RunningChild child;
    if (!Launch(options, run, &child)) return {};
    return FinishChild(&child, options.seconds);
}
