// The trace of a run (the host option --trace): a line when a screen starts, one for every
// executed script line (its file, line number and command letter, with the target of a
// link), and one when the user follows a hot-spot. Nothing is done without the option.
#pragma once

#include <string_view>

#include "engine/ScriptCommands.h"

// "screen NAME": ShowScreen starts the named screen.
void TraceScreen(std::string_view name);
// The line in ScriptLine is about to be executed as command (nullptr: a comment). The line
// of a link command is written once it has told its target (or has none).
void TraceCommandLine(const ScriptCommand* command);
void TraceLink(std::string_view target, bool taken);
void TraceCommandDone();
// Hot-spot index was defined by the line being executed; the loop followed hot-spot index.
void TraceHotSpotDefined(int index);
void TraceHotSpotFollowed(int index);
