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
// temp_create for a path in the current folder that names no entry (as far as the caller
// just saw): where the system allows it the file is made without a name, reached through a
// handle that the module holds until the file is committed or discarded. Putting it in
// place then adds one entry to the folder instead of adding one and renaming it, and a
// killed run leaves nothing behind. Should the name exist by then, it is replaced by way of
// a temporary name, as with temp_create.
int temp_create_new(const char* path, const char* tag, char* temp);
// Renames the temporary file onto path: the entry there is replaced (a link is replaced
// itself, never followed). Only the file temp_create made is put in place: false when the
// temporary name no longer leads to it alone (a link put there by someone else) or the
// rename fails; the temporary name then stays remembered and is removed at exit or by
// temp_discard (which removes the link, never what it leads to).
bool temp_commit(const char* temp, const char* path);
// Removes the temporary file.
void temp_discard(const char* temp);
// Removes every remembered temporary file. Async-signal-safe.
void temp_remove_all();
// Whether name (without folder) is a temporary file's name of balex or verto.
bool temp_is_temporary(const char* name);
// Removes the temporary files of tag in folder (a host path) that a process which no
// longer exists left behind (killed before it could remove them). Returns how many.
int temp_remove_stale(const char* folder, const char* tag);
