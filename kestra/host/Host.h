// The host side of kestra: program start with the host options, the display (an SDL
// window or a headless run with a virtual clock and scripted input) and program end. What a
// host implements and may call as a whole: host/Contract.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Parses the host options (they start with "--" and come first; "--" ends them; a value
// follows its option as the next argument or after "="), reads the input file, opens the
// window or sets up the headless run. False (after a message on stderr) when the options
// are wrong, a file named by them cannot be used or no window can be opened.
bool HostStart(int argc, char** argv);
// The DOS command line of the program: the arguments after the host options, 1-based;
// "" for a number beyond them.
int ProgramArgCount();
const char* ProgramArg(int i);
// The folder given by --export ("" without it) and whether --check was given: the
// presentation is then walked headless instead of played.
const char* HostExportFolder();
bool HostCheckRequested();
// The folder given by --publish ("" without it).
const char* HostPublishFolder();
// The folder the running kestra program lies in ("" when it cannot be told): the web
// player and verto are found from there, as installed beside it.
std::string HostProgramFolder();
// Runs the program with its arguments (no shell) and waits for it: its exit status, or -1
// when it cannot be started or did not end by itself.
int HostRunProgram(const std::vector<std::string>& argv);
// The export plays its screens one after another, each as a headless run of its own: the
// virtual clock, and with it the end of a run without input, starts again from 0.
void RestartHeadlessClock();
// Called where a headless run would end for want of input (or of requests for it): when it
// returns true the run goes on, with those guards started again. The export's screens end
// this way when their waits have run out.
extern bool (*InputEndedHook)();
// A recording without an input file plays a screen list as the automatic demonstration:
// its time per screen in seconds (--auto, default 15), else -1.
int32_t HostDemonstrationSeconds();
// The demonstration starts the named screen, or holds the one on view for its time; the
// recording marks the screen and keeps the run going while it moves on.
void HostDemonstrationScreen(const char* name);
void HostDemonstrationHold();
// LPT1 as given by --printer (default /dev/lp0).
const char* HostPrinterPath();
// Closes the window (or finishes the headless run) and silences the speaker, so that the
// terminal kestra was started from shows the closing text; the program ends soon after.
// Drawing and input calls stay harmless afterwards.
void HostCloseDisplay();
// Closes the display when still open and ends the program with the status.
[[noreturn]] void HostExit(int status);
// Called when the user closes the window (or the window system asks kestra to quit): the
// engine ends the program the way its own close does. It is called from within a poll or
// a wait and should not return; if it does, or the window is closed again meanwhile, the
// program ends with status 0. Without a handler, closing the window ends it with status 0.
void SetWindowCloseHandler(void (*handler)());
// A notice of the host's own for the user, such as the browser page's word that it runs no
// programs: the program shows it where it shows hints (its status line) through the
// handler it gave; without one the notice goes to stderr.
void SetHostNoticeHandler(void (*handler)(std::string_view text));
void HostNotice(std::string_view text);
