// Inflating the package's zlib streams into a buffer of known size.
//
// zlib's callback interface (inflateBack) does the work: it is less than half
// the size of the general inflate() in the stub, and the streams need nothing
// else: they are read whole from memory, carry no preset dictionary, and end
// in a sync-flush marker without a final block or trailer, so neither the end
// of the stream nor the Adler-32 trailer is ever waited for.
#include "inflate.h"
#include <string.h>
#include <zlib.h>
#include "heap.h"
#include "loader.h"

namespace {

const uint32_t kInputStep = 4096;
const uint32_t kWindowSize = 1u << 15;

struct InflateJob {
    const uint8_t* src;
    uint32_t srcLength;
    uint32_t fed;              // bytes handed to the inflater so far
    uint8_t* dst;
    uint32_t dstSize;
    uint32_t produced;
    InflateProgressFn progress;
    void* context;
};

TW_LOADER unsigned FeedInput(void* desc, z_const unsigned char** next) {
    InflateJob* job = static_cast<InflateJob*>(desc);
    // The step before this one has been consumed whole by now.
    if (job->progress && job->fed) job->progress(job->context, job->fed);
    uint32_t left = job->srcLength - job->fed;
    uint32_t step = left < kInputStep ? left : kInputStep;
    *next = const_cast<unsigned char*>(job->src + job->fed);
    job->fed += step;
    return step;
}

TW_LOADER int TakeOutput(void* desc, unsigned char* data, unsigned length) {
    InflateJob* job = static_cast<InflateJob*>(desc);
    uint32_t room = job->dstSize - job->produced;
    uint32_t n = length < room ? length : room;
    memcpy(job->dst + job->produced, data, n);
    job->produced += n;
    return n < length;         // non-zero stops the inflater: the buffer is full
}

}  // namespace

TW_LOADER int32_t InflateToBuffer(const uint8_t* src, uint32_t srcLength, uint8_t* dst, uint32_t dstSize,
                                  InflateProgressFn progress, void* context) {
    InflateJob job = {src, srcLength, 0, dst, dstSize, 0, progress, context};
    // The two-byte zlib header: deflate with a window of at most 32 KiB, a
    // valid check, and no preset dictionary (which these streams never use).
    if (srcLength < 2 || (src[0] & 0x0F) != 8 || (src[0] >> 4) > 7 ||
        (uint32_t(src[0]) << 8 | src[1]) % 31 || (src[1] & 0x20)) {
        if (progress) progress(context, srcLength < 2 ? srcLength : 2);
        return 0;
    }
    job.src += 2;
    job.srcLength -= 2;
    uint8_t* window = static_cast<uint8_t*>(MemAllocate(kWindowSize));
    z_stream z;
    memset(&z, 0, sizeof z);
    // The version text comes from zlib itself: the loader has no constants of
    // its own (the ones of the program are still packed when this first runs).
    if (!window || inflateBackInit_(&z, 15, window, zlibVersion(), int(sizeof z)) != Z_OK) {
        MemRelease(window);
        return -1;
    }
    inflateBack(&z, FeedInput, &job, TakeOutput, &job);
    inflateBackEnd(&z);
    MemRelease(window);
    if (progress) progress(context, 2 + job.fed - z.avail_in);
    return int32_t(job.produced);
}
