// The install thread: start steps, the phases, the finishing phase and the
// end, either completed (log, uninstaller, moves at restart) or rolled back.
#include "install.h"
#include <commctrl.h>
#include <ole2.h>
#include "actions.h"
#include "engine.h"
#include "files.h"
#include "heap.h"
#include "log.h"
#include "look.h"
#include "messages.h"
#include "paths.h"
#include "registry.h"
#include "state.h"
#include "text.h"
#include "textlist.h"
#include "texts.h"
#include "uninstaller.h"
#include "variables.h"

// Shared by the functions below: the progress page and its controls, set up once by InstallThread
// before anything else here runs.
EngineWindow engineWindow;

namespace {

const uint32_t kProgressTexts = 10;   // text group of the progress page
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Handles one record of a phase list; false stops the installation, and RunPhases then reports it
// as not completed.
typedef bool (*RecordAction)(const char* record, void* owner, void* logFile);

// One phase: the list of InstallerState it walks, the action run for each record, and the index of
// its label in the progress text group.
struct Phase {
    TextList* InstallerState::*list;
    RecordAction action;
    uint8_t text;
};

// The phases run in table order: shortcuts, registry records, ini records, associations.
const Phase kPhases[] = {
    {&InstallerState::shortcutList, CreateShortcut, 5},
    {&InstallerState::registryList, WriteRegistryRecord, 6},
    {&InstallerState::iniList, WriteIniRecord, 7},
    {&InstallerState::associationList, RegisterAssociation, 8},
};

// Values that name other variables are expanded again until none does. A
// chain of n variables settles within n passes; values that name each other
// in a circle never do, so after n + 1 passes the names left stay as written.
void SettleVariables() {
    int count = TextListCount(g.variableValues);
    for (int pass = 0; pass <= count; ++pass) {
        bool changed = false;
        for (int i = 0; i < count; ++i) {
            const char* value = TextListGetAt(g.variableValues, i);
            if (!ContainsAny(value, g.variableNames)) continue;
            char* expanded = ExpandVariables(value);
            TextListSetAt(g.variableValues, i, expanded);
            MemRelease(expanded);
            changed = true;
        }
        // A pass that expanded nothing means every value is settled, so the remaining passes are
        // skipped.
        if (!changed) return;
    }
}

// The uninstaller: this executable without its package, the package offset
// of its header set to 0.
void WriteUninstallerImage(const uint8_t* view, const char* path) {
    // Written to a temporary name; InstallThread later moves it over the uninstaller path.
    HANDLE file = CreateWriteFile(path, FILE_ATTRIBUTE_TEMPORARY);
    if (file == INVALID_HANDLE_VALUE) return;
    uint8_t header[kDosHeaderSize];
    memcpy(header, view, kDosHeaderSize);
    DWORD written;
    // Everything before the package is copied as it stands, including the original header.
    WriteFile(file, view, g.stubHeader.packageOffset, &written, nullptr);
    // The view is a read-only mapping, so the patch goes into the local copy, which is then
    // written over the file's first kDosHeaderSize bytes.
    WriteU16(header + kPackageOffsetField, 0);
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    WriteFile(file, header, kDosHeaderSize, &written, nullptr);
    CloseHandle(file);
}

void WriteSetting(const char* key, const char* name, const char* value) {
    // The length counts the terminating zero, as REG_SZ data carries it.
    WriteRegistryValue(kRootLocalMachine, key, name, REG_SZ, value, uint32_t(TextLength(value) + 1));
}

// Phases 1 to 9. True when the finishing phase has begun.
bool RunPhases(const uint8_t* view, uint32_t size, HANDLE log, const char* uninstaller, const char* logPath) {
    if (!ExtractFileTree(view, size, log)) return false;
    if (g.createUninstaller) {
        // A setup without files has made no folder for its uninstaller yet.
        if (CreateFolderPath(GetVariable("%InstallPath%"), log, engineWindow.page)) return false;
        WriteLogLine(log, kLogFile, uninstaller, !PathExists(uninstaller), false);
        WriteLogLine(log, kLogFile, logPath, !PathExists(logPath), false);
    }
    // Files in use: replaced at the restart the installation ends with.
    if ((g.filesInUse = TextListCount(g.pendingTemps) > 0)) {
        // When a restart was already wanted, filesInUse is cleared again; otherwise the restart
        // becomes required, and the launch and readme choices are dropped.
        if (g.rebootWanted) {
            g.filesInUse = 0;
        } else {
            g.rebootRequired = g.rebootWanted = 1;
            g.launchChosen = g.readmeChosen = 0;
        }
    }
    ShowLabel(engineWindow.fileLabel, "");
    for (const Phase& phase : kPhases) {
        TextList* list = g.*phase.list;
        // The registry phase's label also shows with an empty list when an uninstaller is made.
        if (TextListCount(list) || (phase.text == 6 && g.createUninstaller))
            ShowLabel(engineWindow.phaseLabel, LookupText(kProgressTexts, phase.text));
        for (int i = 0; i < TextListCount(list); ++i)
            if (!KeepRunning() || !phase.action(TextListGetAt(list, i), engineWindow.page, log)) return false;
    }
    ShowLabel(engineWindow.phaseLabel, LookupText(kProgressTexts, 13));
    if (!KeepRunning()) return false;

    // Finishing: nothing can cancel the installation from here on.
    SetEvent(g.installDoneEvent);
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 logs the uninstall launches as "d" lines, pass 1 the DLL calls as "f" lines.
        TextList* list = pass ? g.uninstallDllCallList : g.uninstallLaunchList;
        for (int i = 0; i < TextListCount(list); ++i) {
            char* line = ExpandVariables(TextListGetAt(list, i));
            // A value with a comma in it would shift the fields when read back.
            if (!WriteLogLine(log, pass ? kLogDllCall : kLogLaunch, line, true, false)) g.noErrors = 0;
            MemRelease(line);
        }
    }
    if (g.createUninstaller) {
        char* key = ConcatTexts(kUninstallKey, g.productKeyName);
        WriteSetting(key, "DisplayName", g.productDisplayName);
        WriteSetting(key, "UninstallString", uninstaller);
        // The line follows kLogKey's layout: root, key path and the trailing 1.
        char* line = ConcatTexts("2,", key, ",1");
        WriteLogLine(log, kLogKey, line, true, false);
        MemRelease(line);
        MemRelease(key);
    }
    return true;
}

}  // namespace

int AskUser(void* owner, uint32_t id, const char* arg1, const char* arg2, uint32_t flags) {
    // The id carries a text group in its upper bits and an index in its low byte: 0x0A05 looks up
    // text 5 of group 10.
    return ShowMessage(owner, g.setupCaption, LookupText(id >> 8, id & 0xFF), arg1 ? arg1 : "", arg2, nullptr,
                       flags);
}

bool ReportFailure(void* owner, uint32_t id, const char* arg1, const char* arg2) {
    g.noErrors = 0;
    return AskUser(owner, id, arg1, arg2, MB_YESNO | MB_ICONERROR) == IDYES;
}

bool KeepRunning() {
    // Blocks for as long as runEvent is not signalled.
    WaitForSingleObject(g.runEvent, INFINITE);
    MSG message;
    // HWND -1 looks only at messages posted to the thread itself; a WM_QUIT found there is removed
    // and ends the run.
    return !PeekMessageA(&message, reinterpret_cast<HWND>(-1), WM_QUIT, WM_QUIT, PM_REMOVE);
}

void SetProgress(uint32_t percent) { SendMessageA(engineWindow.bar, PBM_SETPOS, percent, 0); }

// The label's text, with the page background repainted behind it.
void ShowLabel(HWND label, const char* text) { SetStatusText(engineWindow.page, label, text); }

// The path shortened in its middle to the width of the file label.
void ShowPath(const char* path) {
    if (g.silentMode || !engineWindow.labelDc) return;
    // DT_MODIFYSTRING writes the shortened path back into the string, so a copy is drawn rather
    // than the caller's text.
    char* shown = CopyText(path, 4);
    RECT rect = engineWindow.labelRect;
    DrawTextExA(engineWindow.labelDc, shown, -1, &rect,
                DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS | DT_MODIFYSTRING, nullptr);
    ShowLabel(engineWindow.fileLabel, shown);
    MemRelease(shown);
}

HANDLE CreateWriteFile(const char* path, DWORD attributes) {
    // CREATE_ALWAYS empties an existing file; other handles may still read it.
    return CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                       FILE_FLAG_SEQUENTIAL_SCAN | attributes, nullptr);
}

void MakeTempName(char* path) {
    *path = 0;
    GetTempFileNameA(g.tempFolder, "TWK", 0, path);
}

void WriteLogFile(void* logFile, const char* line) {
    DWORD written;
    WriteFile(static_cast<HANDLE>(logFile), line, DWORD(TextLength(line)), &written, nullptr);
}

DWORD WINAPI InstallThread(void* page) {
    EngineWindow& w = engineWindow;
    w.page = static_cast<HWND>(page);
    OleInitialize(nullptr);
    MSG message;
    // Creates this thread's message queue, so a WM_QUIT posted to the thread reaches KeepRunning.
    PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    w.bar = GetDlgItem(w.page, 1023);
    w.fileLabel = GetDlgItem(w.page, 1005);
    w.phaseLabel = GetDlgItem(w.page, 1004);
    // Created when missing and emptied, so a repeated run starts without lines from an earlier
    // one; the four pending lists are parallel, one entry per index.
    TextList** lists[] = {&g.logLines, &g.pendingTemps, &g.pendingTargets, &g.pendingShared};
    for (TextList** list : lists) {
        if (!*list) *list = TextListCreate(5);
        TextListClear(*list);
    }

    SettleVariables();
    const char* installPath = GetVariable("%InstallPath%");
    char* uninstaller = JoinPath(installPath, GetVariable("%UninstallerFileName%"));
    char* base = BaseName(uninstaller);
    char* logName = ConcatTexts(base, ".log");
    char* logPath = JoinPath(installPath, logName);
    char tempLog[MAX_PATH + 16], image[MAX_PATH + 16];
    MakeTempName(tempLog);
    MakeTempName(image);
    // The previous copy is released before the new path is kept.
    MemRelease(g.tempLogPath);
    g.tempLogPath = CopyText(tempLog);
    HANDLE log = CreateWriteFile(tempLog, FILE_ATTRIBUTE_TEMPORARY);
    // The header lines go first; every later log line is appended after them.
    WriteLogHeader(log);

    bool completed = false;
    HANDLE self = static_cast<HANDLE>(g.selfFile);
    DWORD size = GetFileSize(self, nullptr);
    // Sizes of 0 map the whole executable; the package is read from this view.
    HANDLE mapping = CreateFileMappingA(self, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const uint8_t* view = mapping ? static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0))
                                  : nullptr;
    // The package must start inside the file, as the uninstaller image copies everything before
    // it.
    if (view && size > g.stubHeader.packageOffset) {
        WriteUninstallerImage(view, image);
        if (w.fileLabel) {
            w.labelDc = GetDC(w.fileLabel);
            SelectObject(w.labelDc, HGDIOBJ(SendMessageA(w.fileLabel, WM_GETFONT, 0, 0)));
            GetClientRect(w.fileLabel, &w.labelRect);
            // A rectangle of zero height: DrawTextExA only shortens the path to the label's width,
            // and its clipped output shows nothing.
            w.labelRect.bottom = w.labelRect.top;
        }
        completed = RunPhases(view, size, log, uninstaller, logPath);
    }
    if (view) UnmapViewOfFile(view);
    if (mapping) CloseHandle(mapping);

    CloseHandle(log);
    if (completed && g.createUninstaller) {
        // Attributes are cleared first, so a read-only log left by an earlier install can be
        // deleted and replaced.
        SetFileAttributesA(logPath, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(logPath);
        DeleteFileA(tempLog);
        HANDLE file = CreateWriteFile(logPath, 0);
        // The final log is rebuilt from g.logLines, header included.
        for (int i = 0; i < TextListCount(g.logLines); ++i) WriteLogFile(file, TextListGetAt(g.logLines, i));
        CloseHandle(file);
        SetFileAttributesA(logPath, FILE_ATTRIBUTE_NORMAL);
        SetFileAttributesA(uninstaller, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(uninstaller);
        if (MoveFileA(image, uninstaller)) SetFileAttributesA(uninstaller, FILE_ATTRIBUTE_NORMAL);
    } else if (completed) {
        // Without completion the temporary log stays, as the rollback replays it.
        DeleteFileA(tempLog);
    }
    // Removed in every case; after a successful move the name no longer exists.
    DeleteFileA(image);

    HWND frame = GetParent(w.page);
    if (completed) {
        for (int i = 0; i < TextListCount(g.pendingTemps); ++i) {
            const char* target = TextListGetAt(g.pendingTargets, i);
            // Entry i of pendingTemps belongs to entry i of pendingTargets and pendingShared.
            SchedulePendingReplace(TextListGetAt(g.pendingTemps, i), target);
            if (TextsEqual(TextListGetAt(g.pendingShared, i), "1", true)) UpdateSharedDllCount(target, 1);
        }
        // Command 1011 tells the frame that the installation completed.
        if (frame) PostMessageA(frame, WM_COMMAND, 1011, 0);
    } else {
        // The temporary copies are deleted and their list emptied before the rollback runs.
        for (int i = 0; i < TextListCount(g.pendingTemps); ++i) DeleteFileA(TextListGetAt(g.pendingTemps, i));
        TextListClear(g.pendingTemps);
        RunUninstaller(1);
        if (frame) PostMessageA(frame, WM_WIZARD_ABORTED, 0, 0);
    }
    if (w.labelDc) ReleaseDC(w.fileLabel, w.labelDc);
    OleUninitialize();
    // tempLog and image live on the stack; only these four texts were allocated here.
    char* owned[] = {uninstaller, base, logName, logPath};
    for (char* text : owned) MemRelease(text);
    return 0;
}
