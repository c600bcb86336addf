// Memory of the run. Ordinary allocations (operator new and TakeMemory) end the program
// the way an exhausted memory pool always did: "Runtime error 203" on the console, exit
// status 203. The block commands ask with TryTakeMemory for memory they can do without.
#pragma once

#include <cstdint>

// Installs the handler that ends the program when an ordinary allocation fails.
void InstallOutOfMemoryHandler();
[[noreturn]] void RuntimeError203();
// A block of size bytes (at least one); ends the program when it cannot be had.
uint8_t* TakeMemory(int32_t size);
// A block of size bytes, or nullptr when size is not positive or the memory cannot be had.
uint8_t* TryTakeMemory(int32_t size);
// Frees the block and clears the pointer; nothing for a null pointer.
void GiveMemory(uint8_t*& block);
