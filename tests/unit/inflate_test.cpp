// Inflating package streams: sync-flush endings, full buffers, damage.
#include <gtest/gtest.h>
#include <zlib.h>
#include <string>
#include <vector>
#include "inflate.h"

namespace {

// Makes a zlib stream with a single deflate call. Z_SYNC_FLUSH leaves it without a final block,
// while Z_FINISH ends it. The single call relies on the output buffer taking everything.
std::vector<uint8_t> Deflate(const std::string& text, int flush) {
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<uint8_t> out(text.size() + 256);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, flush);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Deterministic, compressible text: numbered words from a small set joined by spaces or line
// feeds, cut to exactly n bytes.
std::string Sample(size_t n) {
    std::string s;
    uint32_t x = 12345;
    while (s.size() < n) {
        x = x * 1103515245 + 12345;
        s += "word" + std::to_string((x >> 16) % 97) + (x & 0x100 ? " " : "\n");
    }
    s.resize(n);
    return s;
}

// Collects the consumed-byte counts the inflater reports. The context pointer is the Progress
// object itself.
struct Progress {
    std::vector<uint32_t> seen;
    static void Note(void* self, uint32_t consumed) { static_cast<Progress*>(self)->seen.push_back(consumed); }
};

TEST(Inflate, StreamsWithAndWithoutEndInflateToTheirSize) {
    for (size_t n : {0u, 1u, 1000u, 70000u, 300000u}) {
        std::string text = Sample(n);
        for (int flush : {Z_SYNC_FLUSH, Z_FINISH}) {
            std::vector<uint8_t> packed = Deflate(text, flush);
            // One guard byte after the n wanted bytes catches any write past the given size.
            std::vector<uint8_t> out(n + 1, 0xEE);
            Progress p;
            int32_t produced = InflateToBuffer(packed.data(), uint32_t(packed.size()), out.data(),
                                               uint32_t(n), &Progress::Note, &p);
            ASSERT_EQ(produced, int32_t(n)) << n << " flush " << flush;
            EXPECT_EQ(std::string(out.begin(), out.begin() + n), text);
            EXPECT_EQ(out[n], 0xEE) << "wrote past the buffer";
            ASSERT_FALSE(p.seen.empty());
            // The reported counts never go down and never pass the input size. With a sync-flush
            // stream the last report covers the whole input.
            for (size_t i = 1; i < p.seen.size(); ++i) EXPECT_LE(p.seen[i - 1], p.seen[i]);
            EXPECT_LE(p.seen.back(), packed.size());
            if (flush == Z_SYNC_FLUSH) EXPECT_EQ(p.seen.back(), packed.size());
        }
    }
}

TEST(Inflate, StopsWhenTheBufferIsFull) {
    std::string text = Sample(100000);
    std::vector<uint8_t> packed = Deflate(text, Z_SYNC_FLUSH);
    std::vector<uint8_t> out(5000 + 1, 0xEE);
    // Output stops at the buffer's 5000 bytes even though the stream holds 100000.
    EXPECT_EQ(InflateToBuffer(packed.data(), uint32_t(packed.size()), out.data(), 5000), 5000);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 5000), text.substr(0, 5000));
    EXPECT_EQ(out[5000], 0xEE);
}

TEST(Inflate, DamagedStreamsGiveWhatCameBeforeTheDamage) {
    std::string text = Sample(200000);
    std::vector<uint8_t> packed = Deflate(text, Z_SYNC_FLUSH);
    // Half the stream: what comes out must be an exact prefix of the text, shorter than the whole.
    std::vector<uint8_t> cut(packed.begin(), packed.begin() + packed.size() / 2);
    std::vector<uint8_t> out(text.size());
    int32_t produced = InflateToBuffer(cut.data(), uint32_t(cut.size()), out.data(), uint32_t(out.size()));
    EXPECT_GT(produced, 0);
    EXPECT_LT(produced, int32_t(text.size()));
    EXPECT_EQ(std::string(out.begin(), out.begin() + produced), text.substr(0, size_t(produced)));

    std::vector<uint8_t> garbage = packed;
    // Every seventh byte from 200 on is flipped. Only a result within 0 and the buffer size is
    // required, not particular content.
    for (size_t i = 200; i < garbage.size(); i += 7) garbage[i] ^= 0x5A;
    produced = InflateToBuffer(garbage.data(), uint32_t(garbage.size()), out.data(), uint32_t(out.size()));
    EXPECT_GE(produced, 0);
    EXPECT_LE(produced, int32_t(out.size()));
}

TEST(Inflate, BadHeadersProduceNothing) {
    std::vector<uint8_t> packed = Deflate("hello hello hello", Z_SYNC_FLUSH);
    std::vector<uint8_t> out(64);
    struct Case { uint8_t cmf, flg; };
    // Not deflate; window too large; failing check; preset dictionary.
    for (Case c : {Case{0x77, 0x01}, Case{0x88, 0x1C}, Case{0x78, 0xDB}, Case{0x78, 0xBB}}) {
        std::vector<uint8_t> bad = packed;
        bad[0] = c.cmf;
        bad[1] = c.flg;
        // Each bad header gives no output at all.
        EXPECT_EQ(InflateToBuffer(bad.data(), uint32_t(bad.size()), out.data(), 64), 0)
            << int(c.cmf) << "," << int(c.flg);
    }
    // One byte, or none, is too short for the two-byte header and also gives 0.
    EXPECT_EQ(InflateToBuffer(packed.data(), 1, out.data(), 64), 0);
    EXPECT_EQ(InflateToBuffer(packed.data(), 0, out.data(), 64), 0);
}

}  // namespace
