// Files moved into place (or deleted) at the next restart.
#include "install.h"
#include "heap.h"
#include "paths.h"
#include "registry.h"
#include "rules.h"
#include "text.h"

namespace {

// MoveFileExA is looked up by name, so the stub also loads where it is missing; no function counts
// as failure.
bool ReplaceAtRestartByMove(const char* source, const char* target) {
    // Looked up: the Windows 95 family has no such function.
    typedef BOOL(WINAPI * MoveFn)(LPCSTR, LPCSTR, DWORD);
    MoveFn move = reinterpret_cast<MoveFn>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "MoveFileExA"));
    return move && move(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT);
}

uint32_t ReplaceAtRestartByRunOnce(const char* source, const char* target) {
    char* command = ConcatTexts("command.com /c move \"", source, "\" \"", target, "\"");
    // The value is named by the source path, giving each pending file its own RunOnce entry.
    uint32_t result = WriteRegistryValue(kRootLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                                         source, REG_SZ, command, uint32_t(TextLength(command) + 1));
    MemRelease(command);
    return result;
}

bool ReplaceAtRestartByWininit(const char* source, const char* target) {
    // The entry starts a new line and reads "target=source" in short names; "NUL" as target
    // deletes the source.
    char entry[2 * MAX_PATH + 8] = "\r\n";
    char* p = entry + 2;
    if (target) {
        DWORD n = GetShortPathNameA(target, p, MAX_PATH);
        // A short name that fails or does not fit adds nothing.
        p += n < MAX_PATH ? n : 0;
    } else {
        memcpy(p, "NUL", 3);
        p += 3;
    }
    *p++ = '=';
    if (GetShortPathNameA(source, p, MAX_PATH) >= MAX_PATH) *p = 0;
    char folder[MAX_PATH] = "";
    if (GetWindowsDirectoryA(folder, MAX_PATH) >= MAX_PATH) *folder = 0;
    char* path = JoinPath(folder, "wininit.ini");
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    MemRelease(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD length = GetFileSize(file, nullptr);
    // The mapping is made larger than the file by the entry plus 10 bytes, so AddRenameEntry can
    // grow the text in place; the file is then cut to the length it returns.
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0,
                                        length + DWORD(TextLength(entry)) + 10, nullptr);
    char* view = mapping ? static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    if (view) {
        length = AddRenameEntry(view, length, entry);
        UnmapViewOfFile(view);
    }
    if (mapping) CloseHandle(mapping);
    SetFilePointer(file, LONG(length), nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
    return view != nullptr;
}

}  // namespace

void SchedulePendingReplace(const char* source, const char* target) {
    if (ReplaceAtRestartByMove(source, target)) return;
    // Tried in order: a delayed move, then RunOnce when the target's name is long, else
    // wininit.ini.
    if (target && !IsShortName(FileNamePart(target))) ReplaceAtRestartByRunOnce(source, target);
    else ReplaceAtRestartByWininit(source, target);
}
