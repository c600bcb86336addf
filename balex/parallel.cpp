// Packing on every core. Each file has a record and a stream of its own, so workers code
// the files ahead, each into memory (a long one into a temporary file beside the archive),
// while the main thread takes them in the order they were found: it shows each file as one
// worker would (its name, number and percentage, the notices, the questions between files)
// and appends its stream behind its record header. The archive is byte for byte the one a single
// worker writes.
#include "balex/balex_state.h"
#include "dos/console.h"
#include "dos/dos_file.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>

namespace {

enum { MAX_WORKERS = 64, MAX_AHEAD = 256 };
enum { WAITING, RUNNING, DONE };

const char SEARCHING[] = " SEARCHING ";
const char COMPRESSING[] = "COMPRESSING";

struct Job {
    file_match match;
    int state; // under the lock
    encode_watch watch;
    int result;
    encode_result coded;
    stream_sink stream;               // the coded stream
    std::unique_ptr<uint8_t[]> held;  // its memory, HELD_STREAM bytes, kept for the next job
    uint8_t lead[RECORD_HEADER_SIZE]; // the memory where there is no more
};

// The jobs [head, tail) in a ring: found, being coded or coded, not yet in the archive.
std::unique_ptr<Job[]> ring;
uint64_t ring_size, head, tail;
bool walk_ended;
bool stopping;
std::mutex lock;
std::condition_variable work_ready, job_done;

Job& at(uint64_t i) {
    return ring[i % ring_size];
}

// A worker's coding: the stream into memory, or into a temporary file in the archive's
// folder when it is long.
void code(Job* job, codec_encoder* encoder, uint8_t* block) {
    job->result = encode_file(job->match.source, &job->stream, encoder, block, engine_block_size,
                              uint32_t(job->match.length), &job->coded, &job->watch);
}

// Each worker takes the first job that waits to be coded.
void work(codec_encoder* encoder, uint8_t* block) {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        Job* job = nullptr;
        for (uint64_t i = head; i < tail && !job; i++)
            if (at(i).state == WAITING) job = &at(i);
        if (!job) {
            if (stopping) return;
            work_ready.wait(hold);
            continue;
        }
        job->state = RUNNING;
        hold.unlock();
        code(job, encoder, block);
        hold.lock();
        job->state = DONE;
        job_done.notify_all();
    }
}

// Finds the next match and queues it; false after the last.
bool produce(match_walk* walk) {
    char path[NAME_SIZE * 2], host_path[HOST_PATH_SIZE], name[256];
    if (!next_match(walk, path, host_path, name)) return false;
    Job& job = at(tail);
    open_match(path, host_path, name, &job.match);
    job.watch.percent = 0;
    job.watch.cancel = false;
    job.result = ENCODE_OK;
    if (!job.held) job.held.reset(new (std::nothrow) uint8_t[HELD_STREAM]);
    if (job.held)
        start_stream_sink(&job.stream, job.held.get(), HELD_STREAM);
    else
        start_stream_sink(&job.stream, job.lead, RECORD_HEADER_SIZE);
    {
        std::lock_guard<std::mutex> hold(lock);
        job.state = job.match.kind == MATCH_FILE ? WAITING : DONE;
        tail++;
    }
    work_ready.notify_one();
    return true;
}

void fill(match_walk* walk) {
    while (!walk_ended && tail - head < ring_size)
        if (!produce(walk)) walk_ended = true;
}

// Waits for the job's stream, showing its percentage and finding more files meanwhile.
void wait_for(Job& job, match_walk* walk) {
    std::unique_lock<std::mutex> hold(lock);
    while (job.state != DONE) {
        hold.unlock();
        fill(walk);
        show_operation(COMPRESSING);
        show_progress(unsigned(job.watch.percent.load()));
        hold.lock();
        if (job.state != DONE) job_done.wait_for(hold, std::chrono::milliseconds(40));
    }
    hold.unlock();
    show_operation(COMPRESSING);
    show_progress(unsigned(job.watch.percent.load()));
}

// The temporary file of a long stream goes.
void discard_stream(Job& job) {
    if (job.stream.handle >= 0) {
        dos_close(job.stream.handle);
        temp_discard(job.stream.temp);
    }
    job.stream.handle = -1;
}

void release(Job& job) {
    close_match(&job.match);
    discard_stream(job);
}

// One file in the archive's order, as pack_one_by_one takes it. False when its stream could
// not be written beside the others (a full disk, which the streams coded ahead may have
// filled): the record is begun, and is to be coded again the one-worker way.
bool consume(Job& job, match_walk* walk) {
    show_operation(SEARCHING);
    if (!admit_match(job.match) || !begin_record(job.match)) return true;
    wait_for(job, walk);
    if (job.result == ENCODE_WRITE_ERROR) return false;
    return end_record(job.result, job.coded, &job.stream) != RECORD_UNWRITTEN;
}

// The workers stop; the streams they coded ahead go, the files found stay.
void stop_workers(std::vector<std::thread>& threads) {
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
        for (uint64_t i = head; i < tail; i++)
            at(i).watch.cancel = true;
    }
    work_ready.notify_all();
    for (std::thread& t : threads)
        t.join();
    threads.clear();
    for (uint64_t i = head; i < tail; i++)
        discard_stream(at(i));
}

// After a stream that could not be written beside the others: from that file on, every
// file is packed the one-worker way, so that a full disk ends the run where one worker ends
// it, with the same archive and messages.
void pack_the_rest_alone(std::vector<std::thread>& threads, match_walk* walk) {
    stop_workers(threads);
    recode_here();
    for (;;) {
        release(at(head++));
        if (run_failed) return;
        check_exit_key();
        if (user_exit) return;
        if (head == tail) break;
        show_operation(SEARCHING);
        pack_match(at(head).match);
    }
    pack_one_by_one(walk);
}

} // namespace

int worker_count() {
    const char* text = getenv("BALEX_WORKERS");
    long n = text && *text ? strtol(text, nullptr, 10) : 0;
    if (n <= 0) {
        cpu_set_t set;
        n = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    }
    return int(n < 1 ? 1 : n > long(MAX_WORKERS) ? long(MAX_WORKERS) : n);
}

void pack_in_parallel(match_walk* walk, int workers) {
    // Each worker has an encoder and a block of its own; fewer workers when memory is short.
    std::vector<std::unique_ptr<codec_encoder>> encoders;
    std::vector<std::unique_ptr<uint8_t[]>> blocks;
    for (int i = 0; i < workers; i++) {
        codec_encoder* encoder = new (std::nothrow) codec_encoder();
        uint8_t* block = new (std::nothrow) uint8_t[engine_block_size];
        encoders.emplace_back(encoder);
        blocks.emplace_back(block);
        if (!encoder || !block) {
            encoders.pop_back();
            blocks.pop_back();
            break;
        }
    }
    if (encoders.size() < 2) {
        pack_one_by_one(walk);
        return;
    }
    // Files coded ahead while the one in the archive's order takes longer: many, for the
    // large files come in runs. Each holds up to two handles (its source and a long
    // stream's temporary file) and up to HELD_STREAM bytes of memory.
    struct rlimit limit;
    uint64_t handles = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
    ring_size = std::clamp<uint64_t>(handles > 64 ? (handles - 32) / 2 : 16, 4, MAX_AHEAD);
    ring.reset(new Job[ring_size]);
    head = tail = 0;
    walk_ended = stopping = false;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < encoders.size(); i++)
        threads.emplace_back(work, encoders[i].get(), blocks[i].get());
    for (fill(walk); head < tail && !user_exit && !run_failed; fill(walk)) {
        Job& job = at(head);
        if (!consume(job, walk)) {
            pack_the_rest_alone(threads, walk);
            break;
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            release(job);
            head++;
        }
        if (run_failed) break;
        check_exit_key();
    }
    stop_workers(threads);
    for (; head < tail; head++)
        release(at(head));
    end_walk(walk);
    ring.reset();
}
