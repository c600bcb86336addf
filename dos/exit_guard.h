// What a program gives back however it ends: on a fatal signal (Ctrl-C, a hang-up, a
// termination request, a crash) the temporary files are removed and the terminal is
// restored before the signal takes its usual course, so that the shell sees the same
// status. A file past the size limit (a full disk) and a closed output pipe are write
// errors the program reports, not signals that end it. C library only.
#pragma once

// Installs the handlers once; later calls do nothing. A signal that was ignored when the
// program started (nohup, a background job) stays ignored, and a handler that was already
// installed (a sanitizer's, a fuzzer's timer) is left as it is.
void exit_guard_start();
