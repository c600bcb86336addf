// Each case of the user-interface tests runs in a forked child with a headless host of its
// own (adapter, mouse, scripted input), so that host state never leaks from one case to
// the next.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Runs body in a child whose host was started with --headless, the options and an input
// file holding `input`. What the child prints (its failures among it) is shown here; its
// exit status carries the failures back to the calling test.
void RunHeadless(const std::vector<std::string>& options, const std::string& input,
                 const std::function<void()>& body);

// InitUserInterface and a successful SetupVideoMode(mode).
void StartInMode(int16_t mode);

// Every pixel of the active page, row by row.
std::vector<uint8_t> Snapshot();
// Fills the screen with a pattern that uses every colour of the mode.
void PaintPattern(int colours);

// A temporary folder made the current directory for the rest of the case, which removes
// it when it ends.
std::string EnterTempFolder();
