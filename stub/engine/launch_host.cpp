/*
 * Host versions of the two launch calls turn their arguments into one text per call in
 * fakeActionLog and run nothing; the run-once rule still applies, as for a program that started.
 */
#include "launch_host.h"
#include "launch.h"

std::vector<std::string> fakeActionLog;

void LaunchProgram(const char* verb, const char* file, const char* workingFolder, int32_t wait,
                   int32_t runOnce, int32_t showMode, int* index, TextList* list) {
    // Numbers are written with std::to_string, so a wait of 1 appears as "1".
    fakeActionLog.push_back("launch " + std::string(verb) + "|" + file + "|" + workingFolder + "|" +
                            std::to_string(wait) + "|" + std::to_string(runOnce) + "|" +
                            std::to_string(showMode));
    DropRunOnceRecord(runOnce, index, list);
}

bool CallDllFunction(const char* dllPath, const char* functionName, const char* firstArgument,
                     const char* secondArgument, int32_t runOnce, const char* errorValue,
                     int* index, TextList* list) {
    fakeActionLog.push_back("dll " + std::string(dllPath) + "|" + functionName + "|" + firstArgument +
                            "|" + secondArgument + "|" + std::to_string(runOnce) + "|" + errorValue);
    DropRunOnceRecord(runOnce, index, list);
    // Always true, as for a call whose result is not compared.
    return true;
}
