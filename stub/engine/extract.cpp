// The file phase: folders and files of the package's tree, straight out of
// the mapped executable, with the overwrite rules and the prompts of every
// failure.
#include "access.h"
#include "actions.h"
#include "engine.h"
#include "files.h"
#include "heap.h"
#include "inflate.h"
#include "log.h"
#include "messages.h"
#include "package.h"
#include "paths.h"
#include "rules.h"
#include "state.h"
#include "text.h"
#include "textlist.h"
#include "variables.h"
#include <commctrl.h>

namespace {

// Rights asked through CheckAccess: kAddFile of the folder a new file goes into, kAddSubfolder of
// the folder a new folder goes into.
const uint32_t kAddFile = 2, kAddSubfolder = 4;   // rights asked of a parent folder
// Attributes SetFileAttributesA accepts.
const uint32_t kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The search arguments every caller here uses; the result is writable because the folder walk puts
// NULs through it.
char* FindIn(char* text, char c) { return const_cast<char*>(FindChar(text, c, -1, true)); }

// Negative results end a folder walk (the callers test made >= 0); zero and one mean the folder is
// there.
enum FolderResult { kFolderStop = -2, kFolderSkipped = -1, kFolderThere = 0, kFolderCreated = 1 };

// Creates one folder. A failure is reported; *error receives the code when
// the user chose to stop.
int MakeFolder(const char* path, void* owner, uint32_t* error) {
    if (CreateDirectoryA(path, nullptr)) return kFolderCreated;
    uint32_t code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS) return kFolderThere;
    uint32_t index = 21;
    const char* arg = SystemErrorText(code);
    char* parent = nullptr;
    if (code == ERROR_ACCESS_DENIED) {
        // GetLastError then reads what PathExists left; when that is access denied too,
        // CheckAccess is not tried and granted stays 1.
        if (PathExists(path)) return kFolderThere;
        bool probeDenied = GetLastError() == ERROR_ACCESS_DENIED;
        arg = parent = ParentPath(path);
        int granted = 1;
        if (!probeDenied) CheckAccess(g.threadToken, parent, kAccessFile, kAddSubfolder, &granted);
        bool drive = TextLength(parent) == 2 && parent[1] == ':';
        // Index 36 or 37 when the parent grants adding a subfolder, 38 or 35 when not, the higher
        // of each pair for a bare drive: parent "C:" with the right gives 37.
        index = granted ? 36 + drive : drive ? 38 : 35;
    }
    bool go = ReportFailure(owner, Message(0x70, index), path, arg);
    MemRelease(parent);
    *error = go ? 0 : code;
    // Skipping leaves *error 0, so a skipped folder never makes CreateFolderPath return an error.
    return go ? kFolderSkipped : kFolderStop;
}

// start is the percent where the entry's data begins in the tree, total the tree size, shown the
// last percent sent.
struct InflateProgress {
    uint32_t start, total, shown;
};

void OnInflate(void* context, uint32_t consumed) {
    InflateProgress* p = static_cast<InflateProgress*>(context);
    // consumed bytes are scaled against the whole tree: start 40, total 1,000,000 and consumed
    // 250,000 give 65, and only a changed percent reaches SetProgress.
    uint32_t position = p->start + MulDiv(int(consumed), 100, int(p->total));
    if (position != p->shown) SetProgress(p->shown = position);
}

// One file entry. False when the installation must stop.
bool ExtractFile(const FileGroup& group, const FileEntry& entry, const char* path, bool bare,
                 InflateProgress* progress, void* logFile) {
    void* owner = engineWindow.page;
    // The answer becomes the return, so a skipped bad name goes on without writing anything.
    if (!bare) return ReportFailure(owner, Message(0x70, 11), path, SystemErrorText(ERROR_INVALID_NAME));
    bool exists = PathExists(path);
    // With overwriteMode 0 an existing file is replaced as it is; otherwise ShouldReplace weighs
    // the write-time and version comparisons, the versions packed into FILETIMEs, most significant
    // half high, so CompareFileTime orders them as 64-bit numbers.
    if (exists && group.overwriteMode) {
        FILETIME version, existingVersion;
        bool hasVersion = ReadFileVersion(path, false, reinterpret_cast<uint32_t*>(&existingVersion.dwHighDateTime),
                                          reinterpret_cast<uint32_t*>(&existingVersion.dwLowDateTime));
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        GetFileAttributesExA(path, GetFileExInfoStandard, &data);
        version.dwHighDateTime = entry.versionMs;
        version.dwLowDateTime = entry.versionLs;
        if (!ShouldReplace(group.overwriteMode, group.compareMode,
                           CompareFileTime(reinterpret_cast<const FILETIME*>(entry.writeTime), &data.ftLastWriteTime),
                           CompareFileTime(&version, &existingVersion), hasVersion))
            return true;
    }
    ShowPath(path);
    // Read-only is cleared first so CreateWriteFile can empty the existing file.
    if (exists) SetFileAttributesA(path, GetFileAttributesA(path) & ~FILE_ATTRIBUTE_READONLY);

    char temp[MAX_PATH + 16];
    temp[0] = 0;
    HANDLE file;
    for (;;) {
        file = CreateWriteFile(path, 0);
        if (file != INVALID_HANDLE_VALUE) break;
        uint32_t code = GetLastError();
        if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) {
            // For a group not marked shared, Yes retries the open; a shared group, or No, writes a
            // temporary file instead.
            if (!group.shared && AskUser(owner, Message(0x60, 6), path, nullptr, MB_YESNO | MB_ICONWARNING) == IDYES)
                continue;
            // In use: written beside, moved into place at the next restart.
            MakeTempName(temp);
            // When even the temporary file fails, it is removed and the failure reported with the
            // system's text.
            file = CreateWriteFile(temp, FILE_ATTRIBUTE_TEMPORARY);
            if (file != INVALID_HANDLE_VALUE) break;
            code = GetLastError();
            DeleteFileA(temp);
            return ReportFailure(owner, Message(0x70, 13), path, SystemErrorText(code));
        }
        if (code == ERROR_ACCESS_DENIED) {
            char* parent = ParentPath(path);
            int granted = 1;
            // Access denied checks the file's write right when it exists, else the parent's
            // add-file right; when that right is missing, message 2 or 8 names the one lacking it
            // and its answer is returned.
            CheckAccess(g.threadToken, exists ? path : parent, kAccessFile, exists ? GENERIC_WRITE : kAddFile,
                        &granted);
            // When granted, no question is asked here and the general message below follows.
            bool go = granted || ReportFailure(owner, Message(0x70, exists ? 2 : 8), path, exists ? path : parent);
            MemRelease(parent);
            if (!granted) return go;
        }
        // Message 5 for an existing file, 11 for a new one.
        return ReportFailure(owner, Message(0x70, exists ? 5 : 11), path, SystemErrorText(code));
    }

    const uint8_t* data = entry.data;
    uint32_t length = entry.storedSize;
    uint8_t* buffer = nullptr;
    // The buffer holds the declared size; with no memory data stays null and the write loop
    // reports ERROR_NOT_ENOUGH_MEMORY, and progress is reported only when a bar is shown.
    if (entry.flags & kEntryCompressed) {
        length = entry.size;
        data = buffer = static_cast<uint8_t*>(MemAllocate(length));
        // A damaged stream leaves zero bytes where it failed; the declared
        // size is written all the same.
        if (buffer)
            InflateToBuffer(entry.data, entry.storedSize, buffer, length,
                            engineWindow.bar ? OnInflate : nullptr, progress);
    }
    bool go = true;
    DWORD written;
    for (;;) {
        // The code for a null data pointer; a failed WriteFile replaces it.
        uint32_t code = ERROR_NOT_ENOUGH_MEMORY;
        if (data && WriteFile(file, data, length, &written, nullptr)) break;
        if (data) code = GetLastError();
        if (code == ERROR_HANDLE_DISK_FULL || code == ERROR_DISK_FULL) {
            // OK rewinds and writes the whole data again; Cancel stops, and noErrors is cleared
            // here since AskUser does not clear it.
            if (AskUser(owner, Message(0x70, 14), path, nullptr, MB_OKCANCEL | MB_ICONERROR) == IDOK) {
                SetFilePointer(file, 0, nullptr, FILE_BEGIN);
                continue;
            }
            g.noErrors = 0;
            go = false;
        } else {
            go = ReportFailure(owner, Message(0x70, 15), path, SystemErrorText(code));
        }
        CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
        // The partial file is removed when it was the temporary one or the target was new; an
        // existing target is left as written.
        if (*temp) DeleteFileA(temp);
        else if (!exists) DeleteFileA(path);
        break;
    }
    MemRelease(buffer);
    if (file == INVALID_HANDLE_VALUE) return go;

    SetFileTime(file, reinterpret_cast<const FILETIME*>(entry.creationTime),
                reinterpret_cast<const FILETIME*>(entry.accessTime),
                reinterpret_cast<const FILETIME*>(entry.writeTime));
    CloseHandle(file);
    uint32_t attributes = entry.attributes & kSettableAttributes;
    // Only settable attributes are kept, and an empty set becomes FILE_ATTRIBUTE_NORMAL; a file
    // written beside gets them on its temporary name.
    SetFileAttributesA(*temp ? temp : path, attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
    if (*temp) {
        // The three pending lists grow together, one item each per file, so the same index in each
        // describes one move at restart.
        TextListAppend(g.pendingTemps, temp);
        TextListAppend(g.pendingTargets, path);
        TextListAppend(g.pendingShared, group.shared ? "1" : "0");
    } else if (group.shared) {
        // A shared file is logged as created and its SharedDLLs count raised; other files are
        // logged as created only when they were new.
        WriteLogLine(logFile, kLogSharedFile, path, true, false);
        UpdateSharedDllCount(path, 1);
    } else {
        WriteLogLine(logFile, kLogFile, path, !exists, false);
    }
    return true;
}

}  // namespace

uint32_t CreateFolderPath(const char* folder, void* logFile, void* owner) {
    // A bad path is reported; going on returns 0, stopping ERROR_BAD_PATHNAME.
    if (!IsValidInstallPath(folder))
        return ReportFailure(owner, Message(0x70, 21), folder, SystemErrorText(ERROR_BAD_PATHNAME))
                   ? 0 : ERROR_BAD_PATHNAME;
    char* path = CopyText(folder);
    if (!path) return ERROR_NOT_ENOUGH_MEMORY;
    StripTrailingSlash(path);
    // The root: a drive and its colon, or \\server\share.
    char* rest = path + 2;
    // For "\\srv\share\a" the two searches leave rest at "\a"; a missing backslash makes rest null
    // and nothing is created.
    if (path[0] == '\\') {
        rest = FindIn(rest, '\\');
        if (rest) rest = FindIn(rest + 1, '\\');
    }
    uint32_t error = 0;
    int made = kFolderThere;
    if (rest && *rest) {
        // Each later backslash is cut for a moment so the ancestors are made in order: "C:\a\b"
        // makes "C:\a" and then the full path; the ancestors are logged only when created.
        for (char* slash = rest; made >= 0 && (slash = FindIn(slash + 1, '\\')) != nullptr;) {
            *slash = 0;
            made = MakeFolder(path, owner, &error);
            if (made == kFolderCreated) WriteLogLine(logFile, kLogFolder, path, true, false);
            *slash = '\\';
        }
        // The first skip or stop ends the walk, so no deeper folder is tried.
        if (made >= 0) {
            made = MakeFolder(path, owner, &error);
            if (made >= 0) WriteLogLine(logFile, kLogFolder, path, made == kFolderCreated, true);
        }
    }
    MemRelease(path);
    return error;
}

bool ExtractFileTree(const uint8_t* view, uint32_t size, void* logFile) {
    // Offsets in the package count from packageOffset, and size shrinks to the package's own
    // bytes.
    const uint8_t* package = view + g.stubHeader.packageOffset;
    size -= g.stubHeader.packageOffset;
    const PackageHeader& header = g.packageHeader;
    // Sizes here are below 2 GiB: the package lies inside a mapped file.
    uint32_t treeSize = header.scriptOffset - header.treeOffset;
    // treeSize is the divisor of every progress percent, so zero or a size past the package
    // becomes 1.
    if (!treeSize || treeSize > size) treeSize = 1;
    TextList* stack = TextListCreate(5);
    uint32_t cursor = header.treeOffset;
    FileGroup group;
    TreeStep step = kTreeEnd;
    bool go = stack != nullptr;
    // A cancel seen by KeepRunning ends both loops with go false.
    while (go && (step = ReadFileGroup(package, size, header, &cursor, &group)) == kTreeItem && (go = KeepRunning())) {
        char* expanded = ExpandVariables(group.destination);
        char* destination = ExpandFolderMacros(expanded);
        MemRelease(expanded);
        // Slot 0 holds the destination; a folder entry at depth d stores its name in slot d + 1,
        // where the entries below it find it when their path is joined.
        TextListSetAt(stack, 0, destination);
        ShowLabel(engineWindow.fileLabel, destination);
        // A nonzero return means the user chose to stop.
        if (CreateFolderPath(destination, logFile, engineWindow.page)) go = false;
        MemRelease(destination);
        uint32_t at = group.entriesStart;
        FileEntry entry;
        while (go && (step = ReadFileEntry(package, size, group, &at, &entry)) == kTreeItem && (go = KeepRunning())) {
            // The start is the entry's offset within the tree as a percent: 300 bytes into a
            // 1,200-byte tree gives 25.
            InflateProgress progress = {uint32_t(MulDiv(int(entry.offset - header.treeOffset), 100, int(treeSize))),
                                        treeSize, 0};
            SetProgress(progress.shown = progress.start);
            // A name must stay inside its folder, and so must the folders
            // above it: a name with a path in it fails as its item.
            int depth = entry.depth < 256 ? int(entry.depth) : 256;
            bool bare = IsBareEntryName(entry.name);
            // Slot 0 is the expanded destination, a full path, so only the names from level 1 are
            // checked.
            for (int level = 1; level <= depth; ++level) {
                const char* name = TextListGetAt(stack, level);
                if (name && !IsBareEntryName(name)) bare = false;
            }
            char* path = JoinItemsAsPath(stack, depth, entry.name);
            if (entry.flags & kEntryIsFile) {
                go = ExtractFile(group, entry, path, bare, &progress, logFile);
            } else {
                ShowPath(path);
                uint32_t error;
                int made = bare ? MakeFolder(path, engineWindow.page, &error)
                                : ReportFailure(engineWindow.page, Message(0x70, 21), path,
                                                SystemErrorText(ERROR_INVALID_NAME)) ? kFolderSkipped : kFolderStop;
                if (made == kFolderStop) go = false;
                else if (bare) WriteLogLine(logFile, kLogFolder, path, made == kFolderCreated, true);
                TextListSetAt(stack, depth + 1, entry.name);
            }
            MemRelease(path);
        }
        if (step == kTreeDamaged) go = false;
        // The stack is emptied so no name of this group reaches the next.
        TextListClear(stack);
    }
    // The checksum held, so a tree that does not parse is the builder's fault.
    if (step == kTreeDamaged) go = false;
    TextListDestroy(stack);
    // The bar is filled whether the tree finished or stopped.
    SetProgress(100);
    return go;
}
