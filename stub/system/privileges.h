// The user's rights and the power state: the administrator test and restart.
#pragma once

// Whether the process token holds the built-in Administrators group, enabled.
// False (and administrator false) when the token cannot be read.
bool IsAdministrator(bool* administrator);

// Restarts Windows (force: do not wait for programs that refuse to close).
// On NT the shutdown privilege is enabled first; when the system refuses the
// restart, the system's shutdown program is asked to do it.
bool RestartComputer(bool force);

// The two halves of RestartComputer that can be run without restarting.
bool EnableShutdownPrivilege();
bool StartShutdownProgram();
