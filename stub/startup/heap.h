// The program's one heap. Every block is zero-filled; releasing null or a
// block the heap does not own does nothing.
#pragma once
#include <stddef.h>

bool HeapStart();            // creates the heap unless it exists
void HeapStop();             // destroys it; the very last release at exit
void* MemAllocate(size_t size);
void MemRelease(void* block);
void* MemResize(void* block, size_t size);   // size 0 frees; new bytes are zero
char* CopyText(const char* text, size_t extra = 0);  // null text copies as ""
