// The overwrite decision and the wininit.ini editor of the install engine.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "rules.h"

namespace {

// Expected answers of one mode and compare mode, for the package's file
// older, the same age and newer than the existing one (groups of four), and
// of an older, the same and a newer version, or against an existing file
// without a version (the four within a group).
struct Case {
    uint32_t mode, compare;
    const char* replace;
};

const Case kCases[] = {
    {0, 0, "YYYY YYYY YYYY"}, {0, 1, "YYYY YYYY YYYY"}, {0, 2, "YYYY YYYY YYYY"},
    {1, 0, "NNNN NNNN YYYY"}, {1, 1, "NNYY NNYY NNYY"}, {1, 2, "NNNN NNNN NNYY"},
    {2, 0, "NNNN YYYY YYYY"}, {2, 1, "NYYY NYYY NYYY"}, {2, 2, "NNNN NYYY NYYY"},
    {3, 0, "YYYY NNNN NNNN"}, {3, 1, "YNNY YNNY YNNY"}, {3, 2, "YNNY NNNN NNNN"},
    {4, 0, "NNNN NNNN NNNN"}, {4, 1, "NNNN NNNN NNNN"}, {4, 2, "NNNN NNNN NNNN"},
    // Another compare mode replaces; so does a mode above 4.
    {1, 3, "YYYY YYYY YYYY"}, {3, 7, "YYYY YYYY YYYY"}, {4, 3, "NNNN NNNN NNNN"},
    {5, 0, "YYYY YYYY YYYY"}, {5, 2, "YYYY YYYY YYYY"},
};

TEST(OverwriteRules, EveryModeAndCompareMode) {
    for (const Case& c : kCases) {
        std::string got;
        for (int time = -1; time <= 1; ++time) {
            if (time > -1) got += ' ';
            // The version is ignored when the existing file has none (v == 2).
            for (int v = -1; v <= 2; ++v)
                got += ShouldReplace(c.mode, c.compare, time, v == 2 ? 1 : v, v < 2) ? 'Y' : 'N';
        }
        EXPECT_EQ(got, c.replace) << "mode " << c.mode << ", compare " << c.compare;
    }
}

TEST(OverwriteRules, WithoutAnExistingVersionTheVersionOrderIsNotRead) {
    for (int order : {-1, 0, 1}) {
        EXPECT_TRUE(ShouldReplace(1, 1, -1, order, false));
        EXPECT_FALSE(ShouldReplace(1, 2, -1, order, false));
        EXPECT_TRUE(ShouldReplace(3, 2, -1, order, false));
    }
}

TEST(ShortNames, EightDotThree) {
    for (const char* name : {"SETUP.EXE", "ABCDEFGH.TXT", "ABCDEFGH", "A", "A.B", "X.", "", "A.B.C"})
        EXPECT_TRUE(IsShortName(name)) << name;
    for (const char* name : {"ABCDEFGHI.TXT", "ABCDEFGHI", "A.TEXT", "Program Files.dll", "A.B.CD"})
        EXPECT_FALSE(IsShortName(name)) << name;
}

std::string AddEntry(const std::string& content, const std::string& entry) {
    // Exactly the room the editor may use, and a guard after it.
    std::vector<char> buffer(content.size() + entry.size() + 10 + 4, '#');
    std::copy(content.begin(), content.end(), buffer.begin());
    uint32_t n = AddRenameEntry(buffer.data(), uint32_t(content.size()), entry.c_str());
    EXPECT_EQ(std::string(buffer.end() - 4, buffer.end()), "####") << "wrote past its room";
    EXPECT_LE(n, content.size() + entry.size() + 10);
    return std::string(buffer.data(), n);
}

TEST(WininitEditor, TheCases) {
    const std::string entry = "\r\nC:\\APP\\LIB.DLL=C:\\TEMP\\TWK1.TMP";
    struct {
        const char* name;
        std::string before, after;
    } cases[] = {
        {"after the last entry, before the empty line and the next section",
         "[Rename]\r\nA=B\r\nC=D\r\n\r\n[Other]\r\nx=y\r\n",
         "[Rename]\r\nA=B\r\nC=D" + entry + "\r\n\r\n[Other]\r\nx=y\r\n"},
        {"a missing or empty file", "", "[Rename]" + entry},
        {"other sections only: a line break first", "[boot]\r\nshell=explorer.exe\r\n",
         "[boot]\r\nshell=explorer.exe\r\n\r\n[Rename]" + entry},
        {"no section at all: no line break", "; notes\r\n", "; notes\r\n[Rename]" + entry},
        {"the section's name in another case", "[rename]\r\nA=B\r\n", "[rename]\r\nA=B" + entry + "\r\n"},
        {"the section last, without a final line break", "[x]\r\n[Rename]\r\nA=B",
         "[x]\r\n[Rename]\r\nA=B" + entry},
        {"an empty section", "[Rename]\r\n\r\n[x]\r\n", "[Rename]" + entry + "\r\n\r\n[x]\r\n"},
        {"a section after others", "[a]\r\n1=2\r\n[Rename]\r\nA=B\r\n",
         "[a]\r\n1=2\r\n[Rename]\r\nA=B" + entry + "\r\n"},
        {"a look-alike section is another section", "[Renamed]\r\nA=B\r\n",
         "[Renamed]\r\nA=B\r\n" + std::string("\r\n[Rename]") + entry},
    };
    for (const auto& c : cases) EXPECT_EQ(AddEntry(c.before, entry), c.after) << c.name;
    // A deletion is a NUL entry like any other.
    EXPECT_EQ(AddEntry("[Rename]\r\n", "\r\nNUL=C:\\TEMP\\OLD.DLL"), "[Rename]\r\nNUL=C:\\TEMP\\OLD.DLL\r\n");
}

}  // namespace
