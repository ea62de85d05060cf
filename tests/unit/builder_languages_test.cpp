// The language files shipped with the builder, the conversion of texts to
// each language's ANSI code page, language files of a project, and a
// project's own texts in place of the shipped ones.
#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "ansi.h"
#include "builder_test_support.h"
#include "languages.h"
#include "project.h"
#include "record_writer.h"
#include "script.h"

using namespace builder_test;

namespace {

// The % directives of a message in order ("%s%s"), or the variables of a
// page text, sorted.
std::string Placeholders(uint8_t group, const std::string& text) {
    // Message groups (numbered kGroupGeneral and up) give their % directives in order: each '%'
    // takes the next character with it and skips it, so "%s in %d" gives "%s%d" and "%%" counts
    // once, not twice. The bound i + 1 < size drops a lone '%' at the very end.
    if (group >= kGroupGeneral) {
        std::string out;
        for (size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '%') out += text.substr(i++, 2);
        return out;
    }
    // Page texts give their %NAME% variables sorted, so a translation may reorder them: "%DISK% of
    // %PRODUCT%" and "%PRODUCT% on %DISK%" both give "%DISK%%PRODUCT%". Duplicates are kept, so a
    // variable used twice in English must be used twice in each translation.
    std::vector<std::string> names;
    static const std::regex kVariable("%[A-Za-z0-9_.-]+%");
    for (std::sregex_iterator it(text.begin(), text.end(), kVariable), end; it != end; ++it) names.push_back(it->str());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) out += n;
    return out;
}

// The type 5 records of a script by (language, group, index).
std::map<std::tuple<int, int, int>, std::string> TextRecords(const Bytes& script) {
    // Each kept record starts with a 16-bit language index, a group byte and an index byte. The
    // text follows these 4 bytes and excludes one trailing byte, hence length - 5. A later record
    // with the same key replaces an earlier one.
    std::map<std::tuple<int, int, int>, std::string> texts;
    uint32_t cursor = 0;
    int32_t type;
    const uint8_t* d;
    uint32_t length;
    // Reading stops at the first result other than kRecordItem, whether that is the end of the
    // script or a failure.
    while (ReadScriptRecord(script.data(), uint32_t(script.size()), &cursor, &type, &d, &length) == kRecordItem)
        if (type == kRecordLocalizedText)
            texts[{ReadU16(d), d[2], d[3]}] = std::string(reinterpret_cast<const char*>(d) + 4, length - 5);
    return texts;
}

// Returns the message of a thrown BuildError, or "no error" when f returns normally. Any other
// exception passes through and fails the calling test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ::BuildError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(BuilderLanguages, ShippedFilesAreCompleteAndConsistent) {
    // Maps each shipped language key to its language index and ANSI code page. The size check and
    // the ASSERT below together make an unlisted shipped language fail.
    const std::map<std::string, std::pair<int, uint32_t>> expected = {
        {"english", {9, 1252}}, {"german", {7, 1252}},  {"french", {12, 1252}}, {"spanish", {10, 1252}},
        {"italian", {16, 1252}}, {"dutch", {19, 1252}}, {"russian", {25, 1251}},
    };
    std::vector<std::string> keys = BuiltInLanguageKeys();
    EXPECT_EQ(keys.size(), expected.size());
    LanguageFile english = LoadBuiltInLanguage("english");

    // Every group a setup uses, complete in English.
    auto count = [&](uint8_t group) {
        // Texts are keyed by (group, index) pairs, so this counts the English entries whose group
        // matches.
        return std::count_if(english.texts.begin(), english.texts.end(), [&](const auto& t) { return t.first.first == group; });
    };
    EXPECT_EQ(count(kGroupGeneral), 14);
    EXPECT_EQ(count(kGroupError), 40);
    EXPECT_EQ(count(kGroupButton), 11);
    EXPECT_EQ(count(10), 15);   // progress page: title, labels, phases 4 to 14
    EXPECT_EQ(count(11), 11);   // finish page: up to the restart reasons
    // Pages 4, 5 and 7 are left out. Each group listed here must hold at least its indices 0, 1
    // and 2.
    for (uint8_t group : {0, 1, 2, 3, 6, 8, 9, 10, 11, 12})
        for (uint8_t index = 0; index < 3; ++index)
            EXPECT_TRUE(english.texts.count({group, index})) << int(group) << "." << int(index);

    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        LanguageFile f = LoadBuiltInLanguage(key);
        ASSERT_TRUE(expected.count(key));
        EXPECT_EQ(f.index, expected.at(key).first);
        EXPECT_EQ(f.codePage, expected.at(key).second);
        // Every language must hold every English slot, with the same placeholders and with an '&'
        // access key exactly where English has one. For example, a translation of error 27 must
        // hold exactly one %s.
        for (const auto& [slot, text] : english.texts) {
            SCOPED_TRACE(std::string(TextGroupName(slot.first)) + "." + std::to_string(slot.second));
            auto it = f.texts.find(slot);
            ASSERT_NE(it, f.texts.end()) << "missing";
            EXPECT_EQ(Placeholders(slot.first, it->second), Placeholders(slot.first, text));
            EXPECT_EQ(it->second.find('&') != std::string::npos, text.find('&') != std::string::npos)
                << "an access key where English has one";
        }
        // All English slots were found, so equal sizes mean the language has no slots of its own
        // beyond them.
        EXPECT_EQ(f.texts.size(), english.texts.size()) << "keys English does not have";
    }
}

TEST(BuilderLanguages, EnglishKeepsTheTextsTheSetupIsKnownBy) {
    // These texts are compared exactly, spacing and line breaks included. at() throws for a
    // missing slot, which fails the test.
    LanguageFile e = LoadBuiltInLanguage("english");
    struct {
        uint8_t group, index;
        const char* text;
    } cases[] = {
        {kGroupGeneral, 9, "The installation completed with errors. The application may not function propetly."},
        {kGroupGeneral, 6, "The installer needs to update the file '%s',  \nbut it is currently in use by another application. "
                           "Would you like to try replacing it again  \nbefore requiring a reboot to replace the file?"},
        {kGroupError, 14, "Error writing a file '%s'.  \nIt is not enough disk space on the target drive. To continue, first free  \n"
                          "disk space on the target drive and then click OK. To exit the setup,  \nclick Cancel."},
        {kGroupError, 21, "Error creating a directory '%s'. \n%sContinue?"},
        {kGroupError, 25, "Error creating a registry value '%s' in the key '%s'.  \n%sContinue?"},
        {kGroupError, 27, "Error creating shortcut '%s'.  \nContinue?"},
        {kGroupError, 30, "Error creating the association for '%s'. Continue?"},
        {1, 3, "It is strongly recommemded that you exit all Windows programs before running this Setup program."},
        {1, 1, "Welcome to %PRODUCT% setup program"},
        {2, 3, "Do you accept all the terms of the preceding license agreement?"},
        {6, 6, "Available free space on disc %DISK%:"},
        {8, 5, "Create shortcuts on the &Quick Launch panel"},
        {10, 4, "Installing files..."},
        {10, 13, "Finishing setup..."},
        {12, 1, "Application Removal"},
    };
    // The group and index printed with a failure show which case went wrong.
    for (const auto& c : cases) EXPECT_EQ(e.texts.at({c.group, c.index}), c.text) << int(c.group) << "." << int(c.index);
}

TEST(BuilderLanguages, TextsAreConvertedToTheirCodePage) {
    struct {
        const char* utf8;
        uint32_t codePage;
        const char* ansi;   // nullptr: refused
    } cases[] = {
        {"Gr\xC3\xBC\xC3\x9F" "e \xC3\x84\xC3\x96", 1252, "Gr\xFC\xDF" "e \xC4\xD6"},
        {"\xE2\x82\xAC \xC5\x93", 1252, "\x80 \x9C"},                          // euro, oe ligature
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD1\x91", 1251, "\xCF\xF0\xE8\xE2\xE5\xF2 \xB8"},   // Привет ё
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", 1250, "\xA3\xF3" "d\x9F"},            // Łódź
        {"\xE6\x97\xA5", 1252, nullptr},
        {"\xC3\xBC", 1251, nullptr},
        {"\xD0\x9F", 1252, nullptr},
        {"\xC3", 1252, nullptr},                                               // cut UTF-8
    };
    // Conversion must succeed exactly when an expected ANSI string is given. Each success must
    // also convert back to the same UTF-8, so these conversions round-trip.
    for (const auto& c : cases) {
        std::string ansi, problem;
        bool ok = Utf8ToAnsi(c.utf8, ansi, problem, c.codePage);
        EXPECT_EQ(ok, c.ansi != nullptr) << c.utf8 << ": " << problem;
        if (c.ansi) {
            EXPECT_EQ(ansi, c.ansi);
            EXPECT_EQ(AnsiToUtf8(ansi, c.codePage), c.utf8);
        }
    }
    std::string ansi, problem;
    // The problem text names the code point and the code page that lacks it.
    EXPECT_FALSE(Utf8ToAnsi("\xC3\xBC", ansi, problem, 1251));
    EXPECT_EQ(problem, "character U+00FC is not in the Windows-1251 code page");

    // The shipped Russian texts reach the script in Windows-1251.
    TempDir dir;
    // The licence ends in a bare "\n". After loading it must end in "\r\n".
    WriteFile(dir / "license.txt", "\xD0\x9B\xD0\xB8\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB7\xD0\xB8\xD1\x8F\n");   // Лицензия
    // Russian is offered first, so the project takes the 1251 code page. The product name and the
    // licence are converted to it.
    WriteFile(dir / "p.toml", "[product]\nkey = 'K'\nname = '\xD0\xA0\xD0\xB5\xD0\xB4'\n[variables]\nInstallPath = 'C:\\\\R'\n"
                              "[languages]\noffer = ['russian', 'german']\n[license]\nfile = 'license.txt'\n");
    Project p = LoadProject(dir / "p.toml");
    EXPECT_EQ(p.codePage, 1251u);
    EXPECT_EQ(p.product.displayName, "\xD0\xE5\xE4");
    EXPECT_EQ(p.licenseText, "\xCB\xE8\xF6\xE5\xED\xE7\xE8\xFF\r\n");
    // Record keys use the language index: 25 for Russian and 7 for German. Each language's texts
    // stay in that language's own code page, not the project's.
    auto texts = TextRecords(WriteSetupScript(p));
    EXPECT_EQ(texts.at({25, kGroupButton, 2}), "\xCE\xF2\xEC\xE5\xED\xE0");   // Отмена
    EXPECT_EQ(texts.at({7, kGroupButton, 0}), "< &Zur\xFC" "ck");

    // A licence the code page cannot hold is refused, naming its line.
    WriteFile(dir / "license.txt", "First line\nGr\xC3\xBC\xC3\x9F" "e\n");
    EXPECT_EQ(ErrorOf([&] { LoadProject(dir / "p.toml"); }),
              (dir / "p.toml").string() + ":9:8: license file 'license.txt', line 2: character U+00FC is not in "
                                          "the Windows-1251 code page");
}

TEST(BuilderLanguages, ProjectLanguageFiles) {
    TempDir dir;
    // A project language file gives its own name, index and code page. It may hold only some of
    // the groups.
    WriteFile(dir / "lang/klingon.toml",
              "name = \"Klingon\"\nindex = 60\ncode_page = 1252\n[general]\n9 = \"Qapla'\"\n[welcome]\n1 = \"nuqneH %PRODUCT%\"\n");
    // The file is offered by its path. Its texts are then addressed by the file's stem, as in
    // [texts.klingon].
    WriteFile(dir / "p.toml", "[product]\nkey = 'K'\nname = 'N'\n[languages]\noffer = ['english', 'lang/klingon.toml']\n"
                              "[texts.klingon.button]\n1 = 'ghoS'\n");
    Project p = LoadProject(dir / "p.toml");
    ASSERT_EQ(p.languages.size(), 2u);
    // pages[0] is the language page, which is switched on when more than one language is offered.
    EXPECT_TRUE(p.pages[0]) << "two languages show the language page";
    auto texts = TextRecords(WriteSetupScript(p));
    EXPECT_EQ(texts.at({60, kGroupGeneral, 9}), "Qapla'");
    EXPECT_EQ(texts.at({60, 1, 1}), "nuqneH %PRODUCT%");
    EXPECT_EQ(texts.at({60, kGroupButton, 1}), "ghoS");
    // Slots the file leaves out are not filled in from English.
    EXPECT_FALSE(texts.count({60, kGroupError, 0})) << "a language file may leave texts out";

    struct {
        const char* file;
        const char* message;   // after the file's path
    } bad[] = {
        {"name = 'K'\nindex = 60\n", ":1:1: the language file lacks the required key 'code_page'"},
        {"name = 'K'\nindex = 98\ncode_page = 1252\n", ":2:9: 'index' in the language file must lie between 0 and 97"},
        {"name = 'K'\nindex = 60\ncode_page = 437\n", ":3:13: 'code_page' in the language file must be a Windows ANSI code page"},
        {"name = 'K'\nindex = 60\ncode_page = 1252\n[general]\n9 = '\xE6\x97\xA5'\n",
         ":5:5: '9' in [general]: character U+65E5 is not in the Windows-1252 code page"},
        {"name = 'K'\nindex = 60\ncode_page = 1252\n[generals]\n9 = 'x'\n", ":4:2: unknown key 'generals' in the language file"},
        {"name = 'K'\nindex = 9\ncode_page = 1252\n", ""},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.file);
        WriteFile(dir / "lang/klingon.toml", b.file);
        std::string error = ErrorOf([&] { LoadProject(dir / "p.toml"); });
        // Index 9 is English's, which the project also offers, so the two clash.
        if (!*b.message) {
            EXPECT_NE(error.find("language 'lang/klingon.toml' has the language index 9 of 'english'"), std::string::npos) << error;
            continue;
        }
        // The message starts with the normalized path of the language file, not of the project
        // file.
        std::string expected = (dir / "lang/klingon.toml").lexically_normal().string() + b.message;
        EXPECT_EQ(error.substr(0, expected.size()), expected);
    }
}

TEST(BuilderLanguages, ProjectTextsReplaceTheShippedOnes) {
    TempDir dir;
    WriteFile(dir / "p.toml", R"(
[product]
key = "K"
name = "N"
[languages]
offer = ["english", "german"]
[texts.english.general]
9 = "Done, with errors."
[texts.english]
welcome.2 = "Welcome to %PRODUCT% %Version%."
welcome.3 = ""
finish.20 = "An extra text"
[texts.german.button]
2 = "Abbruch"
)");
    // Dotted keys such as welcome.2 and the nested [texts.english.general] table add to the same
    // language's texts.
    Project p = LoadProject(dir / "p.toml");
    auto texts = TextRecords(WriteSetupScript(p));
    EXPECT_EQ(texts.at({9, kGroupGeneral, 9}), "Done, with errors.");
    EXPECT_EQ(texts.at({9, 1, 2}), "Welcome to %PRODUCT% %Version%.");
    // An empty project text writes no record, so the dialog keeps its own text.
    EXPECT_FALSE(texts.count({9, 1, 3})) << "an empty text leaves the dialog's own";
    // The project may add indices the shipped file lacks, here finish 20.
    EXPECT_EQ(texts.at({9, 11, 20}), "An extra text");
    EXPECT_EQ(texts.at({7, kGroupButton, 2}), "Abbruch");
    // The other language keeps its texts.
    EXPECT_EQ(texts.at({7, kGroupGeneral, 9}), LoadBuiltInLanguage("german").texts.at({kGroupGeneral, 9}));
    EXPECT_EQ(texts.at({7, 1, 3}), LoadBuiltInLanguage("german").texts.at({1, 3}));
}
