// Placeholder until the presentation engine lands: ends at once.
#include "engine/StartUp.h"

#include "host/Host.h"

void StartUp() { HostExit(0); }
