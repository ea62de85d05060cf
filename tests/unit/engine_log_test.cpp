// The uninstall log writer: line format, duplicates, special folders, the
// lines the reader could not cut back apart, the header, and its reading.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "heap.h"
#include "log.h"
#include "state.h"
#include "textlist.h"

namespace {

// Each test starts from a reset global state g with two special folders registered.
class LogWriter : public ::testing::Test {
protected:
    std::string tempLog;   // what reached the temporary log

    // The lists held by the last test are destroyed before memset wipes g, because after the wipe
    // their pointers would be lost. Only then is the state rebuilt and filled.
    void SetUp() override {
        DestroyStateLists();
        TextListDestroy(g.logLines);
        memset(&g, 0, sizeof g);
        InitInstallerState();
        ASSERT_TRUE(CreateStateLists());
        g.logLines = TextListCreate(5);
        // These two values are what the special-folder check compares against in
        // SpecialFoldersAreSkippedOnlyWhenAsked.
        for (const char* folder : {"C:\\Program Files", "C:\\Users\\Ann\\Desktop"})
            TextListAppend(g.folderMacroValues, folder);
    }
    // Only logLines is freed here. The other state lists are freed by the next SetUp.
    void TearDown() override { TextListDestroy(g.logLines); }

    // Each stored line carries its own line feed, so joining them gives the log text as written.
    std::string Lines() const {
        std::string all;
        for (int i = 0; i < TextListCount(g.logLines); ++i) all += TextListGetAt(g.logLines, i);
        return all;
    }
};

// Every accepted line goes to g.logLines as "kind,text\n", or as the kind alone when the text is
// null. The fourth argument decides whether it also reaches tempLog: old.exe is written with false
// and is missing there.
TEST_F(LogWriter, LinesKeepTheirOrderAndOnlyWriteNowReachesTheTemporaryLog) {
    EXPECT_TRUE(WriteLogLine(&tempLog, kLogFolder, "C:\\App", true, true));
    EXPECT_TRUE(WriteLogLine(&tempLog, kLogFile, "C:\\App\\old.exe", false, false));
    EXPECT_TRUE(WriteLogLine(&tempLog, kLogFile, "C:\\App\\new.exe", true, false));
    EXPECT_TRUE(WriteLogLine(&tempLog, kLogKey, "2,Software\\Acme,1", true, false));
    EXPECT_TRUE(WriteLogLine(&tempLog, 'x', nullptr, true, false));
    EXPECT_EQ(Lines(), "a,C:\\App\nb,C:\\App\\old.exe\nb,C:\\App\\new.exe\ne,2,Software\\Acme,1\nx\n");
    EXPECT_EQ(tempLog, "a,C:\\App\nb,C:\\App\\new.exe\ne,2,Software\\Acme,1\nx\n");
}

// The second folder line is dropped from both outputs even though its fourth argument is true. The
// first copy was not written to tempLog, so that folder never reaches it at all.
TEST_F(LogWriter, AnEqualLineIgnoringCaseIsDroppedEvenWhenItWouldBeWrittenNow) {
    WriteLogLine(&tempLog, kLogFolder, "C:\\App\\Data", false, true);
    WriteLogLine(&tempLog, kLogFolder, "c:\\app\\DATA", true, true);
    WriteLogLine(&tempLog, kLogValue, "1,Software\\Acme,Path", true, false);
    WriteLogLine(&tempLog, kLogValue, "1,SOFTWARE\\ACME,path", true, false);
    // Same text, other kind: a line of its own.
    WriteLogLine(&tempLog, kLogFile, "C:\\App\\Data", true, false);
    EXPECT_EQ(Lines(), "a,C:\\App\\Data\nc,1,Software\\Acme,Path\nb,C:\\App\\Data\n");
    EXPECT_EQ(tempLog, "c,1,Software\\Acme,Path\nb,C:\\App\\Data\n");
}

// With the last argument true, a folder equal to a special folder is skipped, ignoring case. The
// call still reports success.
TEST_F(LogWriter, SpecialFoldersAreSkippedOnlyWhenAsked) {
    EXPECT_TRUE(WriteLogLine(&tempLog, kLogFolder, "c:\\program files", true, true));
    EXPECT_TRUE(WriteLogLine(&tempLog, kLogFolder, "C:\\Users\\Ann\\Desktop", true, true));
    EXPECT_EQ(Lines(), "");
    // Not the folder itself, and not asked to skip: logged.
    WriteLogLine(&tempLog, kLogFolder, "C:\\Program Files\\App", true, true);
    WriteLogLine(&tempLog, kLogFolder, "C:\\Program Files", true, false);
    EXPECT_EQ(Lines(), "a,C:\\Program Files\\App\na,C:\\Program Files\n");
    EXPECT_EQ(tempLog, Lines());
}

// Each refused line returns false and leaves both g.logLines and tempLog as they were.
TEST_F(LogWriter, LinesTheReaderWouldCutWronglyAreRefused) {
    // Paths are read whole: commas are fine there.
    EXPECT_TRUE(WriteLogLine(&tempLog, kLogShortcut, "C:\\Users\\Smith, Ann\\Desktop\\App.lnk", true, false));
    // A launch line needs exactly six comma fields. That is why the path with a comma in the next
    // block is refused.
    EXPECT_TRUE(WriteLogLine(&tempLog, kLogLaunch, "open,C:\\App\\readme.txt,C:\\App,1,1,0", true, false));
    // A DLL call also takes six fields, empty ones included.
    EXPECT_TRUE(WriteLogLine(&tempLog, kLogDllCall, "C:\\App\\x.dll,Setup,,,1,", true, false));
    std::string kept = Lines();
    // A line feed anywhere; a launch or DLL call with a field too many or too few.
    EXPECT_FALSE(WriteLogLine(&tempLog, kLogFile, "C:\\App\\a\nb.txt", true, false));
    EXPECT_FALSE(WriteLogLine(&tempLog, kLogValue, "1,Software\\Acme,Two\nLines", true, false));
    EXPECT_FALSE(WriteLogLine(&tempLog, kLogLaunch, "open,C:\\Smith, Ann\\readme.txt,C:\\App,1,1,0", true, false));
    EXPECT_FALSE(WriteLogLine(&tempLog, kLogDllCall, "C:\\App\\x.dll,Setup,,1,", true, false));
    EXPECT_EQ(Lines(), kept);
    EXPECT_EQ(tempLog, kept);
}

// The header is four lines: the title, the display name, the key name, and the settings line. The
// settings line starts with 1 when layoutOffset is set. The colours follow in hex without leading
// zeros, so 0x02000000 prints as 0x2000000 and 0 as 0x0, each font face followed by its colour.
TEST_F(LogWriter, HeaderLinesAndTheSettingsLine) {
    g.productDisplayName = CopyText("Acme Editor 2");
    g.productKeyName = CopyText("AcmeEditor2");
    g.layoutOffset = 20;
    g.accentColor = 0x00C88C00;
    g.headerColor = 0x02000000;   // the system's window colour
    g.pageColor = 0;
    g.buttonAreaColor = 0xF0F0F0;
    strcpy(g.titleFontFace, "Georgia");
    g.titleTextColor = 0x00663300;
    strcpy(g.bodyFontFace, "MS Sans Serif");
    g.bodyTextColor = 0x0000000F;
    WriteLogHeader(&tempLog);
    const std::string header =
        "=== Tarnwick log file ===\nAcme Editor 2\nAcmeEditor2\n"
        "1,0xC88C00,0x2000000,0x0,0xF0F0F0,Georgia,0x663300,MS Sans Serif,0xF\n";
    EXPECT_EQ(Lines(), header);
    EXPECT_EQ(tempLog, header);
    EXPECT_EQ(TextListCount(g.logLines), 4);

    g.layoutOffset = 0;
    tempLog.clear();
    WriteLogHeader(&tempLog);
    // "Editor2\n" is 8 characters long, so the next two characters start the settings line. A
    // layoutOffset of 0 makes its first field 0.
    EXPECT_EQ(tempLog.substr(tempLog.rfind("Editor2\n") + 8, 2), "0,");
}

TEST_F(LogWriter, ReadingTheHeaderBack) {
    std::string log = "=== Tarnwick log file ===\nApp\nKey\n0,0x0\na,C:\\App\nb,C:\\App\\x\n";
    std::vector<char> text(log.begin(), log.end());
    text.push_back(0);
    char* header[4];
    // The header is cut in place. header[0..3] point at the four header lines, and the returned
    // pointer is the start of the body.
    char* body = SplitLogHeader(text.data(), header);
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body, "a,C:\\App\nb,C:\\App\\x\n");
    EXPECT_STREQ(header[1], "App");
    EXPECT_STREQ(header[3], "0,0x0");

    // A carriage return after the title, another title, or a missing line feed.
    for (std::string bad : {"=== Tarnwick log file ===\r\nApp\nKey\n0\n", "=== tarnwick log file ===\nA\nK\n0\n",
                            "=== Tarnwick log file ===\nApp\nKey\n0", ""}) {
        std::vector<char> copy(bad.begin(), bad.end());
        copy.push_back(0);
        EXPECT_EQ(SplitLogHeader(copy.data(), header), nullptr) << bad;
    }
}

}  // namespace
