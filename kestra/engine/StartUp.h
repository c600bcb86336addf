// kestra's entry after the host layer is up: runs the presentation and never returns.
#pragma once

[[noreturn]] void StartUp();
// Back to text mode, the closing banner on the terminal, exit status 0.
[[noreturn]] void CloseProgram();

// Set by the script command "A": the closing routine leaves the banner out.
extern bool NoBanner;
// Set by the script command "u", cleared at every screen start: no wait after the chain.
extern bool NoFinalWait;
