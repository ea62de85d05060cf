// The uninstaller's reading of a log and of its command line: the header and
// the look, the walk from the last line to the first, body lines, the log
// argument, the leftover folders and the self-removal batch.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "heap.h"
#include "logreader.h"
#include "state.h"
#include "test_util.h"
#include "text.h"
#include "textlist.h"

namespace {

// Each test starts from zeroed installer state with fresh state lists, because the reader writes
// its results into g and into those lists.
class LogReader : public ::testing::Test {
protected:
    void SetUp() override {
        // The old lists must be destroyed before the memset, since zeroing g first would lose
        // their pointers and leak them.
        DestroyStateLists();
        memset(&g, 0, sizeof g);
        InitInstallerState();
        // The test stops here if the state lists cannot be created.
        ASSERT_TRUE(CreateStateLists());
    }

    // A zero-ended copy that the reader may cut.
    std::vector<char> Text(const std::string& s) {
        // The reader writes zero bytes into the text, so it gets its own writable copy with a
        // final zero instead of a string's buffer.
        std::vector<char> text(s.begin(), s.end());
        text.push_back(0);
        return text;
    }

    std::vector<std::string> Walk(const std::string& body) {
        std::vector<char> text = Text(body);
        std::vector<std::string> lines;
        // Each TakeLastLine call returns the next line back from the end and moves the cursor,
        // which ends up null. The number of lines taken must match CountLogLines for the same
        // text.
        for (char* cursor = LastLineFeed(text.data()); cursor;) lines.push_back(TakeLastLine(text.data(), &cursor));
        EXPECT_EQ(int(lines.size()), CountLogLines(body.c_str())) << body;
        return lines;
    }
};

TEST_F(LogReader, HeaderNamesAndLook) {
    // The header has four lines, each ended by a line feed: the marker, the display name, the key
    // name and a comma-separated look line. ReadLogHeader stores them in g and returns the body
    // that follows.
    std::vector<char> log = Text(
        "=== Tarnwick log file ===\nAcme Editor 2\nAcmeEditor2\n"
        "0,0xC88C00,0xF8F4F0,0x2000000,0x1000000,Georgia,0x663300,Verdana,0x202020\na,C:\\App\n");
    // The look fields are, in order, the layout, then the accent, header, page and button-area
    // colours, then the title face and title colour, then the body face and body colour.
    char* body = ReadLogHeader(log.data());
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body, "a,C:\\App\n");
    EXPECT_STREQ(g.productDisplayName, "Acme Editor 2");
    EXPECT_STREQ(g.productKeyName, "AcmeEditor2");
    // A look line that starts with 0 gives a layout offset of 0.
    EXPECT_EQ(g.layoutOffset, 0u);
    EXPECT_EQ(g.accentColor, 0xC88C00u);
    EXPECT_EQ(g.headerColor, 0xF8F4F0u);
    EXPECT_EQ(g.pageColor, 0x2000000u);
    EXPECT_EQ(g.buttonAreaColor, 0x1000000u);
    EXPECT_STREQ(g.titleFontFace, "Georgia");
    EXPECT_EQ(g.titleTextColor, 0x663300u);
    EXPECT_STREQ(g.bodyFontFace, "Verdana");
    EXPECT_EQ(g.bodyTextColor, 0x202020u);
    // The names are copies: the log's buffer can go.
    EXPECT_TRUE(g.productDisplayName < log.data() || g.productDisplayName > log.data() + log.size());
}

TEST_F(LogReader, LookFieldsMissingOrOdd) {
    // The first look field picks the layout: a leading 0 gives offset 0, and anything else gives
    // 20. Missing fields become zero colours and empty faces. A face longer than its buffer is cut
    // to 31 bytes.
    struct Case {
        const char* line;
        uint32_t layout;
        uint32_t accent;
        const char* titleFace;
    } cases[] = {
        {"0", 0, 0, ""},              // the rest missing: zero colours, no faces
        {"1,0x10", 20, 0x10, ""},
        {"", 20, 0, ""},               // anything but a leading 0 is compact
        {"01,020,,,,T", 0, 16, "T"},   // octal as ParseNumber reads it
        {"x,junk,,,,A very long face name that no font ever had,,B", 20, 0,
         "A very long face name that no f"},
    };
    for (const Case& c : cases) {
        // Setting the accent to a non-zero value first shows that a missing field is reset, not
        // left as it was.
        g.accentColor = 123;
        ApplyLogLook(c.line);
        EXPECT_EQ(g.layoutOffset, c.layout) << c.line;
        EXPECT_EQ(g.accentColor, c.accent) << c.line;
        EXPECT_STREQ(g.titleFontFace, c.titleFace) << c.line;
        // The body face must end inside its buffer whether it was set or not.
        EXPECT_LT(strlen(g.bodyFontFace), sizeof g.bodyFontFace);
    }
}

TEST_F(LogReader, RejectedHeadersLeaveTheStateAlone) {
    // A header is refused if the marker differs in case, a line ends in CR LF, or the look line
    // has no line feed. On refusal g keeps its values, which the name set here shows.
    g.productDisplayName = CopyText("Before");
    for (std::string bad : {"=== Tarnwick log file ===\r\nA\nK\n0\na,C:\\x\n",   // CR LF
                            "=== Tarnwick log file ===\nA\nK\n0",               // line 4 unended
                            "=== Tarnwick log file ===", "", "=== tarnwick log file ===\nA\nK\n0\n"}) {
        std::vector<char> log = Text(bad);
        EXPECT_EQ(ReadLogHeader(log.data()), nullptr) << bad;
        EXPECT_STREQ(g.productDisplayName, "Before") << bad;
    }
}

TEST_F(LogReader, BodyIsWalkedFromTheLastLineFeedBack) {
    using Lines = std::vector<std::string>;
    // Each line feed ends one line. So "\n\na,X\n\n" gives four lines, last first: the empty one
    // between the final two line feeds, "a,X", then the two empty lines before it. A carriage
    // return stays part of its line.
    EXPECT_EQ(Walk("a,X\nb,Y\nc,Z\n"), (Lines{"c,Z", "b,Y", "a,X"}));
    // A last line without its line feed may be cut short: never taken.
    EXPECT_EQ(Walk("a,X\nb,C:\\App\\dat"), (Lines{"a,X"}));
    EXPECT_EQ(Walk("\n\na,X\n\n"), (Lines{"", "a,X", "", ""}));
    EXPECT_EQ(Walk(""), Lines{});
    EXPECT_EQ(Walk("no line feed"), Lines{});
    EXPECT_EQ(Walk("a,X\r\n"), (Lines{"a,X\r"}));
}

TEST_F(LogReader, BodyLines) {
    // ParseLogLine returns the lowercase kind letter a, h, c, e or d, or 0 when the line has
    // nothing to act on. For a known letter, rest is what follows its comma; for anything else it
    // is the empty text. Rest is also split at commas, which for the h line cuts the path at
    // "Smith,", while the full path stays in rest.
    struct Case {
        const char* line;
        char kind;
        const char* rest;
        const char* field1;
    } cases[] = {
        {"a,C:\\App", 'a', "C:\\App", ""},
        {"h,C:\\Users\\Smith, Ann\\Desktop\\App.lnk", 'h', "C:\\Users\\Smith, Ann\\Desktop\\App.lnk", " Ann\\Desktop\\App.lnk"},
        {"c,1,Software\\Acme,Path", 'c', "1,Software\\Acme,Path", "Software\\Acme"},
        {"e,2,Software\\Acme,1", 'e', "2,Software\\Acme,1", "Software\\Acme"},
        {"d,open,C:\\App\\readme.txt,,1,0,0", 'd', "open,C:\\App\\readme.txt,,1,0,0", "C:\\App\\readme.txt"},
        // Nothing to act on, or not a body line at all.
        {"a,", 0, "", ""},
        {"e,2,,1", 0, "2,,1", ""},             // the whole of HKEY_LOCAL_MACHINE
        {"e,2,\\\\,1", 0, "2,\\\\,1", "\\\\"},
        {"c,1,", 0, "1,", ""},
        {"b", 0, "", ""},
        {"", 0, "", ""},
        {"bC:\\App", 0, "", ""},
        {"x,C:\\App", 0, "", ""},
        {"A,C:\\App", 0, "", ""},
        {"i,C:\\App", 0, "", ""},
    };
    for (const Case& c : cases) {
        const char* rest = nullptr;
        EXPECT_EQ(ParseLogLine(c.line, &rest), c.kind) << c.line;
        EXPECT_STREQ(rest, c.rest) << c.line;
        EXPECT_STREQ(SplitField(1), c.field1) << c.line;
    }
}

TEST_F(LogReader, CommandLineArgument) {
    // A program path is skipped only when it is quoted. A line with no leading quote is returned
    // whole, less its leading blanks. Trailing blanks and one pair of quotes around the argument
    // are dropped. IsLogPath needs a name ending in .log, compared without case, with something
    // before the dot.
    struct Case {
        const char* commandLine;
        const char* argument;
        bool log;
    } cases[] = {
        {"\"C:\\Program Files\\App\\uninstall.exe\"", "", false},
        {"\"C:\\Program Files\\App\\uninstall.exe\"   C:\\Temp\\x.log  ", "C:\\Temp\\x.log", true},
        {"\"C:\\App\\uninstall.exe\" \"C:\\My Data\\other.LOG\"", "C:\\My Data\\other.LOG", true},
        // The copy's command line: a blank and the log's path, unquoted.
        {" C:\\Program Files\\App\\uninstall.log", "C:\\Program Files\\App\\uninstall.log", true},
        {"C:\\App\\uninstall.exe /S", "C:\\App\\uninstall.exe /S", false},
        {"\"C:\\App\\uninstall.exe\" .log", ".log", false},
        {"\"C:\\App\\uninstall.exe\" x.log.bak", "x.log.bak", false},
        {"\"C:\\App\\uninstall.exe\" \"", "\"", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        // The argument is a heap text and is released after each case.
        char* argument = UninstallerArgument(c.commandLine);
        EXPECT_STREQ(argument, c.argument) << c.commandLine;
        EXPECT_EQ(IsLogPath(argument), c.log) << c.commandLine;
        MemRelease(argument);
    }
    EXPECT_FALSE(IsLogPath(nullptr));
}

TEST_F(LogReader, DefaultLogBesideTheUninstaller) {
    // DefaultLogPath replaces the extension after the last dot of the final name. When that name
    // has no dot it appends .log, even if a folder name holds one.
    EXPECT_EQ(Take(DefaultLogPath("C:\\App\\uninstall.exe")), "C:\\App\\uninstall.log");
    EXPECT_EQ(Take(DefaultLogPath("C:\\App\\un.inst.exe")), "C:\\App\\un.inst.log");
    EXPECT_EQ(Take(DefaultLogPath("C:\\App.v2\\uninstall")), "C:\\App.v2\\uninstall.log");
}

TEST_F(LogReader, LeftoverFoldersNestedAndDuplicatesDropped) {
    TextList* folders = TextListCreate(5);
    // NormalizeLeftoverFolders drops duplicates and any folder inside another listed folder, both
    // compared without case, then sorts the rest without case. "C:\App\Data\Cache" and
    // "C:\App\Data" go because they lie inside "c:\app", and that first spelling is kept over
    // "C:\APP". "C:\Apple" and "C:\App Data" stay, because the shared prefix is not followed by a
    // backslash. The blank sorts before the l.
    for (const char* f : {"C:\\App\\Data\\Cache", "C:\\App\\Data", "D:\\x", "c:\\app", "C:\\Apple", "C:\\APP",
                          "C:\\App Data"})
        TextListAppend(folders, f);
    NormalizeLeftoverFolders(folders);
    std::vector<std::string> left;
    for (int i = 0; i < TextListCount(folders); ++i) left.push_back(TextListGetAt(folders, i));
    EXPECT_EQ(left, (std::vector<std::string>{"c:\\app", "C:\\App Data", "C:\\Apple", "D:\\x"}));
    TextListDestroy(folders);
}

TEST_F(LogReader, SelfRemovalBatch) {
    // The batch repeats the delete until the program file no longer exists, then deletes the batch
    // itself. Lines end in CR LF with no final one, and both paths are quoted because they hold
    // blanks.
    EXPECT_EQ(Take(SelfRemovalBatch("C:\\My Temp\\TWK1A2B.tmp", "C:\\My Temp\\delself.bat")),
              "@echo off\r\n:try\r\ndel \"C:\\My Temp\\TWK1A2B.tmp\"\r\nif exist \"C:\\My Temp\\TWK1A2B.tmp\" "
              "goto try\r\ndel \"C:\\My Temp\\delself.bat\"");
}

}  // namespace
