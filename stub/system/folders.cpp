/*
 * Turns each folder macro into a path in one static buffer, resultBuffer. Macro number n names
 * table position n / 2. That position's kFolderIds entry is a shell folder id, and its
 * kFolderRules entry says how the path is found: the shell, registry values, system calls, or
 * another entry's result with a name appended. Resolve recurses into other entries through the
 * same buffer, so each step resolves the other entry first and then edits the result. Any rule
 * that leaves the buffer empty falls back to the temporary folder. ResolveFolderMacros appends
 * every result, in table order, to g.folderMacroValues.
 */
#include <windows.h>
#include "files.h"
#include "folders.h"
#include "heap.h"
#include "libraries.h"
#include "paths.h"
#include "probes.h"
#include "registry.h"
#include "state.h"
#include "text.h"

const char kAccessPathKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MSACCESS.EXE";

namespace {

const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kProfileList[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
const char kAppDataName[] = "Application Data";
// Rule I: the Shell Folders value of each media entry, then the subfolders.
const char kMediaNames[] =
    "CommonPictures\0CommonMusic\0CommonVideo\0My Pictures\0My Music\0My Video\0";

// Shared by every rule and returned by ResolveFolderMacro; its text holds only until the next
// resolve.
char resultBuffer[kTextBufferSize];

// How each entry is resolved. Rules from kConditional on carry the position of
// another entry in the low five bits: the entry's own shell folder is used when
// its condition holds (kOnCommonSystem: a common-folder system; kOnNewSystem:
// version code above 5; kOrElse: always, the other entry when the shell fails),
// else the other entry.
enum FolderRule : uint8_t {
    kShell,           // the shell folder of the entry's id
    kAppDataRule,     // shell folder, else Shell Folders "AppData", else below <UserProfile>
    kCommonAppDataRule,
    kCommonFilesDir,  // registry values of Software\Microsoft\Windows\CurrentVersion
    kProgramFilesDir,
    kBrowser,         // the browser's program
    kAccessProgram,   // the Access program
    kQuickLaunch,
    kSystemFolder,
    kWindowsFolder,
    kNothing,         // <Temp>: the final fallback
    kUserProfileRule,
    kAllUsersRule,
    kMedia,           // rule I, kMedia + 0 to 5
    kConditional = 0x80,
    kOnCommonSystem = kConditional,
    kOnNewSystem = kConditional | 0x20,
    kOrElse = kConditional | 0x40,
};

// Shell folder id per position, passed to GetShellFolderPath; 255 sits only where the rule never
// asks the shell for the entry's own id.
const uint8_t kFolderIds[kFolderMacroCount] = {
    26, 35, 25, 31, 43, 23, 22, 24, 45, 16, 255, 6, 20, 255, 19, 5, 38, 2,
    255, 9, 11, 7, 37, 255, 21, 36, 40, 255, 46, 255, 255, 255, 255, 255, 255,
};

// Example: position 2 holds kOnCommonSystem | 9. On Windows 98 (code 4) it resolves macro number
// 18, position 9, through that entry's kShell rule; on XP it asks the shell for its own id 25.
const uint8_t kFolderRules[kFolderMacroCount] = {
    kAppDataRule, kCommonAppDataRule, kOnCommonSystem | 9, kOnCommonSystem | 11, kCommonFilesDir,
    kOnCommonSystem | 17, kOnCommonSystem | 20, kOnCommonSystem | 21, kOrElse | 24, kShell,
    kBrowser, kShell, kShell, kAccessProgram, kShell, kShell, kProgramFilesDir,
    kShell, kQuickLaunch, kShell, kShell, kShell, kSystemFolder, kNothing,
    kShell, kWindowsFolder, kUserProfileRule, kAllUsersRule, kOnNewSystem | 15,
    kMedia, kMedia + 1, kMedia + 2, kMedia + 3, kMedia + 4, kMedia + 5,
};

void SetResult(const char* text) { lstrcpynA(resultBuffer, text, kTextBufferSize); }

// The registry value as the result; false (result untouched) when missing.
bool TakeValue(RegistryKey root, const char* key, const char* value) {
    char* data = ReadRegistryString(root, key, value);
    if (data) SetResult(data);
    MemRelease(data);
    return data != nullptr;
}

void AppendToResult(const char* name) {
    char* joined = JoinPath(resultBuffer, name);
    if (joined) SetResult(joined);
    MemRelease(joined);
}

void ExpandIntoResult(const char* text) { ExpandEnvironmentStringsA(text, resultBuffer, kTextBufferSize); }

void WriteBack(RegistryKey root, const char* value) {
    WriteRegistryValue(root, kShellFolders, value, REG_SZ, resultBuffer, uint32_t(TextLength(resultBuffer) + 1));
}

void Resolve(int number);

// A folder below another entry's folder, created, and (with a value name)
// written back to the root's Shell Folders key.
void BuildBelow(int number, const char* name, RegistryKey root, const char* value) {
    // Resolving first matters: it overwrites the shared buffer, which AppendToResult then extends
    // in place.
    Resolve(number);
    AppendToResult(name);
    CreateDirectoryA(resultBuffer, nullptr);
    if (value) WriteBack(root, value);
}

void ResolveUserProfile() {
    // The Windows folder is left as the result when neither registry source answers.
    Resolve(kMacroWindows);
    if (TakeValue(kRootCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\ProfileReconciliation",
                  "ProfileDirectory"))
        return;
    HKEY key;
    // The first subkey name of this key is looked up under ProfileList for that profile's
    // ProfileImagePath.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Protected Storage System Provider", 0, KEY_ENUMERATE_SUB_KEYS, &key))
        return;
    char name[256];
    DWORD size = sizeof name;
    LONG error = RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    if (error && error != ERROR_MORE_DATA) return;
    char* path = JoinPath(kProfileList, name);
    char* image = ReadRegistryString(kRootLocalMachine, path, "ProfileImagePath");
    // The stored path may hold environment references, so it is expanded into the result.
    if (image) ExpandIntoResult(image);
    MemRelease(image);
    MemRelease(path);
}

void ResolveAllUsers() {
    // If ProfileList cannot be opened, the result stays the Windows folder itself; if no value
    // serves, Profiles\All Users is appended below it.
    Resolve(kMacroWindows);
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProfileList, 0, KEY_QUERY_VALUE, &key)) return;
    char* profiles = ReadOpenKeyValue(RegistryKey(key), "ProfilesDirectory");
    char* allUsers = ReadOpenKeyValue(RegistryKey(key), "AllUsersProfile");
    // Since Vista the all-users profile is the ProgramData folder, and the list
    // names no "AllUsersProfile".
    char* programData = ReadOpenKeyValue(RegistryKey(key), "ProgramData");
    RegCloseKey(key);
    char* joined = profiles && allUsers ? JoinPath(profiles, allUsers) : nullptr;
    // ProfilesDirectory joined with AllUsersProfile wins over ProgramData, and either is expanded
    // before use.
    if (joined || programData) ExpandIntoResult(joined ? joined : programData);
    else AppendToResult("Profiles\\All Users");
    MemRelease(joined);
    MemRelease(profiles);
    MemRelease(allUsers);
    MemRelease(programData);
}

void Resolve(int number) {
    // Numbers past the table, negative ones included through the unsigned cast, resolve as <Temp>.
    if (unsigned(number) >= 2 * kFolderMacroCount) number = kMacroTemp;
    int position = number / 2;
    int id = kFolderIds[position], rule = kFolderRules[position];
    int version = GetWindowsVersionCode();
    // Cleared first, so a rule that finds nothing leaves the buffer empty for the temporary-folder
    // fallback at the end.
    resultBuffer[0] = 0;
    if (rule & kConditional) {
        bool own = true;
        // kOnCommonSystem holds on NT 4.0 and on every code above 98 SE; kOnNewSystem holds only
        // above 98 SE.
        if (rule < kOnNewSystem) own = version == kWindowsNT4 || version > kWindows98SE;
        else if (rule < kOrElse) own = version > kWindows98SE;
        // Only kOrElse turns to the other entry when the shell fails; the other two conditionals
        // keep the empty result and end at the temporary folder.
        if (!own || (!GetShellFolderPath(resultBuffer, id) && rule >= kOrElse)) Resolve((rule & 0x1F) * 2);
    } else if (rule >= kMedia) {
        // <CommonPictures>, <CommonMusic>, <CommonVideo>, <Pictures>, <Music>, <Video>
        int media = rule - kMedia;
        // Media 0 to 2 are read from the machine key, 3 to 5 from the user's. For example, media 1
        // (CommonMusic) missing or empty builds My Music below <CommonDocuments> and writes that
        // path back as CommonMusic.
        RegistryKey root = media < 3 ? kRootLocalMachine : kRootCurrentUser;
        const char* value = PackedText(kMediaNames, media);
        if (!TakeValue(root, kShellFolders, value) || !resultBuffer[0])
            BuildBelow(media < 3 ? kMacroCommonDocuments : kMacroDocuments, PackedText(kMediaNames, 3 + media % 3),
                       root, value);
    } else {
        switch (rule) {
        case kShell:
            GetShellFolderPath(resultBuffer, id);
            break;
        case kAppDataRule:
            if (!GetShellFolderPath(resultBuffer, id) && !TakeValue(kRootCurrentUser, kShellFolders, "AppData"))
                BuildBelow(kMacroUserProfile, kAppDataName, kRootCurrentUser, "AppData");
            break;
        case kCommonAppDataRule: {
            char* value = ReadRegistryString(kRootLocalMachine, kShellFolders, "Common AppData");
            // On 98 and 98 SE a stored value is ignored. On those and older systems the folder is
            // built below <AllUsers>, and it is written back only when no value existed.
            if (value && version != kWindows98 && version != kWindows98SE) SetResult(value);
            else if (version > kWindows98SE) GetShellFolderPath(resultBuffer, id);
            else BuildBelow(kMacroAllUsers, kAppDataName, kRootLocalMachine, value ? nullptr : "Common AppData");
            MemRelease(value);
            break;
        }
        case kCommonFilesDir:
        case kProgramFilesDir:
            TakeValue(kRootLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                      rule == kCommonFilesDir ? "CommonFilesDir" : "ProgramFilesDir");
            break;
        case kBrowser:
            if (TakeValue(kRootLocalMachine, "Software\\Microsoft\\IE Setup\\Setup", "Path"))
                lstrcatA(resultBuffer, "\\iexplore.exe");
            break;
        case kAccessProgram:
            TakeValue(kRootLocalMachine, kAccessPathKey, nullptr);
            break;
        case kQuickLaunch:
            // The buffer holds <AppData> before the fixed subpath is appended; if that folder is
            // missing, <Temp> replaces it.
            Resolve(kMacroAppData);
            lstrcatA(resultBuffer, "\\Microsoft\\Internet Explorer\\Quick Launch");
            if (!PathExists(resultBuffer)) Resolve(kMacroTemp);
            break;
        case kSystemFolder:
            GetSystemDirectoryA(resultBuffer, kTextBufferSize);
            break;
        case kWindowsFolder:
            GetWindowsDirectoryA(resultBuffer, kTextBufferSize);
            break;
        case kUserProfileRule:
            if (!GetShellFolderPath(resultBuffer, id)) ResolveUserProfile();
            break;
        case kAllUsersRule:
            ResolveAllUsers();
            break;
        }
    }
    if (!resultBuffer[0]) {
        // GetTempPathA ends its path with a backslash, stripped to match the other results.
        GetTempPathA(kTextBufferSize - 1, resultBuffer);
        StripTrailingSlash(resultBuffer);
    }
}

}  // namespace

bool GetShellFolderPath(char* buffer, int folderId) {
    typedef BOOL(WINAPI * GetPathFn)(HWND, LPSTR, int, BOOL);
    // Item lists are only handed on, so they stay opaque here.
    typedef HRESULT(WINAPI * GetLocationFn)(HWND, int, void**);
    typedef BOOL(WINAPI * PathFromListFn)(void*, LPSTR);
    typedef void(WINAPI * FreeListFn)(void*);
    buffer[0] = 0;
    // The direct path function is preferred when loaded. Otherwise the location call yields an
    // item list, which is turned into a path and then freed.
    if (shellFolderApi.getSpecialFolderPath)
        return reinterpret_cast<GetPathFn>(shellFolderApi.getSpecialFolderPath)(nullptr, buffer, folderId, TRUE) == 1;
    void* list = nullptr;
    if (!shellFolderApi.getSpecialFolderLocation ||
        FAILED(reinterpret_cast<GetLocationFn>(shellFolderApi.getSpecialFolderLocation)(nullptr, folderId, &list)) ||
        !list)
        return false;
    bool found = reinterpret_cast<PathFromListFn>(shellFolderApi.getPathFromIdList)(list, buffer) == 1;
    reinterpret_cast<FreeListFn>(shellFolderApi.idListFree)(list);
    return found;
}

const char* ResolveFolderMacro(int number) {
    Resolve(number);
    return resultBuffer;
}

void ResolveFolderMacros() {
    // Each result is appended before the next Resolve overwrites the buffer.
    for (int number = 0; number < 2 * kFolderMacroCount; number += 2)
        TextListAppend(g.folderMacroValues, ResolveFolderMacro(number));
}
