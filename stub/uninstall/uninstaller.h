#pragma once

// Runs the uninstaller in this process: 0 for a normal start, non-zero for a
// roll-back of a failed installation.
void RunUninstaller(int rollback);
