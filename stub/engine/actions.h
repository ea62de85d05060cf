// The install thread's phases after the files, and what they share with the
// file extraction. Each record function takes one record text exactly as it
// is stored in its list (shortcutList, registryList, iniList,
// associationList): it expands the record itself (variables, and for
// shortcuts folder macros too), applies it, logs what it creates through
// WriteLogLine (log.h) into logFile, the open temporary log, and asks its
// questions with owner as the owner window (null in a silent run).
// Each returns true to go on with the next record, false when the
// installation must stop (the user answered No, or a folder could not be
// made); the caller then rolls back.
#pragma once
#include <stdint.h>
#include "log.h"

bool CreateShortcut(const char* record, void* owner, void* logFile);
bool WriteRegistryRecord(const char* record, void* owner, void* logFile);
bool WriteIniRecord(const char* record, void* owner, void* logFile);
bool RegisterAssociation(const char* record, void* owner, void* logFile);

// Changes the SharedDLLs count of path by delta (+1 or -1) and returns the new
// count (0 when the value is gone).
int UpdateSharedDllCount(const char* path, int delta);

// Creates every missing folder of a full folder path, logging each created
// folder as an "a" line (the path itself too, unless it is a special folder).
// Returns 0 when the folder exists afterwards or the user chose to go on past
// a failure, or the system error code when the user chose to stop.
uint32_t CreateFolderPath(const char* folder, void* logFile, void* owner);
