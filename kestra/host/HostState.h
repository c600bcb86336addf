// What the files of the host layer share among themselves: the options of the run and the
// hooks between the clock, the input, the mouse, the display and the speaker. Nothing
// outside kestra/host includes this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HostOptions {
    bool headless = false;
    std::string inputFile;
    std::string shotsFolder = ".";
    std::string adapter = "svga";
    bool noMouse = false;
    std::string printer = "/dev/lp0";
    std::string soundLog;
    std::string traceFile;
    int scale = 1;
    bool fullscreen = false;
    bool verbose = false; // say what the host lacks (a sound device) on stderr
    // --record FILE and its settings (record/Recorder.cpp): a headless run written as a video.
    std::string recordFile;
    uint32_t durationMs = 0;             // --duration: 0 records to the end of the run
    int fps = 0;                         // --fps: 0 for a variable frame rate
    int videoWidth = 0, videoHeight = 0; // --size: 0 for the default
    int autoSeconds = -1;                // --auto: the demonstration's time per screen
};
extern HostOptions Options;

// ---- Options (Options.cpp; each build's start and end in its Host.cpp) ------------------
// Reads the host options into Options, and the DOS command line after them; sets the
// adapter and loads the input file. False after a message on stderr.
bool ReadHostOptions(int argc, char** argv);
// Whether this build has the option (the browser's page has fewer).
bool HostOffersOption(const std::string& name);
// Writes "kestra: what detail" on stderr; false.
bool HostFail(const char* what, const char* detail);
// The window was closed by its user: ends the program through the close handler.
void WindowClosedByUser();

// ---- Clock (Clock.cpp; the headless clock in VirtualClock.cpp) --------------------------
void StartClock();
// The virtual clock of a headless run and its work clock: both start from 0; the clock
// moves only when told to.
void StartVirtualClock();
uint32_t VirtualClockMs();
void AdvanceVirtualClock(uint32_t ms);
// A request for input found nothing: headless, the virtual clock moves on 1 ms; in the
// window, the poll sleeps on the event queue: a millisecond while the screen, the pointer
// or the program's waits move, 10 ms while the program reads the clock, and until input
// comes when nothing changed since the last poll, so that waiting for the user costs no
// processor time.
void IdlePoll();
// Headless: the work charged for script lines and screen starts, in ms (0 in a window).
uint64_t WorkMs();

// ---- Input (Input.cpp) ---------------------------------------------------------------
bool LoadInputScript(const char* path); // false after a message on stderr
// The program asks for input: begins a poll (pumps the window, takes the next scripted
// events when nothing is pending, ends a headless run whose input has ended).
void BeginPoll();
// Polls are counted: a scripted click is down during the poll that took it and up during
// the next one.
uint32_t CurrentPoll();
// A mouse read: a request for input of its own (events, clock) unless it follows an empty
// keyboard poll, whose poll of the program it completes.
void BeginMouseRead();
// Ends a headless run 60 s after the input file was used up (of clock time, or of work
// charged for script lines and screen starts), or after 10 minutes of such work without a
// request for input while the file still holds events (the program's own waits do not
// count there: a presentation may wait long before it asks).
void CheckInputEnded();
// Starts the guards afresh from the clock as it stands (after the clock itself restarts).
void RestartInputGuards();
// True while events of the input file remain (real input is ignored until then).
bool ScriptActive();
// A keystroke typed in the window; dropped when the buffer is full, as the BIOS does.
void PushKeystroke(uint8_t character, uint8_t extended);

// ---- Mouse (Mouse.cpp) ---------------------------------------------------------------
void MouseScriptMove(int x, int y);
void MouseScriptClick(uint8_t buttons);
void MouseScriptPress(uint8_t buttons);
void MouseScriptRelease();
// A scripted click that has not yet been seen down and up: it keeps further events back.
bool MouseClickPending();
// A button held by a scripted `press`.
bool MouseScriptHeld();
// The real mouse in the window: position as a fraction of the picture (0..1).
void MouseRealMove(double fx, double fy);
void MouseRealButton(uint8_t button, bool down);
// Where the display draws the pointer: false when it is hidden.
bool MouseCursorAt(int* x, int* y);
// Grows whenever the pointer is shown, hidden or moved.
uint32_t MouseChangeCount();

// ---- Display (Window.cpp) --------------------------------------------------------------
bool WindowOpen(); // false after a message on stderr
void WindowClose();
bool WindowIsOpen();
// Handles the window's events and presents the screen when it changed.
void WindowPump();
// Sleeps on the event queue for at most ms, then as WindowPump.
void WindowIdle(uint32_t ms);
// Grows with every event of the window and every change of the screen or the pointer.
uint32_t WindowActivity();
// Puts the system's pointer over the picture's (x, y) when the real mouse drives it.
void WindowWarpMouse(int x, int y);

// ---- Pictures of the screen (ScreenPicture.cpp, ScreenShot.cpp) ------------------------
// The screen on view as the user sees it: the visible page through the palette with the
// mouse pointer over it, 3 bytes a pixel.
void ComposeScreen(std::vector<uint8_t>* rgb, int* width, int* height);
// Writes that picture as a PNG file (the page is handed it under the file's name); false
// after a message on stderr.
bool WriteScreenPng(const std::string& path);

// ---- Speaker (Speaker.cpp: the tone and the sound log; Audio.cpp: the sound device) ------
bool OpenSoundLog(const char* path); // false after a message on stderr
void SpeakerShutdown();

// ---- Trace (Trace.cpp) -------------------------------------------------------------------
bool OpenTrace(const char* path); // false after a message on stderr
// The sound device plays the speaker's new tone (0: silence); not in a headless run.
void PlayTone(uint16_t hz);
// The tone ends with the program: the device is let go.
void CloseSoundDevice();
// Native, called while the program waits: closes the sound device after some seconds of
// silence.
void SpeakerRest();
// The tone the speaker plays now (0: silent).
uint16_t SpeakerTone();
// How many screens have started (ChargeScreenStart).
uint32_t ScreenStarts();

// ---- Recording (record/Recorder.cpp, native only) ----------------------------------------
// Opens the video of --record (nothing without it); false after a message on stderr.
bool StartRecording();
// The headless clock is about to move on by ms: the picture and the tone of that time go
// into the video. Ends the program (HostExit) when --duration is reached.
void RecordClockStep(uint32_t ms);
// A shot was written to path: the video gets a chapter of its name.
void RecordShot(const std::string& path);
// At the end of the program: the video completed under its name (keep), or removed.
// False after a message when it could not be completed.
bool FinishRecording(bool keep);
