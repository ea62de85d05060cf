// The install thread and the pieces of the install engine that the rest of
// the program calls.
#pragma once
#include <windows.h>
#include <stdint.h>

// Installs everything the package holds. page: the wizard's progress page,
// or null in a silent run (no status texts; prompts without an owner). Ends
// by posting WM_COMMAND 1011 (completed) or WM_WIZARD_ABORTED (rolled back)
// to the page's parent; installDoneEvent tells the two apart afterwards.
DWORD WINAPI InstallThread(void* page);

constexpr UINT WM_WIZARD_ABORTED = WM_USER + 12;

// Moves source over target at the next restart, or deletes source then when
// target is null: a delayed move, else a RunOnce command for a long target
// name, else an entry in wininit.ini.
void SchedulePendingReplace(const char* source, const char* target);
