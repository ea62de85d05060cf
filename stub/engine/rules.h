// Decisions of the install engine that need no system: whether an existing
// file may be replaced, and the edit of wininit.ini for a move at restart.
#pragma once
#include <stdint.h>

// Whether the package's file replaces an existing one. mode: 0 always, 1 if
// newer, 2 if newer or the same, 3 if older, 4 never (anything above 4:
// always). compare: 0 the last-write times, 1 the file versions (an existing
// file without a version is replaced), 2 both (without an existing version,
// the times alone); any other value replaces. Times are FILETIME values,
// versions (most significant word << 32 | least significant word).
bool ShouldReplace(uint32_t mode, uint32_t compare, uint64_t packageTime, uint64_t packageVersion,
                   uint64_t existingTime, uint64_t existingVersion, bool hasVersion);

// An 8.3 name: at most 8 characters before the first dot and at most 3 after
// it (at most 8 without a dot).
bool IsShortName(const char* name);

// Adds entry (CR LF, destination, "=", source) to the [Rename] section of the
// wininit.ini content held in text[0..length): after the section's last
// non-empty line, or in a new section at the end. text has room for length +
// the entry's length + 10 bytes. Returns the new length.
uint32_t AddRenameEntry(char* text, uint32_t length, const char* entry);
