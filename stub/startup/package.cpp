/*
 * Decodes the setup executable's layout: stub header fields from the DOS header, the package
 * header, and one file group, file entry or script record per call. Each reader checks every
 * length against the bytes left before reading and advances the cursor only when it returns an
 * item.
 */
#include "package.h"

void ReadStubHeader(const uint8_t* dos, StubHeader* out) {
    out->packageOffset = ReadU16(dos + kPackageOffsetField);
    out->scriptReadSize = ReadU32(dos + kScriptReadSizeField);
    out->checksum = ReadU32(dos + kChecksumField);
}

void ReadPackageHeader(const uint8_t* p, PackageHeader* out) {
    // Three little-endian words at 0, 4 and 8, the 12 bytes of kPackageHeaderSize.
    out->treeOffset = ReadU32(p);
    out->scriptOffset = ReadU32(p + 4);
    out->installedSize = ReadU32(p + 8);
}

// Length of a NUL-terminated text starting at pos, or -1 when no NUL comes
// before limit.
static int64_t TextEnd(const uint8_t* base, uint32_t pos, uint32_t limit) {
    // With "ab" at pos 10 and its NUL at 12, the result is 2.
    for (uint32_t i = pos; i < limit; ++i)
        if (!base[i]) return int64_t(i - pos);
    return -1;
}

static uint32_t TreeLimit(uint32_t size, const PackageHeader& h) {
    // The tree ends at the script offset, clamped to size so a script offset past the buffer
    // cannot send reads beyond it.
    return h.scriptOffset < size ? h.scriptOffset : size;
}

TreeStep ReadFileGroup(const uint8_t* package, uint32_t size, const PackageHeader& h,
                       uint32_t* cursor, FileGroup* g) {
    uint32_t limit = TreeLimit(size, h);
    uint32_t pos = *cursor;
    if (pos >= limit) return kTreeEnd;
    if (limit - pos < kGroupFixedSize) return kTreeDamaged;
    const uint8_t* p = package + pos;
    g->offset = pos;
    g->nextGroup = ReadU32(p);
    g->overwriteMode = ReadU32(p + 4);
    g->compareMode = ReadU32(p + 8);
    g->shared = ReadU32(p + 12);
    // The destination text follows the 20 fixed bytes and must end before the tree limit.
    int64_t len = TextEnd(package, pos + kGroupFixedSize, limit);
    if (len < 0) return kTreeDamaged;
    g->destination = reinterpret_cast<const char*>(p + kGroupFixedSize);
    g->entriesStart = pos + kGroupFixedSize + uint32_t(len) + 1;
    // A group must move forward and stay inside the tree.
    if (g->nextGroup <= pos || g->nextGroup > limit || g->entriesStart > g->nextGroup)
        return kTreeDamaged;
    *cursor = g->nextGroup;
    return kTreeItem;
}

TreeStep ReadFileEntry(const uint8_t* package, uint32_t size, const FileGroup& g,
                       uint32_t* cursor, FileEntry* e) {
    uint32_t limit = g.nextGroup < size ? g.nextGroup : size;
    uint32_t pos = *cursor;
    if (pos >= limit) return kTreeEnd;
    int64_t len = TextEnd(package, pos, limit);
    if (len < 0) return kTreeDamaged;
    uint32_t q = pos + uint32_t(len) + 1;
    // q is at most limit because the name's NUL lay before it, so the subtraction cannot wrap; 5
    // bytes hold the 32-bit depth and the flag byte.
    if (limit - q < 5) return kTreeDamaged;
    e->offset = pos;
    e->name = reinterpret_cast<const char*>(package + pos);
    e->depth = ReadU32(package + q);
    e->flags = package[q + 4];
    q += 5;
    e->attributes = 0;
    // Entries without kEntryIsFile keep these zeros and a null data pointer.
    e->size = e->storedSize = e->versionMs = e->versionLs = 0;
    e->creationTime[0] = e->creationTime[1] = 0;
    e->accessTime[0] = e->accessTime[1] = 0;
    e->writeTime[0] = e->writeTime[1] = 0;
    e->data = nullptr;
    if (e->flags & kEntryIsFile) {
        if (limit - q < kFileBlockSize) return kTreeDamaged;
        const uint8_t* b = package + q;
        e->attributes = ReadU32(b);
        e->creationTime[0] = ReadU32(b + 4);
        e->creationTime[1] = ReadU32(b + 8);
        e->accessTime[0] = ReadU32(b + 12);
        e->accessTime[1] = ReadU32(b + 16);
        e->writeTime[0] = ReadU32(b + 20);
        e->writeTime[1] = ReadU32(b + 24);
        e->size = ReadU32(b + 32);
        e->versionMs = ReadU32(b + 36);
        e->versionLs = ReadU32(b + 40);
        e->storedSize = ReadU32(b + 44);
        q += kFileBlockSize;
        // Checked by subtraction so a huge storedSize cannot overflow q: with 100 bytes left, a
        // storedSize of 101 is damaged.
        if (limit - q < e->storedSize) return kTreeDamaged;
        e->data = package + q;
        q += e->storedSize;
    }
    e->next = q;
    *cursor = q;
    return kTreeItem;
}

bool IsBareEntryName(const char* name) {
    if (!name[0]) return false;
    if (name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]))) return false;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') return false;
    return true;
}

RecordStep ReadScriptRecord(const uint8_t* script, uint32_t size, uint32_t* cursor,
                            int32_t* type, const uint8_t** data, uint32_t* length) {
    uint32_t pos = *cursor;
    // pos > size is tested first so size - pos cannot wrap; a terminator needs only its 4-byte
    // type, other records also a 4-byte length.
    if (pos > size || size - pos < 4) return kRecordDamaged;
    *type = int32_t(ReadU32(script + pos));
    if (*type == -1) return kRecordEnd;
    if (size - pos < 8) return kRecordDamaged;
    uint32_t len = ReadU32(script + pos + 4);
    if (size - pos - 8 < len) return kRecordDamaged;
    *data = script + pos + 8;
    *length = len;
    *cursor = pos + 8 + len;
    return kRecordItem;
}
