// Project-file and source errors: each names the file, line and column, and
// no output (nor a temporary file) is left behind.
#include <sstream>

#include "builder_test_support.h"
#include "cli.h"
#include "file_tree.h"
#include "project.h"
#include "setup_writer.h"

using namespace builder_test;

namespace {

const char* const kHead = "[product]\nkey = \"K\"\nname = \"N\"\n";   // lines 1-3

struct ErrorCase {
    // Used as the trace label, so a failure names its case.
    const char* what;
    std::string toml;              // the project file (after kHead unless it starts with '!')
    std::vector<std::string> files;   // created under src/ (a trailing '/' makes a folder)
    // This is compared as a prefix of the message, so a case may give only the start of a long
    // message.
    std::string expected;          // the message after "p.toml:"
};

std::vector<ErrorCase> Cases() {
    // The cases below are grouped by table: general keys and file names first, then field lists,
    // shortcuts, registry, INI, programs, DLL calls, associations, requirements, background,
    // pages, languages and texts.
    return {
        {"syntax error", "[[files]]\nsource = \n", {}, "5:10: "},
        {"unknown key in [[files]]", "[[files]]\nsource = 'src'\noverwrit = 'never'\n", {"a.txt"},
         "6:1: unknown key 'overwrit' in [[files]]"},
        {"unknown key in [product]", "body_colour = '#000000'\n", {}, "4:1: unknown key 'body_colour' in [product]"},
        {"unknown top-level key", "[fiels]\n", {}, "4:2: unknown key 'fiels' in the project file"},
        {"bad overwrite word", "[[files]]\nsource = 'src'\noverwrite = 'sometimes'\n", {"a.txt"},
         "6:13: bad value 'sometimes' for 'overwrite' in [[files]]: expected always, if-newer, "
         "if-newer-or-same, if-older or never"},
        {"bad compare word", "[[files]]\nsource = 'src'\ncompare = 'size'\n", {"a.txt"},
         "6:11: bad value 'size' for 'compare' in [[files]]"},
        {"wrong type", "[[files]]\nsource = 'src'\nshared = 'yes'\n", {"a.txt"},
         "6:10: 'shared' in [[files]] must be true or false"},
        {"missing source", "\n[[files]]\ndestination = 'x'\n", {}, "5:1: [[files]] lacks the required key 'source'"},
        {"missing product", "![variables]\nA = 'b'\n", {}, "1:1: missing [product] table"},
        {"missing product name", "![product]\nkey = 'K'\n", {}, "1:1: [product] lacks the required key 'name'"},
        {"source not found", "[[files]]\nsource = ['src', 'nope']\n", {"a.txt"}, "5:18: source 'nope' not found"},
        {"colon in a name", "[[files]]\nsource = 'src'\n", {"ok.txt", "sub/a:b.txt"},
         "5:10: src/sub/a:b.txt: bad file name: ':' cannot appear in a Windows file name"},
        {"comma in a name", "[[files]]\nsource = 'src'\n", {"a,b.txt"}, "5:10: src/a,b.txt: bad file name: a comma"},
        {"question mark in a name", "[[files]]\nsource = 'src'\n", {"why?.txt"}, "5:10: src/why?.txt: bad file name: '?'"},
        {"control character in a name", "[[files]]\nsource = 'src'\n", {"tab\there"}, "5:10: src/tab\there: bad file name: control"},
        {"device name", "[[files]]\nsource = 'src'\n", {"Con.txt"}, "5:10: src/Con.txt: bad file name: 'Con.txt' is a reserved device name"},
        {"trailing dot", "[[files]]\nsource = 'src'\n", {"name."}, "5:10: src/name.: bad file name: Windows drops a trailing dot"},
        {"name outside the code page", "[[files]]\nsource = 'src'\n", {"\xE6\x97\xA5.txt"},
         "5:10: src/\xE6\x97\xA5.txt: bad file name: character U+65E5 is not in the Windows-1252 code page"},
        {"names differing in case", "[[files]]\nsource = ['src/one', 'src/two']\n", {"one/Read.me", "two/READ.ME"},
         "5:22: src/two/READ.ME: 'READ.ME' and 'src/one/Read.me' differ only in case"},
        {"same file from two sources", "[[files]]\nsource = ['src/one', 'src/two']\n", {"one/x", "two/x"},
         "5:22: src/two/x: 'x' also comes from src/one/x"},
        {"bad colour", "page_color = 'white'\n", {},
         "4:14: 'page_color' in [product] must be \"window\", \"button-face\" or a colour written #RRGGBB"},
        {"long font face", "body_font = 'A font face name that is too long'\n", {},
         "4:13: 'body_font' in [product] is longer than 31 characters"},
        {"comma in the product key", "![product]\nkey = 'A,B'\nname = 'N'\n", {},
         "2:7: 'key' in [product] must not hold a backslash or a comma"},
        {"product name outside the code page", "![product]\nkey = 'K'\nname = '\xE6\x97\xA5'\n", {},
         "3:8: 'name' in [product]: character U+65E5 is not in the Windows-1252 code page"},
        {"bad registry root", "previous_install = 'HKEY_LOCAL_MACHINE,Software\\X,Dir'\n", {},
         "4:20: 'previous_install' in [product]: unknown registry root 'HKEY_LOCAL_MACHINE'"},
        {"previous install with two fields", "previous_install = 'HKLM,Software'\n", {},
         "4:20: 'previous_install' in [product] must be written"},
        {"variable repeated ignoring case", "[variables]\nInstallPath = 'a'\ninstallpath = 'b'\n", {},
         "6:1: variable 'installpath' repeats %InstallPath%"},
        {"variable with percent signs", "[variables]\n'%X%' = 'a'\n", {}, "5:1: variable name '%X%' may hold only"},
        {"destination with a slash", "[[files]]\nsource = 'src'\ndestination = '%InstallPath%/bin'\n", {"a"},
         "6:15: 'destination' in [[files]] must use backslashes"},
        {"files not an array of tables", std::string("!files = 'src'\n") + kHead, {}, "1:9: 'files' must be a list of tables"},
        {"empty source list", "[[files]]\nsource = []\n", {}, "5:10: 'source' in [[files]] must not be an empty list"},

        // Field lists: no comma and no line break where the setup splits.
        {"comma in a shortcut field", "[[shortcuts]]\nlink = 'a,b.lnk'\ntarget = 't'\n", {},
         "5:8: 'link' in [[shortcuts]] must not hold a comma"},
        {"line feed in a registry field", "[[registry]]\nroot = 'HKLM'\nkey = \"a\\nb\"\n", {},
         "6:7: 'key' in [[registry]] must not hold control characters"},
        {"comma in an INI value", "[[ini]]\nfile = 'a.ini'\nsection = 'S'\nkey = 'K'\nvalue = '1,2'\n", {},
         "8:9: 'value' in [[ini]] must not hold a comma"},
        {"comma in a program argument", "[[programs]]\nprogram = 'p.exe'\narguments = '-a,-b'\n", {},
         "6:13: 'arguments' in [[programs]] must not hold a comma"},
        {"comma in a DLL argument", "[[dll_calls]]\ndll = 'd.dll'\nfunction = 'F'\narguments = ['a,b']\n", {},
         "7:14: 'arguments' in [[dll_calls]] must not hold a comma"},
        {"comma in an association command", "[[associations]]\nextension = '.a'\nclass = 'A'\ncommand = 'a.exe %1,x'\n", {},
         "7:11: 'command' in [[associations]] must not hold a comma"},
        {"double quote in a caption", "[background]\ntop_color = '#000000'\nbottom_color = '#000000'\n"
         "[[background.captions]]\ntext = 'say \"hi\"'\n", {},
         "8:8: 'text' in [[background.captions]] must not hold a double quote"},
        {"comma in a caption font", "[background]\ntop_color = '#000000'\nbottom_color = '#000000'\n"
         "[[background.captions]]\ntext = 'a, b'\nfont = 'A,B'\n", {},
         "9:8: 'font' in [[background.captions]] must not hold a comma"},

        {"variable with a comma used in a field list", "[variables]\nDocs = 'a,b'\n[[ini]]\nfile = 'x.ini'\nsection = 'S'\n"
         "key = 'K'\nvalue = '%DOCS%'\n", {},
         "5:1: the value of %Docs% holds a comma, but a field list uses the variable: x.ini,S,K,%DOCS%"},

        // Shortcuts, registry, INI.
        {"shortcut not a .lnk", "[[shortcuts]]\nlink = 'a.exe'\ntarget = 't'\n", {},
         "5:8: 'link' in [[shortcuts]] must name a shortcut file ending in .lnk"},
        {"shortcut without target", "[[shortcuts]]\nlink = 'a.lnk'\n", {}, "4:1: [[shortcuts]] lacks the required key 'target'"},
        {"bad hot key", "[[shortcuts]]\nlink = 'a.lnk'\ntarget = 't'\nhotkey = 'Ctrl+Hyper+A'\n", {},
         "7:10: 'hotkey' in [[shortcuts]] must be written like \"Ctrl+Alt+E\""},
        {"icon index without icon", "[[shortcuts]]\nlink = 'a.lnk'\ntarget = 't'\nicon_index = 2\n", {},
         "7:14: 'icon_index' in [[shortcuts]] needs 'icon'"},
        {"long registry root", "[[registry]]\nroot = 'HKEY_LOCAL_MACHINE'\nkey = 'S'\n", {},
         "5:8: bad value 'HKEY_LOCAL_MACHINE' for 'root' in [[registry]]: expected HKCR, HKCU, HKLM, HKU, HKPD, HKCC or HKDD"},
        {"bad registry type", "[[registry]]\nroot = 'HKLM'\nkey = 'S'\ntype = 'REG_SZ'\n", {},
         "7:8: bad value 'REG_SZ' for 'type' in [[registry]]: expected string, expandable, binary, dword or multi-string"},
        {"binary data that is not hexadecimal", "[[registry]]\nroot = 'HKLM'\nkey = 'S'\ntype = 'binary'\ndata = '0x10'\n", {},
         "8:8: 'data' in [[registry]] of a binary value must be hexadecimal digits"},
        {"dword out of range", "[[registry]]\nroot = 'HKLM'\nkey = 'S'\ntype = 'dword'\ndata = 4294967296\n", {},
         "8:8: 'data' in [[registry]] must lie between -2147483648 and 4294967295"},
        {"bar in a multi-string", "[[registry]]\nroot = 'HKLM'\nkey = 'S'\ntype = 'multi-string'\ndata = ['a|b']\n", {},
         "8:9: 'data' in [[registry]] must not hold a comma or '|'"},
        {"INI value without key", "[[ini]]\nfile = 'a.ini'\nsection = 'S'\nvalue = 'v'\n", {},
         "7:9: 'value' in [[ini]] needs a 'key'"},
        {"INI append without value", "[[ini]]\nfile = 'a.ini'\nsection = 'S'\nkey = 'k'\nappend = true\n", {},
         "8:10: 'append' in [[ini]] needs a 'key' and a 'value'"},

        // Programs and DLL calls.
        {"program and open together", "[[programs]]\nprogram = 'p.exe'\nopen = 'x.txt'\n", {},
         "6:8: [[programs]] needs either 'program' (a program to start) or 'open' (a file to open), not both"},
        {"program named open", "[[programs]]\nprogram = 'OPEN'\n", {}, "5:11: 'program' in [[programs]] must not be \"open\""},
        {"wait for an opened file", "[[programs]]\nopen = 'x.txt'\nwait = false\n", {},
         "6:8: 'wait' in [[programs]] applies only to a 'program'"},
        {"stage that does not exist", "[[programs]]\nopen = 'x.txt'\nstage = 'after-everything'\n", {},
         "6:9: bad value 'after-everything' for 'stage' in [[programs]]: expected before-wizard, after-language, "
         "after-welcome, after-license, after-readme, after-page4, after-page5, after-destination, after-page7, "
         "after-start-menu, after-ready, after-install, after-finish or uninstall"},
        {"arguments of DllRegisterServer", "[[dll_calls]]\ndll = 'd.dll'\nfunction = 'DllRegisterServer'\narguments = ['x']\n", {},
         "7:13: DllRegisterServer is called without arguments"},
        {"three DLL arguments", "[[dll_calls]]\ndll = 'd.dll'\nfunction = 'F'\narguments = ['a', 'b', 'c']\n", {},
         "7:13: 'arguments' in [[dll_calls]] holds at most two texts"},
        {"DLL call stage", "[[dll_calls]]\ndll = 'd.dll'\nfunction = 'F'\nstage = 13\n", {},
         "7:9: 'stage' in [[dll_calls]] must be a string"},

        // Associations, requirements, background.
        {"extension without a dot", "[[associations]]\nextension = 'txt'\nclass = 'A'\n", {},
         "5:13: 'extension' in [[associations]] must be a dot and a name without blanks"},
        {"unknown Windows version", "[requirements]\nwindows = 'Vista'\n", {},
         "5:11: bad value 'Vista' for 'windows' in [requirements]: expected NT, 95OSR2, NT4, 98, 98SE, ME, 2000, XP or 2003"},
        {"unknown DirectX version", "[requirements]\ndirectx = '9.0c'\n", {}, "5:11: bad value '9.0c' for 'directx'"},
        {"gradient without an end", "[background]\ntop_color = '#000000'\n", {}, "4:1: [background] lacks the required key 'bottom_color'"},
        {"bad gradient colour", "[background]\ntop_color = 'black'\nbottom_color = '#000000'\n", {},
         "5:13: 'top_color' in [background] must be \"window\", \"button-face\" or a colour written #RRGGBB"},
        {"a third caption", "[background]\ntop_color = '#000000'\nbottom_color = '#000000'\n"
         "[[background.captions]]\ntext = 'a'\n[[background.captions]]\ntext = 'b'\n[[background.captions]]\ntext = 'c'\n", {},
         "11:1: [[background.captions]]: the background window shows only two captions"},
        {"caption weight", "[background]\ntop_color = '#000000'\nbottom_color = '#000000'\n"
         "[[background.captions]]\ntext = 'a'\nweight = 650\n", {},
         "9:10: 'weight' in [[background.captions]] must be a multiple of 100"},
        {"bad accent colour", "accent_color = 'blue'\n", {}, "4:16: 'accent_color' in [product] must be a colour written #RRGGBB"},

        // Pages.
        {"page without a dialog", "[pages]\npage5 = true\n", {}, "5:9: page 5 has no dialog in the setup and cannot be switched on"},
        {"progress page off", "[pages]\nprogress = false\n", {},
         "5:12: the progress page cannot be switched off: it is the page that installs"},
        {"license page without licence", "[pages]\nlicense = true\n", {},
         "5:11: the license page needs the licence text: add [license] with file = \"...\""},
        {"readme page without readme", "[pages]\nreadme = true\n", {}, "5:10: the readme page needs its text"},
        {"unknown page", "[pages]\nwelcom = true\n", {}, "5:1: unknown key 'welcom' in [pages]"},
        {"licence file missing", "[license]\nfile = 'nope.txt'\n", {}, "5:8: license file 'nope.txt' not found"},

        // Languages and texts.
        {"unknown language", "[languages]\noffer = ['english', 'klingon']\n", {},
         "5:21: unknown language 'klingon' in 'offer': expected one of dutch, english, french, german, italian, "
         "russian, spanish, or the path of a language file ending in .toml"},
        {"language offered twice", "[languages]\noffer = ['german', 'german']\n", {}, "5:20: language 'german' is offered twice"},
        {"language file missing", "[languages]\noffer = ['lang/x.toml']\n", {}, "5:10: language file 'lang/x.toml' not found"},
        {"texts of a language not offered", "[texts.french.general]\n9 = 'x'\n", {},
         "4:8: [texts.french] names a language the project does not offer"},
        {"unknown text group", "[texts.english.welcom]\n1 = 'x'\n", {},
         "4:16: unknown text group 'welcom' in [texts.english]: expected a page name, uninstall, general, error or button"},
        {"text key not a number", "[texts.english.general]\nnine = 'x'\n", {},
         "5:1: text key 'nine' in [texts.english.general] must be a text number from 0 to 255"},
        {"message with an extra %s", "[texts.english.error]\n27 = \"Error creating shortcut '%s' in '%s'.\"\n", {},
         "5:6: error message 27 of English must hold the directives %s, as in English, where it holds %s%s"},
        {"message directive where English has no text", "[texts.english.general]\n20 = '100% sure'\n", {},
         "5:6: general message 20 of English must hold no % directive, as in English, where it holds % "},
        {"text number too large", "[texts.english.error]\n256 = 'x'\n", {}, "5:1: text key '256' in [texts.english.error]"},
        {"text outside the language's code page", "[languages]\noffer = ['russian']\n[texts.russian.button]\n1 = 'Gr\xC3\xBC\xC3\x9F'\n", {},
         "7:5: '1' in [texts.russian.button]: character U+00FC is not in the Windows-1251 code page"},
        {"project text outside the first language's code page",
         "![languages]\noffer = ['russian', 'german']\n[product]\nkey = 'K'\nname = 'Gr\xC3\xBC\xC3\x9F'\n", {},
         "5:8: 'name' in [product]: character U+00FC is not in the Windows-1251 code page"},
        {"product name that cannot be a folder", "![product]\nkey = 'K'\nname = 'A/B'\n", {},
         "3:8: the product name cannot name the folder of InstallPath ("},
    };
}

// Each entry name is followed by a space, so an empty folder gives "". The order follows
// directory_iterator, so with several entries only the length can be compared.
std::string ListFolder(const fs::path& p) {
    std::string s;
    for (const auto& e : fs::directory_iterator(p)) s += e.path().filename().string() + " ";
    return s;
}

}  // namespace

// For each case: write the project and its sources, run a build, and require a BuildError whose
// message starts with "p.toml:" and the expected location. The output folder must then still be
// empty.
TEST(BuilderProject, ErrorsNameFileLineAndColumnAndLeaveNoOutput) {
    for (const ErrorCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The '!' prefix is dropped, and such a project is written as given.
        std::string text = c.toml[0] == '!' ? c.toml.substr(1) : kHead + c.toml;
        WriteFile(dir / "p.toml", text);
        // A name ending in '/' creates an empty folder. Any other name creates a one-byte file,
        // with its parent folders created by WriteFile.
        for (const std::string& f : c.files) {
            if (f.back() == '/') fs::create_directories(dir / "src" / f);
            else WriteFile(dir / "src" / f, "x");
        }
        WriteFile(dir / "stub.exe", FakeStub());
        // The output folder is created empty, so any file found in it afterwards, including a
        // partial or temporary output, fails the test.
        fs::create_directories(dir / "out");
        // Working from the temporary folder lets the build take the relative "p.toml". That
        // relative path is how messages begin.
        fs::current_path(dir.path());
        try {
            BuildSetup("p.toml", dir / "out/setup.exe", dir / "stub.exe");
            // Reached only when the build returned without throwing.
            ADD_FAILURE() << "built without an error";
        } catch (const BuildError& e) {
            std::string expected = "p.toml:" + c.expected;
            // Only the prefix is compared, matching how the cases give their expected messages.
            EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected);
        }
        EXPECT_EQ(ListFolder(dir / "out"), "");
        // Leaves the temporary folder before its TempDir is destroyed at the end of the iteration.
        fs::current_path("/");
    }
}

// Runs the command line as a user would. A failed build must exit with 1, write only to the error
// stream, and keep an earlier setup.exe byte for byte.
TEST(BuilderProject, FailedBuildKeepsThePreviousOutputAndReportsThroughTheCli) {
    TempDir dir;
    WriteFile(dir / "p.toml", std::string(kHead) + "[[files]]\nsource = 'missing'\n");
    WriteFile(dir / "stub.exe", FakeStub());
    WriteFile(dir / "setup.exe", "previous build");
    std::string project = (dir / "p.toml").string();
    std::string output = (dir / "setup.exe").string();
    std::string stub = (dir / "stub.exe").string();
    // Seven arguments: the program name, the "build" command, the project, and the -o and --stub
    // options with their values.
    const char* argv[] = {"tarnwick", "build", project.c_str(), "-o", output.c_str(), "--stub", stub.c_str()};
    std::ostringstream out, err;
    EXPECT_EQ(RunCli(7, argv, out, err), 1);
    // Through the command line the message begins with the project path exactly as passed,
    // followed by a newline.
    EXPECT_EQ(err.str(), project + ":5:10: source 'missing' not found\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(ReadFile(dir / "setup.exe"), ToBytes("previous build"));
    // Exactly the three files written by the test must remain. Their order is not fixed, so only
    // the length of the listing is compared, and any leftover file would add to it.
    EXPECT_EQ(ListFolder(dir.path()).size(), std::string("p.toml stub.exe setup.exe ").size());

    // The same command succeeds once the source exists, replacing the output.
    WriteFile(dir / "missing/a.txt", "a");
    std::ostringstream out2, err2;
    EXPECT_EQ(RunCli(7, argv, out2, err2), 0) << err2.str();
    // A successful build replaces the old output. The new file begins with 'M', where the old text
    // began with 'p'.
    EXPECT_EQ(ReadFile(dir / "setup.exe")[0], 'M');

    // Bad stub and a missing output folder are errors too.
    std::string badOut = (dir / "no/such/folder/setup.exe").string();
    const char* argv3[] = {"tarnwick", "build", project.c_str(), "-o", badOut.c_str(), "--stub", stub.c_str()};
    std::ostringstream out3, err3;
    EXPECT_EQ(RunCli(7, argv3, out3, err3), 1);
    // rfind with position 0 tests for a prefix: the message must begin with the output path and
    // the reason.
    EXPECT_EQ(err3.str().rfind(badOut + ": cannot create the output", 0), 0u) << err3.str();

    // Passing the project file as the stub must be refused, because it does not begin with an MZ
    // header.
    const char* argv4[] = {"tarnwick", "build", project.c_str(), "-o", output.c_str(), "--stub", project.c_str()};
    std::ostringstream out4, err4;
    EXPECT_EQ(RunCli(7, argv4, out4, err4), 1);
    EXPECT_EQ(err4.str(), project + ": not a stub: no MZ header\n");

    const char* argv5[] = {"tarnwick", "build", project.c_str()};
    std::ostringstream out5, err5;
    // Without -o and --stub the command exits with 2, a code distinct from the 1 of a failed
    // build.
    EXPECT_EQ(RunCli(3, argv5, out5, err5), 2);
}

// An empty problem means the name is accepted. Device names are refused with or without an
// extension ("COM1.log", "lpt9.txt"), but "com10" is accepted. A trailing blank, path separators,
// wildcards and the empty name are refused.
TEST(BuilderProject, EntryNames) {
    struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"readme.txt", true}, {"Gr\xFC\xDF" "e.txt", true}, {".hidden", true}, {"a b", true},
        {"COM1.log", false}, {"com10", true}, {"nul", false}, {"lpt9.txt", false}, {"aux ", false},
        {"a\\b", false}, {"a/b", false}, {"..", false}, {"x*", false}, {"<x>", false}, {"a|b", false},
        {"\"q\"", false}, {"end ", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntryNameProblem(c.name).empty(), c.ok) << "'" << c.name << "': " << EntryNameProblem(c.name);
    // 255 characters is the longest accepted name; one more is refused.
    EXPECT_FALSE(EntryNameProblem(std::string(256, 'a')).empty());
    EXPECT_TRUE(EntryNameProblem(std::string(255, 'a')).empty());
}

TEST(BuilderProject, Patterns) {
    struct {
        const char* pattern;
        const char* path;
        bool match;
    } cases[] = {
        {"*.png", "logo.png", true},
        {"*.png", "images/logo.PNG", true},     // no '/': the name only, ignoring case
        {"*.png", "images/logo.png.txt", false},
        {"images/*.png", "images/logo.png", true},
        {"images/*.png", "images/sub/logo.png", false},
        {"images/**/*.png", "images/sub/deep/logo.png", true},
        {"images/**/*.png", "images/logo.png", true},   // '**/' may match no folder
        {"**/*.png", "logo.png", true},
        {"/logo.png", "logo.png", true},
        {"/logo.png", "images/logo.png", false},
        {"log?.txt", "log1.txt", true},
        {"log?.txt", "log12.txt", false},
        {"a/?", "a/b", true},
        {"a?b", "a/b", false},
        {"docs", "docs", true},
        {"*", "anything", true},
    };
    // Each mismatch prints the pattern and the path it was tried on.
    for (const auto& c : cases)
        EXPECT_EQ(MatchPattern(c.pattern, c.path), c.match) << c.pattern << " vs " << c.path;
}
