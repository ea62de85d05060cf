/*
 * Answers questions through the system. CheckAccess calls security functions held in securityApi
 * and sets *granted to 1 before any check, so each early return leaves it granted. ReadFileVersion
 * resolves VerQueryValueA once into a static pointer and reads a copy of the module's first
 * RT_VERSION resource. ExistingPrefix, GetModulePath, GetModuleFolder and GetTempFolder hand back
 * heap texts that the caller releases with MemRelease, or null.
 */
#include <windows.h>
#include "access.h"
#include "files.h"
#include "heap.h"
#include "libraries.h"
#include "paths.h"
#include "state.h"
#include "text.h"

uint32_t CheckAccess(void* token, const char* objectName, int objectKind, uint32_t desiredAccess,
                     int* granted) {
    *granted = 1;
    if (GetVersion() & 0x80000000) return 0;          // the Windows 95 family has no access control
    // Without the security module the result is 1, non-zero, with *granted still 1.
    if (!securityApi.module) return 1;
    typedef DWORD(WINAPI * GetInfoFn)(LPCSTR, DWORD, DWORD, PSID*, PSID*, PACL*, PACL*,
                                      PSECURITY_DESCRIPTOR*);
    typedef void(WINAPI * MapFn)(PDWORD, PGENERIC_MAPPING);
    typedef BOOL(WINAPI * CheckFn)(PSECURITY_DESCRIPTOR, HANDLE, DWORD, PGENERIC_MAPPING,
                                   PPRIVILEGE_SET, LPDWORD, LPDWORD, LPBOOL);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PSID owner, group;
    PACL dacl;
    DWORD error = reinterpret_cast<GetInfoFn>(securityApi.getNamedSecurityInfo)(
        objectName, DWORD(objectKind),
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
        &owner, &group, &dacl, nullptr, &descriptor);
    if (error) return error;
    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                               FILE_ALL_ACCESS};
    // Registry keys map generic rights to key rights, with execute mapped to KEY_READ.
    if (objectKind == kAccessRegistryKey) mapping = {KEY_READ, KEY_WRITE, KEY_READ, KEY_ALL_ACCESS};
    DWORD access = desiredAccess;
    reinterpret_cast<MapFn>(securityApi.mapGenericMask)(&access, &mapping);
    // The first check uses this stack set; on ERROR_INSUFFICIENT_BUFFER, privilegesSize holds the
    // needed size and the check runs again with a heap block.
    PRIVILEGE_SET small;
    PPRIVILEGE_SET privileges = &small;
    DWORD privilegesSize = sizeof small;
    DWORD grantedAccess = 0;
    BOOL status = FALSE;
    auto accessCheck = reinterpret_cast<CheckFn>(securityApi.accessCheck);
    BOOL ok = accessCheck(descriptor, token, access, &mapping, privileges, &privilegesSize,
                          &grantedAccess, &status);
    if (!ok && GetLastError() == ERROR_INSUFFICIENT_BUFFER &&
        (privileges = static_cast<PPRIVILEGE_SET>(MemAllocate(privilegesSize))) != nullptr)
        ok = accessCheck(descriptor, token, access, &mapping, privileges, &privilegesSize,
                         &grantedAccess, &status);
    error = ok ? 0 : GetLastError();
    // A failed allocation leaves privileges null, which MemRelease ignores; the descriptor from
    // GetNamedSecurityInfo goes back with LocalFree.
    if (privileges != &small) MemRelease(privileges);
    LocalFree(descriptor);
    *granted = status;
    return error;
}

// Stores the first resource name, possibly an integer id that FindResourceA accepts as is, and
// returns FALSE to stop the enumeration.
static BOOL CALLBACK TakeFirstName(HMODULE, LPCSTR, LPSTR name, LONG_PTR first) {
    *reinterpret_cast<LPSTR*>(first) = name;
    return FALSE;
}

bool ReadFileVersion(const char* path, bool executableOnly, uint32_t* versionMs, uint32_t* versionLs) {
    *versionMs = *versionLs = 0;
    DWORD type;
    // Type 6 is SCS_64BIT_BINARY.
    if (executableOnly && (!GetBinaryTypeA(path, &type) || (type != SCS_32BIT_BINARY && type != 6)))
        return false;
    typedef BOOL(WINAPI * QueryFn)(LPCVOID, LPCSTR, LPVOID*, PUINT);
    static QueryFn query;
    if (!query) {
        HMODULE version = LoadSystemLibrary("VERSION.DLL");
        if (version) query = reinterpret_cast<QueryFn>(GetProcAddress(version, "VerQueryValueA"));
        if (!query) return false;
    }
    // As a data file, the resource can be read without running the file's code.
    HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return false;
    bool found = false;
    LPSTR name = nullptr;
    EnumResourceNamesA(module, RT_VERSION, TakeFirstName, LONG_PTR(&name));
    HRSRC resource = name ? FindResourceA(module, name, RT_VERSION) : nullptr;
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    DWORD size = resource ? SizeofResource(module, resource) : 0;
    // VerQueryValueA may convert texts in place, so the copy gets room to spare.
    void* copy = loaded && size ? MemAllocate(size * 2) : nullptr;
    if (copy) {
        memcpy(copy, LockResource(loaded), size);
        VS_FIXEDFILEINFO* info = nullptr;
        UINT length = 0;
        // The block must be full size and carry the VS_FIXEDFILEINFO signature before its fields
        // are read.
        if (query(copy, "\\", reinterpret_cast<LPVOID*>(&info), &length) && info &&
            length >= sizeof *info && info->dwSignature == 0xFEEF04BD) {
            *versionMs = info->dwFileVersionMS;
            *versionLs = info->dwFileVersionLS;
            found = true;
        }
        MemRelease(copy);
    }
    FreeLibrary(module);
    return found;
}

uint32_t ExistingPrefix(const char* path, char** prefix) {
    *prefix = nullptr;
    // One spare byte: a bare drive "C:" becomes "C:\" in place, four bytes with the NUL.
    char* copy = CopyText(path, 1);
    if (!copy) return ERROR_NOT_ENOUGH_MEMORY;
    for (;;) {
        size_t n = TextLength(copy);
        bool drive = n == 2 && copy[1] == ':';
        if (drive) {
            copy[2] = '\\';
            copy[3] = 0;
        }
        if (PathExists(copy)) {
            *prefix = copy;
            return 0;
        }
        uint32_t error = GetLastError();
        char* cut = const_cast<char*>(FindCharReverse(copy, '\\', -1, true));
        // E.g. "C:\a\b" tries itself, then "C:\a", then "C:" as "C:\"; a drive, a path without a
        // backslash, or one whose only backslash is at its start ends the search.
        if (drive || !cut || cut == copy) {
            MemRelease(copy);
            return error ? error : ERROR_PATH_NOT_FOUND;
        }
        *cut = 0;
    }
}

char* GetModulePath() {
    char* path = static_cast<char*>(MemAllocate(kTextBufferSize));
    DWORD n = path ? GetModuleFileNameA(nullptr, path, kTextBufferSize) : 0;
    // An n equal to the size means the path was cut short, so it is refused.
    if (n && n < DWORD(kTextBufferSize)) return path;
    MemRelease(path);
    return nullptr;
}

char* GetModuleFolder() {
    char* path = GetModulePath();
    char* folder = path ? ParentPath(path) : nullptr;
    MemRelease(path);
    return folder;
}

char* GetTempFolder() {
    char* temp = static_cast<char*>(MemAllocate(kTextBufferSize));
    DWORD n = temp ? GetTempPathA(kTextBufferSize, temp) : 0;
    // When the buffer is too small, GetTempPathA returns the size it needs, which fails this test.
    if (n && n < DWORD(kTextBufferSize)) {
        StripTrailingSlash(temp);
        return temp;
    }
    MemRelease(temp);
    return nullptr;
}
