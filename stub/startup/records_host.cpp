// Host side of the record handlers' machine queries: answers from fakeMachine.
#include "records_host.h"
#include "heap.h"
#include "records.h"
#include "text.h"

FakeMachine fakeMachine = {0x0409, {}, nullptr, nullptr, nullptr, nullptr, 0};

// Reassigns the whole record, so a test's font list, registry value and query count all return to
// these start values.
void ResetFakeMachine() { fakeMachine = FakeMachine{0x0409, {}, nullptr, nullptr, nullptr, nullptr, 0}; }

bool ScriptFontExists(const char* face) {
    ++fakeMachine.fontQueries;
    // Null slots are skipped, and any face not listed counts as installed.
    for (const char* missing : fakeMachine.missingFonts)
        if (missing && TextsEqual(missing, face, false)) return false;
    return true;
}

char* ScriptReadPreviousInstallPath(const char* root, const char* key, const char* value) {
    const FakeMachine& m = fakeMachine;
    // Null registryData means no value can be read; root, key and value must each match, ignoring
    // case.
    if (!m.registryData || !TextsEqual(root, m.registryRoot, false) ||
        !TextsEqual(key, m.registryKey, false) || !TextsEqual(value, m.registryValue, false))
        return nullptr;
    // A fresh heap copy for each call, so the caller can release it; null when out of memory.
    return CopyText(m.registryData);
}

uint32_t ScriptUserLanguage() { return fakeMachine.userLanguage; }
