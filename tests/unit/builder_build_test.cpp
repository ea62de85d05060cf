// Building a setup and reading it back with the stub's own readers.
#include <zlib.h>

#include <algorithm>
#include <map>

#include "builder_test_support.h"
#include "project.h"
#include "script.h"
#include "setup_writer.h"

using namespace builder_test;

namespace {

// The FILETIME value is kTime in 100-nanosecond ticks from 1601 plus the nanoseconds: 981173106 ×
// 10^7 + 116444736000000000 + 7000000 = 126256467067000000.
constexpr int64_t kTime = 981173106;          // 2001-02-03 04:05:06 UTC
constexpr long kTimeNsec = 700000000;
constexpr uint64_t kFileTime = 126256467067000000ull;   // the same as a FILETIME

// A literal with its embedded NULs.
template <size_t N>
std::string Z(const char (&s)[N]) {
    // N - 1 drops only the array's terminating NUL, so the NULs written inside the literal stay;
    // Z("a\0b") is three bytes long.
    return std::string(s, N - 1);
}

// Concatenates n copies of s, e.g. Repeat("ab", 3) gives "ababab"; the repeated text is what makes
// most tree files compress.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    while (n--) out += s;
    return out;
}

// Zeta is defined before Alpha so the script can show project order rather than sorted order; the
// first group keeps *.log uncompressed and drops *.tmp, and the second group takes one file and
// one folder as sources.
const char* const kProject = R"(
[product]
key = "RoundTrip"
name = "Round Trip"

[variables]
InstallPath = "<ProgramFiles>\\Round Trip"
Zeta = "last in the alphabet, first in the file"
Alpha = "a"

[[files]]
destination = "%InstallPath%"
source = "app"
store = ["*.log"]
exclude = ["*.tmp"]

[[files]]
destination = "%InstallPath%\\sub"
source = ["extra/one.txt", "more"]
overwrite = "if-newer"
compare = "version-and-time"
shared = true
)";

// The source tree of kProject, with its contents by project path.
struct RoundTripTree {
    // Keyed by path relative to the root, and it includes the excluded and unlisted files, so
    // checks on installed content must filter those out themselves.
    std::map<std::string, Bytes> files;

    // Every file gets the same modification time, so every entry is expected to carry kFileTime;
    // ro.txt alone is made read-only and so is expected to carry a different attribute.
    explicit RoundTripTree(const fs::path& root) {
        Add(root, "app/readme.txt", ToBytes(Repeat("Read me. ", 200)));
        Add(root, "app/B/z.txt", ToBytes(Repeat("zzz ", 100)));
        // A non-ASCII file name written as UTF-8 bytes; the expected table below holds its
        // single-byte Windows-1252 form.
        Add(root, "app/Gr\xC3\xBC\xC3\x9F" "e.txt", ToBytes(Repeat("UTF-8 name ", 20)));
        Add(root, "app/a/b/deep.txt", ToBytes(Repeat("deep ", 50)));
        Add(root, "app/a/c.bin", NoiseBytes(4096, 7));
        Add(root, "app/empty.txt", {});
        Add(root, "app/trace.log", ToBytes(Repeat("log line\n", 100)));
        Add(root, "app/junk.tmp", ToBytes("excluded"));
        Add(root, "extra/one.txt", ToBytes(Repeat("one ", 64)));
        Add(root, "extra/not-listed.txt", ToBytes("only one.txt of extra is a source"));
        Add(root, "more/two.txt", ToBytes(Repeat("two ", 64)));
        Add(root, "app/ro.txt", ToBytes(Repeat("read only ", 30)), 0444);
        WriteFile(root / "project.toml", kProject);
    }
    // Writes the file to disk and records the same bytes; adding a path twice keeps only the later
    // contents in the map.
    void Add(const fs::path& root, const std::string& rel, const Bytes& data, mode_t mode = 0644) {
        WriteFile(root / rel, data, kTime, kTimeNsec, mode);
        files[rel] = data;
    }
};

// One row per entry, in the order the reader returns them; depth counts folder levels below the
// group's destination and source is a key into RoundTripTree::files.
struct Expected {
    uint32_t depth;
    const char* name;
    const char* source;   // nullptr for a folder
    bool compressed;
};

}  // namespace

TEST(BuilderBuild, RoundTripThroughTheStubReaders) {
    TempDir dir;
    RoundTripTree tree(dir.path());
    Bytes stub = FakeStub();
    fs::path out = dir / "setup.exe";
    // The lambda writes the stub and returns its path, and is called at once, so the stub exists
    // before BuildSetup runs.
    BuildSummary summary = BuildSetup(dir / "project.toml", out, [&] {
        WriteFile(dir / "stub.exe", stub);
        return dir / "stub.exe";
    }());
    Bytes image = ReadFile(out);
    ASSERT_EQ(image.size(), summary.outputSize);

    // Stub bytes are kept, apart from the three stamped fields.
    ReadSetup r = ReadBack(image);
    // The package begins directly after the unchanged stub bytes.
    EXPECT_EQ(r.stub.packageOffset, stub.size());
    for (size_t i = 0; i < stub.size(); ++i) {
        // The stamped fields are 2 bytes of package offset, 4 of script read size and 4 of
        // checksum; every other stub byte must come through untouched.
        bool stamped = (i >= kPackageOffsetField && i < kPackageOffsetField + 2) ||
                       (i >= kScriptReadSizeField && i < kScriptReadSizeField + 4) ||
                       (i >= kChecksumField && i < kChecksumField + 4);
        if (!stamped) ASSERT_EQ(image[i], stub[i]) << "stub byte " << i;
    }
    // The checksum is Adler-32 over everything from byte 40 to the end of the image; adler32(0,
    // nullptr, 0) supplies zlib's starting value.
    EXPECT_EQ(r.stub.checksum, uint32_t(adler32(adler32(0, nullptr, 0), image.data() + 40,
                                                uInt(image.size() - 40))));
    EXPECT_EQ(r.stub.scriptReadSize, r.scriptStream.size());

    // Package header.
    EXPECT_EQ(r.header.treeOffset, 12u);
    // Sums the uncompressed size of each installed file: the prefix test drops junk.tmp, the
    // second test drops the unlisted file, and empty.txt adds zero.
    uint64_t installed = 0;
    for (const auto& [rel, data] : tree.files)
        if (rel.rfind("app/junk", 0) != 0 && rel != "extra/not-listed.txt") installed += data.size();
    EXPECT_EQ(r.header.installedSize, installed);

    // The tree: groups in project order, names in byte order, folders before
    // their contents, depth counted from the destination.
    ASSERT_EQ(r.groups.size(), 2u);
    EXPECT_EQ(r.groups[0].destination, "%InstallPath%");
    // The first group sets no options, so each raw code is expected to be 0.
    EXPECT_EQ(r.groups[0].raw.overwriteMode, 0u);
    EXPECT_EQ(r.groups[0].raw.compareMode, 0u);
    EXPECT_EQ(r.groups[0].raw.shared, 0u);
    EXPECT_EQ(r.groups[1].destination, "%InstallPath%\\sub");
    // The second group's if-newer, version-and-time and shared are expected to become 1, 2 and 1.
    EXPECT_EQ(r.groups[1].raw.overwriteMode, 1u);
    EXPECT_EQ(r.groups[1].raw.compareMode, 2u);
    EXPECT_EQ(r.groups[1].raw.shared, 1u);
    // The last group's link points at the script, so walking the group chain stops where the
    // script starts.
    EXPECT_EQ(r.groups[1].raw.nextGroup, r.header.scriptOffset);

    // Byte order puts "B" (0x42) before "Gr..." (0x47) before "a" (0x61), so uppercase names sort
    // ahead of lowercase.
    const std::vector<Expected> expected[2] = {
        {
            {0, "B", nullptr, false},
            {1, "z.txt", "app/B/z.txt", true},
            {0, "Gr\xFC\xDF" "e.txt", "app/Gr\xC3\xBC\xC3\x9F" "e.txt", true},   // Windows-1252
            {0, "a", nullptr, false},
            {1, "b", nullptr, false},
            {2, "deep.txt", "app/a/b/deep.txt", true},
            {1, "c.bin", "app/a/c.bin", false},             // does not shrink
            {0, "empty.txt", "app/empty.txt", false},       // nothing to shrink
            {0, "readme.txt", "app/readme.txt", true},
            {0, "ro.txt", "app/ro.txt", true},
            {0, "trace.log", "app/trace.log", false},       // store pattern
        },
        {
            {0, "one.txt", "extra/one.txt", true},
            {0, "two.txt", "more/two.txt", true},
        },
    };
    for (int g = 0; g < 2; ++g) {
        const auto& entries = r.groups[g].entries;
        ASSERT_EQ(entries.size(), expected[g].size()) << "group " << g;
        for (size_t i = 0; i < entries.size(); ++i) {
            const ReadEntry& e = entries[i];
            const Expected& x = expected[g][i];
            SCOPED_TRACE(std::string("entry ") + x.name);
            EXPECT_EQ(e.name, x.name);
            EXPECT_EQ(e.depth, x.depth);
            // An entry is a file exactly when it has a source path; folders carry no data.
            EXPECT_EQ(e.file, x.source != nullptr);
            if (!x.source) {
                EXPECT_EQ(e.raw.flags, 0);
                continue;
            }
            const Bytes& content = tree.files.at(x.source);
            EXPECT_EQ(e.raw.size, content.size());
            EXPECT_EQ(e.compressed, x.compressed);
            // 0x20 is the Windows archive attribute and 0x21 adds read-only, matching the 0444
            // mode given to ro.txt.
            EXPECT_EQ(e.raw.attributes, std::string(x.name) == "ro.txt" ? 0x21u : 0x20u);
            // Each time is two 32-bit words, low word first; all three must be the single
            // modification time set on disk.
            for (const uint32_t* t : {e.raw.creationTime, e.raw.accessTime, e.raw.writeTime})
                EXPECT_EQ(uint64_t(t[1]) << 32 | t[0], kFileTime);
            EXPECT_EQ(e.raw.versionMs, 0u);
            EXPECT_EQ(e.raw.versionLs, 0u);
            Bytes stored(e.raw.data, e.raw.data + e.raw.storedSize);
            if (!x.compressed) {
                EXPECT_EQ(stored, content);
                continue;
            }
            // The 6-byte minimum covers the 2-byte zlib header plus the 4-byte 00 00 FF FF marker
            // that a zlib sync flush writes.
            EXPECT_LT(stored.size(), content.size());
            ASSERT_GE(stored.size(), 6u);
            EXPECT_EQ(stored[0], 0x78);   // zlib header
            EXPECT_EQ(Bytes(stored.end() - 4, stored.end()), (Bytes{0x00, 0x00, 0xFF, 0xFF}));
            Inflated inf = InflateAll(stored.data(), stored.size(), content.size());
            EXPECT_FALSE(inf.error);
            // Inflating must reach the full content without a stream end, meaning the data stops
            // at a sync flush with no final block and no Adler-32 trailer.
            EXPECT_FALSE(inf.streamEnd) << "a final block or trailer was written";
            EXPECT_EQ(inf.bytes, content);
        }
    }

    // The script: variables in project order, the product, the terminator.
    ASSERT_EQ(r.script.size(), r.scriptSize);
    // The script stream is also expected to end at a sync flush rather than a finished zlib
    // stream.
    EXPECT_EQ(Bytes(r.scriptStream.end() - 4, r.scriptStream.end()), (Bytes{0x00, 0x00, 0xFF, 0xFF}));
    std::vector<std::pair<int32_t, std::string>> records;
    uint32_t cursor = 0;
    int32_t type;
    const uint8_t* data;
    uint32_t length;
    RecordStep step;
    // ReadScriptRecord advances cursor past each record and returns kRecordItem until it reaches
    // something that is not a record.
    while ((step = ReadScriptRecord(r.script.data(), uint32_t(r.script.size()), &cursor, &type, &data,
                                    &length)) == kRecordItem)
        records.emplace_back(type, std::string(reinterpret_cast<const char*>(data), length));
    ASSERT_EQ(step, kRecordEnd);
    // The terminator occupies the last four bytes, which the read loop stops in front of.
    EXPECT_EQ(cursor + 4, r.script.size());
    // The project's variables in its order, then those the builder supplies
    // for names the project leaves undefined, then the product.
    ASSERT_GE(records.size(), 7u);
    // A variable record is type 1 holding the name wrapped in percent signs and the value, each
    // ending in a NUL.
    EXPECT_EQ(records[0], std::make_pair(1, Z("%InstallPath%\0<ProgramFiles>\\Round Trip\0")));
    // Only the name prefix of Zeta's record is checked; its place second shows that variables are
    // not reordered alphabetically.
    EXPECT_EQ(records[1].second.substr(0, 7), Z("%Zeta%\0"));
    EXPECT_EQ(records[2], std::make_pair(1, Z("%Alpha%\0a\0")));
    EXPECT_EQ(records[3], std::make_pair(1, Z("%PRODUCT%\0Round Trip\0")));
    EXPECT_EQ(records[4], std::make_pair(1, Z("%ShortcutsGroup%\0Round Trip\0")));
    EXPECT_EQ(records[5], std::make_pair(1, Z("%UninstallerFileName%\0uninstall.exe\0")));
    // Type 9 is the product record, the same type that AddProductRecord writes.
    EXPECT_EQ(records[6].first, 9);
}

TEST(BuilderBuild, SameInputsGiveIdenticalBytes) {
    // Two copies of one tree, made in opposite orders, built twice each.
    TempDir dir;
    const char* names[] = {"a.txt", "b/c.txt", "b/d.bin", "e.txt", "f/g/h.txt"};
    auto make = [&](const fs::path& root, bool reverse) {
        std::vector<std::string> order(std::begin(names), std::end(names));
        if (reverse) std::reverse(order.begin(), order.end());
        for (const std::string& n : order)
            WriteFile(root / "src" / n, n == "b/d.bin" ? NoiseBytes(300, 3) : ToBytes(Repeat(n, 40)),
                      kTime, 0);
        // Variables B and A are again given out of alphabetical order.
        WriteFile(root / "p.toml",
                  "[product]\nkey='K'\nname='N'\n[variables]\nB='2'\nA='1'\n[[files]]\nsource='src'\n");
    };
    make(dir / "one", false);
    make(dir / "two", true);
    WriteFile(dir / "stub.exe", FakeStub());
    BuildSetup(dir / "one/p.toml", dir / "1.exe", dir / "stub.exe");
    (void)ReadFile(dir / "one/src/a.txt");   // moves the access time on
    BuildSetup(dir / "one/p.toml", dir / "2.exe", dir / "stub.exe");
    // The second tree was written in reverse, so any difference in listing order on disk must not
    // reach the output.
    BuildSetup(dir / "two/p.toml", dir / "3.exe", dir / "stub.exe");
    Bytes first = ReadFile(dir / "1.exe");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(ReadFile(dir / "2.exe"), first);
    EXPECT_EQ(ReadFile(dir / "3.exe"), first);
}

TEST(BuilderBuild, ProductRecordBytes) {
    Project p = ParseProject(R"(
[product]
key = "Key"
name = "Grüße"
body_font = "Arial"
body_text_color = "#102030"
title_font = "Verdana"
title_text_color = "#A0b0C0"
page_color = "#112233"
button_area_color = "window"
header_color = "button-face"
welcome_uses_header_color = true
background_has_caption = true
previous_install = { root = "hkcu", key = "Software\\K", value = "Dir" }
launch = "%InstallPath%\\app.exe"
readme = "<Windows>\\r.txt"
compact_layout = true
offer_group_option = true
offer_desktop_option = false
offer_quicklaunch_option = true
reboot_required = true
create_uninstaller = false
hide_maker_link = true
)",
                             "p.toml", ".");
    ScriptWriter w;
    AddProductRecord(w, p.product);
    Bytes script = w.Finish();
    // The two colour strings are written as font name, comma and upper-case hex, so "#A0b0C0" is
    // expected as 0xA0B0C0.
    std::string expectedData = Z("Key\0Gr\xFC\xDF" "e\0Arial,0x102030\0") +
                               Z("\x11\x22\x33\x00") +          // #112233: red in the lowest byte
                               Z("\x00\x00\x00\x02") +          // system window colour
                               Z("Verdana,0xA0B0C0\0") +
                               Z("\x00\x00\x00\x01") +          // system button face
                               Z("\x03") +                      // look bits 0 and 1
                               Z("hkcu,Software\\K,Dir\0") +
                               Z("%InstallPath%\\app.exe\0") +
                               Z("<Windows>\\r.txt\0") +
                               Z("\x1B") +                      // options 0,1,3,4
                               Z("\x01");
    // A record is a 4-byte type, a 4-byte length from WriteU32, then the data; Finish then appends
    // the four 0xFF terminator bytes.
    Bytes expected = {9, 0, 0, 0};
    uint8_t len[4];
    WriteU32(len, uint32_t(expectedData.size()));
    expected.insert(expected.end(), len, len + 4);
    expected.insert(expected.end(), expectedData.begin(), expectedData.end());
    expected.insert(expected.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(std::string(script.begin(), script.end()), std::string(expected.begin(), expected.end()));
}

TEST(BuilderBuild, ProductRecordDefaults) {
    Project p = ParseProject("[product]\nkey = 'K'\nname = 'N'\nprevious_install = 'HKLM,Software\\X,InstallPath'\n",
                             "p.toml", ".");
    ScriptWriter w;
    AddProductRecord(w, p.product);
    Bytes script = w.Finish();
    // Skips the 8-byte type and length and the 4-byte terminator, leaving just the record data.
    std::string data(script.begin() + 8, script.end() - 4);
    // Defaults are Tahoma in black for both fonts and system colour codes in the same 4-byte
    // layout; previous_install given as one string is copied as is, followed by empty launch and
    // readme strings.
    EXPECT_EQ(data, Z("K\0N\0Tahoma,0x000000\0") + Z("\0\0\0\x02\0\0\0\x01") +
                        Z("Tahoma,0x000000\0") + Z("\0\0\0\x02\0") +
                        Z("HKLM,Software\\X,InstallPath\0\0\0") +
                        Z("\x20\0"));   // create_uninstaller only
}

TEST(BuilderBuild, EmptyProjectIsAValidSetup) {
    TempDir dir;
    WriteFile(dir / "p.toml", "[product]\nkey='K'\nname='N'\n");
    WriteFile(dir / "stub.exe", FakeStub(64));
    BuildSetup(dir / "p.toml", dir / "s.exe", dir / "stub.exe");
    ReadSetup r = ReadBack(ReadFile(dir / "s.exe"));
    // FakeStub(64) gives a 64-byte stub, so the package starts at byte 64.
    EXPECT_EQ(r.stub.packageOffset, 64);
    // The script offset equals the 12 used as tree offset above, so no group bytes sit between the
    // header and the script.
    EXPECT_EQ(r.header.scriptOffset, 12u);
    EXPECT_EQ(r.header.installedSize, 0u);
    EXPECT_TRUE(r.groups.empty());
    // The builder's variables, the product, the default pages, English and
    // its texts.
    std::vector<int32_t> types;
    uint32_t cursor = 0;
    int32_t type;
    const uint8_t* data;
    uint32_t length;
    while (ReadScriptRecord(r.script.data(), uint32_t(r.script.size()), &cursor, &type, &data, &length) ==
           kRecordItem)
        if (types.empty() || types.back() != type) types.push_back(type);
    EXPECT_EQ(types, (std::vector<int32_t>{1, 9, 2, 6, 5}));
}

TEST(BuilderBuild, RefusesStubsThatAreNotBareStubs) {
    Bytes notMz = FakeStub();
    notMz[0] = 'X';
    // The package offset field holds 2 bytes, so 65535 is the largest stub size it can hold and
    // 65536 is refused.
    Bytes tooBig = FakeStub(65536);
    Bytes justFits = FakeStub(65535);
    Bytes hasPackage = FakeStub();
    // A non-zero package offset marks a stub that already carries a package.
    WriteU16(hasPackage.data() + kPackageOffsetField, 512);
    // Starts with the MZ signature but is only 40 bytes long, and is still refused with the same
    // message.
    Bytes tiny(40, 'M');
    tiny[1] = 'Z';
    struct Case {
        const Bytes* stub;
        const char* message;   // nullptr: accepted
    } cases[] = {
        {&notMz, "no MZ header"},
        {&tiny, "no MZ header"},
        {&tooBig, "must be smaller than 65536"},
        {&justFits, nullptr},
        {&hasPackage, "package offset is 512"},
    };
    for (const Case& c : cases) {
        if (!c.message) {
            EXPECT_NO_THROW(CheckStub(*c.stub, "s.exe"));
            continue;
        }
        try {
            CheckStub(*c.stub, "s.exe");
            ADD_FAILURE() << "accepted a stub that should fail with " << c.message;
        } catch (const BuildError& e) {
            // Each error message must begin with the stub's file name followed by ": ".
            EXPECT_EQ(std::string(e.what()).rfind("s.exe: ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(BuilderBuild, ExampleProjectBuilds) {
    // Found relative to this source file, so the test depends on the repository layout rather than
    // the working directory.
    fs::path example = fs::path(__FILE__).parent_path() / "../../examples/hello/hello.toml";
    ASSERT_TRUE(fs::exists(example)) << example;
    Project p = LoadProject(example);
    BuildSummary s;
    // Builds in memory from the loaded project; the example must produce both compressed and
    // stored files.
    Bytes image = MakeSetupImage(p, FakeStub(), &s);
    ReadSetup r = ReadBack(image);
    ASSERT_EQ(r.groups.size(), 2u);
    int compressed = 0, stored = 0;
    for (const ReadGroup& g : r.groups)
        for (const ReadEntry& e : g.entries)
            if (e.file) (e.compressed ? compressed : stored)++;
    EXPECT_GT(compressed, 0);
    EXPECT_GT(stored, 0);
}
