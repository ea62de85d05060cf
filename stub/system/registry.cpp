/*
 * Wraps the Win32 registry calls behind RegistryKey numbers. Each function opens the key it needs,
 * works on it and closes it. Reads return heap buffers the caller releases with MemRelease.
 */
#include <windows.h>
#include "heap.h"
#include "registry.h"

// RegistryKey holds the HKEY value itself, both for predefined roots and for open keys.
static HKEY Key(RegistryKey key) { return reinterpret_cast<HKEY>(key); }

// Only one leading backslash is dropped here.
static const char* SkipBackslash(const char* path) { return path && *path == '\\' ? path + 1 : path; }

char* ReadOpenKeyValue(RegistryKey key, const char* valueName, uint32_t* type) {
    DWORD size = 0;
    LPDWORD typeOut = reinterpret_cast<LPDWORD>(type);
    // The first query only asks the size; a missing value or one of zero bytes gives null.
    if (RegQueryValueExA(Key(key), valueName, nullptr, typeOut, nullptr, &size) || !size) return nullptr;
    // One byte more than the data the second query writes.
    char* data = static_cast<char*>(MemAllocate(size + 1));
    // If the second query fails, for example because the value grew between the calls, the buffer
    // is released and null returned.
    if (data && RegQueryValueExA(Key(key), valueName, nullptr, typeOut, reinterpret_cast<LPBYTE>(data),
                                 &size) == ERROR_SUCCESS)
        return data;
    MemRelease(data);
    return nullptr;
}

char* ReadRegistryString(RegistryKey root, const char* keyPath, const char* valueName, uint32_t* type) {
    HKEY key;
    if (RegOpenKeyExA(Key(root), SkipBackslash(keyPath), 0, KEY_QUERY_VALUE, &key)) return nullptr;
    char* data = ReadOpenKeyValue(RegistryKey(key), valueName, type);
    RegCloseKey(key);
    return data;
}

uint32_t WriteRegistryValue(RegistryKey root, const char* keyPath, const char* valueName, uint32_t type,
                            const void* data, uint32_t size) {
    HKEY key;
    // RegCreateKeyExA creates every missing key along the path.
    LONG error = RegCreateKeyExA(Key(root), SkipBackslash(keyPath), 0, const_cast<char*>(""), 0,
                                 KEY_SET_VALUE, nullptr, &key, nullptr);
    if (error) return error;
    error = RegSetValueExA(key, valueName, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return error;
}

uint32_t DeleteRegistryValue(RegistryKey root, const char* keyPath, const char* valueName,
                             bool deleteEmptyKey) {
    HKEY key;
    keyPath = SkipBackslash(keyPath);
    LONG error = RegOpenKeyExA(Key(root), keyPath, 0, DELETE | KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
    if (error) return error;
    error = RegDeleteValueA(key, valueName);
    // With deleteEmptyKey the result comes from the key query, not from the value deletion.
    if (deleteEmptyKey) {
        DWORD subkeys = 0, values = 0;
        error = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                 nullptr, nullptr, nullptr, nullptr);
        if (!error && !subkeys && !values) {
            // The handle is closed before the key is deleted by root and path.
            RegCloseKey(key);
            return RegDeleteKeyA(Key(root), keyPath);
        }
    }
    RegCloseKey(key);
    return error;
}

uint32_t DeleteRegistryKey(RegistryKey root, const char* keyPath, bool recursive) {
    while (keyPath && *keyPath == '\\') ++keyPath;
    HKEY key;
    LONG error = RegOpenKeyExA(Key(root), keyPath, 0, DELETE | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, &key);
    if (error) return error;
    DWORD subkeys = 0, longest = 0, values = 0;
    error = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, &longest, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr);
    // Without recursive a key holding subkeys or values is skipped, and error stays 0.
    if (!error && (recursive || !(subkeys | values))) {
        // longest is the longest subkey name without its terminator, hence the extra byte.
        char* name = static_cast<char*>(MemAllocate(longest + 1));
        // Each deleted subkey moves the next one to index 0.
        for (DWORD i = 0; name && i < subkeys; ++i) {
            DWORD size = longest + 1;
            if (RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr)) break;
            // Each subkey name is relative to the open key, so the recursion opens it under key.
            DeleteRegistryKey(RegistryKey(key), name, true);
        }
        MemRelease(name);
        // Deleting fails when a subkey could not be removed above.
        error = RegDeleteKeyA(Key(root), keyPath);
    }
    RegCloseKey(key);
    return error;
}
