// Registry access by predefined root, key path and value name. Every operation
// opens and closes its key itself and reports a Win32 error code (0 for
// success) or, for reads, a new heap buffer (null for none).
//
// Roots and open keys are carried as RegistryKey numbers so that this header
// stays free of <windows.h>: a predefined root is 0x80000000 plus its position
// in RootKeyNames (HKEY_LOCAL_MACHINE is 0x80000002).
#pragma once
#include <stdint.h>

typedef uintptr_t RegistryKey;

enum : uint32_t {
    kRootClasses = 0x80000000,
    kRootCurrentUser = 0x80000001,
    kRootLocalMachine = 0x80000002,
    kRootUsers = 0x80000003,
};

// The root of a short name ("HKCR", "HKCU", "HKLM", "HKU", "HKPD", "HKCC",
// "HKDD", any case), or 0 for any other name.
RegistryKey RootKeyFromName(const char* name);
// The short name of one of the seven predefined roots ("" for anything else).
const char* RootKeyName(RegistryKey root);

// The n-th text of a list of NUL-terminated texts (ended by an empty one).
const char* PackedText(const char* list, int n);

// The value's data in a new zero-terminated buffer, or null when it is missing
// or empty; type receives its registry type when given.
char* ReadOpenKeyValue(RegistryKey key, const char* valueName, uint32_t* type = nullptr);
char* ReadRegistryString(RegistryKey root, const char* keyPath, const char* valueName,
                         uint32_t* type = nullptr);
// Creates the missing keys of the path and sets the value (strings: length + 1).
uint32_t WriteRegistryValue(RegistryKey root, const char* keyPath, const char* valueName, uint32_t type,
                            const void* data, uint32_t size);
// Deletes a value; with deleteEmptyKey the key goes too when nothing is left in it.
uint32_t DeleteRegistryValue(RegistryKey root, const char* keyPath, const char* valueName,
                             bool deleteEmptyKey);
// Deletes a key that is empty, or with recursive everything below it too. A key
// that still holds something is left alone without recursive (result 0).
uint32_t DeleteRegistryKey(RegistryKey root, const char* keyPath, bool recursive);
