// A new host starts here. kestra runs on a host: the SDL window or the headless run (this
// folder) or the browser page (web/). This header is the whole contract between the
// program and its host; each function is declared, with what it must do, in the header it
// names, and the browser host is a complete second implementation to read beside the
// native one.
//
// WHAT A HOST IMPLEMENTS
//   Start and end (host/Host.h), all of it: HostStart (the host options, the display),
//     ProgramArgCount and ProgramArg (the DOS command line), what the options ask for
//     (HostExportFolder, HostCheckRequested, HostPrinterPath, ...), HostCloseDisplay and
//     HostExit; it calls back the handlers the program gives it (SetWindowCloseHandler,
//     SetHostNoticeHandler).
//   The BIOS and the timer (host/Bios.h): KeyPressed, ReadKey, ClearKeyboardBuffer,
//     BeginInputFlush, EndInputFlush, Sound, NoSound, ClockMs, ChargeScriptLine,
//     ChargeScreenStart.
//   The machine under the graphics kit (graphics/Platform.h): Delay and the mouse driver.
//   Starting programs (dos/program.h): program_find, program_start,
//     program_output_is_terminal. A host that cannot start programs says so with
//     HostNotice and answers as for a program that is not found.
//
// Most of this is written once for every host: the files of host_sources in
// kestra/host/CMakeLists.txt (keyboard buffer, scripted input, mouse driver, host options,
// headless clock, speaker and sound log, the picture of the screen) touch no system
// interface. A new host compiles them and writes what host/HostState.h lists for each
// build on its own: Host.cpp (HostStart, HostExit, HostOffersOption), Clock.cpp
// (StartClock, IdlePoll, ClockMs, Delay), Window.cpp (WindowOpen ... WindowWarpMouse, the
// events turned into PushKeystroke and MouseReal*), ScreenShot.cpp (WriteScreenPng),
// Audio.cpp (PlayTone, CloseSoundDevice) and program start; and the GIF
// decoder of graphics/Gif.h when giflib is not at hand.
//
// WHAT A HOST MAY CALL
//   graphics/Screen.h: the page on view, its palette and their change counter, to present
//     the screen; SetEmulatedAdapter for its option.
//   host/HostState.h: what the host's files offer one another (the options, the keyboard
//     buffer, the mouse, the composed picture of the screen, the speaker's tone).
//   The handlers the program gave: the close handler and the notice handler.
// Nothing else of the program: no header of ui/, engine/, navigation/ or livetext/. The
// program in turn knows the host only through the headers included here.
#pragma once

#include "dos/program.h"
#include "graphics/Platform.h"
#include "graphics/Screen.h"
#include "host/Bios.h"
#include "host/Host.h"
