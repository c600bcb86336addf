// DOS file services on the host: handles, reads and writes, positions, time stamps and
// attributes. Names are DOS names (see dos_name.h); handles are small non-negative
// numbers, -1 when an operation fails. C library only.
#pragma once

#include <stdint.h>

// Opens an existing regular file for reading; a FIFO, a device or a folder is refused
// (errno EISDIR for a folder, ENODEV for the others) without waiting for anything. Reads
// through dos_read and dos_read_at stop at the size the file had when it was opened.
int dos_open_read(const char* name);
// The same by its host path, taken as it is.
int dos_open_read_path(const char* path);
// The size at which reads of a handle from the two above stop; -1 for other handles.
int64_t dos_read_bound(int handle);
// Whether the last failed open for reading met something that is no regular file.
bool dos_refused_as_no_file();
// Opens a file for writing without truncating it, creating it when missing.
int dos_open_write(const char* name);
// Creates a file, or truncates an existing one, and opens it for writing.
int dos_create(const char* name);
// Creates a new file for writing in place of nothing: fails when an entry of that exact
// host path exists, and never follows a symbolic link. path is a host path.
int dos_create_new_path(const char* path);

// Reads up to n bytes: the count read (0 at the end of the file), -1 on error.
int32_t dos_read(int handle, void* buffer, uint32_t n);
// Reads up to n bytes at position without moving the handle's position (handles shared
// between processes keep their place): the count read, -1 on error.
int32_t dos_read_at(int handle, int64_t position, void* buffer, uint32_t n);
// Writes all n bytes; anything less (a full disk) is an error: false.
bool dos_write(int handle, const void* buffer, uint32_t n);
bool dos_seek(int handle, uint32_t position);
// Current position or file length; -1 on error.
int64_t dos_tell(int handle);
int64_t dos_file_length(int handle);
// True when the position is at or after the end of the file.
bool dos_eof(int handle);
// Cuts the file to length bytes.
bool dos_truncate(int handle, uint32_t length);
// Closes the handle; false when the last writes could not be completed.
bool dos_close(int handle);

bool dos_delete(const char* name);
bool dos_exists(const char* name);

// The DOS time stamp of an open file: the packed time word (seconds / 2, minutes, hours)
// in the low 16 bits, the packed date word (day, month, year - 1980) in the high 16 bits,
// in local time. Times outside 1980 ... 2107 are clamped to that range.
bool dos_get_time(int handle, uint32_t* stamp);
bool dos_set_time(int handle, uint32_t stamp);
uint32_t dos_time_from_unix(int64_t seconds);
int64_t dos_time_to_unix(uint32_t stamp);

enum { DOS_READ_ONLY = 0x01, DOS_ARCHIVE = 0x20 };
// Attributes: read-only when the owner may not write, archive always. -1 on error.
int dos_get_attributes(const char* name);
int dos_get_attributes_handle(int handle);
// Applies the read-only bit (it clears every write permission); other bits are ignored.
bool dos_set_attributes(const char* name, int attributes);
// The same on an open file: for a file just written, whatever its name leads to meanwhile.
bool dos_set_attributes_handle(int handle, int attributes);

// The current drive and directory in DOS form: "C:\" followed by the directory path with
// backslashes, always ending in a backslash. False when it does not fit.
bool dos_current_directory(char* out, int out_size);
// The current directory as the host names it (an absolute path).
bool dos_host_directory(char* out, int out_size);

// A file's identity (device and inode), to compare with many files after one look-up.
struct dos_file_id {
    bool valid;
    uint64_t device, inode;
};
dos_file_id dos_id_of_name(const char* name);
dos_file_id dos_id_of_handle(int handle);
bool dos_same_id(const dos_file_id& a, const dos_file_id& b);
// What one status of an open file tells: its length, identity, DOS time stamp and
// attributes, as dos_file_length, dos_id_of_handle, dos_get_time and
// dos_get_attributes_handle give them. False (length -1, no identity, time 0, archive
// attribute) when there is no status.
struct dos_file_facts {
    int64_t length;
    dos_file_id id;
    uint32_t time_stamp;
    int attributes;
};
bool dos_facts_of_handle(int handle, dos_file_facts* facts);
// Makes the file executable: mode 0755 less the umask.
bool dos_make_executable_handle(int handle);

// Bytes free for an ordinary user in the file system holding folder (a host path); -1 when
// unknown.
int64_t dos_free_space(const char* folder);
// Makes the host path the current directory, creating it and its parents first when
// create is set and they are missing.
bool dos_enter_directory(const char* path, bool create);
