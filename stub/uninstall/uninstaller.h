// The uninstaller: a copy of the stub without a package. Started from the
// uninstall entry it confirms the removal, copies itself to the temporary
// folder and starts the copy with the log's path; the copy replays the log
// in its dialog, offers the leftover folders and removes itself at the end.
#pragma once
#include <stdint.h>

// Runs the uninstaller in this process: 0 for a normal start, non-zero for the
// rollback of a failed or cancelled installation, which replays the
// temporary log (g.tempLogPath) without a window and deletes it. Returns the
// process exit code of a normal start (startup.h): kExitCompleted when the
// log was replayed to its end or the copy was started, kExitNotInstalled
// when the user said No or quit the replay, kExitStartupFailed when the log
// is missing or not a log, or the copy could not be started.
uint32_t RunUninstaller(int rollback);

// The end of a normal start, after RunUninstaller: when the replay ran to
// its end, files still in use are deleted at the next restart and a restart
// is offered, or else the success message is shown (unless folders were
// left). Returns code unchanged.
uint32_t FinishUninstall(uint32_t code);

// Replays g.logBody from its last line to its first. dialog: the
// uninstaller's dialog, or null for the rollback replay. Returns 1 when the
// body holds no line feed, else 0; sets uninstallDoneEvent when every line
// was replayed, and then tells the dialog with WM_UNINSTALL_REPLAYED.
unsigned long __stdcall UninstallThread(void* dialog);

// Writes delself.bat into the temporary folder and starts it hidden: it
// deletes the running executable once the process has ended, then itself.
void WriteSelfRemovalBatch();
