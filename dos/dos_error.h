// The error codes of DOS and of the run-time library its programs were written with, in
// one table: program starts report the DOS codes, the text files the library's I/O
// results, and both keep the numbers those programs showed and tested.
#pragma once

enum : int {
    dos_ok = 0,
    dos_not_found = 2, // file not found
    dos_path_not_found = 3,
    dos_access_denied = 5,
    dos_no_memory = 8,
    dos_bad_format = 11,
    // The run-time library's I/O results.
    dos_disk_read_error = 100,
    dos_disk_write_error = 101,
    dos_file_not_assigned = 102,
    dos_file_not_open = 103,
    dos_not_open_for_input = 104,
    dos_not_open_for_output = 105,
};
