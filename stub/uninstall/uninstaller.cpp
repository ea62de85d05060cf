// The uninstaller's start (first launch, relaunched copy, rollback), the
// replay of a log from its last line to its first, and the end of the
// removal: files to delete at the restart, the restart question or the
// success message, and the batch file that deletes the copy.
#include <windows.h>
#include <shlobj.h>
#include "actions.h"
#include "dialog.h"
#include "dialogs.h"
#include "engine.h"
#include "files.h"
#include "heap.h"
#include "install.h"
#include "launch.h"
#include "log.h"
#include "logreader.h"
#include "look.h"
#include "messages.h"
#include "paths.h"
#include "privileges.h"
#include "question.h"
#include "registry.h"
#include "startup.h"
#include "state.h"
#include "text.h"
#include "texts.h"
#include "textlist.h"
#include "uninstaller.h"

namespace {

const char kSharedFileQuestion[] =
    "The system indicates that the following shared file is no longer used by any programs. If any "
    "programs are still using this file and it is removed, those programs may not function. Are you "
    "sure you want to remove the shared file? \n\nFile name: %s\nLocated in: %s\n\nLeaving this file "
    "will not harm your system. If you are not sure what to do, it is suggested that you choose to not "
    "to remove this shared component.";
const char kRemoveAllShared[] =
    "You have chosen to remove all shared components which the system indicates \nare no longer being "
    "used. This may cause some programs not to function if they \nstill require any of this files. Are "
    "you sure you want to proceed?";
const char kInUseQuestion[] =
    "The file %s \nis currently in use by another application.\nWould you like to try deleting the file "
    "again, rather than \ninitiating a reboot at the end of the uninstallation process?";
const char kConfirmCaption[] = "Confirm Operation";

// The phase shown for each kind of line, 'a' to 'h'.
const char* const kPhases[] = {
    "Deleting files...",        "Deleting files...",      "Deleting registry entries...",
    "Launching programs...",    "Deleting registry keys...", "Calling dll functions...",
    "Deleting shared files...", "Deleting Start menu shortcuts..."};

// Deletes a file, trying for up to two seconds; with ask (a "b" or "h" line
// in the dialog) the user may have it tried again while it is in use. A
// file still there is deleted at the next restart.
void DeleteOrQueue(HWND dialog, const char* path, bool ask) {
    for (;;) {
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        for (DWORD start = GetTickCount(); PathExists(path) && !DeleteFileA(path) && GetTickCount() - start <= 2000;)
            Sleep(20);
        if (!ask || !PathExists(path) ||
            ShowMessage(dialog, "Deleting File", kInUseQuestion, path, nullptr, nullptr, MB_YESNO | MB_ICONEXCLAMATION) !=
                IDYES)
            break;
    }
    if (PathExists(path)) TextListAppend(g.rebootDeletions, path);
}

// A shared file whose count has reached 0: unless all are to go, the user
// decides. False when the file stays.
bool RemoveSharedFile(HWND dialog, const char* path) {
    if (g.removeAllShared) return true;
    char text[2048];
    char* folder = ParentPath(path);
    FormatText(text, sizeof text, kSharedFileQuestion, FileNamePart(path), folder);
    MemRelease(folder);
    int answer = QuestionDialog(dialog, "Shared File Detected", text);
    if (answer == kAnswerYesToAll &&
        ShowMessage(dialog, kConfirmCaption, kRemoveAllShared, nullptr, nullptr, nullptr, MB_YESNO | MB_ICONQUESTION) ==
            IDYES)
        g.removeAllShared = 1;
    return answer == kAnswerYes || answer == kAnswerYesToAll;
}

// Acts on one body line; *phase keeps the phase text of the last line that
// set one. Returns the path to show ("" for none).
const char* ReplayLine(HWND dialog, const char* line, const char** phase) {
    const char* path;
    char kind = ParseLogLine(line, &path);
    if (!kind) return "";
    const char* f[6];
    for (int i = 0; i < 6; ++i) f[i] = SplitField(i);
    RegistryKey root = RegistryKey(uint32_t(ParseNumber(f[0])) | 0x80000000u);
    uint32_t error = 0;
    const char* shown = path;
    switch (kind) {
    case kLogFolder:
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        if (IsFolderEmpty(path, true)) RemoveDirectoryA(path);
        else TextListAppend(g.leftoverFolders, path);
        break;
    case kLogFile:
    case kLogShortcut:
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        // A file replaced at the next restart stays where it is.
        if (TextListFind(g.pendingTargets, path, 0, 0) < 0) DeleteOrQueue(dialog, path, dialog != nullptr);
        break;
    case kLogValue:
        shown = "";
        error = DeleteRegistryValue(root, f[1], f[2], false);
        break;
    case kLogKey:
        shown = "";
        error = DeleteRegistryKey(root, f[1], ParseNumber(f[2]) != 0);
        break;
    case kLogLaunch:
        shown = "";
        LaunchProgram(f[0], f[1], f[2], *f[3] ? ParseNumber(f[3]) : 1, 0, 0, nullptr, nullptr);
        break;
    case kLogDllCall:
        shown = "";
        CallDllFunction(f[0], f[1], f[2], f[3], 0, f[5], nullptr, nullptr);
        break;
    case kLogSharedFile:
        // Still used by other products: nothing to show either.
        if (UpdateSharedDllCount(path, -1)) return "";
        *phase = kPhases[kind - 'a'];
        if (RemoveSharedFile(dialog, path)) DeleteOrQueue(dialog, path, false);
        return path;
    }
    *phase = kPhases[kind - 'a'];
    if (error && error != ERROR_FILE_NOT_FOUND) {
        char* key = ConcatTexts(RootKeyName(root), "\\", f[1]);
        const char* reason = SystemErrorText(error);
        bool value = kind == kLogValue;
        ShowMessage(dialog, value ? "Deleting Registry Value" : "Deleting Registry Key",
                    value ? "Error deleting registry value '%s' in the key '%s'.\n%s"
                          : "Error deleting registry key '%s'.\n%s",
                    value ? f[2] : key, value ? key : reason, reason, MB_ICONERROR);
        MemRelease(key);
    }
    return shown;
}

// The phase and the item of the line just replayed, in the dialog.
void ShowLine(const char* phase, const char* path) {
    EngineWindow& w = engineWindow;
    ShowLabel(w.phaseLabel, phase);
    ShowPath(path);
    RECT rect;
    GetRectInParent(w.phaseLabel, &rect);
    rect.bottom = rect.top + 15;
    InvalidateRect(w.page, &rect, TRUE);
    InvalidateBehind(w.fileLabel, true);
}

// Entry index of uninstallTexts: text, or format filled with arg.
void SetUninstallText(int index, const char* text, const char* arg) {
    if (arg) FormatText(g.scratch, kTextBufferSize, text, arg);
    TextListSetAt(TextTable(g.currentLanguage, kUninstallGroup), index, arg ? g.scratch : text);
}

char* ReadWholeFile(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_WRITE_THROUGH | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    DWORD size = GetFileSize(file, nullptr), read = 0;
    char* buffer = size == INVALID_FILE_SIZE ? nullptr : static_cast<char*>(MemAllocate(size + 1));
    if (buffer && !ReadFile(file, buffer, size, &read, nullptr)) {
        MemRelease(buffer);
        buffer = nullptr;
    }
    CloseHandle(file);
    return buffer;
}

bool Done(Handle event) { return WaitForSingleObject(static_cast<HANDLE>(event), 0) == WAIT_OBJECT_0; }

// The copy: the dialog, then the batch that deletes the copy. An
// uninstaller that was started with a log but does not run from the
// temporary folder (an installed one) is no copy and stays.
uint32_t ShowUninstallDialog() {
    g.pages[kUninstallGroup].dialogId = 141 + g.layoutOffset;
    SetUninstallText(1, "Application Removal", nullptr);
    SetUninstallText(2, "Please wait while the %s is removed from your computer.", g.productDisplayName);
    SetUninstallText(9, g.productDisplayName, nullptr);
    INT_PTR shown = DialogBoxIndirectParamA(static_cast<HINSTANCE>(g.moduleInstance),
                                            DialogTemplate(g.pages[kUninstallGroup].dialogId), nullptr,
                                            UninstallDialogProc, kUninstallGroup);
    if (HANDLE thread = static_cast<HANDLE>(g.installThreadHandle)) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        g.installThreadHandle = nullptr;
    }
    char* folder = ParentPath(g.modulePath);
    if (TextsEqual(folder, g.tempFolder, false)) WriteSelfRemovalBatch();
    MemRelease(folder);
    if (shown == -1) return kExitStartupFailed;
    return Done(g.uninstallDoneEvent) ? kExitCompleted : kExitNotInstalled;
}

// The first launch: asks, copies the uninstaller to the temporary folder
// and starts the copy with the log's path, so that the installed
// uninstaller and its folder can be deleted.
uint32_t RelaunchFromTemporaryFolder() {
    if (ShowMessage(nullptr, LookupText(kUninstallGroup, 0), "Are you sure you want to completely remove %s?",
                    g.productDisplayName, nullptr, nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return kExitNotInstalled;
    char* copy = static_cast<char*>(MemAllocate(TextLength(g.tempFolder) + 262));
    char* command = ConcatTexts(" ", g.logFilePath);
    PROCESS_INFORMATION process;
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_FORCEONFEEDBACK;
    bool started = copy && GetTempFileNameA(g.tempFolder, "TWK", 0, copy) && CopyFileA(g.modulePath, copy, FALSE) &&
                   CreateProcessA(copy, command, nullptr, nullptr, FALSE,
                                  CREATE_DEFAULT_ERROR_MODE | CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS,
                                  nullptr, g.tempFolder, &start, &process);
    if (started) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else if (copy && *copy) {
        DeleteFileA(copy);
    }
    MemRelease(copy);
    MemRelease(command);
    return started ? kExitCompleted : kExitStartupFailed;
}

}  // namespace

unsigned long __stdcall UninstallThread(void* parameter) {
    HWND dialog = static_cast<HWND>(parameter);
    MSG message;
    PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    EngineWindow& w = engineWindow;
    if (dialog) {
        w.page = dialog;
        w.bar = GetDlgItem(dialog, 1023);
        w.phaseLabel = GetDlgItem(dialog, 1003);
        w.fileLabel = GetDlgItem(dialog, 1004);
        w.labelDc = GetDC(w.fileLabel);
        SelectObject(w.labelDc, g.bodyFont);
        GetClientRect(w.fileLabel, &w.labelRect);
        w.labelRect.bottom = w.labelRect.top;
    }
    // The folders being removed must not be the current one.
    SetCurrentDirectoryA(g.tempFolder);
    char* body = g.logBody;
    int count = CountLogLines(body);
    unsigned long result = count ? 0 : 1;
    const char* phase = "";
    bool stopped = false;
    int progress = 0;
    for (char* cursor = LastLineFeed(body); cursor;) {
        if (dialog) {
            if ((stopped = !KeepRunning())) break;
            progress += 100;
            SetProgress(uint32_t(progress / count));
            Sleep(DWORD(1000 / count));
        }
        const char* shown = ReplayLine(dialog, TakeLastLine(body, &cursor), &phase);
        if (dialog) ShowLine(phase, shown);
    }
    if (dialog) {
        ReleaseDC(w.fileLabel, w.labelDc);
        w.labelDc = nullptr;
    }
    if (count && !stopped) {
        SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
        if (KeepRunning()) {
            SetEvent(g.uninstallDoneEvent);
            if (dialog) PostMessageA(dialog, WM_UNINSTALL_REPLAYED, 0, 0);
        }
    }
    return result;
}

uint32_t RunUninstaller(int rollback) {
    char* argument = nullptr;
    if (rollback) {
        g.logFilePath = CopyText(g.tempLogPath);
    } else {
        // No silent removal: a log path such as C:\Program Setup\x.log
        // would otherwise read as the silent switch.
        g.silentMode = 0;
        argument = UninstallerArgument(GetCommandLineA());
        g.logFilePath = IsLogPath(argument) ? CopyText(argument) : DefaultLogPath(g.modulePath);
    }
    uint32_t code = kExitStartupFailed;
    char* buffer = ReadWholeFile(g.logFilePath);
    char* header[4];
    // A rollback keeps the names and the look the running setup uses.
    char* body = !buffer ? nullptr : rollback ? SplitLogHeader(buffer, header) : ReadLogHeader(buffer);
    if (body) {
        g.logBody = body;
        TextList** lists[] = {&g.rebootDeletions, &g.leftoverFolders};
        for (TextList** list : lists)
            if (!*list) *list = TextListCreate(5);
        if (rollback) {
            DeleteFileA(g.logFilePath);
            if (HANDLE thread = CreateThread(nullptr, 0, UninstallThread, nullptr, 0, nullptr)) {
                WaitForSingleObject(thread, INFINITE);
                CloseHandle(thread);
            }
            code = kExitCompleted;
        } else {
            InitStep(1);
            SetUninstallText(0, "%s Uninstall", g.productKeyName);
            code = IsLogPath(argument) ? ShowUninstallDialog() : RelaunchFromTemporaryFolder();
        }
    }
    g.logBody = nullptr;
    char** owned[] = {&argument, &buffer, &g.logFilePath};
    for (char** text : owned) {
        MemRelease(*text);
        *text = nullptr;
    }
    return code;
}

uint32_t FinishUninstall(uint32_t code) {
    if (!Done(g.uninstallDoneEvent)) return code;
    const char* caption = LookupText(kUninstallGroup, 0);
    int count = TextListCount(g.rebootDeletions);
    for (int i = 0; i < count; ++i) SchedulePendingReplace(TextListGetAt(g.rebootDeletions, i), nullptr);
    if (count) {
        if (ShowMessage(nullptr, caption,
                        "To complete the uninstallation your computer must be restarted. \nSome files are in use and "
                        "can be deleted during system reboot only. \n\nRestart the system now?",
                        nullptr, nullptr, nullptr, MB_ICONQUESTION | MB_YESNO) == IDYES &&
            !RestartComputer(false))
            ShowMessage(nullptr, caption,
                        "Windows could not be restarted. \nRestart your computer yourself to complete the "
                        "uninstallation: the files in use are deleted then.",
                        nullptr, nullptr, nullptr, MB_ICONERROR);
    } else if (!TextListCount(g.leftoverFolders)) {
        ShowMessage(nullptr, caption, "%s have been succesfully removed from your computer.",
                    LookupText(kUninstallGroup, 9), nullptr, nullptr, MB_OK);
    }
    return code;
}

void WriteSelfRemovalBatch() {
    char* batch = JoinPath(g.tempFolder, "delself.bat");
    char* text = SelfRemovalBatch(g.modulePath, batch);
    // Quoted: the temporary folder's path may hold blanks.
    char* command = ConcatTexts("\"", batch, "\"");
    HANDLE file = CreateFileA(batch, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_FLAG_WRITE_THROUGH | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written;
        WriteFile(file, text, DWORD(TextLength(text)), &written, nullptr);
        CloseHandle(file);
        SetFileAttributesA(batch, FILE_ATTRIBUTE_NORMAL);
        PROCESS_INFORMATION process;
        STARTUPINFOA start = {};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESHOWWINDOW;
        start.wShowWindow = SW_HIDE;
        if (CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, DETACHED_PROCESS | NORMAL_PRIORITY_CLASS,
                           nullptr, nullptr, &start, &process)) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    char* owned[] = {batch, text, command};
    for (char* item : owned) MemRelease(item);
}
