// The few C runtime functions the compiler and zlib expect. The stub has no C
// runtime of its own; memory for zlib comes from the private heap.
#include <stddef.h>
#include <stdint.h>
#include "heap.h"
#include "loader.h"

extern "C" {

TW_LOADER void* memcpy(void* dst, const void* src, size_t n) {
    void* d = dst;
    asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
    return dst;
}

TW_LOADER void* memmove(void* dst, const void* src, size_t n) {
    if (dst <= src || static_cast<const char*>(src) + n <= static_cast<char*>(dst))
        return memcpy(dst, src, n);
    // Overlapping with the destination above the source: copy backwards.
    void* d = static_cast<char*>(dst) + n - 1;
    const void* s = static_cast<const char*>(src) + n - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
    return dst;
}

TW_LOADER void* memset(void* dst, int c, size_t n) {
    void* d = dst;
    asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(c) : "memory");
    return dst;
}

int memcmp(const void* a, const void* b, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(a);
    const unsigned char* q = static_cast<const unsigned char*>(b);
    for (; n; --n, ++p, ++q)
        if (*p != *q) return *p - *q;
    return 0;
}

size_t strlen(const char* s) {
    const char* p = s;
    while (*p) ++p;
    return size_t(p - s);
}

TW_LOADER void* malloc(size_t n) { return MemAllocate(n); }
TW_LOADER void* calloc(size_t n, size_t size) { return MemAllocate(n * size); }
TW_LOADER void free(void* p) { MemRelease(p); }

// zlib's inflate refers to crc32 for gzip streams, which the stub never reads;
// this bitwise version keeps zlib's large tables out of the executable.
unsigned long crc32(unsigned long crc, const unsigned char* buf, unsigned len) {
    if (!buf) return 0;
    uint32_t c = ~uint32_t(crc);
    while (len--) {
        c ^= *buf++;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// zlib's Adler-32 is unrolled for speed and costs about 1.9 KB; this one sums
// the same way, reducing only every 5552 bytes, the most that cannot overflow.
TW_LOADER unsigned long adler32(unsigned long adler, const unsigned char* buf, unsigned len) {
    if (!buf) return 1;
    uint32_t a = adler & 0xFFFF, b = (adler >> 16) & 0xFFFF;
    while (len) {
        unsigned n = len < 5552 ? len : 5552;
        len -= n;
        while (n--) {
            a += *buf++;
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return b << 16 | a;
}

}  // extern "C"
