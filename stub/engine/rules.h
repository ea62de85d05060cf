// Decisions of the install engine that need no system: whether an existing
// file may be replaced, and the edit of wininit.ini for a move at restart.
#pragma once
#include <stdint.h>

// Whether the package's file replaces an existing one. mode: 0 always, 1 if
// newer, 2 if newer or the same, 3 if older, 4 never (anything above 4:
// always). compare: 0 the last-write times, 1 the file versions (an existing
// file without a version is replaced), 2 both (without an existing version,
// the times alone); any other value replaces. timeOrder and versionOrder
// compare the package's file with the existing one: -1 older, 0 the same,
// 1 newer (last-write times as 64-bit FILETIME values; versions as the pair
// most significant word, least significant word, unsigned).
bool ShouldReplace(uint32_t mode, uint32_t compare, int timeOrder, int versionOrder, bool hasVersion);

// An 8.3 name: at most 8 characters before the first dot and at most 3 after
// it (at most 8 without a dot).
bool IsShortName(const char* name);

// Adds entry (CR LF, destination, "=", source) to the [Rename] section of the
// wininit.ini content held in text[0..length): after the section's last
// non-empty line, or in a new section at the end. text has room for length +
// the entry's length + 10 bytes. Returns the new length.
uint32_t AddRenameEntry(char* text, uint32_t length, const char* entry);
