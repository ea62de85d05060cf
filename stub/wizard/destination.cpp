/*
 * Builds the destination page's texts and roots without a window. Each function that returns a
 * text returns a new heap block for the caller to release with MemRelease. NumberWithUnit writes
 * into a caller's buffer of kSizeTextLength bytes instead.
 */
#include "destination.h"
#include <string.h>
#include "heap.h"
#include "text.h"

namespace {

void Append(char*& out, const char* text) {
    size_t n = strlen(text);
    // The terminator is copied too, and out is left on it for the next append.
    memcpy(out, text, n + 1);
    out += n;
}

void NumberWithUnit(char* out, uint32_t value, const char* unit) {
    char digits[12];
    char* d = digits + sizeof digits - 1;
    *d = 0;
    // Digits are written backwards from the buffer's end. The do-while still writes "0" for zero.
    do *--d = char('0' + value % 10);
    while (value /= 10);
    Append(out, d);
    Append(out, unit);
}

bool IsNetworkPath(const char* path) { return path[0] == '\\' && path[1] == '\\'; }

// Length of "\\server\share" at the start of a network path.
size_t ShareLength(const char* path) {
    // "\\srv\data\x" gives 10, the length of "\\srv\data". Without a second backslash the whole
    // path counts.
    const char* server = FindChar(path + 2, '\\', -1, true);
    if (!server) return TextLength(path);
    const char* share = FindChar(server + 1, '\\', -1, true);
    return share ? size_t(share - path) : TextLength(path);
}

}  // namespace

void KilobyteText(char* out, uint32_t value) { NumberWithUnit(out, value, " Kb"); }

void DiskSizeText(char* out, uint64_t bytes) {
    // Compared before any truncation: a disk of 4 TB or more is no small one.
    uint64_t kilobytes = bytes >> 10;
    if (kilobytes <= 999999) {
        KilobyteText(out, uint32_t(kilobytes));
        return;
    }
    uint64_t megabytes = bytes >> 20;
    // Megabytes above the 32-bit range are clamped instead of wrapping.
    NumberWithUnit(out, megabytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(megabytes), " Mb");
}

char* DiskRootOf(const char* path) {
    if (!path || !*path) return nullptr;
    if (IsNetworkPath(path)) {
        size_t n = ShareLength(path);
        char* root = CopyText(path, 1);
        if (root) {
            // The copy is cut after the share and given a backslash, so "\\srv\data\x" becomes
            // "\\srv\data\".
            root[n] = '\\';
            root[n + 1] = 0;
        }
        return root;
    }
    char* root = CopyText(":\\", 1);
    if (root) {
        // Moves ":\" and its terminator right by one byte so the path's first character goes in
        // front. "d:\tmp" gives "d:\", with its case kept.
        memmove(root + 1, root, 3);
        root[0] = path[0];
    }
    return root;
}

char* DiskLabelText(const char* format, const char* path) {
    if (!path) path = "";
    char* name;
    if (IsNetworkPath(path)) {
        name = CopyText(path);
        if (name) name[ShareLength(path)] = 0;
    } else {
        name = CopyText("x");
        if (name) name[0] = UpperChar(path[0]);
    }
    char* text = ReplaceAll(format, "%DISK%", name ? name : "", false);
    MemRelease(name);
    return text;
}

char* AppendBrowseTail(const char* chosen, const char* tail) {
    size_t n = TextLength(chosen), t = TextLength(tail);
    // With tail "Tool", "C:\Apps\Tool" is kept as it is and "C:\Apps" becomes "C:\Apps\Tool".
    if (n > t && TextsEqual(chosen + n - t, tail, false)) return CopyText(chosen);
    return ConcatTexts(chosen, n && chosen[n - 1] == '\\' ? "" : "\\", tail);
}
