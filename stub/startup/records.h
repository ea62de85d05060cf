#pragma once
#include <stdint.h>

struct TextList;

// Stores one script record of length data bytes into InstallerState. Reads
// nothing outside [data, data + length); no record can fail.
void RecordHandler(int32_t type, const uint8_t* data, uint32_t length);

// Walks the records of g.scriptBuffer from g.scriptCursor to the terminator,
// handing each to RecordHandler. Returns false when the script ends, or a
// record runs, past the end of the buffer before the terminator; the records
// before that point stay stored, and the caller treats the file as damaged.
bool WalkScript();

// Runs the records of one stage: every launch record, then every DLL-call
// record, each expanded for variables and split at use. Records that remove
// themselves run once; the others run every time their stage comes again.
void RunExitActions(TextList* launches, TextList* dllCalls);

// What the handlers ask of the machine: records_win32.cpp in the stub,
// records_host.cpp (controllable fakes) on the host.
bool ScriptFontExists(const char* face);
// The registry value root (a short root name such as "HKLM"), key, value as
// a new heap text, or null when it cannot be read.
char* ScriptReadPreviousInstallPath(const char* root, const char* key, const char* value);
// The user's default language identifier.
uint32_t ScriptUserLanguage();
