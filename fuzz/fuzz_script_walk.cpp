// The record walk and every record handler over arbitrary decompressed scripts.
#include <stdint.h>
#include <string.h>
#include "heap.h"
#include "records.h"
#include "state.h"
#include "textlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly the script's bytes, so that any read past them is caught.
    uint8_t* script = static_cast<uint8_t*>(MemAllocate(size ? size : 1));
    memcpy(script, data, size);
    g.scriptBuffer = script;
    g.scriptSize = uint32_t(size);
    g.scriptCursor = script;
    WalkScript();
    g.scriptBuffer = g.scriptCursor = nullptr;
    MemRelease(script);
    return 0;
}
