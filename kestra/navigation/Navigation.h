// The presentation run loop over a screen list, with its menu bar and commands.
#pragma once

#include <string_view>

// Runs the presentation whose screen list file is named; returns after Quit, or at once
// when the list cannot be loaded.
void RunPresentation(std::string_view listFileName);
