// Libraries loaded at run time. Every load goes to the system folder, so that a
// DLL of the same name planted beside the setup (a downloads folder) is never
// picked up.
#pragma once
#include <windows.h>

// Restricts the process's own library search to the system folder where the
// system allows it (and drops the current folder from it elsewhere).
void HardenLibrarySearch();

// Loads a system library by its file name from the system folder; a module
// the process already holds (a static import, or a side-by-side one the
// manifest selected) is referenced again instead.
HMODULE LoadSystemLibrary(const char* name);

// comctl32's dynamic pointer-array functions, by ordinal.
enum ListApiIndex {
    kDpaCreate, kDpaCreateEx, kDpaClone, kDpaDestroy, kDpaInsertPtr, kDpaSetPtr, kDpaGrow,
    kDpaGetPtr, kDpaDeletePtr, kDpaDeleteAllPtrs, kDpaSearch, kDpaSort, kDpaGetPtrIndex,
    kDsaCreate, kDsaDestroy, kDsaInsertItem, kDsaSetItem, kDsaGetItem, kDsaGetItemPtr,
    kDsaDeleteItem, kDsaDeleteAllItems, kListApiCount
};
extern FARPROC listApi[kListApiCount];
bool LoadListApi();
void UnloadListApi();

// shell32's folder functions.
struct ShellFolderApi {
    HMODULE module;
    FARPROC getFolderLocation;          // "SHGetFolderLocation" (may be missing)
    FARPROC getSpecialFolderPath;       // "SHGetSpecialFolderPathA" (may be missing)
    FARPROC getSpecialFolderLocation;   // "SHGetSpecialFolderLocation"
    FARPROC getPathFromIdList;          // "SHGetPathFromIDList"
    FARPROC idListFree;                 // ordinal 155
    FARPROC idListSize;                 // ordinal 152
};
extern ShellFolderApi shellFolderApi;
bool LoadShellFolderApi();
void UnloadShellFolderApi();

// advapi32's access-check functions.
struct SecurityApi {
    HMODULE module;
    FARPROC mapGenericMask;             // "MapGenericMask"
    FARPROC accessCheck;                // "AccessCheck"
    FARPROC getNamedSecurityInfo;       // "GetNamedSecurityInfoA"
};
extern SecurityApi securityApi;
bool LoadSecurityApi();
void UnloadSecurityApi();
