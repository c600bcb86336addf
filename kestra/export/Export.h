// kestra --export DIR and kestra --check: the presentation walked headless instead of
// played, written out as web pages or checked for completeness.
#pragma once

// Whether the host options ask for the export or the check.
bool ExportRequested();
// The export or the check; ends the program with its exit status (the check: 1 when
// anything is missing).
[[noreturn]] void RunExport();
