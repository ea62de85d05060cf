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
    const char* what;
    std::string toml;              // the project file (after kHead unless it starts with '!')
    std::vector<std::string> files;   // created under src/ (a trailing '/' makes a folder)
    std::string expected;          // the message after "p.toml:"
};

std::vector<ErrorCase> Cases() {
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
    };
}

std::string ListFolder(const fs::path& p) {
    std::string s;
    for (const auto& e : fs::directory_iterator(p)) s += e.path().filename().string() + " ";
    return s;
}

}  // namespace

TEST(BuilderProject, ErrorsNameFileLineAndColumnAndLeaveNoOutput) {
    for (const ErrorCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string text = c.toml[0] == '!' ? c.toml.substr(1) : kHead + c.toml;
        WriteFile(dir / "p.toml", text);
        for (const std::string& f : c.files) {
            if (f.back() == '/') fs::create_directories(dir / "src" / f);
            else WriteFile(dir / "src" / f, "x");
        }
        WriteFile(dir / "stub.exe", FakeStub());
        fs::create_directories(dir / "out");
        fs::current_path(dir.path());
        try {
            BuildSetup("p.toml", dir / "out/setup.exe", dir / "stub.exe");
            ADD_FAILURE() << "built without an error";
        } catch (const BuildError& e) {
            std::string expected = "p.toml:" + c.expected;
            EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected);
        }
        EXPECT_EQ(ListFolder(dir / "out"), "");
        fs::current_path("/");
    }
}

TEST(BuilderProject, FailedBuildKeepsThePreviousOutputAndReportsThroughTheCli) {
    TempDir dir;
    WriteFile(dir / "p.toml", std::string(kHead) + "[[files]]\nsource = 'missing'\n");
    WriteFile(dir / "stub.exe", FakeStub());
    WriteFile(dir / "setup.exe", "previous build");
    std::string project = (dir / "p.toml").string();
    std::string output = (dir / "setup.exe").string();
    std::string stub = (dir / "stub.exe").string();
    const char* argv[] = {"tarnwick", "build", project.c_str(), "-o", output.c_str(), "--stub", stub.c_str()};
    std::ostringstream out, err;
    EXPECT_EQ(RunCli(7, argv, out, err), 1);
    EXPECT_EQ(err.str(), project + ":5:10: source 'missing' not found\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(ReadFile(dir / "setup.exe"), ToBytes("previous build"));
    EXPECT_EQ(ListFolder(dir.path()).size(), std::string("p.toml stub.exe setup.exe ").size());

    // The same command succeeds once the source exists, replacing the output.
    WriteFile(dir / "missing/a.txt", "a");
    std::ostringstream out2, err2;
    EXPECT_EQ(RunCli(7, argv, out2, err2), 0) << err2.str();
    EXPECT_EQ(ReadFile(dir / "setup.exe")[0], 'M');

    // Bad stub and a missing output folder are errors too.
    std::string badOut = (dir / "no/such/folder/setup.exe").string();
    const char* argv3[] = {"tarnwick", "build", project.c_str(), "-o", badOut.c_str(), "--stub", stub.c_str()};
    std::ostringstream out3, err3;
    EXPECT_EQ(RunCli(7, argv3, out3, err3), 1);
    EXPECT_EQ(err3.str().rfind(badOut + ": cannot create the output", 0), 0u) << err3.str();

    const char* argv4[] = {"tarnwick", "build", project.c_str(), "-o", output.c_str(), "--stub", project.c_str()};
    std::ostringstream out4, err4;
    EXPECT_EQ(RunCli(7, argv4, out4, err4), 1);
    EXPECT_EQ(err4.str(), project + ": not a stub: no MZ header\n");

    const char* argv5[] = {"tarnwick", "build", project.c_str()};
    std::ostringstream out5, err5;
    EXPECT_EQ(RunCli(3, argv5, out5, err5), 2);
}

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
    for (const auto& c : cases)
        EXPECT_EQ(MatchPattern(c.pattern, c.path), c.match) << c.pattern << " vs " << c.path;
}
