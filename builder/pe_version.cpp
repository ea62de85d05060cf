/*
 * Walks a PE image from its MZ and PE headers through the section table and the resource directory
 * tree to the version resource, and reads the two file-version words of its fixed info. Image
 * holds the buffer and the place of the section table, and maps an RVA to a file offset inside one
 * section's raw data. FindResourceEntry picks one entry of a directory level, and
 * ReadPeFileVersion drives it through the three levels (type, name, language) before it checks the
 * VS_VERSIONINFO header. Each offset is checked against the buffer size, or against the end of the
 * resource section, before it is read.
 */
#include "pe_version.h"

#include "package.h"   // ReadU16, ReadU32

namespace {

// Index of the resource table among the optional header's data directories; each directory is 8
// bytes (RVA, then size), so its entry lies at dirs + 16.
constexpr uint32_t kResourceDirectory = 2;
constexpr uint32_t kVersionResourceType = 16;   // RT_VERSION
constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;
// VS_FIXEDFILEINFO is 13 DWORDs: the signature comes first, dwFileVersionMS is at +8 and
// dwFileVersionLS at +12.
constexpr uint32_t kFixedInfoSize = 52;

struct Image {
    const uint8_t* data;
    size_t size;
    size_t sections;         // file offset of the section table
    uint32_t sectionCount;

    // Checks offset first so that size - offset cannot wrap; for size 100, offset 90 and length 20
    // it fails because 20 > 10.
    bool Has(size_t offset, size_t length) const {
        return offset <= size && length <= size - offset;
    }

    // File offset of length bytes at rva, inside one section's raw data.
    bool RvaToOffset(uint32_t rva, uint32_t length, size_t* offset, size_t* sectionEnd) const {
        // Section headers are 40 bytes, with VirtualAddress at 12, SizeOfRawData at 16 and
        // PointerToRawData at 20. For va 0x3000, rawSize 0x200 and rawPtr 0x1400, rva 0x3010 with
        // length 16 gives offset 0x1410 and sectionEnd 0x1600.
        for (uint32_t i = 0; i < sectionCount; ++i) {
            const uint8_t* s = data + sections + size_t(i) * 40;
            uint32_t va = ReadU32(s + 12), rawSize = ReadU32(s + 16), rawPtr = ReadU32(s + 20);
            // rva - va is taken only after rva >= va holds, so it cannot wrap; the first section
            // that holds rva decides.
            if (rva < va || rva - va >= rawSize) continue;
            uint32_t within = rva - va;
            if (rawSize - within < length) return false;
            size_t at = size_t(rawPtr) + within;
            size_t end = size_t(rawPtr) + rawSize;
            // Raw data may claim more bytes than the file has, so the end is clipped to the
            // buffer.
            if (end > size) end = size;
            if (at > end || end - at < length) return false;
            *offset = at;
            if (sectionEnd) *sectionEnd = end;
            return true;
        }
        return false;
    }
};

// Entry of a resource directory: the one with the given id, or the first when
// id is 0xFFFFFFFF. Returns the entry's OffsetToData field.
bool FindResourceEntry(const Image& img, size_t root, size_t rootEnd, uint32_t dirOffset,
                       uint32_t id, uint32_t* target) {
    // dirOffset counts from the resource root, so the 16-byte directory header must lie before
    // rootEnd.
    size_t dir = root + dirOffset;
    if (dirOffset > rootEnd - root || rootEnd - dir < 16) return false;
    // Named entries come before id entries, so an id is matched only at i >= named, and only when
    // the name's high bit (which marks a string name) is clear.
    uint32_t named = ReadU16(img.data + dir + 12);
    uint32_t ids = ReadU16(img.data + dir + 14);
    size_t entries = dir + 16;
    // Dividing the bytes left by 8 checks that every entry fits without multiplying a count read
    // from the file.
    if ((rootEnd - entries) / 8 < named + ids) return false;
    for (uint32_t i = 0; i < named + ids; ++i) {
        const uint8_t* e = img.data + entries + size_t(i) * 8;
        uint32_t name = ReadU32(e);
        // With the 0xFFFFFFFF id, entry 0 is taken whether it is named or numbered.
        bool match = id == 0xFFFFFFFF || (i >= named && !(name & 0x80000000) && name == id);
        if (match) {
            *target = ReadU32(e + 4);
            return true;
        }
    }
    return false;
}

}  // namespace

bool ReadPeFileVersion(const uint8_t* data, size_t size, uint32_t* versionMs, uint32_t* versionLs) {
    Image img{data, size, 0, 0};
    // At least 64 bytes are needed because e_lfanew, the PE header's offset, is read at 0x3C.
    if (size < 64 || data[0] != 'M' || data[1] != 'Z') return false;
    size_t pe = ReadU32(data + 0x3C);
    // The 24 bytes are the 4-byte signature and the 20-byte file header, which holds
    // NumberOfSections at +6 and SizeOfOptionalHeader at +20.
    if (!img.Has(pe, 24) || ReadU32(data + pe) != 0x00004550) return false;   // "PE\0\0"
    uint32_t sectionCount = ReadU16(data + pe + 6);
    uint32_t optionalSize = ReadU16(data + pe + 20);
    size_t opt = pe + 24;
    if (!img.Has(opt, optionalSize) || optionalSize < 2) return false;
    uint32_t magic = ReadU16(data + opt);
    size_t countField, dirs;
    // NumberOfRvaAndSizes sits at 92 in PE32 and at 108 in PE32+, and the data directories follow
    // it at 96 and 112.
    if (magic == 0x10B) { countField = 92; dirs = 96; }        // PE32
    else if (magic == 0x20B) { countField = 108; dirs = 112; } // PE32+
    else return false;
    if (optionalSize < dirs) return false;
    uint32_t dirCount = ReadU32(data + opt + countField);
    // At least three directories must be declared, and the optional header must reach past the
    // resource entry, that is dirs + 24 bytes.
    if (dirCount <= kResourceDirectory || optionalSize < dirs + 8 * (kResourceDirectory + 1))
        return false;
    uint32_t resRva = ReadU32(data + opt + dirs + 8 * kResourceDirectory);
    if (!resRva) return false;
    // The section table follows the optional header directly.
    img.sections = opt + optionalSize;
    img.sectionCount = sectionCount;
    if (!img.Has(img.sections, size_t(sectionCount) * 40)) return false;

    size_t root, rootEnd;
    // The end of the section holding the root bounds every later directory read, since all
    // directory offsets count from the root.
    if (!img.RvaToOffset(resRva, 16, &root, &rootEnd)) return false;
    // Type, then name, then language: the first name and language found.
    uint32_t target;
    // In an OffsetToData the high bit marks a subdirectory: the type and name levels must be
    // subdirectories, and the language level must point to a data entry.
    if (!FindResourceEntry(img, root, rootEnd, 0, kVersionResourceType, &target) ||
        !(target & 0x80000000))
        return false;
    if (!FindResourceEntry(img, root, rootEnd, target & 0x7FFFFFFF, 0xFFFFFFFF, &target) ||
        !(target & 0x80000000))
        return false;
    if (!FindResourceEntry(img, root, rootEnd, target & 0x7FFFFFFF, 0xFFFFFFFF, &target) ||
        (target & 0x80000000))
        return false;
    // IMAGE_RESOURCE_DATA_ENTRY holds the data's RVA, then its size, in 16 bytes.
    size_t dataEntry = root + target;
    if (target > rootEnd - root || rootEnd - dataEntry < 16) return false;
    uint32_t verRva = ReadU32(data + dataEntry);
    uint32_t verSize = ReadU32(data + dataEntry + 4);

    // VS_VERSIONINFO: wLength, wValueLength, wType, L"VS_VERSION_INFO", padding
    // to 32 bits, then the VS_FIXEDFILEINFO.
    static const char kKey[] = "VS_VERSION_INFO";
    // Three 16-bit words (6 bytes) and the 16 UTF-16 units of the key (32 bytes) make 38 bytes,
    // padded to 40.
    constexpr uint32_t kFixedAt = 40;
    if (verSize < kFixedAt + kFixedInfoSize) return false;
    size_t ver;
    if (!img.RvaToOffset(verRva, kFixedAt + kFixedInfoSize, &ver, nullptr)) return false;
    const uint8_t* v = data + ver;
    // wValueLength must cover the whole fixed info.
    if (ReadU16(v + 2) < kFixedInfoSize) return false;
    // sizeof kKey counts the terminating NUL, so 16 units are compared, the last of them zero.
    for (size_t i = 0; i < sizeof kKey; ++i)
        if (ReadU16(v + 6 + 2 * i) != uint8_t(kKey[i])) return false;
    if (ReadU32(v + kFixedAt) != kFixedInfoSignature) return false;
    *versionMs = ReadU32(v + kFixedAt + 8);
    *versionLs = ReadU32(v + kFixedAt + 12);
    return true;
}
