// The extractor at the front of every archive: it reads the archive behind its own program
// image and recreates the packed files in the current directory.
#pragma once

#include <stdint.h>

// Runs the extractor with its command line. Without arguments it expands the archive
// behind its own program image (own_path, the archive header at own_size) as the DOS
// extractor did. With arguments it takes options (--list, --check, --info, --target DIR,
// --quiet, --yes, --help) for that archive or for the ARCHIVE file named, whose header is
// found behind its program image (a DOS program's, or this extractor's); header_at >= 0
// puts it at that offset instead. Returns the exit status: 0 when every record was
// extracted intact (or checked intact) or the user declined, 1 after a failure or
// corrupted data, 2 for arguments it does not know.
int verto_main(int argc, char** argv, const char* own_path, uint32_t own_size,
               int64_t header_at = -1);

// The extraction alone: the archive is read from archive_path with its header at
// image_size; the window title is the name in title_path without directory and extension.
// Returns the exit status as above.
int verto_run(const char* title_path, const char* archive_path, uint32_t image_size);
