#include "inflate.h"
#include <string.h>
#include <zlib.h>

int32_t InflateToBuffer(const uint8_t* src, uint32_t srcLength, uint8_t* dst, uint32_t dstSize,
                        InflateProgressFn progress, void* context) {
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK) return -1;
    z.next_out = dst;
    z.avail_out = dstSize;
    const uint32_t kStep = 4096;
    uint32_t used = 0;
    for (;;) {
        uint32_t chunk = srcLength - used < kStep ? srcLength - used : kStep;
        // After the input is used up, one last call finishes the stream.
        z.next_in = const_cast<uint8_t*>(src + used);
        z.avail_in = chunk;
        int rc = inflate(&z, chunk ? Z_NO_FLUSH : Z_FINISH);
        used += chunk - z.avail_in;
        if (progress) progress(context, used);
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_STREAM_ERROR || rc == Z_MEM_ERROR)
            break;
        if (!chunk || !z.avail_out) break;
        // A stream that stopped consuming (its end, or a full buffer) is done.
        if (z.avail_in == chunk && rc != Z_OK) break;
    }
    int32_t produced = int32_t(dstSize - z.avail_out);
    inflateEnd(&z);
    return produced;
}
