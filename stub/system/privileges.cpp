#include <windows.h>
#include <shellapi.h>
#include "heap.h"
#include "privileges.h"
#include "probes.h"

// The built-in Administrators alias: authority 5 (NT), sub-authorities 32 and 544.
static const BYTE kAdministratorsSid[] = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0};

bool IsAdministrator(bool* administrator) {
    *administrator = false;
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    DWORD size = 0;
    TOKEN_GROUPS* groups = nullptr;
    bool ok = (GetTokenInformation(token, TokenGroups, nullptr, 0, &size) ||
               GetLastError() == ERROR_INSUFFICIENT_BUFFER) &&
              (groups = static_cast<TOKEN_GROUPS*>(MemAllocate(size))) != nullptr &&
              GetTokenInformation(token, TokenGroups, groups, size, &size);
    for (DWORD i = 0; ok && i < groups->GroupCount; ++i)
        if (EqualSid(groups->Groups[i].Sid, PSID(kAdministratorsSid)) && (groups->Groups[i].Attributes & SE_GROUP_ENABLED))
            *administrator = true;
    MemRelease(groups);
    CloseHandle(token);
    return ok;
}

bool EnableShutdownPrivilege() {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    TOKEN_PRIVILEGES privileges;
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool ok = LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid) &&
              (AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr), GetLastError() == 0);
    CloseHandle(token);
    return ok;
}

// The shutdown program is started from the system folder by its full path, so
// that a program of that name beside the setup is never run in its place.
bool StartShutdownProgram() {
    char path[MAX_PATH + 16];
    UINT n = GetSystemDirectoryA(path, MAX_PATH);
    if (!n || n >= MAX_PATH) return false;
    lstrcpyA(path + n, "\\shutdown.exe");
    return uintptr_t(ShellExecuteA(nullptr, nullptr, path, "-r -t 00", nullptr, SW_SHOW)) > 32;
}

bool RestartComputer(bool force) {
    if (IsWindowsNT() && !EnableShutdownPrivilege()) return false;
    // Major reason "application", minor reason "installation".
    if (ExitWindowsEx(EWX_REBOOT | (force ? EWX_FORCE : 0), 0x40002)) return true;
    return StartShutdownProgram();
}
