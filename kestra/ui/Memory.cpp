/*
 * Wraps the C heap so that failed ordinary allocations, operator new included, end the program
 * through RuntimeError203, while TryTakeMemory returns the failure as null.
 */
#include "ui/Memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "host/Host.h"

void RuntimeError203() {
    HostCloseDisplay();
    std::fputs("Runtime error 203\n", stdout);
    std::fflush(stdout);
    HostExit(203);
}

static void OutOfMemory() {
    RuntimeError203();
}

void InstallOutOfMemoryHandler() {
    std::set_new_handler(OutOfMemory);
}

uint8_t* TakeMemory(int32_t size) {
    // A zero or negative size asks for one byte, since malloc(0) may return null and look like
    // exhaustion.
    void* block = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
    if (block == nullptr) RuntimeError203();
    return static_cast<uint8_t*>(block);
}

uint8_t* TryTakeMemory(int32_t size) {
    if (size <= 0) return nullptr;
    return static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
}

void GiveMemory(uint8_t*& block) {
    std::free(block);
    block = nullptr;
}
