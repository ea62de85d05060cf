#include "uninstaller.h"

// The uninstaller's confirmation, relaunch and log replay are built on top of
// the install engine; until they exist an uninstaller copy ends here without
// touching the system.
void RunUninstaller(int rollback) { (void)rollback; }
