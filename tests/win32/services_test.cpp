// Checks of the system services under Wine: registry access, file probes,
// folder macros, module versions and probes, privileges and restart.
//
//   stub-services-checks.exe            every check; prints failures and a count
//   stub-services-checks.exe probes     what the probes measure, one name=value a line
//   stub-services-checks.exe folders    every folder macro: number|macro|value|exists
//   stub-services-checks.exe privilege  enables the shutdown privilege, reports it
//   stub-services-checks.exe fallback   starts the system's shutdown program
//   stub-services-checks.exe restart    RestartComputer(false), then waits for the
//                                       session to end (a disposable prefix only)
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include "check.h"
#include "files.h"
#include "folders.h"
#include "heap.h"
#include "libraries.h"
#include "privileges.h"
#include "probes.h"
#include "registry.h"
#include "state.h"
#include "textlist.h"

int checksPassed, checksFailed;

static const char kTestKey[] = "Software\\TarnwickChecks";

static bool KeyExists(HKEY root, const char* path) {
    HKEY key;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key)) return false;
    RegCloseKey(key);
    return true;
}

static uint32_t PutText(const char* path, const char* value, const char* text) {
    return WriteRegistryValue(kRootCurrentUser, path, value, REG_SZ, text, uint32_t(strlen(text) + 1));
}

static void RegistryCases() {
    DeleteRegistryKey(kRootCurrentUser, kTestKey, true);

    // Writing creates the whole path; a leading backslash is skipped.
    CHECK(PutText("\\Software\\TarnwickChecks\\a\\b", "text", "hello") == 0);
    uint32_t type = 0;
    char* data = ReadRegistryString(kRootCurrentUser, "\\Software\\TarnwickChecks\\a\\b", "text", &type);
    CHECK_EQ_TEXT(data, "hello");
    CHECK(type == REG_SZ);
    MemRelease(data);
    DWORD number = 0x12345678;
    CHECK(WriteRegistryValue(kRootCurrentUser, "Software\\TarnwickChecks\\a\\b", "number", REG_DWORD, &number, 4) == 0);
    data = ReadRegistryString(kRootCurrentUser, "Software\\TarnwickChecks\\a\\b", "number", &type);
    CHECK(data && type == REG_DWORD && !memcmp(data, &number, 4));
    MemRelease(data);
    // An empty value, a missing value and a missing key read as nothing.
    CHECK(WriteRegistryValue(kRootCurrentUser, "Software\\TarnwickChecks\\a\\b", "empty", REG_BINARY, "", 0) == 0);
    CHECK(ReadRegistryString(kRootCurrentUser, "Software\\TarnwickChecks\\a\\b", "empty") == nullptr);
    CHECK(ReadRegistryString(kRootCurrentUser, "Software\\TarnwickChecks\\a\\b", "missing") == nullptr);
    CHECK(ReadRegistryString(kRootCurrentUser, "Software\\TarnwickChecks\\none", "text") == nullptr);
    // The default value of a key.
    CHECK(PutText("Software\\TarnwickChecks\\a", nullptr, "default") == 0);
    data = ReadRegistryString(kRootCurrentUser, "Software\\TarnwickChecks\\a", nullptr);
    CHECK_EQ_TEXT(data, "default");
    MemRelease(data);
    // Two leading backslashes are one too many for everything but key deletion.
    CHECK(ReadRegistryString(kRootCurrentUser, "\\\\Software\\TarnwickChecks\\a\\b", "text") == nullptr);
    CHECK(DeleteRegistryValue(kRootCurrentUser, "\\\\Software\\TarnwickChecks\\a\\b", "text", false) != 0);
    // A root that is not open fails with the system's error.
    CHECK(WriteRegistryValue(RegistryKey(0x12345), "Software", "x", REG_SZ, "x", 2) != 0);

    // Deleting values: the value goes, a second time gives "not found".
    CHECK(DeleteRegistryValue(kRootCurrentUser, "Software\\TarnwickChecks\\a\\b", "number", false) == 0);
    CHECK(DeleteRegistryValue(kRootCurrentUser, "Software\\TarnwickChecks\\a\\b", "number", false) == ERROR_FILE_NOT_FOUND);
    CHECK(DeleteRegistryValue(kRootCurrentUser, "Software\\TarnwickChecks\\nokey", "x", false) == ERROR_FILE_NOT_FOUND);
    // With delete-empty-key: values left keep the key; the last value takes it along.
    CHECK(DeleteRegistryValue(kRootCurrentUser, "\\Software\\TarnwickChecks\\a\\b", "text", true) == 0);
    CHECK(KeyExists(HKEY_CURRENT_USER, "Software\\TarnwickChecks\\a\\b"));
    CHECK(DeleteRegistryValue(kRootCurrentUser, "Software\\TarnwickChecks\\a\\b", "empty", true) == 0);
    CHECK(!KeyExists(HKEY_CURRENT_USER, "Software\\TarnwickChecks\\a\\b"));
    // A key that keeps a subkey stays; the result is that of the query (0).
    CHECK(PutText("Software\\TarnwickChecks\\p", "v", "1") == 0);
    CHECK(PutText("Software\\TarnwickChecks\\p\\child", "v", "1") == 0);
    CHECK(DeleteRegistryValue(kRootCurrentUser, "Software\\TarnwickChecks\\p", "v", true) == 0);
    CHECK(KeyExists(HKEY_CURRENT_USER, "Software\\TarnwickChecks\\p\\child"));
    // A missing value with delete-empty-key still deletes an empty key.
    CHECK(PutText("Software\\TarnwickChecks\\q", "v", "1") == 0);
    CHECK(DeleteRegistryValue(kRootCurrentUser, "Software\\TarnwickChecks\\q", "v", false) == 0);
    CHECK(DeleteRegistryValue(kRootCurrentUser, "Software\\TarnwickChecks\\q", "v", true) == 0);
    CHECK(!KeyExists(HKEY_CURRENT_USER, "Software\\TarnwickChecks\\q"));

    // Deleting keys without recursion: only an empty key goes.
    CHECK(PutText("Software\\TarnwickChecks\\k", "v", "1") == 0);
    CHECK(DeleteRegistryKey(kRootCurrentUser, "Software\\TarnwickChecks\\k", false) == 0);
    CHECK(KeyExists(HKEY_CURRENT_USER, "Software\\TarnwickChecks\\k"));
    CHECK(DeleteRegistryValue(kRootCurrentUser, "Software\\TarnwickChecks\\k", "v", false) == 0);
    CHECK(PutText("Software\\TarnwickChecks\\k\\sub", "v", "1") == 0);
    CHECK(DeleteRegistryKey(kRootCurrentUser, "Software\\TarnwickChecks\\k", false) == 0);
    CHECK(KeyExists(HKEY_CURRENT_USER, "Software\\TarnwickChecks\\k\\sub"));
    CHECK(DeleteRegistryValue(kRootCurrentUser, "Software\\TarnwickChecks\\k\\sub", "v", false) == 0);
    CHECK(DeleteRegistryKey(kRootCurrentUser, "\\\\Software\\TarnwickChecks\\k\\sub", false) == 0);
    CHECK(!KeyExists(HKEY_CURRENT_USER, "Software\\TarnwickChecks\\k\\sub"));
    CHECK(DeleteRegistryKey(kRootCurrentUser, "Software\\TarnwickChecks\\k", false) == 0);
    CHECK(!KeyExists(HKEY_CURRENT_USER, "Software\\TarnwickChecks\\k"));
    CHECK(DeleteRegistryKey(kRootCurrentUser, "Software\\TarnwickChecks\\k", false) == ERROR_FILE_NOT_FOUND);
    CHECK(DeleteRegistryKey(kRootCurrentUser, "Software\\TarnwickChecks\\k", true) == ERROR_FILE_NOT_FOUND);

    // Recursive deletion: the second subkey has the longer name; deeper keys and values go too.
    const char* tree[] = {"r\\s", "r\\second-and-longer\\deeper\\deepest", "r\\second-and-longer\\x", "r\\t"};
    for (const char* sub : tree) {
        char path[200];
        wsprintfA(path, "%s\\%s", kTestKey, sub);
        CHECK(PutText(path, "v", sub) == 0);
        CHECK(PutText(path, nullptr, "default") == 0);
    }
    CHECK(PutText("Software\\TarnwickChecks\\r", "top", "1") == 0);
    CHECK(DeleteRegistryKey(kRootCurrentUser, "Software\\TarnwickChecks\\r", true) == 0);
    CHECK(!KeyExists(HKEY_CURRENT_USER, "Software\\TarnwickChecks\\r"));
    CHECK(KeyExists(HKEY_CURRENT_USER, kTestKey));

    CHECK(DeleteRegistryKey(kRootCurrentUser, kTestKey, true) == 0);
    CHECK(!KeyExists(HKEY_CURRENT_USER, kTestKey));
}

static void MakeFile(const char* path, DWORD attributes) {
    HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written;
    WriteFile(f, "x", 1, &written, nullptr);
    CloseHandle(f);
    if (attributes) SetFileAttributesA(path, attributes);
}

static void FileCases() {
    char root[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, root);
    strcat(root, "twk-files-check");
    DeleteFolderTree(root);
    CHECK(CreateDirectoryA(root, nullptr));
    CHECK(IsFolderEmpty(root, true) && IsFolderEmpty(root, false));
    wsprintfA(path, "%s\\", root);
    CHECK(IsFolderEmpty(path, true));
    // Only files: empty unless files count.
    wsprintfA(path, "%s\\file.txt", root);
    MakeFile(path, FILE_ATTRIBUTE_READONLY);
    CHECK(IsFolderEmpty(root, false));
    CHECK(!IsFolderEmpty(root, true));
    wsprintfA(path, "%s\\", root);
    CHECK(!IsFolderEmpty(path, true));
    // A subfolder counts either way.
    wsprintfA(path, "%s\\sub", root);
    CHECK(CreateDirectoryA(path, nullptr));
    CHECK(!IsFolderEmpty(root, false));
    wsprintfA(path, "%s\\sub\\deeper", root);
    CHECK(CreateDirectoryA(path, nullptr));
    wsprintfA(path, "%s\\sub\\deeper\\locked.txt", root);
    MakeFile(path, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    wsprintfA(path, "%s\\sub\\deeper", root);
    SetFileAttributesA(path, FILE_ATTRIBUTE_READONLY);
    // A folder that cannot be listed counts as empty.
    wsprintfA(path, "%s\\no-such-folder", root);
    CHECK(IsFolderEmpty(path, true));

    // Read-only files and folders, nested, all go.
    CHECK(DeleteFolderTree(root) != 0);
    SetLastError(0);
    CHECK(!PathExists(root));
    CHECK(GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND);
    CHECK(DeleteFolderTree(root) == 0);
}

static void FolderCases() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    temp[strlen(temp) - 1] = 0;
    CHECK_EQ_TEXT(ResolveFolderMacro(kMacroTemp), temp);
    CHECK_EQ_TEXT(ResolveFolderMacro(70), temp);
    CHECK_EQ_TEXT(ResolveFolderMacro(200), temp);
    CHECK_EQ_TEXT(ResolveFolderMacro(-2), temp);
    char windows[MAX_PATH], system[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    GetSystemDirectoryA(system, MAX_PATH);
    CHECK_EQ_TEXT(ResolveFolderMacro(kMacroWindows), windows);
    CHECK_EQ_TEXT(ResolveFolderMacro(44), system);
    // The start-up list holds every macro in table order.
    g.folderMacroValues = TextListCreate(5);
    ResolveFolderMacros();
    CHECK(TextListCount(g.folderMacroValues) == kFolderMacroCount);
    for (int i = 0; i < kFolderMacroCount; ++i) {
        const char* value = ResolveFolderMacro(2 * i);
        if (strcmp(TextListGetAt(g.folderMacroValues, i), value))
            printf("FAILED: %s is %s at start-up but %s later\n", kFolderMacroNames[i],
                   TextListGetAt(g.folderMacroValues, i), value), ++checksFailed;
        if (value[0] == 0 || value[strlen(value) - 1] == '\\')
            printf("FAILED: %s resolves to \"%s\"\n", kFolderMacroNames[i], value), ++checksFailed;
    }
    TextListDestroy(g.folderMacroValues);
    // The shell folder of the desktop.
    char buffer[kTextBufferSize];
    CHECK(GetShellFolderPath(buffer, 16) && PathExists(buffer));
    CHECK(!GetShellFolderPath(buffer, 0x7E) && buffer[0] == 0);
}

static void VersionCases(const char* self, const char* folder) {
    uint32_t ms = 1, ls = 1;
    // A program: its version resource, with or without the type check.
    CHECK(GetModuleVersion(self, &ms, &ls, true) && ms == 0x00010002 && ls == 0x00030004);
    CHECK(GetModuleVersion(self, &ms, &ls, false) && ms == 0x00010002 && ls == 0x00030004);
    CHECK(!GetModuleVersion("C:\\no-such-file.dll", &ms, &ls, true) && ms == 0 && ls == 0);
    // A library that answers DllGetVersion: major.minor and build, no revision.
    char path[MAX_PATH];
    GetSystemDirectoryA(path, MAX_PATH);
    strcat(path, "\\COMCTL32.DLL");
    HMODULE module = LoadLibraryA(path);
    typedef HRESULT(CALLBACK * GetVersionFn)(DWORD*);
    GetVersionFn getVersion = reinterpret_cast<GetVersionFn>(GetProcAddress(module, "DllGetVersion"));
    DWORD info[5] = {20};
    CHECK(getVersion && SUCCEEDED(getVersion(info)));
    CHECK(GetModuleVersion(path, &ms, &ls, false));
    CHECK(ms == (info[1] << 16 | info[2]) && ls == info[3] << 16);
    // With the type check a library is never read: the system classifies
    // only programs, not libraries, as Windows executables.
    CHECK(!GetModuleVersion(path, &ms, &ls, true));
    printf("comctl32 DllGetVersion %lu.%lu.%lu\n", info[1], info[2], info[3]);
    FreeLibrary(module);

    // The Access probe: no Access, then the stand-in program with the version of Access XP.
    const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MSACCESS.EXE";
    DeleteRegistryKey(kRootLocalMachine, key, true);
    CHECK(GetAccessVersion() == 0);
    wsprintfA(path, "%s\\tw-fake-msaccess.exe", folder);
    CHECK(WriteRegistryValue(kRootLocalMachine, key, nullptr, REG_SZ, path, uint32_t(strlen(path) + 1)) == 0);
    CHECK(GetAccessVersion() == 7);
    CHECK_EQ_TEXT(ResolveFolderMacro(26), path);
    // An Access program whose version is not in the table.
    CHECK(WriteRegistryValue(kRootLocalMachine, key, nullptr, REG_SZ, self, uint32_t(strlen(self) + 1)) == 0);
    CHECK(GetAccessVersion() == 0);
    CHECK(DeleteRegistryKey(kRootLocalMachine, key, true) == 0);
}

static void PrintProbes() {
    OSVERSIONINFOA info = {sizeof info};
    GetVersionExA(&info);
    printf("platform=%lu\nmajor=%lu\nminor=%lu\nservicepack=%s\n", info.dwPlatformId, info.dwMajorVersion,
           info.dwMinorVersion, info.szCSDVersion);
    MeasureSystem();
    printf("windowsVersion=%d\nisWindowsNT=%d\nisWindows95=%d\n", g.windowsVersion, IsWindowsNT(), IsWindows95());
    printf("ieVersion=%d\ndirectXVersion=0x%03x\naccessVersion=%d\nisAdministrator=%d\n", g.ieVersion,
           g.directXVersion, g.accessVersion, g.isAdministrator);
    BOOL wow64 = FALSE;
    typedef BOOL(WINAPI * IsWow64Fn)(HANDLE, PBOOL);
    IsWow64Fn isWow64 = reinterpret_cast<IsWow64Fn>(GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "IsWow64Process"));
    if (isWow64) isWow64(GetCurrentProcess(), &wow64);
    printf("wow64=%d\n", wow64);
}

static void PrintFolders() {
    for (int i = 0; i < kFolderMacroCount; ++i) {
        const char* value = ResolveFolderMacro(2 * i);
        printf("%d|%s|%s|%d\n", 2 * i, kFolderMacroNames[i], value, PathExists(value) ? 1 : 0);
    }
}

static bool ShutdownPrivilegeEnabled() {
    HANDLE token;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    char buffer[4096];
    DWORD size;
    LUID luid;
    LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &luid);
    bool enabled = false;
    if (GetTokenInformation(token, TokenPrivileges, buffer, sizeof buffer, &size)) {
        TOKEN_PRIVILEGES* list = reinterpret_cast<TOKEN_PRIVILEGES*>(buffer);
        for (DWORD i = 0; i < list->PrivilegeCount; ++i)
            if (!memcmp(&list->Privileges[i].Luid, &luid, sizeof luid))
                enabled = (list->Privileges[i].Attributes & SE_PRIVILEGE_ENABLED) != 0;
    }
    CloseHandle(token);
    return enabled;
}

static LRESULT CALLBACK SessionWindow(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_QUERYENDSESSION) {
        printf("query-end-session\n");
        fflush(stdout);
        return TRUE;
    }
    if (message == WM_ENDSESSION) {
        printf("end-session %d\n", int(w));
        fflush(stdout);
        ExitProcess(0);
    }
    return DefWindowProcA(window, message, w, l);
}

static int Restart() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = SessionWindow;
    windowClass.lpszClassName = "TarnwickRestartCheck";
    RegisterClassA(&windowClass);
    CreateWindowA("TarnwickRestartCheck", "restart check", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    bool restarted = RestartComputer(false);
    printf("restart=%d privilege=%d\n", restarted, ShutdownPrivilegeEnabled());
    fflush(stdout);
    DWORD end = GetTickCount() + 20000;
    MSG message;
    while (GetTickCount() < end) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(20);
    }
    printf("no end of session\n");
    return 1;
}

int main(int argc, char** argv) {
    HeapStart();
    InitInstallerState();
    if (!LoadShellFolderApi() || !LoadSecurityApi()) {
        printf("FAILED: libraries\n");
        return 1;
    }
    const char* mode = argc > 1 ? argv[1] : "";
    if (!strcmp(mode, "probes")) return PrintProbes(), 0;
    if (!strcmp(mode, "folders")) return PrintFolders(), 0;
    if (!strcmp(mode, "privilege")) {
        bool before = ShutdownPrivilegeEnabled();
        bool ok = EnableShutdownPrivilege();
        printf("before=%d enabled=%d after=%d\n", before, ok, ShutdownPrivilegeEnabled());
        return 0;
    }
    if (!strcmp(mode, "fallback")) {
        printf("started=%d\n", StartShutdownProgram());
        fflush(stdout);
        Sleep(3000);   // the shutdown program reports what it was given
        return 0;
    }
    if (!strcmp(mode, "restart")) return Restart();

    char self[MAX_PATH], folder[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    strcpy(folder, self);
    *strrchr(folder, '\\') = 0;
    RegistryCases();
    FileCases();
    FolderCases();
    VersionCases(self, folder);
    printf("%d passed, %d failed\n", checksPassed, checksFailed);
    return checksFailed ? 1 : 0;
}
