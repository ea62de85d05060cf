// What the shortcut, registry, INI and association phases read from their
// records without Windows: the value bytes of registry records, key paths,
// the shortcut filters of the Start menu page and the cutting of records.
#include <string>
#include <vector>
#include "entries.h"
#include "heap.h"
#include "script_fixture.h"
#include "test_util.h"

namespace {

struct ValueCase {
    int32_t type;
    const char* text;
    uint32_t registryType;   // 0: not written
    std::string bytes;
};

TEST(RegistryValueData, EveryTypeBecomesItsBytes) {
    using namespace std::string_literals;
    const ValueCase cases[] = {
        {0, "abc", 1, "abc\0"s},
        {1, "", 1, "\0"s},
        {2, "%PATH%;x", 2, "%PATH%;x\0"s},
        {3, "0aFF1", 3, "\x0a\xff\x10"s},           // a lone digit fills the high half
        {3, "ABcd", 3, "\xab\xcd"s},
        {3, "12zz34", 3, "\x12"s},                   // stops at the first other character
        {3, "", 3, ""s},
        {3, "g1", 3, ""s},
        {4, "0x10", 4, "\x10\0\0\0"s},
        {4, "010", 4, "\x08\0\0\0"s},               // octal after a leading 0
        {4, "", 4, "\0\0\0\0"s},
        {4, "-2", 4, "\xfe\xff\xff\xff"s},
        {4, "4294967295", 4, "\xff\xff\xff\xff"s},
        {7, "one|two", 7, "one\0two\0\0"s},
        {7, "", 7, "\0\0"s},
        {7, "a||b|", 7, "a\0\0b\0\0\0"s},
        {5, "x", 0, ""},
        {6, "x", 0, ""},
        {8, "x", 0, ""},
        {-1, "x", 0, ""},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.text);
        char* data = nullptr;
        uint32_t size = 12345;
        uint32_t type = BuildValueData(c.type, c.text, &data, &size);
        EXPECT_EQ(type, c.registryType);
        if (!type) continue;
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::string(data, size), c.bytes);
        MemRelease(data);
    }
}

TEST(RegistryKeyPath, OneLeadingAndOneTrailingSeparatorGo) {
    const std::pair<const char*, const char*> cases[] = {
        {"\\Software\\Acme\\", "Software\\Acme"}, {"Software/", "Software"},
        {"\\\\Software\\\\", "\\Software\\"},     {"Software\\Acme", "Software\\Acme"},
        {"\\", ""},                               {"", ""},
    };
    for (const auto& [in, out] : cases) {
        std::string buffer = in;
        EXPECT_EQ(std::string(CleanKeyPath(buffer.data())), out) << in;
    }
}

using ActionRecords = ScriptState;

TEST_F(ActionRecords, ShortcutOptionsLookAtTheWholeRawRecord) {
    struct Case {
        const char* record;
        bool group, desktop, quickLaunch, skipped;
    };
    const Case cases[] = {
        {"<Programs>\\%SHORTCUTSGROUP%\\A.lnk,x", false, true, true, true},
        {"<Programs>\\%ShortcutsGroup%\\A.lnk,x", true, false, false, false},
        {"<CommonDesktop>\\A.lnk,x", true, false, true, true},
        {"<desktop>\\A.lnk,x", true, false, true, true},
        {"<Desktop>\\A.lnk,x", false, true, false, false},
        // Only the target is on the desktop: the filter still applies.
        {"<Programs>\\A.lnk,<Desktop>\\a.exe", true, false, true, true},
        {"<QuickLaunch>\\A.lnk,x", true, true, false, true},
        {"<QuickLaunch>\\A.lnk,x", false, false, true, false},
        {"<Programs>\\A.lnk,x", false, false, false, false},
    };
    for (const Case& c : cases) {
        g.createGroup = c.group;
        g.createDesktopShortcuts = c.desktop;
        g.createQuickLaunchShortcuts = c.quickLaunch;
        EXPECT_EQ(ShortcutSwitchedOff(c.record), c.skipped) << c.record;
    }
}

std::vector<std::string> Fields(const char** f) { return {f, f + kRecordFields}; }

TEST_F(ActionRecords, RecordsAreExpandedAndCutInTheirOwnText) {
    SetVariable("%InstallPath%", "C:\\Acme");
    SetVariable("%Pair%", "one,two");
    const char* f[kRecordFields];
    char* text = SplitRecord(".acme,Acme.Doc,,,,\"%InstallPath%\\a.exe\" \"%1\"", f);
    EXPECT_EQ(Fields(f), (std::vector<std::string>{".acme", "Acme.Doc", "", "", "", "\"C:\\Acme\\a.exe\" \"%1\"",
                                                   "", "", ""}));
    // g.splitFields is left alone: the main thread may be using it.
    EXPECT_EQ(TextListCount(g.splitFields), 0);
    MemRelease(text);

    // A value holding a comma shifts the later fields; fields past the ninth
    // are not read.
    text = SplitRecord("%Pair%,3,4,5,6,7,8,9,10,11", f);
    EXPECT_EQ(Fields(f), (std::vector<std::string>{"one", "two", "3", "4", "5", "6", "7", "8", "9"}));
    MemRelease(text);
}

TEST_F(ActionRecords, ShortcutRecordsExpandFolderMacrosFirst) {
    for (int i = 0; i < kFolderMacroCount; ++i) TextListAppend(g.folderMacroValues, "");
    TextListSetAt(g.folderMacroValues, kMacroPrograms / 2, "C:\\Start\\Programs");
    // A variable whose value names a folder macro: macros go first, so the
    // macro a variable brings in stays as written.
    SetVariable("%ShortcutsGroup%", "Acme <Programs>");
    const char* f[kRecordFields];
    char* text = SplitRecord("<Programs>\\%ShortcutsGroup%\\A.lnk", f, true);
    EXPECT_STREQ(f[0], "C:\\Start\\Programs\\Acme <Programs>\\A.lnk");
    MemRelease(text);
    text = SplitRecord("<Programs>\\A.lnk", f);
    EXPECT_STREQ(f[0], "<Programs>\\A.lnk");
    MemRelease(text);
}

}  // namespace
