// The variable store, ExpandVariables and ExpandFolderMacros.
#include "script_fixture.h"
#include "test_util.h"

using Variables = ScriptState;

TEST_F(Variables, ExpansionFollowsDefinitionOrder) {
    // A before B, A's value naming B: B is replaced in its turn.
    AppendVariable("%A%", "[%B%]");
    AppendVariable("%B%", "b");
    EXPECT_EQ(Take(ExpandVariables("%a% and %A% and %b%")), "[b] and [b] and b");
    // B before A: the B that A brings in stays.
    SetUp();
    AppendVariable("%B%", "b");
    AppendVariable("%A%", "[%B%]");
    EXPECT_EQ(Take(ExpandVariables("%A%")), "[%B%]");
    // Undefined names and environment strings stay as written.
    EXPECT_EQ(Take(ExpandVariables("%SystemRoot%\\%UNKNOWN% 100%")), "%SystemRoot%\\%UNKNOWN% 100%");
    EXPECT_EQ(Take(ExpandVariables("")), "");
    EXPECT_EQ(Take(ExpandVariables(nullptr)), "");
}

TEST_F(Variables, FirstDefinitionWinsAndNamesIgnoreCase) {
    AppendVariable("%INSTALLPATH%", "C:\\One");
    AppendVariable("%InstallPath%", "C:\\Two");
    EXPECT_EQ(Str(GetVariable("%installpath%")), "C:\\One");
    EXPECT_EQ(Take(ExpandVariables("%InstallPath%\\bin")), "C:\\One\\bin");
    EXPECT_EQ(GetVariable("%Missing%"), nullptr);

    // SetVariable replaces the first match only; a new name is appended.
    EXPECT_TRUE(SetVariable("%installPATH%", "D:\\New"));
    EXPECT_EQ(Items(g.variableValues), (std::vector<std::string>{"D:\\New", "C:\\Two"}));
    EXPECT_TRUE(SetVariable("%ShortcutsGroup%", "Acme"));
    EXPECT_EQ(Items(g.variableNames),
              (std::vector<std::string>{"%INSTALLPATH%", "%InstallPath%", "%ShortcutsGroup%"}));
    EXPECT_EQ(Str(GetVariable("%SHORTCUTSGROUP%")), "Acme");
}

TEST_F(Variables, SelfReferringValuesEnd) {
    AppendVariable("%A%", "x%a%y");
    EXPECT_EQ(Take(ExpandVariables("%A%-%A%")), "x%a%y-x%a%y");
    // Two values that bring in each other end too.
    AppendVariable("%P%", "%Q%%Q%");
    AppendVariable("%Q%", "%P%");
    EXPECT_EQ(Take(ExpandVariables("%P%")), "%P%%P%");

    // A chain in which every value brings in the next name twice would double
    // the text 40 times; the expansion stops before the text grows by more
    // than the working buffer size, leaving the later names as written.
    SetUp();
    for (int i = 0; i < 40; ++i)
        AppendVariable(("%V" + std::to_string(i) + "%").c_str(),
                       ("%V" + std::to_string(i + 1) + "%%V" + std::to_string(i + 1) + "%").c_str());
    std::string out = Take(ExpandVariables("%V0%"));
    EXPECT_GT(out.size(), size_t(kTextBufferSize / 4));
    EXPECT_LE(out.size(), size_t(4 + kTextBufferSize));
    EXPECT_EQ(out.compare(0, 2, "%V"), 0);
    EXPECT_EQ(out.find("%V0%"), std::string::npos);

    // The copying is bounded as well: 15,000 occurrences of a one-letter
    // name would each copy a text of 45,000 characters. That name stays; a
    // later one that fits is still replaced.
    SetUp();
    AppendVariable("x", "yy");
    AppendVariable("%Z%", "z");
    std::string many(15000, 'x');
    out = Take(ExpandVariables((many + "%Z%").c_str()));
    EXPECT_TRUE(out == many + "z") << out.size();
    many.resize(300);
    out = Take(ExpandVariables((many + "%Z%").c_str()));
    EXPECT_TRUE(out == std::string(600, 'y') + "z") << out.size();
}

TEST_F(Variables, FolderMacrosByTableWithoutCase) {
    EXPECT_EQ(Take(ExpandFolderMacros("<ProgramFiles>\\Acme")), "<ProgramFiles>\\Acme");   // none resolved yet
    SetMacro("<ProgramFiles>", "C:\\Program Files");
    SetMacro("<Windows>", "C:\\WINDOWS");
    EXPECT_EQ(Take(ExpandFolderMacros("<programfiles>\\Acme;<WINDOWS>\\x;<Nowhere>;<Desktop>")),
              "C:\\Program Files\\Acme;C:\\WINDOWS\\x;<Nowhere>;<Desktop>");
    // A folder whose path holds a macro text still ends.
    SetMacro("<Temp>", "C:\\<temp>\\t");
    EXPECT_EQ(Take(ExpandFolderMacros("<Temp>|<Temp>")), "C:\\<temp>\\t|C:\\<temp>\\t");
    // Variables are left to expansion at use.
    EXPECT_EQ(Take(ExpandFolderMacros("%InstallPath%")), "%InstallPath%");
}
