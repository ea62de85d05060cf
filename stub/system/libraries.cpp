/*
 * Loads system DLLs from the system folder and binds their entry points into global tables. Each
 * Load function reports true only when every required entry is found. Otherwise it unloads the
 * module and clears the table, so a non-null module means a complete set. A second Load call
 * returns at once while the module is held.
 */
#include "libraries.h"
#include "probes.h"

FARPROC listApi[kListApiCount];
ShellFolderApi shellFolderApi;
SecurityApi securityApi;

void HardenLibrarySearch() {
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    typedef BOOL(WINAPI * SetDefaultDirsFn)(DWORD);
    typedef BOOL(WINAPI * SetDllDirectoryFn)(LPCSTR);
    auto setDefault = reinterpret_cast<SetDefaultDirsFn>(GetProcAddress(kernel, "SetDefaultDllDirectories"));
    // LOAD_LIBRARY_SEARCH_SYSTEM32
    if (setDefault && setDefault(0x800)) return;
    auto setDirectory = reinterpret_cast<SetDllDirectoryFn>(GetProcAddress(kernel, "SetDllDirectoryA"));
    // An empty string removes the current folder from the DLL search order.
    if (setDirectory) setDirectory("");
}

HMODULE LoadSystemLibrary(const char* name) {
    // LoadLibraryA by bare name returns the module already mapped and adds a reference, so the
    // later FreeLibrary stays balanced.
    if (GetModuleHandleA(name)) return LoadLibraryA(name);
    char path[MAX_PATH + 16];
    UINT n = GetSystemDirectoryA(path, MAX_PATH);
    // GetSystemDirectoryA returns the needed size when the buffer is too small, so n >= MAX_PATH
    // means the path did not fit.
    if (!n || n >= MAX_PATH) return nullptr;
    path[n] = '\\';
    // At most 14 characters of the name are copied; the 16 spare bytes hold the backslash, the
    // name and its terminator.
    lstrcpynA(path + n + 1, name, 15);
    return LoadLibraryA(path);
}

static HMODULE listModule;

bool LoadListApi() {
    // A held module means every slot was filled by an earlier call.
    if (listModule) return true;
    static const unsigned short kOrdinals[kListApiCount] = {
        328, 340, 331, 329, 334, 335, 330, 332, 336, 337, 339, 338, 333,
        320, 321, 324, 325, 322, 323, 326, 327};
    listModule = LoadSystemLibrary("COMCTL32.DLL");
    if (listModule) {
        int i = 0;
        for (; i < kListApiCount; ++i) {
            listApi[i] = GetProcAddress(listModule, MAKEINTRESOURCEA(kOrdinals[i]));
            // The first missing ordinal stops the loop, leaving i below the count.
            if (!listApi[i]) break;
        }
        if (i == kListApiCount) return true;
    }
    UnloadListApi();
    return false;
}

void UnloadListApi() {
    if (listModule) FreeLibrary(listModule);
    listModule = nullptr;
    // Clears every slot so no pointer into a freed module survives.
    for (FARPROC& f : listApi) f = nullptr;
}

// Looks up entry points, given by name or (below 0x10000) by ordinal, into
// consecutive slots after a module handle.
static HMODULE LoadEntryPoints(const char* library, FARPROC* slots, const char* const* names, int count) {
    HMODULE module = LoadSystemLibrary(library);
    if (module)
        for (int i = 0; i < count; ++i) slots[i] = GetProcAddress(module, names[i]);
    return module;
}

bool LoadShellFolderApi() {
    if (shellFolderApi.module) return true;
    static const char* const kNames[] = {
        "SHGetFolderLocation", "SHGetSpecialFolderPathA", "SHGetSpecialFolderLocation",
        "SHGetPathFromIDList", MAKEINTRESOURCEA(155), MAKEINTRESOURCEA(152)};
    shellFolderApi.module = LoadEntryPoints("SHELL32.DLL", &shellFolderApi.getFolderLocation, kNames, 6);
    // The first two entries may be missing and are not checked; the other four are required.
    if (shellFolderApi.module && shellFolderApi.getSpecialFolderLocation &&
        shellFolderApi.getPathFromIdList && shellFolderApi.idListFree && shellFolderApi.idListSize)
        return true;
    UnloadShellFolderApi();
    return false;
}

void UnloadShellFolderApi() {
    if (shellFolderApi.module) FreeLibrary(shellFolderApi.module);
    shellFolderApi = ShellFolderApi();
}

bool LoadSecurityApi() {
    // Windows 95 has no access control: every path counts as accessible.
    if (securityApi.module || IsWindows95()) return true;
    static const char* const kNames[] = {"MapGenericMask", "AccessCheck", "GetNamedSecurityInfoA"};
    securityApi.module = LoadEntryPoints("ADVAPI32.DLL", &securityApi.mapGenericMask, kNames, 3);
    if (securityApi.module && securityApi.mapGenericMask && securityApi.accessCheck &&
        securityApi.getNamedSecurityInfo)
        return true;
    UnloadSecurityApi();
    return false;
}

void UnloadSecurityApi() {
    if (securityApi.module) FreeLibrary(securityApi.module);
    securityApi = SecurityApi();
}
