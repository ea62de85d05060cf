// Variables (%NAME%, defined by the script and changed by the wizard) and
// folder macros (<Name>, resolved once at start-up).
#pragma once

// New owned texts: every variable (in definition order) or every folder macro
// (in the order of kFolderMacroNames; g.folderMacroValues holds their paths at
// the same positions) replaced, without regard to case, by its value. A name
// that has no value stays as written. Null only when out of memory.
char* ExpandVariables(const char* text);
char* ExpandFolderMacros(const char* text);

// The value of the first variable whose name matches without regard to case,
// or null. The value belongs to the store.
const char* GetVariable(const char* name);
// Replaces the value of the first variable of that name by a copy of value,
// or appends the variable. False only when storing fails.
bool SetVariable(const char* name, const char* value);
// Appends a variable even when the name exists (a script's later definition,
// which lookups never reach). False when storing fails; nothing is kept then.
bool AppendVariable(const char* name, const char* value);
