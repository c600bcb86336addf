#include "dos/exit_guard.h"

#include "dos/temp_file.h"
#include "dos/terminal.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace {

void on_fatal_signal(int sig) {
    // Only async-signal-safe calls here: unlink, write and tcsetattr.
    temp_remove_all();
    terminal_restore_now();
    signal(sig, SIG_DFL);
    // To the process (raise would name a thread, and a worker process forked by a bare
    // system call still carries its parent's thread number).
    kill(getpid(), sig);
}

} // namespace

void exit_guard_start() {
    static bool started;
    if (__atomic_exchange_n(&started, true, __ATOMIC_ACQ_REL)) return;
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    static const int sigs[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,  SIGABRT, SIGSEGV,
                               SIGBUS,  SIGFPE,  SIGILL,  SIGALRM,  SIGUSR1, SIGUSR2,
                               SIGTRAP, SIGSYS,  SIGPROF, SIGVTALRM};
    for (int sig : sigs) {
        // Only signals that would end the program as they stand: an ignored one stays
        // ignored, and a handler someone else installed (a sanitizer's, a fuzzer's timer)
        // stays in charge.
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) != 0) continue;
        if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
        struct sigaction sa;
        memset(&sa, 0, sizeof sa);
        sa.sa_handler = on_fatal_signal;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}
