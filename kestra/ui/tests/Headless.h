// Test support: every case runs in a child process with its own headless host (adapter,
// mouse, scripted input), so that host state never leaks from one case to the next.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Runs body in a child whose host was started with --headless, the options and an input
// file holding `input`. Failures inside the child are printed there; the child's exit
// status carries them back to the calling test.
void RunHeadless(const std::vector<std::string>& options, const std::string& input,
                 const std::function<void()>& body);

// InitUserInterface and a successful SetupVideoMode(mode).
void StartInMode(int16_t mode);

// Every pixel of the active page, row by row.
std::vector<uint8_t> Snapshot();
// Fills the screen with a pattern that uses every colour of the mode.
void PaintPattern(int colours);

// A temporary folder made the current directory for the rest of the child.
std::string EnterTempFolder();
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
