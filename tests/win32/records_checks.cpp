// Checks of the record handlers' Windows side under Wine: FontExists, the
// registry look-up of a previous install folder, and a product record
// decoded with both.
#include <windows.h>
#include <string.h>
#include <string>
#include <vector>
#include "check.h"
#include "fonts.h"
#include "heap.h"
#include "records.h"
#include "state.h"
#include "variables.h"

// Counters that the check.h macros increase; main prints both and exits with 1 when any check
// failed.
int checksPassed, checksFailed;

// A key under HKEY_CURRENT_USER that RegistryCases creates and ProductCase deletes after reading
// it through the record.
static const char kKey[] = "Software\\TarnwickRecordsCheck";

static void FontCases() {
    CHECK(FontExists("Tahoma"));
    CHECK(FontExists("tahoma"));
    CHECK(FontExists("MS Sans Serif"));
    CHECK(!FontExists("No Such Face Anywhere"));
    // Fonts of the symbol character set only: no ANSI font of that face.
    CHECK(!FontExists("Marlett"));
    CHECK(!FontExists("Wingdings"));
    // A name longer than a face name can be is cut, not overrun.
    CHECK(!FontExists("Tahoma Tahoma Tahoma Tahoma Tahoma Tahoma Tahoma"));
}

static void RegistryCases() {
    HKEY key;
    CHECK(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) == 0);
    static const char kPath[] = "D:\\Earlier\\Acme";
    CHECK(RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(kPath), sizeof kPath) == 0);
    RegCloseKey(key);

    // The root is matched in either case, and a leading backslash on the key is accepted; each
    // text found is released with MemRelease.
    char* found = ScriptReadPreviousInstallPath("hkcu", kKey, "Path");
    CHECK_EQ_TEXT(found, kPath);
    MemRelease(found);
    found = ScriptReadPreviousInstallPath("HKCU", (std::string("\\") + kKey).c_str(), "Path");
    CHECK_EQ_TEXT(found, kPath);
    MemRelease(found);
    CHECK(ScriptReadPreviousInstallPath("HKCU", kKey, "Missing") == nullptr);
    // Only the short root name is expected to resolve: the long HKEY_CURRENT_USER form, like empty
    // input, gives nullptr.
    CHECK(ScriptReadPreviousInstallPath("HKEY_CURRENT_USER", kKey, "Path") == nullptr);
    CHECK(ScriptReadPreviousInstallPath("", "", "") == nullptr);
    CHECK(ScriptUserLanguage() == GetUserDefaultLangID());
}

// Copies the terminating zero as well, so each text field of the record ends in one.
static void Append(std::vector<uint8_t>& out, const char* text) {
    out.insert(out.end(), text, text + strlen(text) + 1);
}

// Least significant byte first: 0x02000000 becomes 00 00 00 02.
static void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> 8 * i));
}

static void ProductCase() {
    CHECK(CreateStateLists());
    CHECK(SetVariable("%InstallPath%", "C:\\Default"));
    std::vector<uint8_t> rec;
    Append(rec, "Acme");
    Append(rec, "Acme Editor");
    Append(rec, "No Such Face Anywhere,0x102030");
    AppendU32(rec, 0x02000000);
    AppendU32(rec, 0x01000000);
    Append(rec, ",0xFF");
    AppendU32(rec, 0x00FFFFFF);
    rec.push_back(1);
    // Root, key and value name, pointing at the Path value stored by RegistryCases, which the
    // check below expects to replace the C:\Default set earlier.
    Append(rec, (std::string("HKCU,") + kKey + ",Path").c_str());
    Append(rec, "");
    Append(rec, "");
    rec.push_back(0x20);
    rec.push_back(0);
    RecordHandler(9, rec.data(), uint32_t(rec.size()));
    // The named body face does not exist, so MS Sans Serif is expected; colours come out
    // byte-swapped, 0x102030 as 0x302010 and 0xFF as 0xFF0000.
    CHECK_EQ_TEXT(g.bodyFontFace, "MS Sans Serif");
    CHECK_EQ_TEXT(g.titleFontFace, "Tahoma");
    CHECK(g.bodyTextColor == 0x302010);
    CHECK(g.titleTextColor == 0xFF0000);
    CHECK_EQ_TEXT(GetVariable("%INSTALLPATH%"), "D:\\Earlier\\Acme");
    CHECK_EQ_TEXT(g.setupCaption, "Acme Editor Setup");
    DestroyStateLists();
    RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
}

int main() {
    HeapStart();
    InitInstallerState();
    FontCases();
    // Runs before ProductCase, which reads the registry value this writes.
    RegistryCases();
    ProductCase();
    printf("%d passed, %d failed\n", checksPassed, checksFailed);
    return checksFailed ? 1 : 0;
}
