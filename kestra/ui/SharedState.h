// Run state that belongs to the script interpreter and the navigation but that the
// user-interface services read or write themselves. It is defined here, at the bottom of
// the dependency chain, so that every subsystem reaches it through one declaration.
#pragma once

#include <cstdint>

#include "common/Text.h"

// Colour for drawing of the script commands; 15 at every screen start. The keyboard
// pointer and the video set-up put the kit colour back to it.
extern int16_t DrawColour;

// Set when the automated index is to stop; the video set-up also sets it when it refuses
// a mode, so a refused mode on a screen shown by the index ends the search.
extern bool SearchCancelled;

// The shared argument buffer of the script commands: the first command-line argument at
// start-up, font names, program arguments, and what is typed into an input box.
extern Text<80> ArgText;

// The automatic demonstration is running: the screen loop returns after every screen and
// scripts do not wait for input.
extern bool AutoMode;
