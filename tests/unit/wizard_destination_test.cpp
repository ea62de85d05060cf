// The destination page's texts and decisions: space labels, the disk of a
// path and the folder a Browse choice becomes.
#include <gtest/gtest.h>
#include <string>
#include "destination.h"
#include "test_util.h"

TEST(DiskSizeText, KilobytesUpTo999999ThenMegabytes) {
    const uint64_t KB = 1024, MB = KB * KB;
    struct { uint64_t bytes; const char* text; } cases[] = {
        {0, "0 Kb"},
        {1023, "0 Kb"},
        {1024, "1 Kb"},
        {999999 * KB, "999999 Kb"},
        {999999 * KB + 1023, "999999 Kb"},
        {1000000 * KB, "976 Mb"},   // above 999999 Kb, not at 1024 Kb
        {1024 * KB, "1024 Kb"},
        {5120 * MB + 5, "5120 Mb"},
        {uint64_t(0xFFFFFFFF) * KB, "4194303 Mb"},
        // 4 TB and more: the kilobytes no longer fit 32 bits, still megabytes.
        {uint64_t(1) << 42, "4194304 Mb"},
        {(uint64_t(1) << 42) + 5 * KB, "4194304 Mb"},
        {~uint64_t(0), "4294967295 Mb"},
    };
    for (auto& c : cases) {
        char text[kSizeTextLength];
        DiskSizeText(text, c.bytes);
        EXPECT_EQ(std::string(text), c.text) << c.bytes;
    }
    char text[kSizeTextLength];
    KilobyteText(text, 0);
    EXPECT_EQ(std::string(text), "0 Kb");
    KilobyteText(text, 0xFFFFFFFF);
    EXPECT_EQ(std::string(text), "4294967295 Kb");
}

TEST(DiskRootOf, DriveOrShare) {
    struct { const char* path; const char* root; } cases[] = {
        {"D:\\Tools", "D:\\"},
        {"d:", "d:\\"},
        {"C:\\", "C:\\"},
        {"Tools", "T:\\"},   // no drive: the first character is taken as one all the same
        {"\\\\server\\share\\Apps\\Acme", "\\\\server\\share\\"},
        {"\\\\server\\share", "\\\\server\\share\\"},
        {"\\\\server\\share\\", "\\\\server\\share\\"},
        {"\\\\server", "\\\\server\\"},
        {"", "<null>"},
        {nullptr, "<null>"},
    };
    for (auto& c : cases) EXPECT_EQ(Take(DiskRootOf(c.path)), c.root) << (c.path ? c.path : "null");
}

TEST(DiskLabelText, PlaceholderNamesTheDisk) {
    const char* format = "Available free space on disc %DISK%:";
    struct { const char* format; const char* path; const char* text; } cases[] = {
        {format, "d:\\Tools", "Available free space on disc D:"},
        {format, "C:", "Available free space on disc C:"},
        {"%DISK% or %disk%, %DISK%", "e:\\", "E or E, E"},
        {format, "\\\\Server\\Share\\Apps", "Available free space on disc \\\\Server\\Share:"},
        {format, "", "Available free space on disc :"},
        {"no placeholder", "D:\\", "no placeholder"},
        {nullptr, "D:\\", ""},   // a script without the text
    };
    for (auto& c : cases)
        EXPECT_EQ(Take(DiskLabelText(c.format, c.path)), c.text) << c.path;
}

TEST(AppendBrowseTail, ProductFolderAppendedUnlessTheChoiceEndsWithIt) {
    struct { const char* chosen; const char* tail; const char* result; } cases[] = {
        {"D:\\", "App", "D:\\App"},
        {"D:\\Programs\\APP", "App", "D:\\Programs\\APP"},
        {"D:\\Programs", "App", "D:\\Programs\\App"},
        {"D:\\MyApp", "App", "D:\\MyApp"},     // only the ending characters are compared
        {"App", "App", "App\\App"},            // not longer than the tail
        {"D:\\Tools", "", "D:\\Tools"},
        {"D:\\Tools", nullptr, "D:\\Tools"},
        {"\\\\server\\share", "Acme Editor", "\\\\server\\share\\Acme Editor"},
    };
    for (auto& c : cases)
        EXPECT_EQ(Take(AppendBrowseTail(c.chosen, c.tail)), c.result) << c.chosen;
}
