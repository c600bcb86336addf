/*
 * Defines the shared run state with the values held before set-up.
 */
#include "ui/SharedState.h"

int16_t DrawColour = 15;
bool SearchCancelled = false;
Text<80> ArgText;
bool AutoMode = false;
