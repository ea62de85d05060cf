// The record handlers' machine queries in the stub.
#include <windows.h>
#include "fonts.h"
#include "records.h"
#include "registry.h"

bool ScriptFontExists(const char* face) { return FontExists(face); }

char* ScriptReadPreviousInstallPath(const char* root, const char* key, const char* value) {
    return ReadRegistryString(RootKeyFromName(root), key, value, nullptr);
}

uint32_t ScriptUserLanguage() { return GetUserDefaultLangID(); }
