// Extracting on every core. Each record has a stream of its own, so worker processes
// decode the records ahead (read ahead through record_length), each into its file's
// temporary file, while the extractor takes the records in the archive's order and shows
// and asks everything as one worker would. A record whose file exists waits for its
// question before it is decoded; the others are decoded ahead.
//
// The workers are processes forked from the extractor when the walk starts, not threads: a
// thread library would more than double the program's size. Each has a mailbox in a page
// shared with the extractor: the extractor puts a record there, the worker decodes it
// (reading the archive's shared handle by position only) into the temporary file that the
// extractor created and holds open, and puts the result back. The extractor owns every temporary
// file, so its clean-up on a signal covers them; the workers die with it.
#include "dos/dos_file.h"
#include "dos/dos_name.h"
#include "dos/host_stat.h"
#include "dos/temp_file.h"
#include "dos/terminal.h"
#include "verto/verto_state.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int worker_total = 1;

namespace {

// Records read ahead: many, for large files come in runs and one of them in its turn holds
// up the others. Each started one holds its temporary file's handle.
enum { MAX_WORKERS = 32, RING = 256, PATH_SIZE = 256 };
enum { FUTEX_WAIT = 0, FUTEX_WAKE = 1 };  // the kernel's operations on a shared futex
enum { FREE, GIVEN, DONE_HERE, STOPPED }; // a mailbox's state (a futex word)
enum { IDLE, RUNNING, DONE, NOT_RUN };    // a job's state

struct Mailbox {
    int state;
    int percent; // the decoder's percentage, -1 before the first
    int64_t at;  // where the record's data starts
    file_record record;
    // The temporary file, which the extractor created and holds open. By its name, which
    // is never used again: once dropped and removed, it cannot be some later file.
    char temp[TEMP_PATH_SIZE];
    int result;
    data_result data;
};

struct Job {
    int64_t position;
    int got; // RECORD_*
    file_record record;
    bool ahead; // may be decoded before its turn: its file does not exist
    int state;
    int worker;
    int out; // the temporary file, until the extractor takes it
    char temp[TEMP_PATH_SIZE];
    int result;
    data_result data;
    int percent; // the last percentage its worker gave
};

// Shared with the workers: their mailboxes, and a count of the jobs finished that wakes
// the extractor when it waits for any worker.
struct Shared {
    Mailbox boxes[MAX_WORKERS];
    int finished;
};
Shared* shared;
Mailbox* boxes;
int pids[MAX_WORKERS];
Job* given[MAX_WORKERS]; // the job each worker has, nullptr when dropped or none
int workers;
int extractor;
Job jobs[RING];
uint64_t head, tail;   // jobs [head, tail) are read ahead
bool current;          // the head job is the record being extracted
int64_t next_position; // of the record to read ahead
bool records_ended;    // the last job read is not a record
int shown_percent;

Job& at(uint64_t i) {
    return jobs[i % RING];
}

long sys(long number, long a = 0, long b = 0, long c = 0, long d = 0) {
    return syscall(number, a, b, c, d);
}

void wake(int* word) {
    sys(SYS_futex, long(word), FUTEX_WAKE, 1);
}

// Waits while *word holds value, at most 40 ms.
void wait_while(int* word, int value) {
    struct timespec limit = {0, 40 * 1000000};
    sys(SYS_futex, long(word), FUTEX_WAIT, value, long(&limit));
}

int state_of(const Mailbox& box) {
    return __atomic_load_n(&box.state, __ATOMIC_ACQUIRE);
}

void set_state(Mailbox& box, int state) {
    __atomic_store_n(&box.state, state, __ATOMIC_RELEASE);
    wake(&box.state);
}

// A worker: decodes what its mailbox is given until it is stopped.
[[noreturn]] void work(Mailbox& box) {
    sys(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != extractor) _exit(1);
    terminal_detach();
    percent_sink = &box.percent;
    for (;;) {
        int state = state_of(box);
        if (state == STOPPED) _exit(0);
        if (state != GIVEN) {
            wait_while(&box.state, state);
            continue;
        }
        int out = open(box.temp, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        box.result =
            out < 0 ? DATA_WRITE_ERROR : read_data(&box.record, box.at, out, true, &box.data);
        if (out >= 0) close(out);
        set_state(box, DONE_HERE);
        __atomic_add_fetch(&shared->finished, 1, __ATOMIC_RELEASE);
        wake(&shared->finished);
    }
}

// A worker that has finished hands its result to its job (if not dropped) and is free.
void collect(int w) {
    if (state_of(boxes[w]) != DONE_HERE) return;
    if (Job* job = given[w]) {
        job->result = boxes[w].result;
        job->data = boxes[w].data;
        job->percent = boxes[w].percent;
        job->state = DONE;
    }
    given[w] = nullptr;
    set_state(boxes[w], FREE);
}

// A worker that died (killed from outside) fails the job it had and takes no more.
bool died(int w) {
    if (pids[w] <= 0 || sys(SYS_wait4, pids[w], 0, WNOHANG) != pids[w]) return false;
    pids[w] = 0;
    if (Job* job = given[w]) {
        job->result = DATA_READ_ERROR;
        job->state = DONE;
    }
    given[w] = nullptr;
    boxes[w].state = STOPPED;
    return true;
}

int free_worker() {
    for (int w = 0; w < workers; w++) {
        collect(w);
        if (!given[w] && state_of(boxes[w]) == FREE) return w;
    }
    return -1;
}

// Gives the job to a free worker; false when its file cannot be created.
bool start(Job& job, const char* path, int w) {
    job.out = temp_create(path, "verto", job.temp);
    if (job.out < 0) {
        job.state = NOT_RUN;
        return false;
    }
    Mailbox& box = boxes[w];
    box.percent = -1;
    box.at = job.position + RECORD_HEADER_SIZE;
    box.record = job.record;
    memcpy(box.temp, job.temp, TEMP_PATH_SIZE);
    given[w] = &job;
    job.worker = w;
    job.state = RUNNING;
    set_state(box, GIVEN);
    return true;
}

void read_ahead() {
    while (!records_ended && tail - head < RING) {
        Job& job = at(tail++);
        job.position = next_position;
        job.got = read_record(next_position, &job.record);
        job.state = IDLE;
        job.out = -1;
        job.ahead = false;
        if (job.got != RECORD_READ) {
            records_ended = true;
            job.state = NOT_RUN;
            continue;
        }
        next_position += job.record.record_length;
        char path[PATH_SIZE];
        job.ahead = name_is_safe(job.record.name) &&
                    dos_resolve(job.record.name, path, PATH_SIZE, true) && !host_exists(path);
    }
}

// Keeps every worker busy with the next records whose files do not exist yet.
void keep_busy() {
    read_ahead();
    for (uint64_t i = head; i < tail; i++) {
        Job& job = at(i);
        char path[PATH_SIZE];
        if (job.state != IDLE || !job.ahead) continue;
        int w = free_worker();
        if (w < 0) return;
        if (dos_resolve(job.record.name, path, PATH_SIZE, true)) start(job, path, w);
    }
}

void drop(Job& job) {
    if (job.state == RUNNING) given[job.worker] = nullptr; // its result will be ignored
    if (job.out >= 0) {
        dos_close(job.out);
        temp_discard(job.temp);
    }
    job.out = -1;
    job.state = NOT_RUN;
}

Job& head_job() {
    return at(head);
}

} // namespace

int verto_worker_count() {
    const char* text = getenv("VERTO_WORKERS");
    long n = 0;
    if (text && *text) {
        for (; *text >= '0' && *text <= '9' && n < 1000; text++)
            n = n * 10 + (*text - '0');
    } else {
        uint64_t mask[16] = {};
        long bytes = sys(SYS_sched_getaffinity, 0, sizeof mask, long(mask));
        for (long i = 0; i < bytes / 8; i++)
            n += __builtin_popcountll(mask[i]);
    }
    return int(n < 1 ? 1 : n > long(MAX_WORKERS) ? long(MAX_WORKERS) : n);
}

bool parallel_start(int64_t first) {
    if (worker_total < 2) return false;
    long page = syscall(SYS_mmap, 0, sizeof(Shared), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == long(MAP_FAILED)) return false;
    shared = reinterpret_cast<Shared*>(page);
    boxes = shared->boxes;
    extractor = getpid();
    for (workers = 0; workers < worker_total; workers++) {
        boxes[workers].state = FREE;
        given[workers] = nullptr;
#ifdef SYS_fork
        long pid = sys(SYS_fork);
#else
        long pid = sys(SYS_clone, SIGCHLD);
#endif
        if (pid == 0) work(boxes[workers]);
        if (pid < 0) break;
        pids[workers] = int(pid);
    }
    head = tail = 0;
    current = records_ended = false;
    next_position = first;
    if (workers > 0) return true;
    parallel_end();
    return false;
}

void parallel_end() {
    if (!boxes) return;
    for (uint64_t i = head; i < tail; i++)
        drop(at(i));
    for (int w = 0; w < workers; w++)
        if (pids[w] > 0) { // 0 would name the whole process group
            kill(pids[w], SIGKILL);
            sys(SYS_wait4, pids[w]);
        }
    workers = 0;
    head = tail = 0;
    sys(SYS_munmap, long(shared), sizeof(Shared));
    shared = nullptr;
    boxes = nullptr;
}

bool parallel_on() {
    return boxes != nullptr;
}

int job_record(int64_t position, file_record* record) {
    if (current) {
        drop(head_job());
        head++;
    }
    keep_busy();
    Job& job = head_job();
    current = true;
    if (job.position != position) return RECORD_CUT;
    *record = job.record;
    shown_percent = -1;
    return job.got;
}

int job_output(const char* path, char* temp) {
    Job& job = head_job();
    // Its turn: the first worker to be free takes it.
    int w = -1;
    for (int alive = workers; alive > 0;) {
        int finished = __atomic_load_n(&shared->finished, __ATOMIC_ACQUIRE);
        if (job.state != IDLE || (w = free_worker()) >= 0) break;
        wait_while(&shared->finished, finished);
        alive = 0;
        for (int k = 0; k < workers; k++)
            alive += !died(k) && pids[k] > 0;
    }
    if (job.state == IDLE && (w < 0 || !start(job, path, w))) return -1;
    if (job.state == NOT_RUN) return -1;
    int out = job.out;
    memcpy(temp, job.temp, TEMP_PATH_SIZE);
    job.out = -1; // the extractor's now
    return out;
}

// The percentage as one worker prints it: each new value, the last one too.
void show_percent(bool show, int percent) {
    if (!show || percent == shown_percent || percent < 0) return;
    shown_percent = percent;
    show_percent_line(percent);
}

int job_data(bool show, data_result* data) {
    Job& job = head_job();
    while (job.state == RUNNING) {
        Mailbox& box = boxes[job.worker];
        if (state_of(box) == GIVEN) wait_while(&box.state, GIVEN);
        show_percent(show, __atomic_load_n(&box.percent, __ATOMIC_RELAXED));
        collect(job.worker);
        if (state_of(box) == GIVEN) died(job.worker);
        keep_busy();
    }
    show_percent(show, job.percent);
    *data = job.data;
    return job.result;
}

void job_drop() {
    drop(head_job());
}
