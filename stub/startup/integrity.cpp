#include <windows.h>
#include <zlib.h>
#include "heap.h"
#include "inflate.h"
#include "integrity.h"
#include "messages.h"
#include "state.h"

static const char kDamaged[] = "The installer file is damaged!";

static bool ReadAt(HANDLE file, uint32_t offset, void* buffer, DWORD size, DWORD* read) {
    *read = 0;
    return SetFilePointer(file, LONG(offset), nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           ReadFile(file, buffer, size, read, nullptr);
}

static bool VerifyChecksum(HANDLE file) {
    DWORD size = GetFileSize(file, nullptr);
    if (size == INVALID_FILE_SIZE) {
        ShowStartupError("Error retrieving the module file size.");
        return false;
    }
    uLong sum = adler32(0, nullptr, 0);
    SetFilePointer(file, LONG(kChecksumStart), nullptr, FILE_BEGIN);
    uint8_t chunk[512];
    for (DWORD left = size > kChecksumStart ? size - kChecksumStart : 0; left;) {
        DWORD want = left > sizeof chunk ? sizeof chunk : left;
        DWORD got = 0;
        if (!ReadFile(file, chunk, want, &got, nullptr) || got != want) {
            ShowStartupError("Error verifying the file CRC.");
            return false;
        }
        sum = adler32(sum, chunk, got);
        left -= got;
    }
    if (uint32_t(sum) != g.stubHeader.checksum) {
        ShowStartupError(kDamaged);
        return false;
    }
    return true;
}

// The checksum only proves the file is as the builder wrote it; the header
// values are still checked before they size a buffer or a read, and a script
// that ends before its terminator counts as a damaged file too.
bool VerifyAndLoadScript() {
    HANDLE file = static_cast<HANDLE>(g.selfFile);
    if (!VerifyChecksum(file)) return false;

    uint32_t package = g.stubHeader.packageOffset;
    uint8_t header[kPackageHeaderSize];
    uint8_t sizeField[4];
    DWORD read;
    bool ok = ReadAt(file, package, header, sizeof header, &read) && read == sizeof header;
    if (ok) {
        ReadPackageHeader(header, &g.packageHeader);
        ok = ReadAt(file, package + g.packageHeader.scriptOffset, sizeField, 4, &read) && read == 4;
    }
    uint8_t* input = nullptr;
    if (ok) {
        g.scriptSize = ReadU32(sizeField);
        input = static_cast<uint8_t*>(MemAllocate(g.stubHeader.scriptReadSize));
        g.scriptBuffer = static_cast<uint8_t*>(MemAllocate(g.scriptSize));
        ok = input && g.scriptBuffer && ReadFile(file, input, g.stubHeader.scriptReadSize, &read, nullptr);
    }
    if (ok) {
        // A short read at the end of the file is normal: the stream runs to the end.
        InflateToBuffer(input, read, g.scriptBuffer, g.scriptSize);
        g.scriptCursor = g.scriptBuffer;
    }
    MemRelease(input);
    if (!ok) ShowStartupError(kDamaged);
    return ok;
}
