// Host heap: the C allocator with a small header, so that blocks this heap did
// not hand out are recognised and left alone, as the stub's private heap does.
#include "heap.h"
#include <stdlib.h>
#include <string.h>

namespace {
constexpr size_t kMagic = 0x54574B48;  // "TWKH"
struct Head { size_t magic; size_t size; };
constexpr size_t kHead = (sizeof(Head) + 15) & ~size_t(15);
Head* HeadOf(void* block) { return reinterpret_cast<Head*>(static_cast<char*>(block) - kHead); }
}  // namespace

bool HeapStart() { return true; }
void HeapStop() {}

void* MemAllocate(size_t size) {
    char* raw = static_cast<char*>(calloc(1, kHead + size));
    if (!raw) return nullptr;
    Head* h = reinterpret_cast<Head*>(raw);
    h->magic = kMagic;
    h->size = size;
    return raw + kHead;
}

void MemRelease(void* block) {
    if (!block) return;
    Head* h = HeadOf(block);
    if (h->magic != kMagic) return;
    h->magic = 0;
    free(h);
}

void* MemResize(void* block, size_t size) {
    if (size == 0) { MemRelease(block); return nullptr; }
    if (!block) return MemAllocate(size);
    Head* h = HeadOf(block);
    if (h->magic != kMagic) return nullptr;
    size_t old = h->size;
    char* raw = static_cast<char*>(realloc(h, kHead + size));
    if (!raw) return nullptr;
    h = reinterpret_cast<Head*>(raw);
    if (size > old) memset(raw + kHead + old, 0, size - old);
    h->size = size;
    return raw + kHead;
}
