// Per-language text tables: page groups 0 to 12, general messages (0x60),
// error messages (0x70) and button captions (0x80).
#pragma once
#include <stdint.h>
#include "textlist.h"

enum TextGroup : uint8_t {
    kUninstallGroup = 12,
    kGeneralGroup = 0x60,
    kErrorGroup = 0x70,
    kButtonGroup = 0x80,
};

// The table of a group in a language, or null when there is none.
TextList* TextTable(uint32_t language, uint32_t group);

// A text of the current language, or null when the slot is empty.
const char* LookupText(uint32_t group, uint32_t index);
