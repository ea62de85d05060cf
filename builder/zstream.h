// zlib streams as the setup reads them: a zlib header, the data, and a
// sync-flush marker (00 00 FF FF) in place of a final block and the Adler-32
// trailer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Compresses size bytes at level 9 into one such stream.
std::vector<uint8_t> DeflateSyncFlush(const uint8_t* data, size_t size);

struct InflateResult {
    std::vector<uint8_t> bytes;   // at most limit bytes
    bool overflow = false;        // the stream holds more than limit bytes
    bool damaged = false;         // zlib reported a data or stream error
    std::string message;          // zlib's message when damaged
};

// Inflates a stream without requiring its end, producing at most limit bytes.
InflateResult InflateStream(const uint8_t* data, size_t size, size_t limit);
