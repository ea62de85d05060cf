#include "zstream.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace {
constexpr size_t kChunk = size_t(1) << 30;   // zlib counts in uInt
}

std::vector<uint8_t> DeflateSyncFlush(const uint8_t* data, size_t size) {
    z_stream zs{};
    if (deflateInit(&zs, 9) != Z_OK) throw std::runtime_error("zlib: deflateInit failed");
    // Room for the whole stream, so deflate never stops for lack of output:
    // a call that fills the buffer exactly would make the next one add a
    // second, empty sync block.
    std::vector<uint8_t> out(deflateBound(&zs, uLong(size)) + 64);
    size_t done = 0;
    do {
        size_t n = std::min(size - done, kChunk);
        zs.next_in = const_cast<Bytef*>(data + done);
        zs.avail_in = uInt(n);
        done += n;
        int flush = done == size ? Z_SYNC_FLUSH : Z_NO_FLUSH;
        do {
            if (zs.total_out == out.size()) out.resize(out.size() * 2);
            zs.next_out = out.data() + zs.total_out;
            zs.avail_out = uInt(std::min(out.size() - zs.total_out, kChunk));
            int r = deflate(&zs, flush);
            if (r != Z_OK && r != Z_BUF_ERROR) {
                deflateEnd(&zs);
                throw std::runtime_error("zlib: deflate failed");
            }
        } while (zs.avail_out == 0);
    } while (done < size);
    out.resize(zs.total_out);
    deflateEnd(&zs);   // reports Z_DATA_ERROR for an unfinished stream; expected here
    return out;
}

InflateResult InflateStream(const uint8_t* data, size_t size, size_t limit) {
    InflateResult res;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        res.damaged = true;
        res.message = "inflateInit failed";
        return res;
    }
    // One byte beyond the limit tells a stream that holds more than declared.
    res.bytes.resize(limit + 1);
    size_t in = 0;
    for (;;) {
        size_t n = std::min(size - in, kChunk);
        zs.next_in = const_cast<Bytef*>(data + in);
        zs.avail_in = uInt(n);
        zs.next_out = res.bytes.data() + zs.total_out;
        zs.avail_out = uInt(std::min(res.bytes.size() - zs.total_out, kChunk));
        int r = inflate(&zs, Z_NO_FLUSH);
        in += n - zs.avail_in;
        if (r == Z_NEED_DICT || r == Z_DATA_ERROR || r == Z_STREAM_ERROR || r == Z_MEM_ERROR) {
            res.damaged = true;
            res.message = zs.msg ? zs.msg : "zlib error";
            break;
        }
        if (r == Z_STREAM_END || zs.total_out == res.bytes.size()) break;
        if (r == Z_BUF_ERROR || (in == size && zs.avail_in == 0 && zs.avail_out != 0)) break;
    }
    size_t produced = zs.total_out;
    inflateEnd(&zs);
    if (produced > limit) {
        res.overflow = true;
        produced = limit;
    }
    res.bytes.resize(produced);
    return res;
}
