// Byte layout of a setup executable: the StubHeader fields inside the DOS
// header, the package header, the file tree and the script stream. Readers
// here never look outside the bytes they are given.
#pragma once
#include <stddef.h>
#include <stdint.h>

constexpr uint32_t kDosHeaderSize = 64;
constexpr uint32_t kPackageOffsetField = 0x12;    // 16 bits
constexpr uint32_t kScriptReadSizeField = 0x1C;   // 32 bits
constexpr uint32_t kChecksumField = 0x24;         // 32 bits
constexpr uint32_t kChecksumStart = 40;           // the sum covers the file from here
constexpr uint32_t kPackageHeaderSize = 12;
constexpr uint32_t kGroupFixedSize = 20;
constexpr uint32_t kFileBlockSize = 48;

enum : uint8_t { kEntryIsFile = 1, kEntryCompressed = 2 };

struct StubHeader {
    uint16_t packageOffset;     // 0: this executable is an uninstaller
    uint32_t scriptReadSize;
    uint32_t checksum;
};

struct PackageHeader {
    uint32_t treeOffset;        // 12
    uint32_t scriptOffset;
    uint32_t installedSize;
};

inline uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void WriteU16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void WriteU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}

void ReadStubHeader(const uint8_t* dosHeader, StubHeader* out);
void ReadPackageHeader(const uint8_t* bytes, PackageHeader* out);

// --- File tree --------------------------------------------------------------

struct FileGroup {
    uint32_t offset;            // of the group, from the start of the package
    uint32_t nextGroup;
    uint32_t overwriteMode;
    uint32_t compareMode;
    uint32_t shared;
    const char* destination;
    uint32_t entriesStart;      // first entry, from the start of the package
};

struct FileEntry {
    uint32_t offset;            // of the entry, from the start of the package
    const char* name;
    uint32_t depth;
    uint8_t flags;
    uint32_t attributes;
    uint32_t creationTime[2];   // FILETIME: low, high
    uint32_t accessTime[2];
    uint32_t writeTime[2];
    uint32_t size;
    uint32_t versionMs;
    uint32_t versionLs;
    uint32_t storedSize;
    const uint8_t* data;
    uint32_t next;              // where the following entry starts
};

enum TreeStep { kTreeItem = 1, kTreeEnd = 0, kTreeDamaged = -1 };

// package: the whole package, size bytes long. A group cursor starts at
// header.treeOffset; an entry cursor at group.entriesStart. Each call
// decodes one item and advances the cursor; the end of a group is its
// nextGroup offset, the end of the tree the script offset.
TreeStep ReadFileGroup(const uint8_t* package, uint32_t size, const PackageHeader& header,
                       uint32_t* cursor, FileGroup* out);
TreeStep ReadFileEntry(const uint8_t* package, uint32_t size, const FileGroup& group,
                       uint32_t* cursor, FileEntry* out);

// A bare entry name: not empty, not "." or "..", no separator or colon.
bool IsBareEntryName(const char* name);

// --- Script -----------------------------------------------------------------

enum RecordStep { kRecordItem = 1, kRecordEnd = 0, kRecordDamaged = -1 };

// Reads the record at *cursor of a script of size bytes. kRecordEnd at the
// terminator (type -1); kRecordDamaged when a header or the data would run past
// the end of the buffer.
RecordStep ReadScriptRecord(const uint8_t* script, uint32_t size, uint32_t* cursor,
                            int32_t* type, const uint8_t** data, uint32_t* length);
