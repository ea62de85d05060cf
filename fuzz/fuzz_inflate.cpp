// Inflating damaged or hostile streams into a buffer of a declared size.
#include <stdint.h>
#include <string.h>
#include "heap.h"
#include "inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint32_t declared = (uint32_t(data[0]) << 8 | data[1]) & 0x3FFF;
    uint8_t* out = static_cast<uint8_t*>(MemAllocate(declared ? declared : 1));
    int32_t produced = InflateToBuffer(data + 2, uint32_t(size - 2), out, declared);
    if (produced > int32_t(declared)) __builtin_trap();
    MemRelease(out);
    return 0;
}
