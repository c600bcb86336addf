// kestra's entry after the host layer is up: runs the presentation and never returns.
#pragma once

[[noreturn]] void StartUp();
