// The exit guard takes over only the signals that would end the program as they stand.
#include <gtest/gtest.h>

#include <signal.h>

#include "dos/exit_guard.h"
#include "testing/child_process.h"

namespace {

void Counting(int) {}

// In a child of its own: the guard installs its handlers once per process.
TEST(ExitGuard, LeavesHandlersItFindsAndTakesTheDefaultOnes) {
    ChildResult run = RunForked([] {
        signal(SIGALRM, Counting); // as a fuzzer's timer does
        signal(SIGUSR1, SIG_IGN);  // as nohup does for SIGHUP
        exit_guard_start();
        struct sigaction alarm, usr1, term;
        sigaction(SIGALRM, nullptr, &alarm);
        sigaction(SIGUSR1, nullptr, &usr1);
        sigaction(SIGTERM, nullptr, &term);
        if (alarm.sa_handler != Counting) return 1;
        if (usr1.sa_handler != SIG_IGN) return 2;
        if (term.sa_handler == SIG_DFL) return 3;
        return 0;
    });
    EXPECT_EQ(run.status, 0) << run.err;
}

} // namespace
