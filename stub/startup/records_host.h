// The machine as the record handlers see it on the host: plain settings that
// tests change (and ResetFakeMachine restores).
#pragma once
#include <stdint.h>

struct FakeMachine {
    uint32_t userLanguage;          // the user's default language identifier
    const char* missingFonts[4];    // faces reported missing (without regard to case)
    const char* registryRoot;       // the one registry value that can be read
    const char* registryKey;
    const char* registryValue;
    const char* registryData;
    int fontQueries;                // how often a face was asked for
};

extern FakeMachine fakeMachine;

// English (United States), every font installed, no registry value.
void ResetFakeMachine();
