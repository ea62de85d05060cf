// Launches and DLL calls of the setup script. Starting the programs and
// calling the functions arrive with the install engine; until then both only
// keep their record lists as a run would, so that RunExitActions walks its
// lists exactly as it will then.
#include "launch.h"

void LaunchProgram(const char*, const char*, const char*, int32_t, int32_t runOnce, int32_t,
                   int* index, TextList* list) {
    DropRunOnceRecord(runOnce, index, list);
}

bool CallDllFunction(const char*, const char*, const char*, const char*, int32_t runOnce,
                     const char*, int* index, TextList* list) {
    DropRunOnceRecord(runOnce, index, list);
    return true;
}
