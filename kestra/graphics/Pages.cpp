// Physical pages (as many as the adapter's memory holds in the mode) and virtual pages
// 0-63 in plain memory. A page number means the physical page when the mode has it, else
// the virtual page of that number when one is allocated. Pages are sized for the mode in
// force and take memory only once they are used.
#include <new>

#include "graphics/Kit.h"
#include "graphics/KitState.h"

namespace {

constexpr int MaxPhysicalPages = 8;
constexpr int VirtualPageCount = 64;

PageBuffer PhysicalPages[MaxPhysicalPages];
PageBuffer VirtualPages[VirtualPageCount];
constinit bool VirtualAllocated[VirtualPageCount] = {};
constinit int PhysicalCount = 0;
constinit bool XmsReady = false;
constinit bool EmsReady = false;

size_t PageSize() {
    return size_t(KitWidth) * size_t(KitHeight);
}

// Gives the page its memory for the mode in force (cleared); false when none can be had.
bool Materialise(PageBuffer& page) {
    if (page.pixels.size() == PageSize()) return true;
    try {
        page.pixels.assign(PageSize(), 0);
        if (IsTextMode(KitMode))
            page.chars.assign(PageSize(), ' ');
        else
            page.chars.clear();
    } catch (const std::bad_alloc&) {
        page.pixels = {};
        page.chars = {};
        return false;
    }
    ClearPage(page);
    return true;
}

void Drop(PageBuffer& page) {
    page.pixels = {};
    page.chars = {};
}

bool IsPhysicalNumber(int page) {
    return page >= 0 && page < PhysicalCount;
}

int16_t Allocate(int16_t page, bool driverReady) {
    if (!driverReady) return -1;
    if (page < 0 || page >= VirtualPageCount) return -2;
    if (VirtualAllocated[page] || IsPhysicalNumber(page)) return -3;
    if (!Materialise(VirtualPages[page])) return -4;
    VirtualAllocated[page] = true;
    return 0;
}

} // namespace

void ClearPage(PageBuffer& page) {
    if (IsTextMode(KitMode)) {
        // A blank screen of light grey on black, as the BIOS clears it.
        std::memset(page.pixels.data(), 0x07, page.pixels.size());
        std::memset(page.chars.data(), ' ', page.chars.size());
    } else {
        std::memset(page.pixels.data(), 0, page.pixels.size());
    }
}

PageBuffer* FindPage(int page) {
    PageBuffer* found = nullptr;
    if (IsPhysicalNumber(page))
        found = &PhysicalPages[page];
    else if (page >= 0 && page < VirtualPageCount && VirtualAllocated[page])
        found = &VirtualPages[page];
    return found && Materialise(*found) ? found : nullptr;
}

void ResetPagesForMode() {
    PhysicalCount = PhysicalPagesOf(KitMode);
    for (int i = 1; i < MaxPhysicalPages; ++i)
        Drop(PhysicalPages[i]);
    // Virtual pages keep their numbers but hold nothing of the old mode.
    for (int i = 0; i < VirtualPageCount; ++i)
        Drop(VirtualPages[i]);
    PhysicalPages[0].pixels.clear();
    Materialise(PhysicalPages[0]);
}

void SetActivePage(int16_t page) {
    if (!IsPhysicalNumber(page)) return;
    PageBuffer* p = FindPage(page);
    if (!p) return;
    KitActivePage = page;
    KitPixels = p->pixels.data();
    KitChars = p->chars.empty() ? nullptr : p->chars.data();
}

int16_t GetActivePage() {
    return KitActivePage;
}

void ErasePage() {
    PageBuffer* p = FindPage(KitActivePage);
    if (!p) return;
    ClearPage(*p);
    NoteDrawn();
}

void CopyPage(int16_t from, int16_t to) {
    if (from == to) return;
    PageBuffer* source = FindPage(from);
    PageBuffer* target = FindPage(to);
    if (!source || !target) return;
    std::memcpy(target->pixels.data(), source->pixels.data(), PageSize());
    if (!target->chars.empty()) std::memcpy(target->chars.data(), source->chars.data(), PageSize());
    if (to == 0) ++ScreenChanges;
}

int16_t InitXms() {
    XmsReady = true;
    return 0;
}

int16_t InitEms() {
    EmsReady = true;
    return 0;
}

int16_t AllocPageXms(int16_t page) {
    return Allocate(page, XmsReady);
}
int16_t AllocPageEms(int16_t page) {
    return Allocate(page, EmsReady);
}
int16_t AllocPageConventional(int16_t page) {
    return Allocate(page, true);
}

int16_t FreeVirtualPage(int16_t page) {
    if (page < 0 || page >= VirtualPageCount) return -2;
    if (!VirtualAllocated[page]) return 0; // nothing to give back
    VirtualAllocated[page] = false;
    Drop(VirtualPages[page]);
    return 0;
}
