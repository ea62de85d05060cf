/*
 * Tests whether paths exist, whether folders are empty, and removes folder trees, all through
 * FindFirstFileA listings. WalkFolder serves both the emptiness test and deletion.
 * DeleteFolderTree and WalkFolder call each other to descend through subfolders, each level
 * emptied before its folder is removed.
 */
#include <windows.h>
#include "files.h"
#include "heap.h"
#include "paths.h"
#include "text.h"

bool PathExists(const char* path) {
    char* copy = CopyText(path, 2);
    if (!copy) return false;
    StripTrailingSlash(copy);
    size_t n = TextLength(copy);
    // A drive (C: or C:\.) is found through its contents.
    if ((n == 2 && copy[1] == ':') || (n == 4 && copy[1] == ':' && copy[2] == '\\' && copy[3] == '.')) {
        copy[n] = '\\';
        copy[n + 1] = '*';
        copy[n + 2] = 0;
    }
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(copy, &data);
    // The search error is saved at once and set again after the release, so the caller still sees
    // FindFirstFileA's own error.
    DWORD error = GetLastError();
    MemRelease(copy);
    if (search == INVALID_HANDLE_VALUE) {
        SetLastError(error);
        return false;
    }
    FindClose(search);
    return true;
}

enum WalkMode { kDeleteEntries, kFindFolder, kFindEntry };

// Lists folder\* and, for every entry but "." and "..", deletes it (subfolders
// with all they hold) or stops at the first one that is sought. Returns
// whether a sought entry was found.
static bool WalkFolder(const char* folder, WalkMode mode) {
    char* pattern = JoinPath(folder, "*");
    WIN32_FIND_DATAA data;
    HANDLE search = pattern ? FindFirstFileA(pattern, &data) : INVALID_HANDLE_VALUE;
    MemRelease(pattern);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    do {
        const char* name = data.cFileName;
        if (name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]))) continue;
        bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (mode != kDeleteEntries) {
            // In the search modes the walk stops at the first match: kFindEntry at any entry,
            // kFindFolder only at a folder, with files skipped.
            found = isFolder || mode == kFindEntry;
            continue;
        }
        char* path = JoinPath(folder, name);
        if (isFolder) {
            DeleteFolderTree(path);
        } else {
            // Clearing the attributes lets DeleteFileA remove read-only files too.
            SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path);
        }
        MemRelease(path);
    } while (!found && FindNextFileA(search, &data));
    FindClose(search);
    return found;
}

bool IsFolderEmpty(const char* folder, bool countFiles) {
    return !WalkFolder(folder, countFiles ? kFindEntry : kFindFolder);
}

int DeleteFolderTree(const char* folder) {
    WalkFolder(folder, kDeleteEntries);
    SetFileAttributesA(folder, FILE_ATTRIBUTE_NORMAL);
    // Removal fails while any entry inside could not be deleted.
    return RemoveDirectoryA(folder);
}
