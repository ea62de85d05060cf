// What the shortcut, registry, INI and association phases share: the
// platform-free reading of their records (built for the host tests too) and
// the one question they ask when a record fails.
#pragma once
#include <stdint.h>

// Fields a record of these phases has at most (a shortcut's nine).
constexpr int kRecordFields = 9;

// Expands a stored record (folder macros first when asked, then variables)
// into a new text and cuts that text at its commas, in place, into
// fields[0..kRecordFields - 1]; missing fields are "". The fields live in the
// returned text (release it), not in g.splitFields, which the main thread
// uses while the install thread runs. Null when out of memory.
char* SplitRecord(const char* record, const char** fields, bool withFolderMacros = false);

// Whether a shortcut record is left out by the user's choices on the Start
// menu page: a record naming the program group, the desktop or the Quick
// Launch bar (anywhere in its raw text) while that option is off.
bool ShortcutSwitchedOff(const char* record);

// The value bytes of a registry record's data text for the record's value
// type (0 counts as 1): 1 and 2 the text with its NUL; 3 pairs of hex digits,
// up to the first other character, an unpaired digit filling a last byte's
// high half; 4 the text as a 32-bit number; 7 the texts between vertical bars
// as a multi-string. Returns the registry type with *data a new heap block of
// *size bytes, or 0 (nothing allocated) for any other type or no memory.
uint32_t BuildValueData(int32_t type, const char* text, char** data, uint32_t* size);

// A record's key path without one leading backslash, cut before one trailing
// backslash or slash (in place).
char* CleanKeyPath(char* path);

// Reports a failed record with error message index of the current language
// (up to three texts filled in; Yes/No, error icon) and returns true when the
// user chose to go on.
bool AskToContinue(void* owner, uint32_t index, const char* arg1, const char* arg2 = nullptr,
                   const char* arg3 = nullptr);

// Logs a line of something a record made; a text the log cannot carry (the
// line is refused) counts as a failure of the installation.
void LogItem(void* logFile, char kind, const char* text, bool writeNow);
