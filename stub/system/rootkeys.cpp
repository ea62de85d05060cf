/*
 * Converts between root short names and root numbers through one packed list, position n naming
 * 0x80000000 + n.
 */
#include "registry.h"
#include "text.h"

// Position n names the root 0x80000000 + n.
static const char kRootKeyNames[] = "HKCR\0HKCU\0HKLM\0HKU\0HKPD\0HKCC\0HKDD\0";

const char* PackedText(const char* list, int n) {
    // The walk stops at the empty end text, so an n past the end yields "".
    for (; *list && n; --n) list += TextLength(list) + 1;
    return list;
}

RegistryKey RootKeyFromName(const char* name) {
    for (int n = 0; n < 7; ++n)
        if (TextsEqual(name, PackedText(kRootKeyNames, n), false)) return kRootClasses + n;
    return 0;
}

const char* RootKeyName(RegistryKey root) {
    RegistryKey n = root - kRootClasses;
    // Unsigned subtraction makes roots below 0x80000000 wrap to large values, failing n < 7.
    return n < 7 ? PackedText(kRootKeyNames, int(n)) : "";
}
