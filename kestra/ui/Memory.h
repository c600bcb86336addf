// Buffers of the user-interface services (saved screen areas). A failed request ends the
// program the way an exhausted memory pool always did: "Runtime error 203", status 203.
#pragma once

#include <cstdint>

uint8_t* TakeMemory(int32_t size);
// Frees the block and clears the pointer; nothing for a null pointer.
void GiveMemory(uint8_t*& block);
