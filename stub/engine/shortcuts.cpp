// The shortcut phase: shell links made through the shell link object (the
// install thread has initialised OLE), each logged for the uninstaller.
#include <windows.h>
#include <shlobj.h>
#include "actions.h"
#include "engine.h"
#include "entries.h"
#include "files.h"
#include "heap.h"
#include "paths.h"
#include "state.h"
#include "text.h"
#include "variables.h"

static const GUID kShellLinkClass = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const GUID kShellLinkInterface = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const GUID kPersistFileInterface = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Saves the link that fields 0 to 7 of a shortcut record describe, with
// workingFolder; false when the object cannot be made or the link not saved.
static bool SaveShellLink(const char* const* f, const char* workingFolder) {
    IShellLinkA* link;
    if (FAILED(CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, kShellLinkInterface,
                                reinterpret_cast<void**>(&link))))
        return false;
    link->SetPath(f[1]);
    link->SetWorkingDirectory(workingFolder);
    if (int show = *f[6] ? ParseNumber(f[6]) : SW_SHOWNORMAL) link->SetShowCmd(show);
    if (WORD hotKey = WORD(ParseNumber(f[7]))) link->SetHotkey(hotKey);
    if (*f[4]) link->SetIconLocation(f[4], ParseNumber(f[5]));
    link->SetArguments(f[2]);
    IPersistFile* file;
    bool saved = false;
    if (SUCCEEDED(link->QueryInterface(kPersistFileInterface, reinterpret_cast<void**>(&file)))) {
        WCHAR wide[1024];
        saved = MultiByteToWideChar(CP_ACP, 0, f[0], -1, wide, 1024) && SUCCEEDED(file->Save(wide, TRUE));
        file->Release();
    }
    link->Release();
    return saved;
}

bool CreateShortcut(const char* record, void* owner, void* logFile) {
    const char* f[kRecordFields];
    if (ShortcutSwitchedOff(record)) return true;
    char* text = SplitRecord(record, f, true);
    char* path = const_cast<char*>(f[0]);
    bool goOn = true, made = false, existed = PathExists(path);
    ShowPath(path);
    char* working = CopyText(*f[3] ? f[3] : GetVariable("%InstallPath%"));
    if (*f[3]) StripTrailingSlash(working);
    // The link's folder is made first; a link path without one is a failed
    // shortcut, never a folder of its own name.
    if (char* slash = const_cast<char*>(FindCharReverse(path, '\\', -1, true))) {
        *slash = 0;
        uint32_t error = CreateFolderPath(path, logFile, owner);
        *slash = '\\';
        if (error) goOn = false;
        else made = SaveShellLink(f, working);
    }
    if (made) {
        bool shared = ParseNumber(f[8]);
        LogItem(logFile, shared ? kLogSharedFile : kLogShortcut, path, shared || !existed);
        if (shared) UpdateSharedDllCount(path, 1);
    } else {
        g.noErrors = 0;
        if (goOn) goOn = AskToContinue(owner, 27, path);
    }
    MemRelease(working);
    MemRelease(text);
    return goOn;
}
