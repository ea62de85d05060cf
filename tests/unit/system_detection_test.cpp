// The platform-free halves of the system probes: Windows version codes,
// Internet Explorer codes and indexes, Access codes, root-key names.
#include <gtest/gtest.h>
#include "detection.h"
#include "registry.h"

// One row of the version scale: the platform id, the major and minor numbers and the service-pack
// text fed to ClassifyWindowsVersion, and the code it must return.
struct VersionCase {
    uint32_t platform, major, minor;
    const char* servicePack;
    int code;
};

// Codes rise with the release. On platform 1, 4.0 gives 1 or 2, 4.10 gives 4 or 5 and 4.90 gives
// 6. On platform 2, 3.51 and 4.x give 3, and 5.0 to 5.2 give 7 to 9. From 5.3 on, platform 2 gives
// kWindowsLater. Every other row gives 0.
TEST(WindowsVersionCode, EveryRowOfTheScale) {
    const VersionCase cases[] = {
        // The Windows 9x family: the service-pack text's second character
        // tells OSR2 and 98 SE apart.
        {1, 4, 0, "", 1},
        {1, 4, 0, " B", 1},
        {1, 4, 0, "C", 1},          // "C" first is not "C" second
        {1, 4, 0, " C", 2},
        {1, 4, 0, " C ", 2},
        {1, 4, 10, "", 4},
        {1, 4, 10, " B", 4},
        {1, 4, 10, " A", 5},
        {1, 4, 10, " A ", 5},
        {1, 4, 90, " ", 6},
        {1, 4, 91, "", 0},
        {1, 5, 0, "", 0},           // a 9x platform with another major version
        {1, 3, 10, "", 0},
        // NT: 3.51 and 4.x, 2000, XP, Server 2003.
        {2, 3, 51, "", 3},
        {2, 3, 50, "", 0},
        {2, 3, 10, "", 0},
        {2, 4, 0, "Service Pack 6a", 3},
        {2, 4, 1, "", 3},
        {2, 5, 0, "Service Pack 4", 7},
        {2, 5, 1, "Service Pack 3", 8},
        {2, 5, 2, "Service Pack 2", 9},
        // Later NT: Vista, 7, 8, 8.1, 10 and 11 (10.0), and a 5.3 that never was.
        {2, 5, 3, "", kWindowsLater},
        {2, 6, 0, "Service Pack 2", kWindowsLater},
        {2, 6, 1, "Service Pack 1", kWindowsLater},
        {2, 6, 2, "", kWindowsLater},
        {2, 6, 3, "", kWindowsLater},
        {2, 10, 0, "", kWindowsLater},
        {2, 2, 0, "", 0},
        // Other platforms (Win32s, CE) and a record that could not be read.
        {0, 3, 10, "", 0},
        {3, 4, 0, "", 0},
        {0, 0, 0, nullptr, 0},
    };
    // A null service-pack text is printed as "null" in the failure message, so the stream never
    // receives a null pointer.
    for (const VersionCase& c : cases)
        EXPECT_EQ(ClassifyWindowsVersion(c.platform, c.major, c.minor, c.servicePack), c.code)
            << c.platform << " " << c.major << "." << c.minor << " \"" << (c.servicePack ? c.servicePack : "null")
            << "\"";
}

// kWindowsLater is pinned at 10 and above kWindows2003, so ranking by code places any later
// Windows above each named version.
TEST(WindowsVersionCode, LaterWindowsRanksAboveEveryNamedVersion) {
    EXPECT_EQ(kWindowsLater, 10);
    EXPECT_GT(kWindowsLater, kWindows2003);
}

// One Internet Explorer probe: which value the text came from (kIeVersionValue, kIeBuildValue or
// kIeIVerValue), the text, the fine code IeFineCode must give, and the index IeIndexFromFineCode
// maps that code to.
struct IeCase {
    int source;
    const char* text;
    int fine;
    int index;
};

// Fine codes tell single builds apart, and the index folds neighbouring builds into one rank. For
// example, 6.00.2462 and 6.0.2600 give fine codes 36 and 38 but the same index 18. Text that does
// not parse, such as "garbage", lands on fine code 36.
TEST(InternetExplorer, FineCodesAndIndexes) {
    const IeCase cases[] = {
        // The "Version" value, by its build (third number).
        {kIeVersionValue, "6.0.2800.1106", 39, 19},
        {kIeVersionValue, "6.0.2600.0", 38, 18},
        {kIeVersionValue, "6.00.2479.0006", 37, 18},
        {kIeVersionValue, "6.00.2462.0000", 36, 18},
        {kIeVersionValue, "6.0.3662.0", 39, 19},
        {kIeVersionValue, "6.0.3663.0", 40, 19},
        {kIeVersionValue, "6.0.3717.0", 40, 19},
        {kIeVersionValue, "7.0.3718.0", 41, 0},      // a build in 3718..3789 has no index
        {kIeVersionValue, "7.0.3789.0", 41, 0},
        {kIeVersionValue, "6.0.3790.1830", 42, 19},
        {kIeVersionValue, "9.11.9600.18376", 42, 19}, // what Wine reports
        {kIeVersionValue, "11.0.22000.1", 42, 19},
        {kIeVersionValue, "garbage", 36, 18},
        // Versions 4.0 to 5.5 SP2 by the builds of their releases.
        {kIeVersionValue, "4.71.1712.6", 8, 6},
        {kIeVersionValue, "4.72.2106.8", 11, 7},
        {kIeVersionValue, "4.72.3110.8", 12, 8},
        {kIeVersionValue, "4.72.3612.1713", 13, 9},
        {kIeVersionValue, "5.00.2014.0216", 14, 10},
        {kIeVersionValue, "5.00.2614.3500", 14, 10},
        {kIeVersionValue, "5.00.2919.6307", 19, 11},
        {kIeVersionValue, "5.00.3105.0106", 24, 12},
        {kIeVersionValue, "5.00.3314.2101", 26, 13},
        {kIeVersionValue, "5.00.3502.1000", 28, 14},
        {kIeVersionValue, "5.50.4134.0600", 29, 15},
        {kIeVersionValue, "5.50.4522.1800", 34, 16},
        {kIeVersionValue, "5.50.4807.2300", 35, 17},
        // 4.70 is Internet Explorer 3, judged like the "Build" value.
        {kIeVersionValue, "4.70.1155", 4, 3},
        {kIeVersionValue, "4.70.1300", 7, 5},
        // The "Build" value.
        {kIeBuildValue, "1300", 7, 5},
        {kIeBuildValue, "1299", 6, 4},
        {kIeBuildValue, "1215", 6, 4},
        {kIeBuildValue, "1214", 5, 3},
        {kIeBuildValue, "1158", 5, 3},
        {kIeBuildValue, "1157", 4, 3},
        {kIeBuildValue, "1155", 4, 3},
        {kIeBuildValue, "1154", 2, 2},
        {kIeBuildValue, "0", 2, 2},
        // The "IVer" value.
        {kIeIVerValue, "102", 2, 2},
        {kIeIVerValue, "400", 2, 2},
        {kIeIVerValue, "101", 3, 2},
        {kIeIVerValue, "100", 1, 1},
        {kIeIVerValue, "", 1, 1},
    };
    // Each row checks the chain in order: the fine code from the text, then the index of that
    // computed fine code. A wrong fine code therefore shows in both expectations.
    for (const IeCase& c : cases) {
        int fine = IeFineCode(c.source, c.text);
        EXPECT_EQ(fine, c.fine) << c.source << " " << c.text;
        EXPECT_EQ(IeIndexFromFineCode(fine), c.index) << c.source << " " << c.text;
    }
}

// Pins the whole fine-to-index table. Codes 41 and 44 map to index 0, like codes out of range,
// which is why the builds 3718 to 3789 (fine 41) get no index.
TEST(InternetExplorer, EveryFineCodeMapsToItsIndex) {
    // Index of fine codes 0 to 44.
    const int expected[] = {0,  1,  2,  2,  3,  3,  4,  5,  6,  6,  6,  7,  8,  9,  10,
                            10, 10, 10, 10, 11, 11, 11, 11, 11, 12, 12, 13, 13, 14, 15,
                            15, 15, 15, 15, 16, 17, 18, 18, 18, 19, 19, 0,  19, 20, 0};
    for (int fine = 0; fine < 45; ++fine) EXPECT_EQ(IeIndexFromFineCode(fine), expected[fine]) << fine;
    // Codes outside 0 to 44, whether negative or large, give index 0.
    EXPECT_EQ(IeIndexFromFineCode(-1), 0);
    EXPECT_EQ(IeIndexFromFineCode(255), 0);
}

TEST(Access, VersionTable) {
    // Packs the four version parts into two 32-bit words, with major and build in the high halves
    // and minor and revision in the low halves. For 8.0.0.3512 the words are 0x00080000 and
    // 0x00000DB8.
    auto code = [](uint32_t major, uint32_t minor, uint32_t build, uint32_t revision) {
        return AccessCodeFromVersion(major << 16 | minor, build << 16 | revision);
    };
    // Codes 1 to 6 need version 8.0 with build 0, and the revision alone picks the code. The codes
    // do not follow revision order: 2719 gives 4, while the higher 3512 gives 1.
    EXPECT_EQ(code(8, 0, 0, 3512), 1);
    EXPECT_EQ(code(8, 0, 0, 4122), 2);
    EXPECT_EQ(code(8, 0, 0, 5903), 3);
    EXPECT_EQ(code(8, 0, 0, 2719), 4);
    EXPECT_EQ(code(8, 0, 0, 3822), 5);
    EXPECT_EQ(code(8, 0, 0, 4506), 6);
    // Code 7 is only 10.0 build 2627 revision 1. Revision 2 of that build gives 0, as do a minor
    // of 1 and a major of 9.
    EXPECT_EQ(code(10, 0, 2627, 1), 7);
    EXPECT_EQ(code(10, 0, 2627, 2), 0);
    EXPECT_EQ(code(8, 1, 0, 3512), 0);
    EXPECT_EQ(code(9, 0, 0, 3512), 0);
    EXPECT_EQ(code(0, 0, 0, 0), 0);
}

// Root keys are 0x80000000 plus the position of the name in this list, and RootKeyName maps each
// one back. The name match ignores letter case but rejects long forms, prefixes, extra letters and
// leading spaces.
TEST(RootKeys, NamesAndRoots) {
    const char* names[] = {"HKCR", "HKCU", "HKLM", "HKU", "HKPD", "HKCC", "HKDD"};
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(RootKeyFromName(names[i]), 0x80000000u + i) << names[i];
        EXPECT_STREQ(RootKeyName(0x80000000u + i), names[i]);
    }
    EXPECT_EQ(RootKeyFromName("hklm"), kRootLocalMachine);
    EXPECT_EQ(RootKeyFromName("Hku"), kRootUsers);
    for (const char* other : {"HKEY_LOCAL_MACHINE", "HKL", "HKLMX", "", " HKLM"})
        EXPECT_EQ(RootKeyFromName(other), 0u) << other;
    // A null name gives 0, like an unknown one.
    EXPECT_EQ(RootKeyFromName(nullptr), 0u);
    // A value past the last root key, and 0, name no key and give the empty text.
    EXPECT_STREQ(RootKeyName(0x80000007u), "");
    EXPECT_STREQ(RootKeyName(0), "");
}
