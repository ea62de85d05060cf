// Program start (after the loader), start-up steps, role choice and clean-up
// of the setup program.
#include <windows.h>
#include <commctrl.h>
#include "background.h"
#include "cmdline.h"
#include "dialogs.h"
#include "heap.h"
#include "install.h"
#include "integrity.h"
#include "launch.h"
#include "libraries.h"
#include "look.h"
#include "loader.h"
#include "messages.h"
#include "paths.h"
#include "privileges.h"
#include "probes.h"
#include "records.h"
#include "requirements.h"
#include "startup.h"
#include "state.h"
#include "text.h"
#include "texts.h"
#include "uninstaller.h"
#include "variables.h"
#include "wizard.h"

static const char kLoadError[] = "Error loading %s library.";
static HMODULE richEditModule;

static bool InitStep0() {
    InitCommonControls();
    if (!HeapStart()) {
        ShowStartupError(SystemErrorText(GetLastError()));
        return false;
    }
    g.moduleInstance = GetModuleHandleA(nullptr);
    if (!g.moduleInstance) {
        ShowStartupError("Error retrieving the module handle.");
        return false;
    }
    const char* failed = nullptr;
    if (!LoadSecurityApi()) failed = "advapi32.dll";
    else if (!LoadListApi()) failed = "commctl32.dll";
    else if (!LoadShellFolderApi()) failed = "shell32.dll";
    else if (!(richEditModule = LoadSystemLibrary("RichEd32.Dll"))) failed = "riched32.dll";
    if (failed) {
        ShowStartupError(kLoadError, failed);
        return false;
    }
    g.uninstallDoneEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g.installDoneEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g.runEvent = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    if (!g.uninstallDoneEvent || !g.installDoneEvent || !g.runEvent) {
        ShowStartupError("Error creating an event handle.");
        return false;
    }
    g.splitFields = TextListCreate(15);
    g.languageList = TextListCreate(10, false);
    if (!g.languageList) {
        ShowStartupError("Error creating DPA.");
        return false;
    }
    // The main thread works with a token of its own for the access checks.
    if (ImpersonateSelf(SecurityImpersonation)) {
        HANDLE token;
        if (OpenThreadToken(GetCurrentThread(), TOKEN_ALL_ACCESS, TRUE, &token)) g.threadToken = token;
    }
    CreateStateLists();
    ResolveFolderMacros();
    g.wizardExitPage = -1;
    MeasureSystem();
    return true;
}

// The system's English name of each language index, up to its first blank.
static void CollectLanguageNames() {
    for (int index = 1; index < kLanguageSlots; ++index) {
        if (!GetLocaleInfoA(LCID(index), LOCALE_SENGLANGUAGE, g.scratch, kTextBufferSize)) continue;
        for (char* p = g.scratch; *p; ++p)
            if (*p == ' ') *p = 0;
        TextListSetAt(g.languageNames, index, g.scratch);
    }
}

static char* NewPathBuffer() { return static_cast<char*>(MemAllocate(kTextBufferSize)); }

bool InitStep(int step) {
    switch (step) {
    case 0:
        return InitStep0();
    case 2:
        CollectLanguageNames();
        return true;
    case 5: {
        char* temp = NewPathBuffer();
        DWORD n = temp ? GetTempPathA(kTextBufferSize, temp) : 0;
        if (!n || n >= DWORD(kTextBufferSize)) {
            MemRelease(temp);
            ShowStartupError("Error getting temporary path.");
            return false;
        }
        StripTrailingSlash(temp);
        g.tempFolder = temp;
        return true;
    }
    case 3: {
        char* path = NewPathBuffer();
        DWORD n = path ? GetModuleFileNameA(nullptr, path, kTextBufferSize) : 0;
        if (!n || n >= DWORD(kTextBufferSize)) {
            MemRelease(path);
            ShowStartupError("Error retrieving the installer module path.");
            return false;
        }
        g.modulePath = path;
        return true;
    }
    case 4:
        g.moduleFolder = ParentPath(g.modulePath);
        return true;
    case 6: {
        HANDLE file = CreateFileA(g.modulePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        g.selfFile = file;
        if (file == INVALID_HANDLE_VALUE) {
            ShowStartupError("Error opening itself.");
            return false;
        }
        return true;
    }
    case 1:
        CreateDrawingObjects();
        return true;
    case 7:
        g.commandLineCopy = CopyText(GetCommandLineA());
        UpperText(g.commandLineCopy);
        g.commandArgCount = SplitCommandLine(g.commandLineCopy, g.commandArgs, kMaxCommandArgs);
        return true;
    }
    return false;
}

static void CloseIfOpen(Handle& handle) {
    if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = nullptr;
}

void Cleanup() {
    MemRelease(g.commandLineCopy);
    DestroyDrawingObjects();
    if (richEditModule) FreeLibrary(richEditModule);
    DestroyStateLists();
    MemRelease(g.scriptBuffer);
    char** owned[] = {&g.modulePath, &g.moduleFolder, &g.tempFolder};
    for (char** text : owned) {
        MemRelease(*text);
        *text = nullptr;
    }
    Handle* handles[] = {&g.selfFile, &g.uninstallDoneEvent, &g.installDoneEvent, &g.runEvent,
                         &g.threadToken};
    for (Handle* handle : handles) CloseIfOpen(*handle);
    UnloadShellFolderApi();
    UnloadListApi();
    UnloadSecurityApi();
    HeapStop();
}

static int ShowEndMessage(uint32_t group, uint32_t index, uint32_t flags, const char* arg = nullptr) {
    return ShowMessage(group == kErrorGroup ? nullptr : g.dialogOwner, g.setupCaption, LookupText(group, index),
                       arg, nullptr, nullptr, flags);
}

// The restart question: general message 5 when files wait for the restart,
// else 1.
static bool AskForRestart(uint32_t modality) {
    bool inUse = g.filesInUse && TextListCount(g.pendingTemps);
    return ShowEndMessage(kGeneralGroup, inUse ? 5 : 1, modality | MB_ICONQUESTION | MB_YESNO) == IDYES;
}

static void Restart(uint32_t modality) {
    if (!RestartComputer(false)) ShowEndMessage(kErrorGroup, 29, modality | MB_ICONERROR);
}

static uint32_t EndCode() { return g.noErrors ? kExitCompleted : kExitCompletedWithErrors; }

// The silent installation: the page actions, the install thread with no
// window, the end messages and the restart.
static uint32_t InstallSilently() {
    g.dialogOwner = GetDesktopWindow();
    RunPageActions(0, 9);
    DWORD id;
    if (HANDLE thread = CreateThread(nullptr, 0, InstallThread, nullptr, 0, &id)) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    RunPageActions(10, 11);
    if (WaitForSingleObject(g.installDoneEvent, 0)) return kExitNotInstalled;
    if (!g.noErrors) ShowEndMessage(kGeneralGroup, 9, MB_SYSTEMMODAL | MB_ICONWARNING);
    if (g.rebootWanted && AskForRestart(MB_SYSTEMMODAL)) Restart(MB_SYSTEMMODAL);
    return EndCode();
}

// A file the finish page offered, opened through the shell in the
// installation folder.
static void OpenFinishFile(const char* path) {
    char* file = ExpandVariables(path);
    LaunchProgram("open", file, GetVariable("%InstallPath%"), 0, 0, 0, nullptr, nullptr);
    MemRelease(file);
}

// The installation with the wizard: the frame and its message loop, then the
// actions of the pages from where the wizard ended, the end messages, the
// finish files and the restart.
static uint32_t InstallWithWizard() {
    // A script that switches on no page that has a dialog gives the wizard
    // nothing to show, and nothing is installed without its progress page.
    if (NextShownPage(0) == kPastLastPage) return kExitNotInstalled;
    InitStep(1);
    HINSTANCE instance = static_cast<HINSTANCE>(g.moduleInstance);
    if (g.backgroundEnabled) g.backgroundWindow = CreateBackgroundWindow(instance);
    g.dialogOwner = g.backgroundWindow ? g.backgroundWindow : GetDesktopWindow();
    const DLGTEMPLATE* frame = DialogTemplate(142 + g.layoutOffset);
    g.frameWindow = frame ? CreateDialogIndirectParamA(instance, frame, static_cast<HWND>(g.dialogOwner),
                                                       WizardFrameProc, 0)
                          : nullptr;
    if (!g.frameWindow) ShowEndMessage(kErrorGroup, 0, MB_ICONERROR);
    MSG message;
    // No keyboard translation: the dialog handling takes the keys.
    while (g.frameWindow && GetMessageA(&message, nullptr, 0, 0) > 0)
        if (!IsDialogMessageA(static_cast<HWND>(g.frameWindow), &message)) DispatchMessageA(&message);

    if (int exitPage = g.wizardExitPage; exitPage != -1)
        RunPageActions(exitPage == kPastLastPage ? kFinishPage : exitPage, kFinishPage);
    uint32_t modality = g.backgroundEnabled ? 0 : MB_SYSTEMMODAL;
    bool installed = WaitForSingleObject(g.installDoneEvent, 0) == WAIT_OBJECT_0;
    bool restart = false;
    if (installed) {
        // With a finish page, that page has told of errors and asked about
        // the restart (its box ticked means restart now).
        bool finishPage = IsPageShown(kFinishPage);
        if (!g.noErrors && !finishPage) ShowEndMessage(kGeneralGroup, 9, modality | MB_ICONWARNING);
        if (g.rebootRequired) {
            if (finishPage && !g.rebootWanted) ShowEndMessage(kGeneralGroup, 10, modality, g.productKeyName ? g.productKeyName : "");
            restart = g.rebootWanted && (finishPage || AskForRestart(modality));
        } else {
            if (g.readmeChosen) OpenFinishFile(g.readmePath);
            if (g.launchChosen) OpenFinishFile(g.launchProgramPath);
        }
    }
    if (g.backgroundWindow) DestroyWindow(static_cast<HWND>(g.backgroundWindow));
    if (restart) Restart(modality);
    return installed ? EndCode() : kExitNotInstalled;
}

static uint32_t RunInstaller() {
    if (!VerifyAndLoadScript()) return kExitStartupFailed;
    if (!WalkScript()) {
        ShowStartupError("The installer file is damaged!");
        return kExitStartupFailed;
    }
    // An unmet demand of the script: administrator rights (general message
    // 11), NT-based Windows (12), or a version too old (13, with its name).
    if (int unmet = CheckRequirements(IsWindowsNT())) {
        const char* names[] = {g.missingWindowsName, g.missingIeName, g.missingDirectXName, g.missingAccessName};
        bool named = unmet >= kWindowsTooOld;
        ShowMessage(nullptr, g.setupCaption ? g.setupCaption : "", LookupText(kGeneralGroup, named ? 13 : 10 + unmet),
                    named ? names[unmet - kWindowsTooOld] : nullptr, nullptr, nullptr, MB_ICONWARNING);
        return kExitRequirementsNotMet;
    }
    // The actions of stage 0 run before any window.
    RunExitActions(g.startLaunchList, g.startDllCallList);
    return g.silentMode ? InstallSilently() : InstallWithWizard();
}

static uint32_t Run() {
    static const signed char kStepOrder[] = {0, 2, 5, 3, 4, 6, 7};
    for (signed char step : kStepOrder)
        if (!InitStep(step) && step != 2 && step != 7) return kExitStartupFailed;

    g.silentMode = IsSilentSwitch(g.commandArgCount, g.commandArgs);

    uint8_t dosHeader[kDosHeaderSize];
    DWORD read = 0;
    if (!ReadFile(static_cast<HANDLE>(g.selfFile), dosHeader, kDosHeaderSize, &read, nullptr) ||
        read != kDosHeaderSize) {
        ShowStartupError("Error reading the module file header.");
        return kExitStartupFailed;
    }
    ReadStubHeader(dosHeader, &g.stubHeader);
    if (g.stubHeader.packageOffset) return RunInstaller();

    // An executable without a package is the uninstaller.
    CloseIfOpen(g.selfFile);
    g.selfFile = INVALID_HANDLE_VALUE;
    return FinishUninstall(RunUninstaller(0));
}

// Runs once the loader (unpack.cpp) has put the code in place.
void StartProgram() {
    HardenLibrarySearch();
    InitInstallerState();
    uint32_t code = Run();
    Cleanup();
    ExitProcess(code);
}
