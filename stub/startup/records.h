#pragma once
#include <stdint.h>

// Stores one script record into InstallerState.
void RecordHandler(int32_t type, const uint8_t* data, uint32_t length);

// Walks the records of g.scriptBuffer from g.scriptCursor to the terminator,
// handing each to RecordHandler. Returns false when the script ends, or a
// record runs, past the end of the buffer before the terminator.
bool WalkScript();
