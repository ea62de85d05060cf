#pragma once
#include <stdint.h>

// Process exit codes, for the deployment tools that start a setup.
enum ExitCode : uint32_t {
    kExitCompleted = 0,       // the work ran to its end
    kExitStartupFailed = 1,   // a start-up step failed, or the file is damaged
};

bool InitStep(int step);
void Cleanup();
