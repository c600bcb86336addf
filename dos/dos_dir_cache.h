// Listings of the folders whose names were looked up without regard to case, kept so that
// looking the same names up again costs a status of the folder instead of reading it.
// A listing stands while the folder's device, inode and modification time are those it
// had when listed, and the folder had settled by then (it was last changed a while
// before); a name it lacks, or a match that is gone, is looked up in a fresh listing. The
// answers are those of reading the folder each time. kestra installs it at start-up.
#pragma once

// Has dos_resolve look case-insensitive matches up in the kept listings from now on.
void dos_dir_cache_start();

// Forgets every listing (tests).
void dos_dir_cache_clear();

// How many times a folder has been read for a listing so far (tests, measurements).
long dos_dir_cache_scans();
