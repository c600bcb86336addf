#include "ui/Memory.h"

#include <cstdio>
#include <cstdlib>

#include "host/Host.h"

uint8_t* TakeMemory(int32_t size) {
    void* block = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
    if (block == nullptr) {
        HostCloseDisplay();
        std::fputs("Runtime error 203\n", stdout);
        std::fflush(stdout);
        HostExit(203);
    }
    return static_cast<uint8_t*>(block);
}

void GiveMemory(uint8_t*& block) {
    std::free(block);
    block = nullptr;
}
