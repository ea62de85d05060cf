// The stub's private heap (serialised, growable, zero-filled blocks).
#include "heap.h"
#include <windows.h>

static HANDLE privateHeap;

bool HeapStart() {
    if (!privateHeap) privateHeap = HeapCreate(0, 0, 0);
    return privateHeap != nullptr;
}

void HeapStop() {
    if (privateHeap) HeapDestroy(privateHeap);
    privateHeap = nullptr;
}

void* MemAllocate(size_t size) {
    return HeapAlloc(privateHeap, HEAP_ZERO_MEMORY, size);
}

void MemRelease(void* block) {
    if (block && HeapValidate(privateHeap, 0, block)) HeapFree(privateHeap, 0, block);
}

void* MemResize(void* block, size_t size) {
    if (!size) { MemRelease(block); return nullptr; }
    if (!block) return MemAllocate(size);
    return HeapReAlloc(privateHeap, HEAP_ZERO_MEMORY, block, size);
}
