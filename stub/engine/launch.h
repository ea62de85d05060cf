// Programs to run (type 13 records) and DLL functions to call (type 14).
#pragma once
#include <stdint.h>

struct TextList;

// Opens file through the shell when verb is "open" (any case); otherwise
// starts the program verb with file as its arguments, in workingFolder ("" =
// none), waiting for it to end when wait is set. showMode 1 starts it
// minimised without activation, 2 maximised, anything else normally.
// With runOnce and a list, the record *index of list is removed afterwards
// (see DropRunOnceRecord). The texts may point into g.splitFields: copy them
// before splitting anything else.
void LaunchProgram(const char* verb, const char* file, const char* workingFolder, int32_t wait,
                   int32_t runOnce, int32_t showMode, int* index, TextList* list);

// Calls functionName of dllPath with the text arguments given (none for the
// four registration entry points). errorValue "" means the result is not
// compared; otherwise it is a number and the result false when the function
// returned it. Run-once handling as for LaunchProgram.
bool CallDllFunction(const char* dllPath, const char* functionName, const char* firstArgument,
                     const char* secondArgument, int32_t runOnce, const char* errorValue,
                     int* index, TextList* list);

// The run-once rule of both: with runOnce set and a list, removes record
// *index and steps *index back by one, so that the caller's walk goes on
// with the record that moved into its place. No list (the uninstaller's log
// lines) does nothing.
void DropRunOnceRecord(int32_t runOnce, int* index, TextList* list);
