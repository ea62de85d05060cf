// The file-tree readers over arbitrary packages.
#include <stdint.h>
#include <string.h>
#include "heap.h"
#include "package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs shorter than kPackageHeaderSize are skipped before the header is read.
    if (size < kPackageHeaderSize) return 0;
    // A heap block of exactly size bytes, so any read past the input lands outside it.
    uint8_t* package = static_cast<uint8_t*>(MemAllocate(size));
    memcpy(package, data, size);
    PackageHeader header;
    ReadPackageHeader(package, &header);
    uint32_t groupCursor = header.treeOffset;
    FileGroup group;
    // Each run stops after 10,000 groups however the group cursor moves.
    for (int groups = 0; groups < 10000 &&
         ReadFileGroup(package, uint32_t(size), header, &groupCursor, &group) == kTreeItem; ++groups) {
        uint32_t entryCursor = group.entriesStart;
        FileEntry entry;
        while (ReadFileEntry(package, uint32_t(size), group, &entryCursor, &entry) == kTreeItem) {
            IsBareEntryName(entry.name);
            if (entry.data && entry.storedSize) {
                // The volatile read keeps the access to each entry's last stored byte.
                volatile uint8_t last = entry.data[entry.storedSize - 1];
                (void)last;
            }
        }
    }
    MemRelease(package);
    return 0;
}
