// Questions about files and folders that need the system: access rights,
// version resources, and the program's own paths.
#pragma once
#include <stdint.h>

enum AccessObject { kAccessFile = 1, kAccessRegistryKey = 4 };

// Runs the system's access check of an object for a token. Returns 0 and sets
// granted, or the system error code.
uint32_t CheckAccess(void* token, const char* objectName, int objectKind, uint32_t desiredAccess,
                     int* granted);

// The file version of a file's version resource (most and least significant
// words). With executableOnly the file must be a 32- or 64-bit Windows program.
bool ReadFileVersion(const char* path, bool executableOnly, uint32_t* versionMs, uint32_t* versionLs);

// Cuts trailing components off path until what remains exists; a bare drive
// gets a backslash. Returns 0 and the prefix (a new text), or the last error.
uint32_t ExistingPrefix(const char* path, char** prefix);

char* GetModulePath();      // new 32767-byte block, or null
char* GetModuleFolder();    // new text, or null
char* GetTempFolder();      // new text without a trailing separator, or null
