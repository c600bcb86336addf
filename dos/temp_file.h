// Files written under a temporary name and renamed into place only when complete, so that
// no program leaves a half-written file under a real name: not after a failure, a full
// disk or an interruption. Every temporary file that was neither committed nor discarded
// is removed on a fatal signal (exit_guard.h) and by temp_remove_all, which a program calls
// before it ends. C library only; safe to use from several threads.
#pragma once

enum { TEMP_PATH_SIZE = 1024 };

// Creates and opens for reading and writing a new file in the folder of path (a host path) under a
// hidden temporary name made of tag, the process id and a counter ("DIR/.tag-123-4.tmp"),
// longer than any archive record's name. The name goes into temp (TEMP_PATH_SIZE bytes).
// Returns the handle, or -1 when no file can be created there.
int temp_create(const char* path, const char* tag, char* temp);
// Renames the temporary file onto path: the entry there is replaced (a link is replaced
// itself, never followed). False when the rename fails; the temporary file then stays
// remembered and is removed at exit or by temp_discard.
bool temp_commit(const char* temp, const char* path);
// Removes the temporary file.
void temp_discard(const char* temp);
// Remembers a new name as temp_create would give it, without creating the file, so that
// another process (a writer) may create it with temp_create_reserved.
bool temp_reserve(const char* path, const char* tag, char* temp);
// Creates and opens for reading and writing the file of a reserved name; -1 when it
// cannot be created (also when the name is taken).
int temp_create_reserved(const char* temp);
// Forgets the name without removing it: a file it names is no longer this program's.
void temp_forget(const char* temp);
// A process that creates and writes files under reserved names. The clean-up stops it
// (and waits for it) before it removes the names; temp_stop_writer does so at once and
// forgets it.
void temp_add_writer(int pid);
void temp_stop_writer(int pid);
// Stops the writers and removes every remembered temporary file. Async-signal-safe.
void temp_remove_all();
