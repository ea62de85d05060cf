#pragma once
#include <stdint.h>

// Runs the uninstaller in this process: 0 for a normal start, non-zero for the
// rollback of a failed or cancelled installation, which replays the
// temporary log (g.tempLogPath) without a window and deletes it.
void RunUninstaller(int rollback);

// Replays g.logBody from its last line to its first. dialog: the
// uninstaller's dialog, or null for the rollback replay. Returns 1 when the
// body holds no line feed, else 0; sets uninstallDoneEvent when every line
// was replayed.
unsigned long __stdcall UninstallThread(void* dialog);
