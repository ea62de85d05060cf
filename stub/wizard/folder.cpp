// The destination page: the space labels, the Browse button and the check
// that runs before the wizard leaves the page.
#include "folder.h"
#include <shlobj.h>
#include "access.h"
#include "destination.h"
#include "files.h"
#include "heap.h"
#include "libraries.h"
#include "look.h"
#include "messages.h"
#include "paths.h"
#include "state.h"
#include "text.h"
#include "texts.h"
#include "variables.h"

namespace {

enum : int {
    kDestinationPage = 6,
    kDiskLabel = 1006,
    kRequiredLabel = 1007,
    kFreeLabel = 1008,
    kPathEdit = 1018,
    kPathBufferSize = 32768,
};

// Label 1008 with the free space of the path's disk and label 1006 naming
// that disk; what lay behind both is painted again.
void ShowDiskSpace(HWND page, const char* path) {
    HWND freeLabel = GetDlgItem(page, kFreeLabel);
    HWND diskLabel = GetDlgItem(page, kDiskLabel);
    FormatDiskSize(path, freeLabel);
    char* text = DiskLabelText(LookupText(kDestinationPage, 6), path);
    SetWindowTextA(diskLabel, text);
    MemRelease(text);
    InvalidateBehind(diskLabel, false);
    InvalidateBehind(freeLabel, false);
}

// The edit's text in a new block, or null when out of memory.
char* ReadPath(HWND page) {
    char* text = static_cast<char*>(MemAllocate(kPathBufferSize));
    if (text) GetDlgItemTextA(page, kPathEdit, text, kPathBufferSize);
    return text;
}

// %InstallPath% without a trailing backslash, a new text.
char* InstallPathCopy() {
    char* path = CopyText(GetVariable("%InstallPath%"));
    StripTrailingSlash(path);
    return path;
}

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM start) {
    if (message == BFFM_INITIALIZED && start) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, start);
    return 0;
}

}  // namespace

bool BrowseForFolder(HWND owner, const char* title, const char* start, char* result) {
    // Item lists are only handed on, so they stay opaque here.
    typedef HRESULT(WINAPI * LocationFn)(HWND, int, HANDLE, DWORD, void**);
    typedef HRESULT(WINAPI * SpecialLocationFn)(HWND, int, void**);
    typedef BOOL(WINAPI * PathFromListFn)(void*, LPSTR);
    typedef void(WINAPI * FreeListFn)(void*);
    if (!shellFolderApi.module) return false;
    auto freeList = reinterpret_cast<FreeListFn>(shellFolderApi.idListFree);
    void* root = nullptr;
    if (shellFolderApi.getFolderLocation)
        reinterpret_cast<LocationFn>(shellFolderApi.getFolderLocation)(nullptr, CSIDL_DRIVES, nullptr, 0, &root);
    else
        reinterpret_cast<SpecialLocationFn>(shellFolderApi.getSpecialFolderLocation)(nullptr, CSIDL_DRIVES, &root);
    bool chosen = false;
    // OLE that runs already on this thread (S_FALSE) serves as well; each
    // successful start is matched by an end.
    if (SUCCEEDED(OleInitialize(nullptr))) {
        char name[1024];
        BROWSEINFOA info = {owner, static_cast<PCIDLIST_ABSOLUTE>(root), name, title,
                            BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT, BrowseCallback, LPARAM(start), 0};
        if (void* item = SHBrowseForFolderA(&info)) {
            chosen = reinterpret_cast<PathFromListFn>(shellFolderApi.getPathFromIdList)(item, result) != 0;
            freeList(item);
        }
        OleUninitialize();
    }
    if (root) freeList(root);
    return chosen;
}

void InitDestinationPage(HWND page) {
    HWND edit = GetDlgItem(page, kPathEdit);
    SetFocus(edit);
    char* path = InstallPathCopy();
    SetWindowTextA(edit, path);
    char required[kSizeTextLength];
    KilobyteText(required, g.packageHeader.installedSize >> 10);
    SetDlgItemTextA(page, kRequiredLabel, required);
    ShowDiskSpace(page, path ? path : "");
    MemRelease(path);
}

void DestinationPathChanged(HWND page) {
    char* path = ReadPath(page);
    if (!path) return;
    UpperText(path);
    // Typing does not probe network paths: only a drive that exists counts.
    char drive[3] = {path[0], ':', 0};
    if (path[0] >= 'A' && path[0] <= 'Z' && PathExists(drive)) ShowDiskSpace(page, path);
    MemRelease(path);
}

void BrowseDestination(HWND page) {
    char* typed = ReadPath(page);
    char* installPath = InstallPathCopy();
    char* start = nullptr;
    char chosen[MAX_PATH];
    if (typed) ExistingPrefix(typed, &start);
    // The product's own folder name, from the committed path, not the typed one.
    if (typed && BrowseForFolder(page, LookupText(kDestinationPage, 4), start, chosen)) {
        char* path = AppendBrowseTail(chosen, FileNamePart(installPath));
        if (path) SetDlgItemTextA(page, kPathEdit, path);
        MemRelease(path);
    }
    MemRelease(start);
    MemRelease(installPath);
    MemRelease(typed);
}

bool CheckInstallFolder(HWND owner, const char* path) {
    uint32_t group = kErrorGroup, message = 0;
    const char* shown = path;
    char* folder = nullptr;
    if (!IsValidInstallPath(path)) {
        group = kGeneralGroup;
        message = 2;
        shown = nullptr;
    } else if (uint32_t error = ExistingPrefix(path, &folder)) {
        message = error == ERROR_ACCESS_DENIED ? 34 : 31;
    } else {
        shown = folder;
        // Files go straight into a folder that exists; otherwise its subfolders are made.
        bool same = TextsEqual(folder, path, false);
        int granted = 1;
        if (GetFreeDiskSpace(folder) < g.packageHeader.installedSize)
            message = 39;
        else if (!CheckAccess(g.threadToken, folder, kAccessFile, same ? FILE_ADD_FILE : FILE_ADD_SUBDIRECTORY,
                              &granted) && !granted)
            message = same ? 32 : 33;
    }
    if (message)
        ShowMessage(owner, g.setupCaption, LookupText(group, message), shown, nullptr, nullptr, MB_ICONERROR);
    MemRelease(folder);
    return !message;
}

uint64_t GetFreeDiskSpace(const char* drive) {
    typedef BOOL(WINAPI * FreeSpaceExFn)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
    // The system's functions want a root with its backslash: "C:\" or
    // "\\server\share\".
    char* root = DiskRootOf(drive);
    uint64_t bytes = 0;
    if (root) {
        auto freeSpaceEx = reinterpret_cast<FreeSpaceExFn>(
            GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "GetDiskFreeSpaceExA"));
        if (freeSpaceEx) {
            ULARGE_INTEGER available, total, free;
            if (freeSpaceEx(root, &available, &total, &free)) bytes = available.QuadPart;
        } else {
            DWORD sectorsPerCluster, bytesPerSector, freeClusters, clusters;
            if (GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
                bytes = uint64_t(sectorsPerCluster * bytesPerSector) * freeClusters;
        }
        MemRelease(root);
    }
    return bytes;
}

void FormatDiskSize(const char* drive, HWND label) {
    char text[kSizeTextLength];
    DiskSizeText(text, GetFreeDiskSpace(drive));
    SetWindowTextA(label, text);
}
