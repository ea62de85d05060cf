#pragma once
#include <stdint.h>

// Called after each input step with the number of source bytes consumed so far.
typedef void (*InflateProgressFn)(void* context, uint32_t consumed);

// Inflates a zlib stream (zlib header; it may end in a sync-flush marker with
// no final block and no trailer) into dst. Stops when the input is used up,
// the output is full, or the data is damaged; returns the bytes produced, or
// -1 when the stream cannot be set up.
int32_t InflateToBuffer(const uint8_t* src, uint32_t srcLength, uint8_t* dst, uint32_t dstSize,
                        InflateProgressFn progress = nullptr, void* context = nullptr);
