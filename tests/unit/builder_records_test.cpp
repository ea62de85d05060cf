// The records a project becomes: the exact bytes of every record type, their
// order, and what `tarnwick inspect` makes of them.
#include <map>

#include <nlohmann/json.hpp>

#include "builder_test_support.h"
#include "setup_report.h"
#include "project.h"
#include "record_writer.h"
#include "script.h"
#include "setup_writer.h"

using namespace builder_test;

namespace {

// Z keeps embedded NUL bytes that std::string(const char*) would stop at. N counts the literal's
// own trailing NUL, so N - 1 drops only that one. For example, Z("a\0b\0") is four bytes: a, NUL,
// b, NUL.
template <size_t N>
std::string Z(const char (&s)[N]) {
    return std::string(s, N - 1);
}

// One record of each kind the project file can say, some in several forms.
const char* const kEveryRecord = R"(
[product]
key = "K"
name = "N"
accent_color = "#102030"

[variables]
InstallPath = "<ProgramFiles>\\N"

[languages]
offer = ["german", "english"]
choose_user_language = false

[pages]
welcome = false
readme = false
start_menu = false
ready = false

[license]
file = "license.txt"

[readme]
file = "readme.txt"

[texts.german.general]
9 = "Fehler: 100%% sicher"

[background]
top_color = "#102030"
bottom_color = "window"

[[background.captions]]
text = "A, B"
anchor = "bottom-right"
x = 5
y = 6
font = "Arial"
size = 20
width = 8
weight = 700
italic = true
underline = true
color = "#ABCDEF"
shadow = 2
shadow_color = "#010203"

[requirements]
windows = "xp"
directx = "9.0"
internet_explorer = "6.0sp1"
access = "97SR2"
admin = true

[[shortcuts]]
link = "<Desktop>\\N.lnk"
target = "%InstallPath%\\n.exe"
arguments = "-x"
working_folder = "<Windows>"
icon = "%InstallPath%\\n.ico"
icon_index = -3
show = "minimized"
hotkey = "shift+ctrl+F12"
shared = true

[[shortcuts]]
link = "<Programs>\\%ShortcutsGroup%\\N.lnk"
target = "%InstallPath%\\n.exe"

[[registry]]
root = "HKCR"
key = "\\.n"
data = "x"

[[registry]]
root = "hku"
key = "S"
name = "V"
type = "expandable"
data = "%TEMP%"

[[registry]]
root = "HKPD"
key = "S"
name = "B"
type = "binary"
data = "0aFF1"

[[registry]]
root = "HKCC"
key = "S"
name = "D"
type = "dword"
data = -1

[[registry]]
root = "HKDD"
key = "S"
name = "M"
type = "multi-string"
data = ["one", "two"]

[[registry]]
root = "HKCU"
key = "S"
name = "C"
type = "dword"
data = "%Count%"

[[ini]]
file = "<Windows>\\n.ini"
section = "Old"

[[ini]]
file = "f.ini"
section = "S"
key = "K"
value = "V"
append = true

[[programs]]
open = "x.txt"
stage = "before-wizard"
show = "normal"

[[programs]]
program = "p.exe"
arguments = "-a"
working_folder = "w"
stage = "after-page7"
wait = false
once = false
show = "maximized"

[[dll_calls]]
dll = "d.dll"
function = "F"
arguments = ["a"]
stage = "after-finish"
once = true
error_value = -5

[[dll_calls]]
dll = "d.dll"
function = "DllRegisterServer"

[[associations]]
extension = ".n"
class = "N.File"
content_type = "text/n"
description = "N file"
info_tip = "Tip"
command = "\"n.exe\" \"%1\""
icon = "n.ico"
icon_index = 2

[[associations]]
extension = ".m"
class = "M.File"
)";

// Record holds one decoded script record: its type number and a copy of its payload. The payload
// is kept as a string so it can be compared with Z literals.
struct Record {
    int32_t type;
    std::string data;
};

// Records collects items for as long as ReadScriptRecord reports kRecordItem. Any other step ends
// the loop, so a damaged script fails the EXPECTs below instead of looping. Those EXPECTs require
// a clean end with the cursor exactly four bytes short of the script's size, so nothing else
// trails the last record.
std::vector<Record> Records(const Bytes& script) {
    std::vector<Record> out;
    uint32_t cursor = 0;
    int32_t type;
    const uint8_t* data;
    uint32_t length;
    RecordStep step;
    while ((step = ReadScriptRecord(script.data(), uint32_t(script.size()), &cursor, &type, &data, &length)) ==
           kRecordItem)
        out.push_back({type, std::string(reinterpret_cast<const char*>(data), length)});
    EXPECT_EQ(step, kRecordEnd);
    EXPECT_EQ(cursor + 4, script.size());
    return out;
}

// OfType keeps script order, so index n of its result is the nth record of that type. The
// occurrence field in the cases relies on this.
std::vector<std::string> OfType(const std::vector<Record>& records, int32_t type) {
    std::vector<std::string> out;
    for (const Record& r : records)
        if (r.type == type) out.push_back(r.data);
    return out;
}

// EveryRecord writes license.txt, readme.txt and the project into one temp dir before loading, so
// the files the project names exist whenever the loader or writer reads them. It then keeps the
// project, the script bytes and the decoded records for each test.
struct EveryRecord {
    TempDir dir;
    Project project;
    Bytes script;
    std::vector<Record> records;

    EveryRecord() {
        // The license mixes LF and CRLF and ends in UTF-8 "Grüße". The type 3 case expects every
        // line end as CRLF, ü and ß as the single bytes FC and DF, and a closing NUL.
        WriteFile(dir / "license.txt", "Line 1\nLine 2\r\nGr\xC3\xBC\xC3\x9F" "e\n");
        // The readme starts with a UTF-8 byte order mark; the type 4 case expects "Read me"
        // without it.
        WriteFile(dir / "readme.txt", "\xEF\xBB\xBFRead me");
        WriteFile(dir / "p.toml", kEveryRecord);
        project = LoadProject(dir / "p.toml");
        script = WriteSetupScript(project);
        records = Records(script);
    }
};

}  // namespace

// Each case compares the whole payload of one record byte for byte. Optional trailing fields are
// left out (".m,M.File"), and an omitted registry type leaves an empty field ("0,\\.n,,,x"). A
// caption containing a comma is quoted, and the bottom-right anchor becomes "right,bottom".
// Requirement values are upper-cased (xp to XP, 6.0sp1 to 6.0SP1). A dword of -1 is written as its
// unsigned value 4294967295, and shift+ctrl+F12 as 891. Multi-string data is joined with "|".
// Registry roots are matched without regard to case ("hku" gives 3).
TEST(BuilderRecords, ExactBytesOfEveryRecordType) {
    EveryRecord e;
    struct Case {
        int32_t type;
        size_t occurrence;
        std::string data;
    } cases[] = {
        {1, 0, Z("%InstallPath%\0<ProgramFiles>\\N\0")},
        {1, 1, Z("%PRODUCT%\0N\0")},
        {2, 0, Z("\1\0\1\0\0\0\1\0\0\0\1\1")},
        {3, 0, Z("Line 1\r\nLine 2\r\nGr\xFC\xDF" "e\r\n\0")},
        {4, 0, Z("Read me\0")},
        {6, 0, Z("\0\7\0\x09\0")},
        {7, 0, Z("\x30\x20\x10\0\0\0\0\2")},
        {8, 0, Z("\x10\x20\x30\0")},
        {10, 0, Z("<Desktop>\\N.lnk,%InstallPath%\\n.exe,-x,<Windows>,%InstallPath%\\n.ico,-3,7,891,1\0")},
        {10, 1, Z("<Programs>\\%ShortcutsGroup%\\N.lnk,%InstallPath%\\n.exe\0")},
        {11, 0, Z("0,\\.n,,,x\0")},
        {11, 1, Z("3,S,V,2,%TEMP%\0")},
        {11, 2, Z("4,S,B,3,0aFF1\0")},
        {11, 3, Z("5,S,D,4,4294967295\0")},
        {11, 4, Z("6,S,M,7,one|two\0")},
        {11, 5, Z("1,S,C,4,%Count%\0")},
        {12, 0, Z("<Windows>\\n.ini,Old\0")},
        {12, 1, Z("f.ini,S,K,V,1\0")},
        {13, 0, Z("open,x.txt,,0\0")},
        {13, 1, Z("p.exe,-a,w,8,0,0,2\0")},
        {14, 0, Z("d.dll,F,a,,12,,-5\0")},
        {14, 1, Z("d.dll,DllRegisterServer\0")},
        {15, 0, Z(".n,N.File,text/n,N file,Tip,\"n.exe\" \"%1\",n.ico,2\0")},
        {15, 1, Z(".m,M.File\0")},
        {16, 0, Z("XP\0" "9.0\0" "6.0SP1\0" "97SR2\0" "\1")},
        {17, 0, Z("\"A, B\",right,bottom,5,6,Arial,20,8,7,1,1,0xABCDEF,2,0x010203\0")},
    };
    // SCOPED_TRACE names the type and occurrence in any failure. ASSERT_GT ends the test before
    // all[c.occurrence] could index past a short list.
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " #" + std::to_string(c.occurrence));
        std::vector<std::string> all = OfType(e.records, c.type);
        ASSERT_GT(all.size(), c.occurrence);
        EXPECT_EQ(all[c.occurrence], c.data);
    }
    // These types must appear exactly once. Types 1, 5 and 10 to 15 are checked above with more
    // than one occurrence.
    for (int32_t type : {2, 3, 4, 6, 7, 8, 9, 16, 17})
        EXPECT_EQ(OfType(e.records, type).size(), 1u) << "type " << type;

    // Texts: German's override, and only the pages that are shown.
    std::map<std::tuple<int, int, int>, std::string> texts;
    // A type 5 payload is a two-byte language, a one-byte group, a one-byte text index, the text
    // and a NUL. That makes five bytes the minimum: four header bytes plus the NUL. substr(4, size
    // - 5) strips both, and a failed emplace means the same slot was written twice.
    for (const std::string& d : OfType(e.records, 5)) {
        ASSERT_GE(d.size(), 5u);
        ASSERT_EQ(d.back(), '\0');
        auto slot = std::make_tuple(ReadU16(reinterpret_cast<const uint8_t*>(d.data())), uint8_t(d[2]), uint8_t(d[3]));
        EXPECT_TRUE(texts.emplace(slot, d.substr(4, d.size() - 5)).second) << "a slot written twice";
    }
    // The German override for general.9 (group 0x60) is kept verbatim, "%%" included, while
    // English (9) keeps its built-in text for the same slot.
    EXPECT_EQ(texts.at({7, 0x60, 9}), "Fehler: 100%% sicher");
    EXPECT_EQ(texts.at({9, 0x60, 9}), "The installation completed with errors. The application may not function propetly.");
    EXPECT_EQ(texts.at({7, 0x80, 1}), "&Weiter >");
    // Slot 11/7 must carry the same English text as general.9.
    EXPECT_EQ(texts.at({9, 11, 7}), texts.at({9, 0x60, 9}));
    EXPECT_EQ(texts.at({7, 2, 0}), "%PRODUCT% Setup");
    EXPECT_EQ(texts.at({9, 12, 1}), "Application Removal");
    // Groups below 12 index project.pages, so a text in a page group whose page is turned off
    // (welcome, readme, start_menu, ready) fails here. Groups 12 and above are not pages.
    for (const auto& [slot, text] : texts) {
        int group = std::get<1>(slot);
        EXPECT_TRUE(group >= 12 || e.project.pages[group]) << "text of hidden page " << group;
    }
    // Text index 1 must exist in each of these groups for both offered languages.
    for (int group : {0, 2, 6, 10, 11, 12, 0x60, 0x70, 0x80})
        for (int language : {7, 9})
            EXPECT_TRUE(texts.count({language, group, 1})) << language << "/" << group;
}

// Equal neighbouring types are collapsed into one entry, so runs lists the order of the type
// blocks. If a type were split into two blocks it would appear twice, and the comparison would
// fail.
TEST(BuilderRecords, OrderTheStubNeedsAndDeterministicBytes) {
    EveryRecord e;
    // Variables first, then the product before the page switches, the
    // languages before their texts, the action records last.
    std::vector<int32_t> runs;
    for (const Record& r : e.records)
        if (runs.empty() || runs.back() != r.type) runs.push_back(r.type);
    EXPECT_EQ(runs, (std::vector<int32_t>{1, 9, 2, 6, 5, 3, 4, 7, 17, 8, 16, 10, 11, 12, 13, 14, 15}));

    // The same project always gives the same script.
    EXPECT_EQ(WriteSetupScript(LoadProject(e.dir / "p.toml")), e.script);
}

// This test builds a whole setup from a fake stub and reads it back through inspect. It groups the
// JSON records by type, keeping their order, so at(n) is the nth record of that type.
TEST(BuilderRecords, InspectDecodesEveryRecordType) {
    EveryRecord e;
    WriteFile(e.dir / "stub.exe", FakeStub());
    BuildSetup(e.dir / "p.toml", e.dir / "s.exe", e.dir / "stub.exe");
    InspectReport r = InspectSetupFile((e.dir / "s.exe").string());
    ASSERT_TRUE(r.problems.empty());
    nlohmann::ordered_json j = InspectToJson(r);
    std::map<int, std::vector<nlohmann::ordered_json>> byType;
    for (const auto& rec : j["script"]["records"]) byType[rec["type"].get<int>()].push_back(rec);

    const auto& product = byType[9].at(0);
    EXPECT_EQ(product["productKeyName"], "K");
    EXPECT_EQ(product["productDisplayName"], "N");
    EXPECT_EQ(product["bodyFontFace"], "Tahoma");
    EXPECT_EQ(product["layoutOffset"], 0);
    EXPECT_EQ(product["createUninstaller"], true);
    EXPECT_EQ(product["setupCaption"], "N Setup");
    EXPECT_EQ(byType[6].at(0)["currentLanguage"], 7);
    EXPECT_EQ(byType[6].at(0)["languageList"], nlohmann::json({7, 9}));
    EXPECT_EQ(byType[2].at(0)["pages"][2]["name"], "license");
    EXPECT_EQ(byType[2].at(0)["pages"][2]["enabled"], true);
    // The type 3 record holds FC DF, but inspect reports the license as UTF-8 again.
    EXPECT_EQ(byType[3].at(0)["licenseText"], "Line 1\r\nLine 2\r\nGr\xC3\xBC\xC3\x9F" "e\r\n");
    EXPECT_EQ(byType[7].at(0)["gradientTopColor"], 0x302010);
    EXPECT_EQ(byType[7].at(0)["gradientBottomColor"], 0x02000000);
    EXPECT_EQ(byType[8].at(0)["accentColor"], 0x302010);
    EXPECT_EQ(byType[10].at(0)["hotKey"], 891);
    EXPECT_EQ(byType[10].at(0)["showCommand"], 7);
    EXPECT_EQ(byType[10].at(1)["showCommand"], 1);
    EXPECT_EQ(byType[11].at(2)["rootName"], "HKPD");
    EXPECT_EQ(byType[11].at(4)["valueTypeName"], "multi-string");
    EXPECT_EQ(byType[12].at(1)["append"], true);
    EXPECT_EQ(byType[13].at(1)["stageName"], "after-page7");
    EXPECT_EQ(byType[13].at(1)["wait"], false);
    EXPECT_EQ(byType[14].at(0)["errorValue"], -5);
    // The second dll call sets no stage and is reported as after-install.
    EXPECT_EQ(byType[14].at(1)["stageName"], "after-install");
    EXPECT_EQ(byType[15].at(0)["command"], "\"n.exe\" \"%1\"");
    EXPECT_EQ(byType[16].at(0)["minInternetExplorer"], "6.0SP1");
    EXPECT_EQ(byType[16].at(0)["adminRequired"], true);
    EXPECT_EQ(byType[17].at(0)["caption"], "A, B");
    // The caption weight of 700 is stored and reported as 7.
    EXPECT_EQ(byType[17].at(0)["weight"], 7);
    bool german = false;
    for (const auto& t : byType[5])
        if (t["language"] == 7 && t["groupName"] == "general" && t["textIndex"] == 9) german = t["text"] == "Fehler: 100%% sicher";
    EXPECT_TRUE(german);

    // Each expected piece of the human-readable report only has to appear somewhere in the text.
    std::string text = FormatInspectText(r);
    for (const char* expected : {"%InstallPath% = <ProgramFiles>\\N", "shown: language, license, destination, progress, finish",
                                 "offered: German (7), English (9)", "German (7) general.9: Fehler: 100%% sicher",
                                 "gradient from #102030 to window", "accent colour #102030",
                                 "Windows XP, DirectX 9.0, Internet Explorer 6.0SP1, Access 97SR2, administrator yes",
                                 "p.exe,-a,w,8,0,0,2"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
}
