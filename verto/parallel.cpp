// Extracting on every core. Each record has a stream of its own, so worker processes
// decode the records ahead (read ahead through record_length), each into its file's
// temporary file, while the extractor takes the records in the archive's order and shows
// and asks everything as one worker would. A record whose file exists waits for its
// question before it is decoded; the others are decoded ahead.
//
// The workers are processes forked from the extractor when the walk starts, not threads: a
// thread library would more than double the program's size. The records read ahead lie in
// a ring of slots in memory shared with them. The extractor creates each file's temporary
// file (and holds it open) and queues the slot; the first free worker takes it, opens the
// file the extractor holds (never by its name), decodes the record into it (reading the
// archive's shared handle by position only), gives it the record's time stamp and
// attributes and closes it, and puts the result into the slot. The extractor then only puts the
// file in place, in its turn. It alone creates and renames files in the destination, so it never
// waits for the folder while a worker changes it. A worker sleeps only when the queues are empty,
// and wakes the extractor only when it waits for that very slot. The extractor owns every temporary
// file, so its clean-up on a signal covers them; the workers die with it.
#include "dos/dos_file.h"
#include "dos/dos_name.h"
#include "dos/host_stat.h"
#include "dos/temp_file.h"
#include "dos/terminal.h"
#include "dos/text_format.h"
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

// Records read ahead: many, for the largest files take long to decode, and while one of
// them holds up its turn the other workers go on with the records behind it.
enum { MAX_WORKERS = 32, RING = 2048, PATH_SIZE = 256, LARGE_FILE = 512 * 1024, BATCH = 64 };
enum { FUTEX_WAIT = 0, FUTEX_WAKE = 1 }; // the kernel's operations on a shared futex
// A slot's state (a futex word). A worker that takes a slot puts its number in the state.
enum { IDLE, QUEUED, CANCELLED, DONE, TAKEN = 0x100, WRITING = 0x200, WORKER_MASK = 0xFF };

struct Slot {
    int state;
    int percent; // the decoder's percentage, -1 before the first
    int64_t at;  // where the record's data starts
    file_record record;
    // The temporary file, which the extractor created and holds open as handle: the worker
    // opens that open file (never the name, which anyone who can write into the folder
    // could swap), and the name is never used again once dropped and removed.
    char temp[TEMP_PATH_SIZE];
    int handle;
    bool opened; // the worker opened the file (else it was gone)
    bool lost;   // its worker ended before it finished: the extractor does it again
    int result;
    data_result data;
};

// A queue of slots to take in their order: queued counts the slots ever queued, taken
// those handed out.
struct Lane {
    int queued, taken;
    int queue[RING];
};

// Shared with the workers: the slots and two queues, the large files first, for they take
// longest and should not be the last ones left. urgent is a slot to take before both (plus
// 1), waited the slot the extractor waits for (plus 1); posted counts what was offered (a
// futex word the idle workers sleep on).
struct Shared {
    int posted, sleepers, urgent, waited;
    Lane lanes[2];
    Slot slots[RING];
};

// What the extractor keeps of a record read ahead.
struct Job {
    int64_t position;
    int got; // RECORD_*
    file_record record;
    bool held; // its temporary file is this file's to discard
    bool own;  // written by the extractor itself, into out
    int out;
    int handle; // the temporary file the extractor holds open for a worker, -1 none
};

Shared* shared;
int pids[MAX_WORKERS];
int workers;
int extractor;
Job jobs[RING];
uint64_t head, tail; // jobs [head, tail) are read ahead
bool current;        // the head job is the record being extracted
bool records_ended;  // the last job read is not a record
int shown_percent;
// Said once a run: a worker died (killed from outside), and the extractor does its work.
bool worker_loss_told;
// Temporary files held open for the workers: at most this many, so that the handles never
// run out; the records beyond wait for their turn to be queued.
enum { MAX_HELD = 256 };
int held_handles;

long sys(long number, long a = 0, long b = 0, long c = 0, long d = 0) {
    return syscall(number, a, b, c, d);
}

int load(int* word) {
    return __atomic_load_n(word, __ATOMIC_SEQ_CST);
}

void store(int* word, int value) {
    __atomic_store_n(word, value, __ATOMIC_SEQ_CST);
}

void wake(int* word, int count) {
    sys(SYS_futex, long(word), FUTEX_WAKE, count);
}

// Waits while *word holds value, at most 40 ms.
void wait_while(int* word, int value) {
    struct timespec limit = {0, 40 * 1000000};
    sys(SYS_futex, long(word), FUTEX_WAIT, value, long(&limit));
}

Slot& slot_of(uint64_t i) {
    return shared->slots[i % RING];
}

Job& job_of(uint64_t i) {
    return jobs[i % RING];
}

int owner(int state) {
    return state & WORKER_MASK;
}

bool taken(int state) {
    return state & (TAKEN | WRITING);
}

// A worker: the urgent slot first, then the queues in their order.
int take_slot(int me) {
    for (;;) {
        int u = load(&shared->urgent);
        int s = u - 1, state = QUEUED;
        if (u == 0) {
            Lane* lane = shared->lanes;
            int t = load(&lane->taken);
            if (t == load(&lane->queued)) t = load(&(++lane)->taken);
            if (t == load(&lane->queued)) return -1;
            s = lane->queue[t % RING];
            __atomic_compare_exchange_n(&lane->taken, &t, t + 1, false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_SEQ_CST);
        } else {
            __atomic_compare_exchange_n(&shared->urgent, &u, 0, false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_SEQ_CST);
        }
        if (__atomic_compare_exchange_n(&shared->slots[s].state, &state, TAKEN | me, false,
                                        __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
            return s;
    }
}

void finish_slot(int s, int state) {
    store(&shared->slots[s].state, state);
    if (load(&shared->waited) == s + 1) wake(&shared->slots[s].state, 1);
}

// Opens the file the extractor holds open as handle, through the process's own entry for
// that handle: the same open file, whatever its name leads to by now.
int open_held(int handle) {
    char path[64];
    text_format(path, sizeof path, "/proc/%d/fd/%d", extractor, handle);
    return host_open(path, O_WRONLY | O_CLOEXEC);
}

// Decodes the slot's record into its file, which takes the record's time stamp and
// attributes.
void write_slot(int s, int me) {
    Slot& slot = shared->slots[s];
    percent_sink = &slot.percent;
    int out = open_held(slot.handle);
    slot.opened = out >= 0;
    if (out < 0) {
        finish_slot(s, DONE);
        return;
    }
    finish_slot(s, WRITING | me);
    slot.result = extract_data(&slot.record, slot.at, out, true, &slot.data);
    dos_set_time(out, slot.record.time_stamp); // a damaged stamp leaves the time of writing
    dos_set_attributes_handle(out, slot.record.attributes);
    slot.data.close_failed = !dos_close(out);
    finish_slot(s, DONE);
}

// A worker: decodes what it takes until it is stopped.
[[noreturn]] void work(int me) {
    sys(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != extractor) _exit(1);
    terminal_detach();
    for (;;) {
        int posted = load(&shared->posted);
        int s = take_slot(me);
        if (s >= 0) {
            write_slot(s, me);
            continue;
        }
        __atomic_add_fetch(&shared->sleepers, 1, __ATOMIC_SEQ_CST);
        if (load(&shared->posted) == posted) wait_while(&shared->posted, posted);
        __atomic_sub_fetch(&shared->sleepers, 1, __ATOMIC_SEQ_CST);
    }
}

// Tells the idle workers: one of them for a slot queued, all when a slot is urgent.
void post(int count) {
    __atomic_add_fetch(&shared->posted, 1, __ATOMIC_SEQ_CST);
    if (load(&shared->sleepers) > 0) wake(&shared->posted, count);
}

// The extractor's handle of the job's temporary file, once no worker is to open it.
void release_handle(Job& job) {
    if (job.handle < 0) return;
    dos_close(job.handle);
    job.handle = -1;
    held_handles--;
}

// Creates the job's temporary file and offers its slot to the workers: urgent when it is
// the record in its turn (the workers are told at once), else queued (read_ahead tells
// them). False when the file cannot be created.
bool queue_job(uint64_t i, bool urgent) {
    Job& job = job_of(i);
    Slot& slot = slot_of(i);
    // A safe name has no folder: the temporary file lies in the destination. A record read
    // ahead names no file there; in its turn it may.
    int out = (urgent ? temp_create : temp_create_new)(job.record.name, "verto", slot.temp);
    if (out < 0) return false;
    job.handle = slot.handle = out;
    held_handles++;
    job.held = true;
    slot.lost = false;
    slot.percent = -1;
    slot.at = job.position + RECORD_HEADER_SIZE;
    slot.record = job.record;
    store(&slot.state, QUEUED);
    if (urgent) {
        store(&shared->urgent, int(i % RING) + 1);
    } else {
        Lane& lane = shared->lanes[job.record.file_size < LARGE_FILE];
        int q = lane.queued;
        lane.queue[q % RING] = int(i % RING);
        store(&lane.queued, q + 1);
    }
    if (urgent) post(MAX_WORKERS);
    return true;
}

// Reads ahead only as far as files may be held open (none of the jobs before the head holds
// one): a record read while too many are held would not be decoded before its turn. It
// reads in batches, so that the idle workers are woken once for many records.
void read_ahead() {
    if (tail - head > RING - BATCH || held_handles + BATCH > MAX_HELD) return;
    int queued = 0;
    while (!records_ended && tail - head < RING && held_handles < MAX_HELD) {
        uint64_t i = tail++;
        Job& job = job_of(i);
        job.got = walk_next(&walk, &job.position, &job.record);
        job.held = job.own = false;
        job.out = job.handle = -1;
        store(&slot_of(i).state, IDLE);
        if (job.got != RECORD_READ) {
            records_ended = true;
            continue;
        }
        // Decoded ahead when its file does not exist: the listing of the destination
        // tells without asking the system (the name is looked at again in its turn).
        const char* name = job.record.name;
        char path[PATH_SIZE];
        if (name_is_safe(name) && record_selected(name) &&
            (dos_listing_lacks(name) ||
             (dos_resolve(name, path, PATH_SIZE, true) && !host_exists(path))))
            queued += queue_job(i, false);
    }
    if (queued) post(queued);
}

// A worker that died (killed from outside) takes no more.
bool died(int w) {
    if (pids[w] <= 0 || sys(SYS_wait4, pids[w], 0, WNOHANG) != pids[w]) return false;
    pids[w] = 0;
    return true;
}

bool any_alive() {
    int alive = 0;
    for (int w = 0; w < workers; w++)
        alive += !died(w) && pids[w] > 0;
    return alive > 0;
}

// The percentage as one worker prints it: each new value, the last one too.
void show_percent(int percent) {
    if (percent == shown_percent || percent < 0) return;
    shown_percent = percent;
    show_percent_line(percent);
}

void tell_worker_lost() {
    if (worker_loss_told) return;
    worker_loss_told = true;
    note_line("%s", "An extraction worker ended unexpectedly");
}

// Waits while the head job's slot is in one of the states: until it moves on, its worker
// dies (it is then done, with a read error) or no worker is left to take it (false). The
// percentage is shown on the way when show.
bool wait_head(bool show, bool until_done) {
    Slot& slot = slot_of(head);
    store(&shared->waited, int(head % RING) + 1);
    bool ok = true;
    for (;;) {
        int state = load(&slot.state);
        if (show) show_percent(slot.percent);
        if (state == DONE || (!until_done && state & WRITING)) break;
        if (taken(state) && died(owner(state))) {
            tell_worker_lost();
            slot.lost = true;
            store(&slot.state, DONE);
            break;
        }
        if (state == QUEUED) {
            if (!any_alive()) {
                ok = false;
                break;
            }
            // Its turn has come: before the queues.
            store(&shared->urgent, int(head % RING) + 1);
            post(MAX_WORKERS);
        }
        read_ahead();
        wait_while(&slot.state, state);
    }
    store(&shared->waited, 0);
    return ok;
}

// Gives up the job's file, once no worker writes it.
void drop(uint64_t i) {
    Job& job = job_of(i);
    Slot& slot = slot_of(i);
    if (job.own) {
        dos_close(job.out);
        temp_discard(slot.temp);
    } else if (job.held) {
        int state = QUEUED;
        bool untaken = __atomic_compare_exchange_n(&slot.state, &state, CANCELLED, false,
                                                   __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST) ||
                       state == CANCELLED;
        if (!untaken && state != DONE) wait_head(false, true);
        temp_discard(slot.temp);
    }
    release_handle(job);
    job.held = job.own = false;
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
            for (uint64_t bits = mask[i]; bits; bits &= bits - 1)
                n++;
    }
    return int(n < 1 ? 1 : n > long(MAX_WORKERS) ? long(MAX_WORKERS) : n);
}

bool parallel_start() {
    if (worker_total < 2 || to_stdout) return false;
    long page = syscall(SYS_mmap, 0, sizeof(Shared), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == long(MAP_FAILED)) return false;
    shared = reinterpret_cast<Shared*>(page);
    extractor = getpid();
    for (workers = 0; workers < worker_total; workers++) {
#ifdef SYS_fork
        long pid = sys(SYS_fork);
#else
        long pid = sys(SYS_clone, SIGCHLD);
#endif
        if (pid == 0) work(workers);
        if (pid < 0) break;
        pids[workers] = int(pid);
    }
    head = tail = 0;
    held_handles = 0;
    worker_loss_told = false;
    current = records_ended = false;
    if (workers > 0) return true;
    parallel_end();
    return false;
}

void parallel_end() {
    if (!shared) return;
    // All are stopped first, side by side, then what they left is removed.
    for (int pass = 0; pass < 2; pass++)
        for (int w = 0; w < workers; w++)
            if (pids[w] > 0) // 0 would name the whole process group
                pass ? void(sys(SYS_wait4, pids[w])) : void(kill(pids[w], SIGKILL));
    for (uint64_t i = head; i < tail; i++) {
        Slot& slot = slot_of(i);
        if (slot.state != QUEUED) slot.state = DONE;
        drop(i);
    }
    workers = 0;
    head = tail = 0;
    sys(SYS_munmap, long(shared), sizeof(Shared));
    shared = nullptr;
}

void parallel_fall_back() {
    Job& job = job_of(head);
    walk.next = job.position + job.record.record_length;
    for (uint64_t i = head + 1; i < tail; i++) {
        Job& ahead = job_of(i);
        if (ahead.got == RECORD_READ && record_is_whole(&archive, ahead.position, &ahead.record)) {
            walk.records--;
            walk.bytes -= ahead.record.file_size;
        }
    }
    parallel_end();
}

bool parallel_on() {
    return shared != nullptr;
}

int job_record(int64_t* position, file_record* record) {
    if (current) {
        drop(head);
        head++;
    }
    read_ahead();
    Job& job = job_of(head);
    current = true;
    *position = job.position;
    *record = job.record;
    shown_percent = -1;
    return job.got;
}

int job_output(const char* path, char* temp) {
    Job& job = job_of(head);
    Slot& slot = slot_of(head);
    if (!job.held) {
        // Its turn came before it was decoded: the first worker to be free takes it.
        if (!queue_job(head, true)) return -1;
    }
    const bool workers_left = wait_head(false, false);
    job.held = false; // the extractor's now
    if (!workers_left) {
        // Every worker died: the extractor takes this record and the rest.
        tell_worker_lost();
        int state = QUEUED;
        __atomic_compare_exchange_n(&slot.state, &state, CANCELLED, false, __ATOMIC_SEQ_CST,
                                    __ATOMIC_SEQ_CST);
        slot.opened = false;
    }
    if (!slot.opened || slot.lost) {
        // Removed from outside, or its worker died: the extractor writes the file itself.
        release_handle(job);
        temp_discard(slot.temp);
        job.out = temp_create(path, "verto", slot.temp);
        if (job.out < 0) return -1;
        job.own = true;
    }
    memcpy(temp, slot.temp, TEMP_PATH_SIZE);
    return job.own ? job.out : JOB_IN_WORKER;
}

int job_data(bool show, data_result* data) {
    Job& job = job_of(head);
    Slot& slot = slot_of(head);
    if (job.own) {
        job.own = false; // the extractor's file now
        return extract_data(&job.record, slot.at, job.out, show, data);
    }
    wait_head(show, true);
    if (slot.lost) {
        // Its worker died while writing: the extractor writes the file again, in the
        // same temporary file, which it still holds.
        if (!dos_truncate(job.handle, 0) || !dos_seek(job.handle, 0)) return DATA_WRITE_ERROR;
        int result = extract_data(&job.record, slot.at, job.handle, show, data);
        dos_set_time(job.handle, job.record.time_stamp);
        dos_set_attributes_handle(job.handle, job.record.attributes);
        data->close_failed = false;
        return result;
    }
    if (show) show_percent(slot.percent);
    *data = slot.data;
    return slot.result;
}

void job_drop() {
    drop(head);
}
