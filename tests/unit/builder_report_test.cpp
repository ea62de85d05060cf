// tarnwick inspect: what it reads from a good setup, and how it reports
// damaged files and files that are no setup.
#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "builder_test_support.h"
#include "cli.h"
#include "setup_report.h"
#include "project.h"
#include "record_writer.h"
#include "setup_writer.h"
#include "zstream.h"

using namespace builder_test;

namespace {

struct Built {
    TempDir dir;
    Bytes image;
    uint32_t stubSize = 0;

    Built() {
        WriteFile(dir / "src/readme.txt", std::string(600, 'r'));
        WriteFile(dir / "src/docs/guide.txt", std::string(300, 'g'));
        WriteFile(dir / "src/docs/img/noise.bin", NoiseBytes(200, 9));
        WriteFile(dir / "p.toml", "[product]\nkey='K'\nname='N'\n[variables]\nInstallPath='<ProgramFiles>\\\\N'\n"
                                  "[[files]]\nsource='src'\noverwrite='if-older'\ncompare='version'\n");
        Bytes stub = FakeStub();
        stubSize = uint32_t(stub.size());
        image = MakeSetupImage(LoadProject(dir / "p.toml"), stub);
    }

    // PackageAt reads a 32-bit field at an offset from the start of the package; PackageAt(4) is
    // the script offset that ReplaceScript also uses.
    uint32_t PackageAt(uint32_t offset) const { return ReadU32(image.data() + stubSize + offset); }
};

// Restamp recomputes the checksum over the whole image. Damage cases call it so that inspect gets
// past the checksum and reports the later problem first.
void Restamp(Bytes& image) { WriteU32(image.data() + kChecksumField, SetupChecksum(image.data(), image.size())); }

// Replaces the script block (size field and stream) of a setup.
void ReplaceScript(Bytes& image, uint32_t stubSize, uint32_t declaredSize, const Bytes& stream) {
    // Everything from the script offset on is cut away. Then a new declared size and stream are
    // appended.
    uint32_t scriptOffset = ReadU32(image.data() + stubSize + 4);
    image.resize(stubSize + scriptOffset);
    uint8_t size[4];
    WriteU32(size, declaredSize);
    image.insert(image.end(), size, size + 4);
    image.insert(image.end(), stream.begin(), stream.end());
    // The read-size field is set to the stream's real length while declaredSize may differ. This
    // is how the "shorter than declared" and "no stream can give" cases are built.
    WriteU32(image.data() + kScriptReadSizeField, uint32_t(stream.size()));
    Restamp(image);
}

struct CliResult {
    int code;
    std::string out, err;
};

// f keeps the path string alive, because argv holds pointers into it until RunCli returns.
CliResult RunInspect(const fs::path& file, bool json = false) {
    std::string f = file.string();
    std::vector<const char*> argv = {"tarnwick", "inspect", f.c_str()};
    if (json) argv.push_back("--json");
    std::ostringstream out, err;
    int code = RunCli(int(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

}  // namespace

TEST(BuilderInspect, ReadsAGoodSetup) {
    Built b;
    InspectReport r = InspectSetup(b.image, "s.exe");
    EXPECT_TRUE(r.notASetup.empty());
    EXPECT_TRUE(r.problems.empty()) << r.problems[0];
    EXPECT_TRUE(r.checksumOk);
    EXPECT_EQ(r.stub.packageOffset, b.stubSize);
    EXPECT_EQ(r.package.installedSize, 1100u);
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].overwriteMode, 3u);
    EXPECT_EQ(r.groups[0].compareMode, 1u);
    std::vector<std::string> paths;
    // Folders get a trailing backslash. The expected list has each folder before its contents, and
    // names sorted.
    for (const InspectedEntry& e : r.groups[0].entries) paths.push_back(e.path + (e.IsFile() ? "" : "\\"));
    EXPECT_EQ(paths, (std::vector<std::string>{"docs\\", "docs\\guide.txt", "docs\\img\\",
                                               "docs\\img\\noise.bin", "readme.txt"}));
    ASSERT_GE(r.records.size(), 6u);
    EXPECT_EQ(r.records[0].type, kRecordVariable);
    EXPECT_EQ(r.records[4].type, kRecordProduct);
    EXPECT_TRUE(r.scriptTerminated);

    WriteFile(b.dir / "s.exe", b.image);
    CliResult text = RunInspect(b.dir / "s.exe");
    EXPECT_EQ(text.code, 0);
    EXPECT_EQ(text.err, "");
    for (const char* expected : {"packageOffset   512", "ok\n", "overwrite if-older (3), compare version (1)",
                                 "folder  docs\\img\n", "docs\\img\\noise.bin", "type 9  product"})
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;

    CliResult json = RunInspect(b.dir / "s.exe", true);
    EXPECT_EQ(json.code, 0);
    auto j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["stubHeader"]["packageOffset"], b.stubSize);
    EXPECT_EQ(j["stubHeader"]["checksumOk"], true);
    // The tree starts at package offset 12. The damage cases below count entry offsets from there.
    EXPECT_EQ(j["packageHeader"]["treeOffset"], 12);
    EXPECT_EQ(j["packageHeader"]["installedSize"], 1100);
    EXPECT_EQ(j["fileTree"][0]["entries"][3]["path"], "docs\\img\\noise.bin");
    EXPECT_EQ(j["fileTree"][0]["entries"][3]["compressed"], false);
    EXPECT_EQ(j["fileTree"][0]["entries"][1]["compressed"], true);
    EXPECT_EQ(j["script"]["records"][4]["type"], 9);
    EXPECT_TRUE(j["problems"].empty());
}

// Each case damages a fresh copy of the image and checks only that the first problem starts with
// the expected text. The CLI must exit with 1 and write exactly one stderr line, yet still print
// the stub header it could read.
TEST(BuilderInspect, ReportsDamage) {
    Built b;
    uint32_t scriptOffset = b.PackageAt(4);
    ScriptWriter noTerminator;
    noTerminator.Add(kRecordVariable, RecordData().Text("%A%").Text("b"));
    Bytes unterminated = noTerminator.Finish();
    // Cutting the last four bytes drops the terminator and leaves the one variable record.
    unterminated.resize(unterminated.size() - 4);

    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* problem;
    } cases[] = {
        {"a changed byte of the package",
         [&](Bytes& img) { img[b.stubSize + 40] ^= 1; },
         "checksum mismatch (stored 0x"},
        {"a group running past the tree",
         [&](Bytes& img) {
             // The first group's first field is pointed one byte past the script offset, so the
             // group can no longer be read within the tree.
             WriteU32(img.data() + b.stubSize + 12, scriptOffset + 1);
             Restamp(img);
         },
         "file tree damaged: unreadable group at package offset 12"},
        {"an entry deeper than its folders",
         [&](Bytes& img) {
             // The first entry is the folder "docs"; its depth follows its name.
             uint32_t entry = 12 + 20 + uint32_t(strlen("%InstallPath%")) + 1;
             // The entry is at 12 + 20 + 14 = 46, which is the offset the message names. Its depth
             // sits five bytes in, after "docs" and its NUL.
             WriteU32(img.data() + b.stubSize + entry + 5, 3);
             Restamp(img);
         },
         "entry 'docs' at package offset 46: depth 3 but only 0 folders are open"},
        {"a script without its terminator",
         [&](Bytes& img) {
             ReplaceScript(img, b.stubSize, uint32_t(unterminated.size()),
                           DeflateSyncFlush(unterminated.data(), unterminated.size()));
         },
         "script ends without its terminator (type -1)"},
        {"a script shorter than declared",
         [&](Bytes& img) {
             // An empty ScriptWriter gives only its four-byte terminator, hence "4 of its 100
             // bytes".
             Bytes s = ScriptWriter().Finish();
             ReplaceScript(img, b.stubSize, 100, DeflateSyncFlush(s.data(), s.size()));
         },
         "script inflates to 4 of its 100 bytes"},
        {"a script stream that does not inflate",
         [&](Bytes& img) { ReplaceScript(img, b.stubSize, 20, Bytes{0x78, 0xDA, 0xFF, 0xFF, 0xFF, 0xFF}); },
         "script stream damaged"},
        {"a script size no stream can give",
         [&](Bytes& img) {
             Bytes s = ScriptWriter().Finish();
             // 0xFFFFFFF0 is 4294967280, the size the message quotes.
             ReplaceScript(img, b.stubSize, 0xFFFFFFF0u, DeflateSyncFlush(s.data(), s.size()));
         },
         "script size 4294967280 cannot come from"},
        {"a package offset past the end",
         [&](Bytes& img) {
             // 0xFFF0 is 65520, beyond the end of the image.
             WriteU16(img.data() + kPackageOffsetField, 0xFFF0);
             Restamp(img);
         },
         "the package offset 65520 leaves no room for a package header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes img = b.image;
        c.damage(img);
        InspectReport r = InspectSetup(img, "s.exe");
        EXPECT_TRUE(r.notASetup.empty());
        ASSERT_FALSE(r.problems.empty());
        // rfind(prefix, 0) == 0 is a starts-with test, since messages go on with details such as
        // the stored checksum.
        EXPECT_EQ(r.problems[0].rfind(c.problem, 0), 0u) << r.problems[0];

        WriteFile(b.dir / "bad.exe", img);
        CliResult res = RunInspect(b.dir / "bad.exe");
        EXPECT_EQ(res.code, 1);
        std::string prefix = (b.dir / "bad.exe").string() + ": damaged: " + c.problem;
        EXPECT_EQ(res.err.rfind(prefix, 0), 0u) << res.err;
        // A damaged file gives one line on stderr and no more.
        EXPECT_EQ(std::count(res.err.begin(), res.err.end(), '\n'), 1) << res.err;
        EXPECT_NE(res.out.find("stub header"), std::string::npos);   // what could be read
        CliResult json = RunInspect(b.dir / "bad.exe", true);
        EXPECT_EQ(json.code, 1);
        EXPECT_FALSE(nlohmann::json::parse(json.out)["problems"].empty());
    }
}

TEST(BuilderInspect, RefusesFilesThatAreNoSetup) {
    Built b;
    Bytes notMz = b.image;
    // Changing the first byte removes the MZ signature.
    notMz[0] = 'Z';
    // Only the stub bytes are kept and the package offset is set to 0, which inspect names as an
    // uninstaller copy.
    Bytes uninstaller(b.image.begin(), b.image.begin() + b.stubSize);
    WriteU16(uninstaller.data() + kPackageOffsetField, 0);
    struct {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"text.exe", ToBytes("MZ but far too short"), "not a setup executable: too small for a DOS header (20 bytes)"},
        {"empty.exe", {}, "not a setup executable: too small"},
        {"notmz.exe", notMz, "not a setup executable: no MZ header"},
        {"uninstall.exe", uninstaller, "an uninstaller copy (package offset 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(b.dir / c.name, c.bytes);
        // Text and JSON modes both must leave stdout empty, unlike damaged setups, which still
        // print what was read.
        for (bool json : {false, true}) {
            CliResult res = RunInspect(b.dir / c.name, json);
            EXPECT_EQ(res.code, 1);
            EXPECT_EQ(res.out, "");
            std::string prefix = (b.dir / c.name).string() + ": " + c.message;
            EXPECT_EQ(res.err.rfind(prefix, 0), 0u) << res.err;
            EXPECT_EQ(std::count(res.err.begin(), res.err.end(), '\n'), 1);
        }
    }
    CliResult missing = RunInspect(b.dir / "missing.exe");
    EXPECT_EQ(missing.code, 1);
    // A missing file is reported with the system's error text after "cannot open:".
    EXPECT_EQ(missing.err, (b.dir / "missing.exe").string() + ": cannot open: No such file or directory\n");
}
