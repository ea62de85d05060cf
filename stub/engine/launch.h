// Programs to run (type 13 records) and DLL functions to call (type 14).
#pragma once
#include <stdint.h>

struct TextList;

// Opens file through the shell when verb is "open" (any case); otherwise
// starts the program verb with file as its arguments, in workingFolder ("" =
// none; one trailing separator is dropped), waiting for it to end when wait
// is set while the calling thread's windows keep painting. showMode 1 starts
// it minimised without activation, 2 maximised, anything else normally.
// Nothing is reported. With runOnce and a list, the record *index of list is
// removed afterwards (see DropRunOnceRecord), except when the program did not
// start. The texts may point into g.splitFields: copy them before splitting
// anything else.
void LaunchProgram(const char* verb, const char* file, const char* workingFolder, int32_t wait,
                   int32_t runOnce, int32_t showMode, int* index, TextList* list);

// Calls functionName of dllPath with the text arguments given: none when the
// first is empty, else the first, or both when the second is not empty; the
// four registration entry points get none and run with OLE initialised. The
// call works whether or not the function removes its own arguments. A DLL
// given by a bare name is looked for in the system folder only. A DLL or
// function that is missing counts as done (true) and keeps its record.
// errorValue "" means the result is not compared; otherwise it is a number,
// a box says "error" and the result is false when the function returned it,
// or a box says "succ". Run-once handling as for LaunchProgram.
bool CallDllFunction(const char* dllPath, const char* functionName, const char* firstArgument,
                     const char* secondArgument, int32_t runOnce, const char* errorValue,
                     int* index, TextList* list);

// The run-once rule of both: with runOnce set and a list, removes record
// *index and steps *index back by one, so that the caller's walk goes on
// with the record that moved into its place. No list (the uninstaller's log
// lines) does nothing.
void DropRunOnceRecord(int32_t runOnce, int* index, TextList* list);
