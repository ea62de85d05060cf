#include "detection.h"
#include "text.h"

int ClassifyWindowsVersion(uint32_t platform, uint32_t major, uint32_t minor, const char* servicePack) {
    char letter = servicePack && servicePack[0] ? servicePack[1] : 0;
    if (platform == 2) {
        if (major == 4 || (major == 3 && minor == 51)) return kWindowsNT4;
        if (major < 5) return kWindowsUnknown;
        return major == 5 && minor <= 2 ? kWindows2000 + int(minor) : kWindowsLater;
    }
    if (platform != 1 || major != 4) return kWindowsUnknown;
    if (minor == 0) return letter == 'C' ? kWindows95Osr2 : kWindows95;
    if (minor == 10) return letter == 'A' ? kWindows98SE : kWindows98;
    return minor == 90 ? kWindowsME : kWindowsUnknown;
}

namespace {

// Runs of (lowest number, fine code), highest first; each run ends with a
// lowest number of 0. The "Version" value is judged by its third number, the
// build: versions 4.71 to 5.5 by the builds of their releases, 4.70 (3.0 to
// 3.02) like the "Build" value, everything else by the builds of 6.0.
const uint16_t kIeLowest[] = {
    3790, 3718, 3663, 2800, 2600, 2479, 0,   // "Version" 6.0 and others
    3612, 3110, 2106, 0,                     // 4.71, 4.72: 4.0 to 4.01 SP2
    3502, 3314, 3105, 2919, 0,               // 5.00: 5.0 to 5.01 SP3
    4807, 4522, 0,                           // 5.50: 5.5 to 5.5 SP2
    1300, 1215, 1158, 1155, 0,               // "Build"
    102, 101, 0,                             // "IVer"
};
const uint8_t kIeFine[] = {
    42, 41, 40, 39, 38, 37, 36,
    13, 12, 11, 8,
    28, 26, 24, 19, 14,
    35, 34, 29,
    7, 6, 5, 4, 2,
    2, 3, 1,
};
enum { kRunVersion = 0, kRunIe4 = 7, kRunIe50 = 11, kRunIe55 = 16, kRunBuild = 19, kRunIVer = 24 };

// First fine code of each index 1 to 20 (fine code 41 has no index).
const uint8_t kIeIndexStart[] = {1, 2, 4, 6, 7, 8, 11, 12, 13, 14, 19, 24, 26, 28, 29, 34, 35, 36, 39, 43};

const char* AfterDot(const char* text) {
    text = FindChar(text, '.', -1, true);
    return text ? text + 1 : nullptr;
}

// Access 97 to XP: major version, build, revision (the minor version is 0).
const uint16_t kAccessVersions[][3] = {
    {8, 0, 3512}, {8, 0, 4122}, {8, 0, 5903}, {8, 0, 2719}, {8, 0, 3822}, {8, 0, 4506}, {10, 2627, 1},
};

}  // namespace

int IeFineCode(int source, const char* text) {
    uint32_t number = uint32_t(ParseNumber(text));
    int run = source == kIeBuildValue ? kRunBuild : kRunIVer;
    if (source == kIeVersionValue) {
        uint32_t major = number;
        const char* rest = AfterDot(text);
        uint32_t minor = uint32_t(ParseNumber(rest));
        number = uint32_t(ParseNumber(AfterDot(rest)));
        run = kRunVersion;
        if (major == 4) run = minor < 71 ? kRunBuild : kRunIe4;
        if (major == 5) run = minor < 50 ? kRunIe50 : kRunIe55;
    }
    while (number < kIeLowest[run]) ++run;
    return kIeFine[run];
}

int IeIndexFromFineCode(int fine) {
    if (fine == 41 || fine > 43) return 0;
    int index = 0;
    while (index < 20 && kIeIndexStart[index] <= fine) ++index;
    return index;
}

int AccessCodeFromVersion(uint32_t versionMs, uint32_t versionLs) {
    for (int i = 0; i < 7; ++i) {
        const uint16_t* v = kAccessVersions[i];
        if (versionMs == uint32_t(v[0]) << 16 && versionLs == (uint32_t(v[1]) << 16 | v[2])) return i + 1;
    }
    return 0;
}
