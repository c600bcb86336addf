// LPT1 on the host: a printer device, a regular file or nothing, chosen by --printer.
#pragma once

#include <stdint.h>

// Opens the path for appending (created when missing and its folder exists). False when
// nothing could be opened; the printer then reports not ready.
bool printer_open(const char* path);
// The printer status byte as the BIOS printer service gives it: bit 7 not busy, bit 6
// acknowledge, bit 5 out of paper, bit 4 selected, bit 3 I/O error, bit 0 time-out.
// A regular file (or another device that takes bytes without a status) reads as ready;
// no printer reads as busy, unselected and in error.
uint8_t printer_bios_status();
// The BIOS status byte for a parallel port's status register as LPGETSTATUS gives it
// (the error and acknowledge lines are active low there).
uint8_t printer_bios_status_from_port(int port_status);
// Writes all the bytes; false when the printer is not open or a write failed.
bool printer_write(const void* data, int size);
void printer_close();
