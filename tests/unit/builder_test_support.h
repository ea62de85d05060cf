// Helpers for the builder's tests: a scratch folder, files with chosen times
// and modes, a fake stub, and a reader of built setups that uses only the
// stub's own readers and zlib.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "package.h"

namespace builder_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class TempDir {
public:
    TempDir() {
        std::string t = (fs::temp_directory_path() / "twk-builder-XXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        path_ = t;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& rel) const { return path_ / rel; }

private:
    fs::path path_;
};

inline Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Writes a file (creating its folders); a time of 0 leaves the mtime alone.
inline void WriteFile(const fs::path& p, const Bytes& data, int64_t mtimeSec = 0, long mtimeNsec = 0,
                      mode_t mode = 0644) {
    fs::create_directories(p.parent_path());
    {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    if (mtimeSec) {
        timespec times[2] = {{mtimeSec, mtimeNsec}, {mtimeSec, mtimeNsec}};
        utimensat(AT_FDCWD, p.c_str(), times, 0);
    }
    chmod(p.c_str(), mode);
}
inline void WriteFile(const fs::path& p, const std::string& text, int64_t mtimeSec = 0,
                      long mtimeNsec = 0, mode_t mode = 0644) {
    WriteFile(p, ToBytes(text), mtimeSec, mtimeNsec, mode);
}

inline Bytes ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Bytes no compressor can shrink (a fixed pseudo-random sequence).
inline Bytes NoiseBytes(size_t n, uint32_t seed) {
    Bytes b(n);
    uint32_t x = seed | 1;
    for (auto& c : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = uint8_t(x >> 24);
    }
    return b;
}

// A stand-in for the real stub: a DOS header with MZ and a recognisable body.
inline Bytes FakeStub(size_t size = 512) {
    Bytes s(size);
    for (size_t i = 0; i < size; ++i) s[i] = uint8_t(i * 7 + 3);
    s[0] = 'M';
    s[1] = 'Z';
    WriteU16(s.data() + kPackageOffsetField, 0);
    WriteU32(s.data() + kScriptReadSizeField, 0);
    WriteU32(s.data() + kChecksumField, 0);
    return s;
}

struct Inflated {
    Bytes bytes;
    bool streamEnd = false;   // zlib saw a final block
    bool error = false;
};

// Inflates with zlib directly, expecting at most limit bytes.
inline Inflated InflateAll(const uint8_t* data, size_t size, size_t limit) {
    Inflated r;
    r.bytes.resize(limit + 16);
    z_stream zs{};
    inflateInit(&zs);
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = uInt(size);
    zs.next_out = r.bytes.data();
    zs.avail_out = uInt(r.bytes.size());
    int ret = inflate(&zs, Z_FINISH);
    r.streamEnd = ret == Z_STREAM_END;
    r.error = ret == Z_DATA_ERROR || ret == Z_STREAM_ERROR || ret == Z_NEED_DICT;
    r.bytes.resize(zs.total_out);
    inflateEnd(&zs);
    return r;
}

struct ReadEntry {
    std::string name;
    uint32_t depth;
    bool file;
    bool compressed;
    FileEntry raw;
};
struct ReadGroup {
    FileGroup raw;
    std::string destination;
    std::vector<ReadEntry> entries;
};
struct ReadSetup {
    StubHeader stub{};
    PackageHeader header{};
    std::vector<ReadGroup> groups;
    uint32_t scriptSize = 0;
    Bytes scriptStream;
    Bytes script;
};

// Reads a setup back with the stub's readers; fails the test on damage.
inline ReadSetup ReadBack(const Bytes& image) {
    ReadSetup r;
    EXPECT_GE(image.size(), kDosHeaderSize);
    ReadStubHeader(image.data(), &r.stub);
    const uint8_t* pkg = image.data() + r.stub.packageOffset;
    uint32_t size = uint32_t(image.size() - r.stub.packageOffset);
    ReadPackageHeader(pkg, &r.header);
    uint32_t cursor = r.header.treeOffset;
    FileGroup g;
    TreeStep step;
    while ((step = ReadFileGroup(pkg, size, r.header, &cursor, &g)) == kTreeItem) {
        ReadGroup rg{g, g.destination, {}};
        uint32_t ec = g.entriesStart;
        FileEntry e;
        TreeStep es;
        while ((es = ReadFileEntry(pkg, size, g, &ec, &e)) == kTreeItem)
            rg.entries.push_back({e.name, e.depth, bool(e.flags & kEntryIsFile),
                                  bool(e.flags & kEntryCompressed), e});
        EXPECT_EQ(es, kTreeEnd);
        r.groups.push_back(rg);
    }
    EXPECT_EQ(step, kTreeEnd);
    r.scriptSize = ReadU32(pkg + r.header.scriptOffset);
    r.scriptStream.assign(pkg + r.header.scriptOffset + 4, pkg + size);
    Inflated s = InflateAll(r.scriptStream.data(), r.scriptStream.size(), r.scriptSize);
    EXPECT_FALSE(s.error);
    EXPECT_FALSE(s.streamEnd);
    r.script = s.bytes;
    return r;
}

}  // namespace builder_test
