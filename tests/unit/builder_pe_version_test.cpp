// File versions from the version resource of PE images.
#include "builder_test_support.h"
#include "pe_version.h"

using namespace builder_test;

namespace {

void Put16(Bytes& b, size_t at, uint16_t v) { WriteU16(b.data() + at, v); }
void Put32(Bytes& b, size_t at, uint32_t v) { WriteU32(b.data() + at, v); }

struct PeOptions {
    bool pe32Plus = false;
    uint32_t resourceType = 16;       // RT_VERSION
    uint32_t signature = 0xFEEF04BD;
    uint32_t versionMs = 0x00010002;
    uint32_t versionLs = 0x00030004;
    uint16_t namedEntries = 0;        // named type entries before the id entries
};

// A minimal image: headers, and one .rsrc section at file 0x200, RVA 0x1000,
// holding type -> name -> language -> data entry -> VS_VERSIONINFO.
Bytes MakePe(const PeOptions& o) {
    const size_t rsrc = 0x200;
    const uint32_t rva = 0x1000;
    Bytes b(rsrc + 0x200, 0);
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, 0x40);
    b[0x40] = 'P';
    b[0x41] = 'E';
    size_t coff = 0x44;
    uint16_t optSize = o.pe32Plus ? 240 : 224;
    Put16(b, coff, o.pe32Plus ? 0x8664 : 0x14C);
    Put16(b, coff + 2, 1);            // one section
    Put16(b, coff + 16, optSize);
    size_t opt = coff + 20;
    Put16(b, opt, o.pe32Plus ? 0x20B : 0x10B);
    size_t dirs = opt + (o.pe32Plus ? 112 : 96);
    Put32(b, dirs - 4, 16);           // NumberOfRvaAndSizes
    Put32(b, dirs + 16, rva);         // resource directory
    Put32(b, dirs + 20, 0x200);
    size_t sec = opt + optSize;
    memcpy(b.data() + sec, ".rsrc", 5);
    Put32(b, sec + 8, 0x200);         // VirtualSize
    Put32(b, sec + 12, rva);
    Put32(b, sec + 16, 0x200);        // SizeOfRawData
    Put32(b, sec + 20, uint32_t(rsrc));

    size_t p = rsrc;
    // Type directory: named entries (pointing nowhere useful), then the id entry.
    Put16(b, p + 12, o.namedEntries);
    Put16(b, p + 14, 1);
    size_t e = p + 16;
    for (uint16_t i = 0; i < o.namedEntries; ++i, e += 8) {
        Put32(b, e, 0x80000000 | 0x1F0);   // a name string
        Put32(b, e + 4, 0x80000000 | 0x1E0);
    }
    size_t nameDir = 0x40;
    Put32(b, e, o.resourceType);
    Put32(b, e + 4, 0x80000000 | uint32_t(nameDir));
    Put16(b, p + nameDir + 14, 1);
    Put32(b, p + nameDir + 16, 1);
    Put32(b, p + nameDir + 20, 0x80000000 | 0x60);
    Put16(b, p + 0x60 + 14, 1);
    Put32(b, p + 0x60 + 16, 0x409);
    Put32(b, p + 0x60 + 20, 0x80);     // data entry
    Put32(b, p + 0x80, rva + 0x90);
    Put32(b, p + 0x84, 92);
    size_t v = p + 0x90;
    Put16(b, v, 92);
    Put16(b, v + 2, 52);
    const char key[] = "VS_VERSION_INFO";
    for (size_t i = 0; i < sizeof key; ++i) Put16(b, v + 6 + 2 * i, uint8_t(key[i]));
    Put32(b, v + 40, o.signature);
    Put32(b, v + 44, 0x00010000);
    Put32(b, v + 48, o.versionMs);
    Put32(b, v + 52, o.versionLs);
    return b;
}

}  // namespace

TEST(BuilderPeVersion, ReadsTheFixedFileInfo) {
    for (bool plus : {false, true}) {
        for (uint16_t named : {0, 2}) {
            PeOptions o;
            o.pe32Plus = plus;
            o.namedEntries = named;
            Bytes pe = MakePe(o);
            uint32_t ms = 0, ls = 0;
            ASSERT_TRUE(ReadPeFileVersion(pe.data(), pe.size(), &ms, &ls)) << plus << named;
            EXPECT_EQ(ms, 0x00010002u);
            EXPECT_EQ(ls, 0x00030004u);
        }
    }
}

TEST(BuilderPeVersion, NoVersionWithoutAValidResource) {
    PeOptions icon;
    icon.resourceType = 3;
    PeOptions badSignature;
    badSignature.signature = 0x12345678;
    Bytes noPe = MakePe(PeOptions{});
    noPe[0x40] = 'N';
    Bytes text = ToBytes("just some text, not an image at all............................");
    for (const Bytes& b : {MakePe(icon), MakePe(badSignature), noPe, text}) {
        uint32_t ms = 0, ls = 0;
        EXPECT_FALSE(ReadPeFileVersion(b.data(), b.size(), &ms, &ls));
    }
}

TEST(BuilderPeVersion, TruncatedOrCorruptImagesAreReadSafely) {
    Bytes pe = MakePe(PeOptions{});
    uint32_t ms, ls;
    // Every prefix that cuts the version block off fails; none reads past the end.
    size_t needed = 0x200 + 0x90 + 56;
    for (size_t n = 0; n < pe.size(); ++n) {
        Bytes cut(pe.begin(), pe.begin() + n);
        cut.shrink_to_fit();
        bool ok = ReadPeFileVersion(cut.data(), cut.size(), &ms, &ls);
        if (n < needed) EXPECT_FALSE(ok) << n;
    }
    // Every single byte of the headers and directories set to 0xFF.
    for (size_t i = 0; i < 0x200 + 0x90; ++i) {
        Bytes bad = pe;
        bad[i] = 0xFF;
        (void)ReadPeFileVersion(bad.data(), bad.size(), &ms, &ls);
    }
}
