// Checks of the install engine's actions under Wine: shortcuts, registry
// values, INI entries, associations, shared-file counts, DLL calls and
// program launches, each from real record texts, with the results read back
// from the system. The install thread's folder maker and log writer are
// stood in for here, so that every log line an action writes is seen.
//
//   stub-actions-checks.exe REPORT
//
// Run from a folder that also holds tw-calls.dll, a copy of it named
// tw-planted.dll and tw-marker.exe (the end-to-end test puts them there). The
// questions the actions ask come in a fixed order, for the driver to answer
// (see tests/e2e/test_actions.py). Failed checks go to REPORT; the exit code
// is the number of failed checks.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include "actions.h"
#include "check.h"
#include "engine.h"
#include "folders.h"
#include "heap.h"
#include "launch.h"
#include "state.h"
#include "textlist.h"
#include "texts.h"
#include "variables.h"

int checksPassed, checksFailed;

// ------------------------------------------------------------ stand-ins

static std::vector<std::string> logged;

bool WriteLogLine(void*, char kind, const char* text, bool writeNow, bool) {
    logged.push_back(std::string(1, kind) + "," + text + (writeNow ? " now" : ""));
    return true;
}

// Creates the missing folders of the path, each logged as written now; a
// path holding "NoFolder" fails as a folder the user chose not to skip.
uint32_t CreateFolderPath(const char* folder, void* logFile, void*) {
    if (strstr(folder, "NoFolder")) return ERROR_ACCESS_DENIED;
    std::string path = folder;
    for (size_t at = path.find('\\', 3);; at = path.find('\\', at + 1)) {
        std::string part = path.substr(0, at);
        if (CreateDirectoryA(part.c_str(), nullptr)) WriteLogLine(logFile, 'a', part.c_str(), true, false);
        if (at == std::string::npos) break;
    }
    return 0;
}

void ShowPath(const char*) {}

// ------------------------------------------------------------ helpers

static std::string base;                 // the folder of this program
static std::string installPath;          // base\App

static std::string TakeLog() {
    std::string all;
    for (const std::string& line : logged) all += line + "\n";
    logged.clear();
    return all;
}

static bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

static std::string ReadFile(const std::string& path) {
    std::string data;
    if (FILE* file = fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) data.append(buffer, n);
        fclose(file);
    }
    return data;
}

static void WriteEmptyFile(const std::string& path) {
    CloseHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
}

// The value's type and bytes, or "<missing>".
static std::string RegValue(HKEY root, const char* key, const char* name, DWORD* type = nullptr) {
    HKEY opened;
    if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &opened)) return "<missing>";
    char data[20000];
    DWORD size = sizeof data, kind = 0;
    LONG error = RegQueryValueExA(opened, name, nullptr, &kind, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(opened);
    if (error) return "<missing>";
    if (type) *type = kind;
    return std::string(data, size);
}

static bool KeyExists(HKEY root, const char* key) {
    HKEY opened;
    if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &opened)) return false;
    RegCloseKey(opened);
    return true;
}

static std::string Sz(const std::string& text) { return text + std::string(1, '\0'); }

// ------------------------------------------------------------ shortcuts

struct LinkInfo {
    bool loaded = false;
    std::string target, arguments, folder, icon;
    // From the file's header: the icon index, show command and hot key.
    int32_t iconIndex = -1, show = -1;
    WORD hotKey = 0;
};

static LinkInfo ReadLink(const std::string& path) {
    LinkInfo info;
    IShellLinkA* link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return info;
    IPersistFile* file;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        WCHAR wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
        if (SUCCEEDED(file->Load(wide, STGM_READ))) {
            char text[MAX_PATH * 2] = "";
            info.loaded = true;
            link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
            info.target = text;
            text[0] = 0;
            link->GetArguments(text, sizeof text);
            info.arguments = text;
            text[0] = 0;
            link->GetWorkingDirectory(text, sizeof text);
            info.folder = text;
            text[0] = 0;
            int index;
            link->GetIconLocation(text, sizeof text, &index);
            info.icon = text;
        }
        file->Release();
    }
    link->Release();
    std::string header = ReadFile(path);
    if (header.size() >= 0x42) {
        memcpy(&info.iconIndex, &header[0x38], 4);
        memcpy(&info.show, &header[0x3C], 4);
        memcpy(&info.hotKey, &header[0x40], 2);
    }
    return info;
}

static void ShortcutCases() {
    CoInitialize(nullptr);
    SetVariable("%ShortcutsGroup%", "Acme");
    CreateDirectoryA(installPath.c_str(), nullptr);
    WriteEmptyFile(installPath + "\\acme.exe");

    // Every field; the folders on the way are made and logged first.
    const std::string menu = base + "\\Menu", group = menu + "\\Acme", link = group + "\\Acme.lnk";
    const char* full =
        "%Base%\\Menu\\%ShortcutsGroup%\\Acme.lnk,%InstallPath%\\acme.exe,/new \"x y\",,"
        "%InstallPath%\\acme.ico,2,3,0x645";
    CHECK(CreateShortcut(full, nullptr, nullptr));
    CHECK_SAME(TakeLog(), ("a," + menu + " now\na," + group + " now\nh," + link + " now\n"));
    LinkInfo info = ReadLink(link);
    CHECK(info.loaded);
    CHECK_SAME(info.target, (installPath + "\\acme.exe"));
    CHECK_SAME(info.arguments, "/new \"x y\"");
    CHECK_SAME(info.folder, installPath);   // empty field: the installation folder
    CHECK_SAME(info.icon, (installPath + "\\acme.ico"));
    CHECK(info.iconIndex == 2);
    CHECK_SAME(std::to_string(info.show), "3");
    CHECK(info.hotKey == 0x645);

    // The same link again: it existed, so its line is not written now.
    CHECK(CreateShortcut(full, nullptr, nullptr));
    CHECK_SAME(TakeLog(), ("h," + link + "\n"));

    // Show command 0 leaves the shell's default; a trailing backslash of the
    // working folder goes; a missing target is no failure; no icon.
    const std::string plain = base + "\\Menu\\Plain.lnk";
    CHECK(CreateShortcut("%Base%\\Menu\\Plain.lnk,%Base%\\missing.exe,,%Base%\\Work\\,,,0", nullptr, nullptr));
    CHECK_SAME(TakeLog(), ("h," + plain + " now\n"));
    info = ReadLink(plain);
    CHECK(info.loaded);
    CHECK_SAME(info.folder, (base + "\\Work"));
    CHECK_SAME(std::to_string(info.show), "1");
    CHECK(info.hotKey == 0);
    CHECK_SAME(info.arguments, "");
    CHECK_SAME(info.icon, "");

    // Options switched off on the Start menu page: nothing made, nothing logged.
    g.createGroup = 0;
    CHECK(CreateShortcut("%Base%\\Menu\\%ShortcutsGroup%\\Off.lnk,%InstallPath%\\acme.exe", nullptr, nullptr));
    g.createGroup = 1;
    g.createDesktopShortcuts = 0;
    CHECK(CreateShortcut("%Base%\\Menu\\Off.lnk,<Desktop>\\acme.exe", nullptr, nullptr));
    g.createDesktopShortcuts = 1;
    CHECK(!Exists(group + "\\Off.lnk") && !Exists(menu + "\\Off.lnk"));
    CHECK_SAME(TakeLog(), "");

    // A shared link: a "g" line written now and a SharedDLLs count.
    const std::string shared = menu + "\\Shared.lnk";
    CHECK(CreateShortcut("%Base%\\Menu\\Shared.lnk,%InstallPath%\\acme.exe,,,,,,,1", nullptr, nullptr));
    CHECK_SAME(TakeLog(), ("g," + shared + " now\n"));
    CHECK(UpdateSharedDllCount(shared.c_str(), -1) == 0);

    // A link that cannot be saved (a folder has its name): asked, Yes goes
    // on, No stops; both clear noErrors and log nothing.
    CreateDirectoryA((base + "\\dir.lnk").c_str(), nullptr);
    g.noErrors = 1;
    CHECK(CreateShortcut("%Base%\\dir.lnk,%InstallPath%\\acme.exe", nullptr, nullptr));   // box: Yes
    CHECK(g.noErrors == 0);
    g.noErrors = 1;
    CHECK(!CreateShortcut("%Base%\\dir.lnk,%InstallPath%\\acme.exe", nullptr, nullptr));  // box: No
    CHECK(g.noErrors == 0);
    // A link path without a folder is a failed shortcut too.
    CHECK(CreateShortcut("Acme.lnk,%InstallPath%\\acme.exe", nullptr, nullptr));          // box: Yes
    // The link's folder cannot be made: the installation stops without a
    // shortcut question (the folder's own question has been asked).
    g.noErrors = 1;
    CHECK(!CreateShortcut("%Base%\\NoFolder\\A.lnk,%InstallPath%\\acme.exe", nullptr, nullptr));
    CHECK(g.noErrors == 0);
    CHECK_SAME(TakeLog(), "");
    CoUninitialize();
}

// ------------------------------------------------------------ registry

static const char kTestKey[] = "Software\\TwActs";

static void RegistryCases() {
    RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
    // Three new keys below an existing one: outermost first, each written now.
    CHECK(WriteRegistryRecord("1,\\Software\\TwActs\\A\\B\\,Text,,%InstallPath%", nullptr, nullptr));
    CHECK_SAME(TakeLog(),
                  "e,1,Software\\TwActs now\ne,1,Software\\TwActs\\A now\ne,1,Software\\TwActs\\A\\B now\n"
                  "c,1,Software\\TwActs\\A\\B,Text now\n");
    DWORD type = 0;
    CHECK(RegValue(HKEY_CURRENT_USER, "Software\\TwActs\\A\\B", "Text", &type) == Sz(installPath));
    CHECK(type == REG_SZ);

    // The same key again: its line is not written now; the root field of the
    // value line is copied as written, the key's in decimal.
    CHECK(WriteRegistryRecord("0x1,Software\\TwActs\\A\\B,Bin,3,0aFF1", nullptr, nullptr));
    CHECK_SAME(TakeLog(), "e,1,Software\\TwActs\\A\\B\nc,0x1,Software\\TwActs\\A\\B,Bin now\n");
    CHECK(RegValue(HKEY_CURRENT_USER, "Software\\TwActs\\A\\B", "Bin", &type) == std::string("\x0a\xff\x10", 3));
    CHECK(type == REG_BINARY);

    struct ValueCase {
        const char* record;
        const char* name;
        DWORD type;
        std::string data;
    };
    using namespace std::string_literals;
    const ValueCase values[] = {
        {"1,Software\\TwActs,Expand,2,%SystemRoot%\\x", "Expand", REG_EXPAND_SZ, "%SystemRoot%\\x\0"s},
        {"1,Software\\TwActs,Number,4,0x10", "Number", REG_DWORD, "\x10\0\0\0"s},
        {"1,Software\\TwActs,Zero,4", "Zero", REG_DWORD, "\0\0\0\0"s},
        {"1,Software\\TwActs,List,7,one|two", "List", REG_MULTI_SZ, "one\0two\0\0"s},
        {"1,Software\\TwActs,,0,default", "", REG_SZ, "default\0"s},
    };
    for (const ValueCase& v : values) {
        CHECK(WriteRegistryRecord(v.record, nullptr, nullptr));
        CHECK(RegValue(HKEY_CURRENT_USER, kTestKey, v.name, &type) == v.data);
        CHECK(type == v.type);
        CHECK_SAME(TakeLog(), ("e,1,Software\\TwActs\nc,1,Software\\TwActs," + std::string(v.name) +
                                          " now\n"));
    }
    // A value that was there already: its line is not written now.
    CHECK(WriteRegistryRecord("1,Software\\TwActs,List,7,three", nullptr, nullptr));
    CHECK_SAME(TakeLog(), "e,1,Software\\TwActs\nc,1,Software\\TwActs,List\n");
    CHECK(RegValue(HKEY_CURRENT_USER, kTestKey, "List") == "three\0\0"s);
    // So does one that was there with no data at all.
    HKEY key;
    RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_SET_VALUE, &key);
    RegSetValueExA(key, "Empty", 0, REG_BINARY, nullptr, 0);
    RegCloseKey(key);
    CHECK(WriteRegistryRecord("1,Software\\TwActs,Empty,3,01", nullptr, nullptr));
    CHECK_SAME(TakeLog(), "e,1,Software\\TwActs\nc,1,Software\\TwActs,Empty\n");

    // A type that is not written: nothing happens.
    CHECK(WriteRegistryRecord("1,Software\\TwActs\\Five,Odd,5,x", nullptr, nullptr));
    CHECK(!KeyExists(HKEY_CURRENT_USER, "Software\\TwActs\\Five"));
    CHECK_SAME(TakeLog(), "");

    // A key that cannot be made (no such root): asked, No stops.
    g.noErrors = 1;
    CHECK(!WriteRegistryRecord("9,Software\\TwActs,X,1,y", nullptr, nullptr));   // box: No
    CHECK(g.noErrors == 0);
    // A value that cannot be written (a name longer than a value name can
    // be): asked with the value's name, Yes goes on.
    g.noErrors = 1;
    std::string longName(17000, 'n');
    CHECK(WriteRegistryRecord(("1,Software\\TwActs," + longName + ",1,y").c_str(), nullptr, nullptr));  // box: Yes
    CHECK(g.noErrors == 0);
    CHECK_SAME(TakeLog(), "e,1,Software\\TwActs\n");
    RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
}

// ------------------------------------------------------------ INI files

static std::string IniValue(const std::string& file, const char* section, const char* key) {
    char value[256];
    GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, file.c_str());
    return value;
}

static void IniCases() {
    const std::string folder = base + "\\Ini", inner = folder + "\\New", file = inner + "\\a.ini";
    // A new file: its folders and the file itself are logged, written now.
    CHECK(WriteIniRecord("%Base%\\Ini\\New\\a.ini,Sec,Key,Val", nullptr, nullptr));
    CHECK_SAME(TakeLog(), ("a," + folder + " now\na," + inner + " now\nb," + file + " now\n"));
    CHECK_SAME(IniValue(file, "Sec", "Key"), "Val");
    // Appending, replacing with the flag "0", deleting a key, a section.
    CHECK(WriteIniRecord("%Base%\\Ini\\New\\a.ini,Sec,Key,+%ShortcutsGroup%,1", nullptr, nullptr));
    CHECK_SAME(IniValue(file, "Sec", "Key"), "Val+Acme");
    CHECK(WriteIniRecord("%Base%\\Ini\\New\\a.ini,Sec,Key,Other,0", nullptr, nullptr));
    CHECK_SAME(IniValue(file, "Sec", "Key"), "Other");
    CHECK(WriteIniRecord("%Base%\\Ini\\New\\a.ini,Sec,Gone,x", nullptr, nullptr));
    CHECK(WriteIniRecord("%Base%\\Ini\\New\\a.ini,Sec,Gone", nullptr, nullptr));
    CHECK_SAME(IniValue(file, "Sec", "Gone"), "<none>");
    CHECK_SAME(IniValue(file, "Sec", "Key"), "Other");
    CHECK(WriteIniRecord("%Base%\\Ini\\New\\a.ini,Sec2,K,V", nullptr, nullptr));
    CHECK(WriteIniRecord("%Base%\\Ini\\New\\a.ini,Sec2", nullptr, nullptr));
    CHECK_SAME(IniValue(file, "Sec2", "K"), "<none>");
    CHECK(ReadFile(file).find("Sec2") == std::string::npos);
    CHECK_SAME(TakeLog(), "");   // the file existed: no more lines

    // A bare file name is the Windows folder's, and logged with its path.
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string bare = std::string(windows) + "\\tw-acts.ini";
    DeleteFileA(bare.c_str());
    CHECK(WriteIniRecord("tw-acts.ini,S,K,V", nullptr, nullptr));
    CHECK_SAME(TakeLog(), ("b," + bare + " now\n"));
    CHECK_SAME(IniValue(bare, "S", "K"), "V");
    DeleteFileA(bare.c_str());

    // The file's folder cannot be made: the installation stops.
    g.noErrors = 1;
    CHECK(!WriteIniRecord("%Base%\\NoFolder\\b.ini,S,K,V", nullptr, nullptr));
    CHECK(g.noErrors == 0);
    CHECK(!Exists(base + "\\NoFolder"));
    CHECK_SAME(TakeLog(), "");
}

// ------------------------------------------------------------ associations

static void AssociationCases() {
    const char* keys[] = {".twa", "TwActs.Doc", ".twb", "TwActs.B", ".twc", "TwActs.C"};
    for (const char* key : keys) RegDeleteTreeA(HKEY_CLASSES_ROOT, key);
    g.noErrors = 1;
    CHECK(RegisterAssociation(".twa,TwActs.Doc,text/x-twa,TwActs document,A tip %Base%,"
                              "\"%InstallPath%\\acme.exe\" \"%1\",%InstallPath%\\acme.exe,0x10",
                              nullptr, nullptr));
    CHECK_SAME(TakeLog(), "e,0,.twa,1 now\ne,0,TwActs.Doc,1 now\n");
    DWORD type = 0;
    CHECK(RegValue(HKEY_CLASSES_ROOT, ".twa", "") == Sz("TwActs.Doc"));
    CHECK(RegValue(HKEY_CLASSES_ROOT, ".twa", "Content Type") == Sz("text/x-twa"));
    CHECK(RegValue(HKEY_CLASSES_ROOT, "TwActs.Doc", "") == Sz("TwActs document"));
    CHECK(RegValue(HKEY_CLASSES_ROOT, "TwActs.Doc", "InfoTip", &type) == Sz("A tip " + base));
    CHECK(type == REG_EXPAND_SZ);
    CHECK(RegValue(HKEY_CLASSES_ROOT, "TwActs.Doc\\shell\\open\\command", "") ==
          Sz("\"" + installPath + "\\acme.exe\" \"%1\""));
    CHECK(RegValue(HKEY_CLASSES_ROOT, "TwActs.Doc\\DefaultIcon", "") == Sz(installPath + "\\acme.exe,16"));

    // Only the extension's two values; both keys logged all the same.
    CHECK(RegisterAssociation(".twb,TwActs.B", nullptr, nullptr));
    CHECK_SAME(TakeLog(), "e,0,.twb,1 now\ne,0,TwActs.B,1 now\n");
    CHECK(RegValue(HKEY_CLASSES_ROOT, ".twb", "") == Sz("TwActs.B"));
    CHECK(RegValue(HKEY_CLASSES_ROOT, ".twb", "Content Type") == Sz(""));
    CHECK(!KeyExists(HKEY_CLASSES_ROOT, "TwActs.B"));

    // An empty class or extension would be the classes root itself: a failed
    // association, asked without clearing noErrors; Yes goes on, No stops.
    CHECK(RegisterAssociation(".twc,,text/plain", nullptr, nullptr));    // box: Yes
    CHECK(!RegisterAssociation(",TwActs.C,text/plain", nullptr, nullptr));  // box: No
    CHECK(g.noErrors == 1);
    CHECK(!KeyExists(HKEY_CLASSES_ROOT, ".twc") && !KeyExists(HKEY_CLASSES_ROOT, "TwActs.C"));
    CHECK(RegValue(HKEY_CLASSES_ROOT, "", "Content Type") == "<missing>");
    CHECK_SAME(TakeLog(), "");
    for (const char* key : keys) RegDeleteTreeA(HKEY_CLASSES_ROOT, key);
}

// ------------------------------------------------------------ shared counts

static void SharedCountCases() {
    const char* kShared = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
    const std::string path = base + "\\shared.dll";
    const char* p = path.c_str();
    CHECK(UpdateSharedDllCount(p, -1) == 0);
    CHECK(RegValue(HKEY_LOCAL_MACHINE, kShared, p) == "<missing>");
    CHECK(UpdateSharedDllCount(p, 1) == 1);
    DWORD type = 0;
    CHECK(RegValue(HKEY_LOCAL_MACHINE, kShared, p, &type) == std::string("\1\0\0\0", 4));
    CHECK(type == REG_DWORD);
    CHECK(UpdateSharedDllCount(p, 1) == 2);
    CHECK(UpdateSharedDllCount(p, -1) == 1);
    CHECK(UpdateSharedDllCount(p, -1) == 0);
    CHECK(RegValue(HKEY_LOCAL_MACHINE, kShared, p) == "<missing>");
    CHECK(KeyExists(HKEY_LOCAL_MACHINE, kShared));
    // A count another product left.
    DWORD five = 5;
    HKEY key;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, kShared, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    RegSetValueExA(key, p, 0, REG_DWORD, reinterpret_cast<BYTE*>(&five), 4);
    RegCloseKey(key);
    CHECK(UpdateSharedDllCount(p, 1) == 6);
    CHECK(RegValue(HKEY_LOCAL_MACHINE, kShared, p) == std::string("\6\0\0\0", 4));
    UpdateSharedDllCount(p, -6);
}

// ------------------------------------------------------------ DLL calls

typedef const char*(__cdecl* LastCallFn)();
typedef uintptr_t(__cdecl* LastStackFn)();
typedef int(__cdecl* OleFn)();

struct CallCase {
    const char* function;
    const char* first;
    const char* second;
    const char* errorValue;
    bool result;
    const char* call;   // what the function noted
};

// Every call goes through here, from the same depth of the same caller, so
// that each function sees the same stack when its caller's stack is kept.
static bool __attribute__((noinline)) Call(const std::string& dll, const CallCase& c) {
    return CallDllFunction(dll.c_str(), c.function, c.first, c.second, 0, c.errorValue, nullptr, nullptr);
}

static DWORD WINAPI DllCases(void*) {
    const std::string dll = base + "\\tw-calls.dll";
    HMODULE module = LoadLibraryA(dll.c_str());   // keeps the notes between calls
    CHECK(module != nullptr);
    if (!module) return 0;
    auto lastCall = reinterpret_cast<LastCallFn>(GetProcAddress(module, "LastCall"));
    auto lastStack = reinterpret_cast<LastStackFn>(GetProcAddress(module, "LastStack"));
    auto oleWas = reinterpret_cast<OleFn>(GetProcAddress(module, "OleWasInitialised"));

    const CallCase cases[] = {
        {"CdeclZero", "", "", "", true, "CdeclZero()"},
        {"CdeclOne", "a", "", "", true, "CdeclOne(a)"},
        {"CdeclTwo", "a", "b", "", true, "CdeclTwo(a,b)"},
        {"StdZero", "", "", "", true, "StdZero()"},
        {"StdOne", "a", "", "", true, "StdOne(a)"},
        {"StdTwo", "a", "b", "", true, "StdTwo(a,b)"},
        // No first argument: none at all, whatever the second says.
        {"CdeclZero", "", "b", "", true, "CdeclZero()"},
        // The registration entry points ignore their argument fields.
        {"DllRegisterServer", "x", "y", "", true, "DllRegisterServer()"},
        {"TLBRegister", "", "", "", true, "TLBRegister()"},
    };
    uintptr_t stack = 0;
    for (int round = 0; round < 3; ++round) {
        for (const CallCase& c : cases) {
            CHECK(Call(dll, c) == c.result);
            CHECK_SAME(lastCall(), c.call);
            if (!stack) stack = lastStack();
            if (lastStack() != stack) {
                CHECK(lastStack() == stack);
                printf("  %s: arguments at %#x, first call's at %#x\n", c.function, unsigned(lastStack()),
                       unsigned(stack));
            }
        }
    }
    // OLE was initialised around the registration call and ended after it.
    CHECK(oleWas() == 1);
    HRESULT ole = CoInitialize(nullptr);
    CHECK(ole == S_OK);
    if (SUCCEEDED(ole)) CoUninitialize();

    // Error values: the result compared, "error" or "succ" shown.
    const CallCase errors[] = {
        {"Echo", "7", "", "7", false, "Echo(7)"},     // box: error
        {"Echo", "1", "", "7", true, "Echo(1)"},      // box: succ
        {"Echo", "7", "", "", true, "Echo(7)"},       // no box
        {"Echo", "16", "", "0x10", false, "Echo(16)"},  // box: error
    };
    for (const CallCase& c : errors) {
        CHECK(Call(dll, c) == c.result);
        CHECK_SAME(lastCall(), c.call);
    }

    // Run-once: removed from the list after the call; a DLL or function that
    // is missing counts as done but keeps its record.
    TextList* list = TextListCreate(4);
    for (const char* r : {"r0", "r1", "r2"}) TextListAppend(list, r);
    int index = 1;
    CHECK(CallDllFunction(dll.c_str(), "StdZero", "", "", 1, "", &index, list));
    CHECK(index == 0 && TextListCount(list) == 2 && !strcmp(TextListGetAt(list, 1), "r2"));
    index = 1;
    CHECK(CallDllFunction(dll.c_str(), "StdZero", "", "", 0, "", &index, list));
    CHECK(index == 1 && TextListCount(list) == 2);
    CHECK(CallDllFunction(dll.c_str(), "NoSuchFunction", "", "", 1, "0", &index, list));
    CHECK(CallDllFunction((base + "\\missing.dll").c_str(), "StdZero", "", "", 1, "0", &index, list));
    CHECK(index == 1 && TextListCount(list) == 2);
    TextListDestroy(list);

    // A bare DLL name is looked for in the system folder only, never beside
    // the program; a full path loads that file.
    const std::string planted = base + "\\planted.txt", touched = base + "\\touched.txt";
    CHECK(CallDllFunction("tw-planted.dll", "Touch", planted.c_str(), "", 0, "", nullptr, nullptr));
    CHECK(!Exists(planted));
    CHECK(CallDllFunction((base + "\\tw-planted.dll").c_str(), "Touch", touched.c_str(), "", 0, "", nullptr,
                          nullptr));
    CHECK(Exists(touched));
    FreeLibrary(module);
    return 0;
}

// ------------------------------------------------------------ launches

// The value of "name=" in what the marker wrote.
static std::string Field(const std::string& text, const std::string& name) {
    size_t at = text.find(name + "=");
    if (at == std::string::npos) return "<none>";
    at += name.size() + 1;
    return text.substr(at, text.find('\n', at) - at);
}

static std::string WaitForFile(const std::string& path, int ms) {
    for (int waited = 0; !Exists(path) && waited < ms; waited += 50) Sleep(50);
    return ReadFile(path);
}

static void LaunchCases() {
    const std::string marker = base + "\\tw-marker.exe", work = base + "\\Work";
    CreateDirectoryA(work.c_str(), nullptr);
    char here[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, here);

    // Waiting: the marker sleeps before it writes, and is done on return.
    // One trailing backslash of the folder goes; show mode 1.
    const std::string first = base + "\\first.txt";
    LaunchProgram(marker.c_str(), ("\"" + first + "\" 700").c_str(), (work + "\\").c_str(), 1, 0, 1, nullptr,
                  nullptr);
    CHECK_SAME(ReadFile(first),
                  ("folder=" + work + "\nshow=7\nflags=0x41\ncommand=\"" + marker + "\" \"" + first + "\" 700\n"));

    // Not waiting: back at once, the program ends later. Show mode 2; no
    // folder: the program starts in this one's.
    const std::string second = base + "\\second.txt";
    DWORD start = GetTickCount();
    LaunchProgram(marker.c_str(), ("\"" + second + "\" 1500").c_str(), "", 0, 0, 2, nullptr, nullptr);
    CHECK(GetTickCount() - start < 1200);
    CHECK(!Exists(second));
    CHECK_SAME(WaitForFile(second, 15000),
                  ("folder=" + std::string(here) + "\nshow=3\nflags=0x41\ncommand=\"" + marker + "\" \"" +
                   second + "\" 1500\n"));
    const std::string third = base + "\\third.txt";
    LaunchProgram(marker.c_str(), ("\"" + third + "\"").c_str(), "", 1, 0, 0, nullptr, nullptr);
    CHECK_SAME(Field(ReadFile(third), "show"), "5");

    // Run-once records leave their list once run; a program that does not
    // start keeps its record.
    TextList* list = TextListCreate(4);
    for (const char* r : {"r0", "r1"}) TextListAppend(list, r);
    int index = 1;
    LaunchProgram((base + "\\missing.exe").c_str(), "", "", 1, 1, 0, &index, list);
    CHECK(index == 1 && TextListCount(list) == 2);
    LaunchProgram(marker.c_str(), ("\"" + base + "\\fourth.txt\"").c_str(), "", 1, 1, 0, &index, list);
    CHECK(index == 0 && TextListCount(list) == 1);

    // "open" (any case) goes through the shell, without waiting, in the
    // folder given; a file that cannot be opened shows nothing.
    index = 0;
    LaunchProgram("Open", marker.c_str(), (work + "\\").c_str(), 1, 1, 0, &index, list);
    CHECK(index == -1 && TextListCount(list) == 0);
    std::string opened = WaitForFile(base + "\\opened.txt", 15000);
    CHECK_SAME(Field(opened, "folder"), work);
    LaunchProgram("open", (base + "\\missing.txt").c_str(), "", 1, 0, 0, nullptr, nullptr);
    TextListDestroy(list);
}

// ------------------------------------------------------------ main

int main(int argc, char** argv) {
    if (argc < 2 || !freopen(argv[1], "w", stdout)) return 100;
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    *strrchr(self, '\\') = 0;
    base = self;
    installPath = base + "\\App";

    HeapStart();
    InitInstallerState();
    CHECK(CreateStateLists());
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    for (int i = 0; i < kFolderMacroCount; ++i)
        TextListAppend(g.folderMacroValues, i == kMacroWindows / 2 ? windows : "");
    SetVariable("%InstallPath%", installPath.c_str());
    SetVariable("%Base%", base.c_str());
    g.setupCaption = const_cast<char*>("Acme Setup");
    g.createGroup = g.createDesktopShortcuts = g.createQuickLaunchShortcuts = 1;
    TextList* errors = TextTable(g.currentLanguage, kErrorGroup);
    TextListSetAt(errors, 24, "Error creating a registry key '%s'.  \n%sContinue?");
    TextListSetAt(errors, 25, "Error creating a registry value '%s' in the key '%s'.  \n%sContinue?");
    TextListSetAt(errors, 27, "Error creating shortcut '%s'.  \nContinue?");
    TextListSetAt(errors, 30, "Error creating the association for '%s'. Continue?");

    ShortcutCases();
    RegistryCases();
    IniCases();
    AssociationCases();
    SharedCountCases();
    // On a thread of their own, which has not initialised OLE.
    HANDLE thread = CreateThread(nullptr, 0, DllCases, nullptr, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    LaunchCases();

    printf("%d passed, %d failed\n", checksPassed, checksFailed);
    fflush(stdout);
    return checksFailed;
}
