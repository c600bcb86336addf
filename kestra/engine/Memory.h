// Memory of the run: ordinary allocations end the program with "Runtime error 203" when
// the heap is exhausted; the block commands ask for memory they can do without.
#pragma once

#include <cstddef>
#include <cstdint>

// Installs the handler that ends the program when an ordinary allocation fails.
void InstallOutOfMemoryHandler();
[[noreturn]] void RuntimeError203();
// Memory that may be refused: nullptr when it cannot be had (never ends the program).
uint8_t* AllocateBlock(int32_t size);
void ReleaseBlock(uint8_t*& block);
