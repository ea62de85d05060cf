/*
 * Tests the command-line splitter and the silent-switch check. Each line is upper-cased first and
 * then split in place into at most kMaxCommandArgs pointers, so every expected token is upper
 * case. The tokens and the silent flag are then compared with the expected results.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "cmdline.h"
#include "state.h"
#include "text.h"

namespace {

struct Split {
    std::vector<std::string> tokens;
    bool silent;
};

// As start-up step 7 does it: upper-case a copy, then cut it in place.
Split SplitLine(const char* line) {
    std::string copy = line;
    UpperText(copy.data());
    // Zero-filled so that slots the splitter does not reach stay null.
    char* args[kMaxCommandArgs] = {};
    // The splitter writes terminators into copy and returns pointers into it, so the tokens are
    // turned into strings before copy goes away.
    int count = SplitCommandLine(copy.data(), args, kMaxCommandArgs);
    Split out{{}, IsSilentSwitch(count, args)};
    for (int i = 0; i < count; ++i) out.tokens.push_back(args[i]);
    return out;
}

using V = std::vector<std::string>;

}  // namespace

TEST(CommandLine, Tokens) {
    struct { const char* line; V tokens; } cases[] = {
        {"\"C:\\Program Files\\setup.exe\" S", {"C:\\PROGRAM FILES\\SETUP.EXE", "S"}},
        {"\"C:\\a b\\x.exe\"S", {"C:\\A B\\X.EXE", "S"}},        // right after the quote
        {"setup.exe   /s   x", {"SETUP.EXE", "/S", "X"}},
        {"   setup.exe  ", {"SETUP.EXE"}},
        {"a \"b c\"d e", {"A", "B C", "D", "E"}},
        {"a \"unclosed tail", {"A", "UNCLOSED TAIL"}},
        {"a \"\" b", {"A", "", "B"}},
        {"a\tb", {"A\tB"}},                                          // only 0x20 separates
        {"", {}},
        {"    ", {}},
        {"0 1 2 3 4 5 6 7 8 9 10 11 12", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    };
    // The cases show that a quote groups spaces and ends its token even with no space after it,
    // and that an unclosed quote runs to the end. An empty pair of quotes gives an empty token,
    // and only the first ten of thirteen tokens are kept.
    for (auto& c : cases) EXPECT_EQ(SplitLine(c.line).tokens, c.tokens) << c.line;
}

TEST(CommandLine, SilentSwitch) {
    struct { const char* line; bool silent; } cases[] = {
        {"setup.exe s", true}, {"setup.exe S", true}, {"setup.exe silent", true},
        {"setup.exe Silent other", true}, {"\"C:\\My Setup\\setup.exe\" S", true},
        {"\"C:\\My Setup\\setup.exe\"s", true}, {"setup.exe /S", false}, {"setup.exe", false},
        {"setup.exe x s", false}, {"s", false}, {"setup.exe \"s\"", true}, {"setup.exe \"\"", false},
    };
    // Only the second token counts: S or SILENT in any letter case, quoted or not. "/S", a later
    // token, or a lone program name do not count.
    for (auto& c : cases) EXPECT_EQ(SplitLine(c.line).silent, c.silent) << c.line;
}

TEST(CommandLine, ElevenTokensAndBeyondAreNotStored) {
    char line[] = "A B C D E F G H I J K L";
    // Two spare slots, so a pointer stored past the limit would show up in args[10].
    char* args[kMaxCommandArgs + 2] = {};
    EXPECT_EQ(SplitCommandLine(line, args, kMaxCommandArgs), kMaxCommandArgs);
    EXPECT_STREQ(args[9], "J");
    EXPECT_EQ(args[10], nullptr);
    EXPECT_EQ(SplitCommandLine(nullptr, args, kMaxCommandArgs), 0);
}
