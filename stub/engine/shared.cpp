// Reference counts of files that several products use.
#include <windows.h>
#include "actions.h"
#include "heap.h"
#include "registry.h"

int UpdateSharedDllCount(const char* path, int delta) {
    static const char kSharedDlls[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
    char* data = ReadRegistryString(kRootLocalMachine, kSharedDlls, path);
    // The buffer holds at least the value's bytes and a zero after them.
    int32_t count = data ? *reinterpret_cast<int32_t*>(data) : 0;
    MemRelease(data);
    count += delta;
    if (count <= 0) {
        count = 0;
        DeleteRegistryValue(kRootLocalMachine, kSharedDlls, path, false);
    } else {
        WriteRegistryValue(kRootLocalMachine, kSharedDlls, path, REG_DWORD, &count, 4);
    }
    return count;
}
