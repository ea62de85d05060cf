// Checks of the stub's Windows-side utilities: paths, access, versions.
#include <windows.h>
#include <string.h>
#include "access.h"
#include "check.h"
#include "files.h"
#include "heap.h"
#include "libraries.h"
#include "messages.h"
#include "state.h"

// Runs the stub's Windows helpers against the live system drive: whether a path exists and its
// deepest existing ancestor, file version reading, an access check with a thread token, and the
// folder and error-text helpers. main must start the heap and installer state and put an
// impersonation token into g.threadToken before the groups run, since AccessCases reads it. The
// pass and fail counts defined here are printed at the end, and any failure makes the exit code 1.
int checksPassed, checksFailed;

static void PathExistsCases() {
    CHECK(PathExists("C:"));
    CHECK(PathExists("C:\\"));
    CHECK(PathExists("C:\\."));
    CHECK(PathExists("C:\\windows\\"));
    CHECK(PathExists("C:\\windows"));
    // Clearing the error first means the code checked below can only come from the PathExists
    // call.
    SetLastError(0);
    CHECK(!PathExists("C:\\windows\\no-such-file.txt"));
    CHECK(GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND);
    SetLastError(0);
    CHECK(!PathExists("C:\\no-such-folder\\deeper\\file.txt"));
    CHECK(GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND);
}

static void ExistingPrefixCases() {
    char* prefix = nullptr;
    CHECK(ExistingPrefix("C:\\windows\\no-such\\deeper", &prefix) == 0);
    CHECK_EQ_TEXT(prefix, "C:\\windows");
    MemRelease(prefix);
    // A bare drive yields its root with a trailing backslash, while a deeper prefix such as
    // C:\windows comes back without one.
    CHECK(ExistingPrefix("C:", &prefix) == 0);
    CHECK_EQ_TEXT(prefix, "C:\\");
    MemRelease(prefix);
    CHECK(ExistingPrefix("C:\\no-such-a\\no-such-b", &prefix) == 0);
    CHECK_EQ_TEXT(prefix, "C:\\");
    MemRelease(prefix);
    // Q: is not mapped in a test prefix.
    CHECK(ExistingPrefix("Q:\\nothing\\here", &prefix) != 0);
    CHECK(prefix == nullptr);
}

static void VersionCases(const char* self) {
    // Both outputs start nonzero so the check after the first failing call shows that
    // ReadFileVersion writes zeros on failure.
    uint32_t ms = 1, ls = 1;
    CHECK(ReadFileVersion(self, true, &ms, &ls));
    CHECK(ms == 0x00010002 && ls == 0x00030004);
    CHECK(ReadFileVersion(self, false, &ms, &ls));
    CHECK(ms == 0x00010002 && ls == 0x00030004);
    // A file without a version resource, and one that is no program at all.
    char text[MAX_PATH];
    GetTempPathA(MAX_PATH, text);
    strcat(text, "twk-version-test.txt");
    HANDLE f = CreateFileA(text, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written;
    WriteFile(f, "hello", 5, &written, nullptr);
    CloseHandle(f);
    CHECK(!ReadFileVersion(text, false, &ms, &ls));
    CHECK(ms == 0 && ls == 0);
    CHECK(!ReadFileVersion(text, true, &ms, &ls));
    DeleteFileA(text);
    CHECK(!ReadFileVersion("C:\\no-such-file.dll", false, &ms, &ls));
}

static void AccessCases(const char* self) {
    int granted = 0;
    CHECK(CheckAccess(g.threadToken, self, kAccessFile, GENERIC_READ, &granted) == 0);
    CHECK(granted == 1);
    CHECK(CheckAccess(g.threadToken, "C:\\no-such-folder\\file", kAccessFile, GENERIC_READ, &granted) != 0);
}

static void TextCases() {
    const char* text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    size_t n = strlen(text);
    CHECK(n > 2 && text[n - 1] == '\n');
    char* temp = GetTempFolder();
    CHECK(temp && temp[0] && temp[strlen(temp) - 1] != '\\');
    MemRelease(temp);
    char* folder = GetModuleFolder();
    char* path = GetModulePath();
    // The module folder must be the start of the module path, followed directly by a backslash.
    CHECK(folder && path && strncmp(folder, path, strlen(folder)) == 0 && path[strlen(folder)] == '\\');
    MemRelease(folder);
    MemRelease(path);
}

int main() {
    HeapStart();
    InitInstallerState();
    CHECK(LoadSecurityApi());
    // Impersonating self gives the thread its own token to open; if either step fails, the check
    // after this block records the missing token.
    if (ImpersonateSelf(SecurityImpersonation)) {
        HANDLE token;
        if (OpenThreadToken(GetCurrentThread(), TOKEN_ALL_ACCESS, TRUE, &token)) g.threadToken = token;
    }
    CHECK(g.threadToken != nullptr);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    PathExistsCases();
    ExistingPrefixCases();
    VersionCases(self);
    AccessCases(self);
    TextCases();
    printf("%d passed, %d failed\n", checksPassed, checksFailed);
    return checksFailed ? 1 : 0;
}
