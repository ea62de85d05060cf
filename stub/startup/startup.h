#pragma once
#include <stdint.h>

// Process exit codes, for the deployment tools that start a setup.
enum ExitCode : uint32_t {
    kExitCompleted = 0,             // the work ran to its end
    kExitStartupFailed = 1,         // a start-up step failed, or the file is damaged
    kExitRequirementsNotMet = 2,    // the machine does not meet the setup's demands
    kExitNotInstalled = 3,          // cancelled, or stopped at an error and rolled back
    kExitCompletedWithErrors = 4,   // installed, but items failed and were skipped
};

bool InitStep(int step);
void Cleanup();
