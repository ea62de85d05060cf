// The uninstaller's replay of a log, from its last line to its first. The
// install engine runs it without a window to roll back a failed or
// cancelled installation from its temporary log.
#include <windows.h>
#include <shlobj.h>
#include "actions.h"
#include "files.h"
#include "heap.h"
#include "launch.h"
#include "log.h"
#include "messages.h"
#include "paths.h"
#include "registry.h"
#include "state.h"
#include "text.h"
#include "textlist.h"
#include "uninstaller.h"

namespace {

const char kSharedFileQuestion[] =
    "The system indicates that the following shared file is no longer used by any programs. If any "
    "programs are still using this file and it is removed, those programs may not function. Are you "
    "sure you want to remove the shared file? \n\nFile name: %s\nLocated in: %s\n\nLeaving this file "
    "will not harm your system. If you are not sure what to do, it is suggested that you choose to not "
    "to remove this shared component.";

// Tries for up to two seconds; a file still there afterwards is left for a
// deletion at the next restart.
void DeleteFileNow(const char* path) {
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    for (DWORD start = GetTickCount(); PathExists(path) && !DeleteFileA(path) && GetTickCount() - start <= 2000;)
        Sleep(20);
    if (PathExists(path)) TextListAppend(g.rebootDeletions, path);
}

void ReplayLine(HWND dialog, const char* line) {
    // A path is everything after its kind and comma, commas included.
    const char* path = line[0] && line[1] ? line + 2 : "";
    SplitFields(path, false);
    const char* f[6];
    for (int i = 0; i < 6; ++i) f[i] = SplitField(i);
    RegistryKey root = RegistryKey(uint32_t(ParseNumber(f[0])) | 0x80000000u);
    uint32_t error = 0;
    switch (line[0]) {
    case kLogFolder:
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        if (IsFolderEmpty(path, true)) RemoveDirectoryA(path);
        else TextListAppend(g.leftoverFolders, path);
        break;
    case kLogFile:
    case kLogShortcut:
        // A file replaced at the next restart stays where it is.
        if (TextListFind(g.pendingTargets, path, 0, 0) < 0) DeleteFileNow(path);
        break;
    case kLogValue:
        error = DeleteRegistryValue(root, f[1], f[2], false);
        break;
    case kLogKey:
        error = DeleteRegistryKey(root, f[1], ParseNumber(f[2]) != 0);
        break;
    case kLogLaunch:
        LaunchProgram(f[0], f[1], f[2], *f[3] ? ParseNumber(f[3]) : 1, 0, 0, nullptr, nullptr);
        break;
    case kLogDllCall:
        CallDllFunction(f[0], f[1], f[2], f[3], 0, f[5], nullptr, nullptr);
        break;
    case kLogSharedFile:
        if (UpdateSharedDllCount(path, -1)) break;
        if (!g.removeAllShared) {
            char* folder = ParentPath(path);
            int answer = ShowMessage(dialog, "Shared File Detected", kSharedFileQuestion, FileNamePart(path),
                                     folder, nullptr, MB_YESNO | MB_ICONQUESTION);
            MemRelease(folder);
            if (answer != IDYES) break;
        }
        DeleteFileNow(path);
        break;
    }
    if (error && error != ERROR_FILE_NOT_FOUND) {
        char* key = ConcatTexts(RootKeyName(root), "\\", f[1]);
        const char* reason = SystemErrorText(error);
        bool value = line[0] == kLogValue;
        ShowMessage(dialog, value ? "Deleting Registry Value" : "Deleting Registry Key",
                    value ? "Error deleting registry value '%s' in the key '%s'.\n%s"
                          : "Error deleting registry key '%s'.\n%s",
                    value ? f[2] : key, value ? key : reason, reason, MB_ICONERROR);
        MemRelease(key);
    }
}

}  // namespace

unsigned long __stdcall UninstallThread(void* dialog) {
    MSG message;
    PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    // The folders being removed must not be the current one.
    SetCurrentDirectoryA(g.tempFolder);
    char* body = g.logBody;
    char* end = const_cast<char*>(FindCharReverse(body, '\n', -1, true));
    if (!end) return 1;
    for (;;) {
        *end = 0;
        char* start = end;
        while (start > body && start[-1] != '\n') --start;
        ReplayLine(static_cast<HWND>(dialog), start);
        if (start == body) break;
        end = start - 1;
    }
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    WaitForSingleObject(g.runEvent, INFINITE);
    if (PeekMessageA(&message, reinterpret_cast<HWND>(-1), WM_QUIT, WM_QUIT, PM_REMOVE)) return 0;
    SetEvent(g.uninstallDoneEvent);
    return 0;
}

// A normal start (an uninstaller copy) asks, relaunches and shows its dialog
// once the uninstaller is built; until then it ends without touching the
// system.
void RunUninstaller(int rollback) {
    if (!rollback) return;
    HANDLE file = CreateFileA(g.tempLogPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_WRITE_THROUGH | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD size = GetFileSize(file, nullptr), read = 0;
    char* buffer = size == INVALID_FILE_SIZE ? nullptr : static_cast<char*>(MemAllocate(size + 1));
    bool ok = buffer && ReadFile(file, buffer, size, &read, nullptr);
    CloseHandle(file);
    char* header[4];
    g.logBody = ok ? SplitLogHeader(buffer, header) : nullptr;
    if (g.logBody) {
        DeleteFileA(g.tempLogPath);
        TextList** lists[] = {&g.rebootDeletions, &g.leftoverFolders};
        for (TextList** list : lists)
            if (!*list) *list = TextListCreate(5);
        DWORD id;
        HANDLE thread = CreateThread(nullptr, 0, UninstallThread, nullptr, 0, &id);
        if (thread) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
    }
    MemRelease(buffer);
    g.logBody = nullptr;
}
