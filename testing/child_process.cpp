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

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> Environment(const std::vector<std::string>& changes) {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e)
        result.push_back(*e);
    for (const std::string& change : changes) {
        const std::string name = change.substr(0, change.find('=') + 1);
        std::erase_if(result, [&](const std::string& s) { return s.starts_with(name); });
        if (change.size() > name.size()) result.push_back(change);
    }
    return result;
}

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
    lseek(fd, 0, SEEK_SET);
    return fd;
}

struct Pipes {
    int input = -1, out[2] = {-1, -1}, err[2] = {-1, -1};
};

bool OpenPipes(const ChildOptions& options, Pipes& p) {
    p.input = InputFile(options.input);
    if (p.input < 0 || pipe2(p.out, O_CLOEXEC) != 0) return false;
    return options.errorIntoOut || pipe2(p.err, O_CLOEXEC) == 0;
}

void ClosePipes(Pipes& p) {
    for (int fd : {p.input, p.out[0], p.out[1], p.err[0], p.err[1]})
        if (fd >= 0) close(fd);
}

// In the child after the fork: only calls that are safe there (the parent may have threads).
void SetUpChild(const ChildOptions& options, const Pipes& p) {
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

// Reads both streams until they close; past the time the whole process group is killed.
void Collect(pid_t pid, const ChildOptions& options, Pipes& p, ChildResult& result) {
    const Clock::time_point start = Clock::now();
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(options.seconds));
    close(p.input);
    close(p.out[1]);
    if (p.err[1] >= 0) close(p.err[1]);
    p.input = p.out[1] = p.err[1] = -1;
    pollfd fds[2] = {{p.out[0], POLLIN, 0}, {p.err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = p.err[0] >= 0 ? 2 : 1;
    while (open > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            if (result.timedOut) break; // killed, yet something still holds a pipe
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            result.timedOut = true;
            continue;
        }
        if (poll(fds, 2, int(std::min<long long>(left.count(), 1000))) < 0 && errno != EINTR) break;
        for (pollfd& f : fds) {
            if (f.fd < 0 || !(f.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t n = read(f.fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[&f - fds]->append(buffer, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                f.fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
}

template <class Child> ChildResult Run(const ChildOptions& options, const Child& child) {
    ChildResult result;
    Pipes p;
    if (!OpenPipes(options, p)) {
        ClosePipes(p);
        return result;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        SetUpChild(options, p);
        child();
    }
    if (pid > 0) {
        setpgid(pid, pid); // also here: the kill must find the group even if it comes early
        Collect(pid, options, p, result);
    }
    ClosePipes(p);
    return result;
}

} // namespace

ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options) {
    if (argv.empty()) return {};
    std::vector<std::string> args = argv;
    args[0] = ProgramPath(argv[0]);
    std::vector<std::string> environment = Environment(options.env);
    std::vector<char*> argp = Pointers(args), envp = Pointers(environment);
    const std::string failed = "cannot start " + args[0] + "\n";
    return Run(options, [&] {
        execve(argp[0], argp.data(), envp.data());
        [[maybe_unused]] const ssize_t said = write(2, failed.data(), failed.size());
        _exit(127);
    });
}

ChildResult RunForked(const std::function<int()>& body, const ChildOptions& options) {
    return Run(options, [&] {
        for (const std::string& change : options.env) {
            const size_t equals = change.find('=');
            if (equals + 1 == change.size())
                unsetenv(change.substr(0, equals).c_str());
            else
                setenv(change.substr(0, equals).c_str(), change.c_str() + equals + 1, 1);
        }
        const int status = body();
        std::fflush(nullptr);
        _exit(status);
    });
}
