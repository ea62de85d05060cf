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
    DWORD error = GetLastError();
    MemRelease(copy);
    if (search == INVALID_HANDLE_VALUE) {
        SetLastError(error);
        return false;
    }
    FindClose(search);
    return true;
}
