// The host side of kestra: program start with the host options, the display (an SDL
// window or a headless run with a virtual clock and scripted input) and program end.
#pragma once

// Parses the host options (they start with "--" and come first; "--" ends them), opens
// the window or sets up the headless run. False (after a message on stderr) when the
// options are wrong or no window can be opened.
bool HostStart(int argc, char** argv);
// The DOS command line of the program: the arguments after the host options, 1-based.
int ProgramArgCount();
const char* ProgramArg(int i);
// LPT1 as given by --printer (default /dev/lp0).
const char* HostPrinterPath();
// Closes the window (or finishes the headless run), so that the terminal kestra was
// started from shows the closing text.
void HostCloseDisplay();
// Closes the display when still open and ends the program with the status.
[[noreturn]] void HostExit(int status);
// Called when the user closes the window; the engine ends the program the way its own
// close does. Without a handler, closing the window ends the program with status 0.
void SetWindowCloseHandler(void (*handler)());
