// Folder macros: fixed names in angle brackets that stand for folders of the
// machine the setup runs on. Each is addressed by its macro number, twice its
// position in the table (0, 2 ... 68); 70 and above count as <Temp>.
#pragma once

constexpr int kFolderMacroCount = 35;

// The macro texts, angle brackets included, in table order.
extern const char* const kFolderMacroNames[kFolderMacroCount];

enum FolderMacroNumber {
    kMacroAppData = 0,
    kMacroCommonAppData = 2,
    kMacroCommonDesktop = 4,
    kMacroCommonPrograms = 10,
    kMacroDocuments = 30,
    kMacroPrograms = 34,
    kMacroTemp = 46,
    kMacroWindows = 50,
    kMacroUserProfile = 52,
    kMacroAllUsers = 54,
    kMacroCommonDocuments = 56,
};

// Resolves one macro into the shared result buffer and returns it; never fails
// (an empty result becomes the temporary folder). The next resolution
// overwrites the buffer, so callers copy what they keep.
const char* ResolveFolderMacro(int number);

// Appends the value of every macro to g.folderMacroValues, in table order.
void ResolveFolderMacros();

// A shell folder's path (created when missing) into buffer (32767 bytes);
// false, with an empty buffer or the shell's partial answer, when it fails.
bool GetShellFolderPath(char* buffer, int folderId);
