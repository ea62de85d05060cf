// Host stand-ins of LaunchProgram and CallDllFunction: each call is written
// to fakeActionLog ("launch verb|file|folder|wait|once|show" or
// "dll path|function|arg1|arg2|once|error") and the run-once rule applied.
#pragma once
#include <string>
#include <vector>

extern std::vector<std::string> fakeActionLog;
