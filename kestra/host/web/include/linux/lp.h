// Emscripten has no parallel-port header. The browser has no printer devices: the one
// request dos/printer.cpp makes of a device fails on the in-memory file system, and the
// printer reads as a file that takes every byte.
#pragma once

#define LPGETSTATUS 0x060b
