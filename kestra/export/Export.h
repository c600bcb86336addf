// kestra --export DIR and kestra --check: the presentation walked headless instead of
// played, written out as web pages or checked for completeness.
#pragma once

#include <string>

// Writes the pages of the presentation walked (WalkPresentation) into the folder; with a
// player link, the index links to the page that plays it. False after a message.
bool WriteExport(const std::string& folder, const std::string& playerLink = std::string());

// Whether the host options ask for the export or the check.
bool ExportRequested();
// The export or the check; ends the program with its exit status (the check: 1 when
// anything is missing).
[[noreturn]] void RunExport();
