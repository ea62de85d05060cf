// The destination page's decisions that need no window: the texts of the
// space labels, the disk a path lies on, and the folder a Browse choice
// becomes. Free of the platform, so the host tests run them too.
#pragma once
#include <stdint.h>

// Longest text of a space label: a 32-bit number, a blank and the unit.
constexpr int kSizeTextLength = 16;

// "%u Kb" with value.
void KilobyteText(char* out, uint32_t value);
// Free space for its label: kilobytes, or megabytes above 999999 Kb.
void DiskSizeText(char* out, uint64_t bytes);

// The root to ask for a path's free space, a new text: "X:\" from the
// path's first character (its drive string), or "\\server\share\" for a
// network path. Null for an empty path.
char* DiskRootOf(const char* path);

// The label over the free space, a new text: format with every "%DISK%"
// replaced by the path's drive letter in upper case, or by "\\server\share"
// for a network path.
char* DiskLabelText(const char* format, const char* path);

// The folder a Browse choice becomes, a new text: the choice as it is when it
// is longer than tail and ends with it (ignoring case), else the choice with
// a backslash (unless it ends with one) and tail appended.
char* AppendBrowseTail(const char* chosen, const char* tail);
