// Platform-free halves of the system probes: what the numbers the system
// reports mean on the stub's ordered scales.
#pragma once
#include <stdint.h>

// WindowsVersionCode: 0 unrecognised, 1 Windows 95, 2 95 OSR2, 3 NT 4.0 (and
// NT 3.51), 4 98, 5 98 SE, 6 ME, 7 2000, 8 XP, 9 Server 2003, and 10 for every
// NT-family Windows newer than 5.2 (Vista onwards), which therefore meets
// every Windows demand and counts as a common-folder system.
enum WindowsVersionCode {
    kWindowsUnknown = 0,
    kWindows95 = 1,
    kWindows95Osr2 = 2,
    kWindowsNT4 = 3,
    kWindows98 = 4,
    kWindows98SE = 5,
    kWindowsME = 6,
    kWindows2000 = 7,
    kWindowsXP = 8,
    kWindows2003 = 9,
    kWindowsLater = 10,
};

// platform: 1 for the Windows 9x family, 2 for NT. servicePack is the
// version record's service-pack text (its second character tells OSR2 and
// 98 SE apart).
int ClassifyWindowsVersion(uint32_t platform, uint32_t major, uint32_t minor, const char* servicePack);

// Where the Internet Explorer level was found, in the order it is looked for.
enum IeSource { kIeVersionValue, kIeBuildValue, kIeIVerValue };

// The fine Internet Explorer code (1 to 43) of a registry text of that source.
int IeFineCode(int source, const char* text);
// The fine code on the requirement scale: 0 none or unrecognised, 1 and 2 the
// 1.0 and 2.0 classes, 3 "3.0" ... 19 "6.0 SP1", 20 later.
int IeIndexFromFineCode(int fine);

// The Access code (0 none, 1 Access 97 ... 7 Access XP) of a program's file
// version (most and least significant words).
int AccessCodeFromVersion(uint32_t versionMs, uint32_t versionLs);
