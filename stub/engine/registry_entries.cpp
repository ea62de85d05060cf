// The registry, INI and association phases: one record at a time, expanded
// for variables, applied, and logged for the uninstaller.
#include <windows.h>
#include <shlobj.h>
#include "actions.h"
#include "entries.h"
#include "files.h"
#include "folders.h"
#include "heap.h"
#include "messages.h"
#include "paths.h"
#include "registry.h"
#include "state.h"
#include "text.h"
#include "texts.h"

bool AskToContinue(void* owner, uint32_t index, const char* arg1, const char* arg2, const char* arg3) {
    return ShowMessage(owner, g.setupCaption, LookupText(kErrorGroup, index), arg1, arg2, arg3,
                       MB_YESNO | MB_ICONERROR) == IDYES;
}

void LogItem(void* logFile, char kind, const char* text, bool writeNow) {
    if (!WriteLogLine(logFile, kind, text, writeNow, false)) g.noErrors = 0;
}

// Creates the key path one key at a time under the root of rootNumber, each
// new key logged as an "e" line written now, and the whole path logged in
// any case; *valueExisted tells whether the key holds valueName already.
// Returns the result of the last creation.
static LONG CreateKeyPath(uint32_t rootNumber, const char* keyPath, const char* valueName, bool* valueExisted,
                          void* logFile) {
    char* line = static_cast<char*>(MemAllocate(TextLength(keyPath) + 16));
    if (!line) return ERROR_NOT_ENOUGH_MEMORY;
    char* path = line + wsprintfA(line, "%u,", rootNumber);
    lstrcpyA(path, keyPath);
    LONG error;
    for (char* p = path;; ++p) {
        char c = *p;
        if (c && c != '\\') continue;
        *p = 0;
        HKEY key;
        DWORD disposition = 0;
        error = RegCreateKeyExA(HKEY(uintptr_t(rootNumber) + 0x80000000u), path, 0, const_cast<char*>(""), 0,
                                KEY_QUERY_VALUE, nullptr, &key, &disposition);
        if (!error) {
            *valueExisted = !RegQueryValueExA(key, valueName, nullptr, nullptr, nullptr, nullptr);
            RegCloseKey(key);
            bool created = disposition == REG_CREATED_NEW_KEY;
            // The root itself (an empty path) is never logged.
            if (*path && (created || !c)) LogItem(logFile, kLogKey, line, created);
        }
        if (!c) break;
        *p = c;
    }
    MemRelease(line);
    return error;
}

bool WriteRegistryRecord(const char* record, void* owner, void* logFile) {
    const char* f[kRecordFields];
    char* text = SplitRecord(record, f);
    char* data;
    uint32_t size;
    uint32_t type = text ? BuildValueData(ParseNumber(f[3]), f[4], &data, &size) : 0;
    bool goOn = true;
    if (type) {
        uint32_t rootNumber = uint32_t(ParseNumber(f[0]));
        RegistryKey root = rootNumber + kRootClasses;
        char* keyPath = CleanKeyPath(const_cast<char*>(f[1]));
        const char* valueName = f[2];
        char* where = ConcatTexts(RootKeyName(root), "\\", keyPath);
        uint32_t message = 24;
        bool existed;
        LONG error = CreateKeyPath(rootNumber, keyPath, valueName, &existed, logFile);
        if (!error) {
            message = 25;
            error = LONG(WriteRegistryValue(root, keyPath, valueName, type, data, size));
            if (!error) {
                char* line = ConcatTexts(f[0], ",", keyPath, ",", valueName);
                LogItem(logFile, kLogValue, line, !existed);
                MemRelease(line);
            }
        }
        if (error) {
            g.noErrors = 0;
            // Key: the key and the system's text. Value: its name first.
            const char* texts[] = {valueName, where, SystemErrorText(error), nullptr};
            const char* const* t = texts + (message == 24);
            goOn = AskToContinue(owner, message, t[0], t[1], t[2]);
        }
        MemRelease(where);
        MemRelease(data);
    }
    MemRelease(text);
    return goOn;
}

bool WriteIniRecord(const char* record, void* owner, void* logFile) {
    const char* f[kRecordFields];
    char* text = SplitRecord(record, f);
    // A bare file name means the Windows folder, as for the profile
    // functions; as a full path it can be tested, made and logged.
    char* file = FindChar(f[0], '\\', -1, true)
                     ? CopyText(f[0])
                     : JoinPath(TextListGetAt(g.folderMacroValues, kMacroWindows / 2), f[0]);
    bool goOn = true;
    if (text && file && *f[0]) {
        if (!PathExists(file)) {
            char* folder = ParentPath(file);
            goOn = !CreateFolderPath(folder, logFile, owner);
            MemRelease(folder);
            if (goOn) LogItem(logFile, kLogFile, file, true);
            else g.noErrors = 0;
        }
        if (goOn) {
            const char* key = *f[2] ? f[2] : nullptr;
            const char* value = *f[3] ? f[3] : nullptr;
            char* joined = nullptr;
            if (*f[4] && *f[4] != '0' && key) {
                char* current = static_cast<char*>(MemAllocate(kTextBufferSize + 1));
                if (current) GetPrivateProfileStringA(f[1], key, "", current, kTextBufferSize, file);
                value = joined = ConcatTexts(current, value);
                MemRelease(current);
            }
            WritePrivateProfileStringA(f[1], key, value, file);
            MemRelease(joined);
        }
    }
    MemRelease(file);
    MemRelease(text);
    return goOn;
}

namespace {
// The values of one association: under the extension (key field 0) or the
// class (key field 1), from one field of the record. The two under the
// extension are written even when empty, the others only when not.
struct AssociationValue {
    uint8_t keyField, dataField, type;
    const char* subkey;
    const char* name;
};
const AssociationValue kAssociationValues[] = {
    {0, 1, REG_SZ, "", nullptr},
    {0, 2, REG_SZ, "", "Content Type"},
    {1, 3, REG_SZ, "", nullptr},
    {1, 4, REG_EXPAND_SZ, "", "InfoTip"},
    {1, 5, REG_SZ, "\\shell\\open\\command", nullptr},
    {1, 6, REG_SZ, "\\DefaultIcon", nullptr},
};
}  // namespace

// An "e" line that has the uninstaller delete a key of HKEY_CLASSES_ROOT
// with everything below it.
static void LogClassKey(void* logFile, const char* keyPath) {
    char* line = ConcatTexts("0,", keyPath, ",1");
    LogItem(logFile, kLogKey, line, true);
    MemRelease(line);
}

bool RegisterAssociation(const char* record, void* owner, void* logFile) {
    const char* f[kRecordFields];
    char* text = SplitRecord(record, f);
    // An empty extension or class would name HKEY_CLASSES_ROOT itself, and
    // its log line would have the uninstaller delete the whole root.
    bool done = text && *f[0] && *f[1];
    for (const AssociationValue& v : kAssociationValues) {
        const char* data = f[v.dataField];
        if (!done) break;
        if (v.keyField && !*data) continue;
        char* composed = nullptr;
        if (v.dataField == 6) {
            char index[16];
            wsprintfA(index, ",%i", ParseNumber(f[7]));
            data = composed = ConcatTexts(data, index);
        }
        char* keyPath = ConcatTexts(f[v.keyField], v.subkey);
        done = keyPath && data &&
               !WriteRegistryValue(kRootClasses, keyPath, v.name, v.type, data, uint32_t(TextLength(data) + 1));
        if (done && v.dataField == 1) LogClassKey(logFile, keyPath);
        MemRelease(keyPath);
        MemRelease(composed);
    }
    bool goOn = true;
    if (done) {
        SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
        LogClassKey(logFile, f[1]);
    } else {
        goOn = AskToContinue(owner, 30, f[0]);
    }
    MemRelease(text);
    return goOn;
}
