// A DLL planted beside a program under the name of a system library. When a
// process loads it, it leaves a marker file "<its own name>.loaded" (lower
// case) holding
// the path of that process, in the folder named by TW_PLANT_MARKERS or else
// beside itself. It also carries the version.dll functions a program may
// import, so that a static import of version.dll resolves to it.
#include <windows.h>
#include <string.h>

static void LeaveMarker(HINSTANCE self) {
    char dll[MAX_PATH], folder[MAX_PATH], marker[MAX_PATH * 2], exe[MAX_PATH];
    if (!GetModuleFileNameA(self, dll, MAX_PATH)) return;
    CharLowerA(dll);  // the loader may keep the case of an import table
    const char* name = strrchr(dll, '\\');
    name = name ? name + 1 : dll;
    DWORD n = GetEnvironmentVariableA("TW_PLANT_MARKERS", folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        lstrcpynA(folder, dll, int(name - dll));
        folder[name - dll - 1] = 0;
    }
    wsprintfA(marker, "%s\\%s.loaded", folder, name);
    HANDLE f = CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD len = GetModuleFileNameA(nullptr, exe, MAX_PATH), written;
    WriteFile(f, exe, len, &written, nullptr);
    CloseHandle(f);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) LeaveMarker(self);
    return TRUE;
}

// Stand-ins for version.dll: they fail like a missing resource would.
extern "C" {
__declspec(dllexport) DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR, LPDWORD handle) {
    if (handle) *handle = 0;
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
}
__declspec(dllexport) DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR, LPDWORD handle) {
    if (handle) *handle = 0;
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
}
__declspec(dllexport) BOOL WINAPI GetFileVersionInfoA(LPCSTR, DWORD, DWORD, LPVOID) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
}
__declspec(dllexport) BOOL WINAPI GetFileVersionInfoW(LPCWSTR, DWORD, DWORD, LPVOID) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
}
__declspec(dllexport) BOOL WINAPI VerQueryValueA(LPCVOID, LPCSTR, LPVOID*, PUINT) { return FALSE; }
__declspec(dllexport) BOOL WINAPI VerQueryValueW(LPCVOID, LPCWSTR, LPVOID*, PUINT) { return FALSE; }
}
