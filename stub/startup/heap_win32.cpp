// The stub's private heap (serialised, growable, zero-filled blocks).
#include "heap.h"
#include "loader.h"
#include <windows.h>

// Null until HeapStart succeeds; HeapStop resets it, so a later HeapStart makes a new heap.
static HANDLE privateHeap;

TW_LOADER bool HeapStart() {
    if (!privateHeap) privateHeap = HeapCreate(0, 0, 0);
    return privateHeap != nullptr;
}

void HeapStop() {
    if (privateHeap) HeapDestroy(privateHeap);
    privateHeap = nullptr;
}

TW_LOADER void* MemAllocate(size_t size) {
    return HeapAlloc(privateHeap, HEAP_ZERO_MEMORY, size);
}

TW_LOADER void MemRelease(void* block) {
    // HeapValidate turns away blocks this heap does not own, so releasing them does nothing.
    if (block && HeapValidate(privateHeap, 0, block)) HeapFree(privateHeap, 0, block);
}

void* MemResize(void* block, size_t size) {
    if (!size) { MemRelease(block); return nullptr; }
    if (!block) return MemAllocate(size);
    // On failure HeapReAlloc returns null and the old block stays allocated.
    return HeapReAlloc(privateHeap, HEAP_ZERO_MEMORY, block, size);
}
