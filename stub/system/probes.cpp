#include <windows.h>
#include "probes.h"

bool IsWindows95() {
    OSVERSIONINFOA info;
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS &&
           info.dwMajorVersion == 4 && info.dwMinorVersion == 0;
}

// The measurements and the folder table arrive with the system services;
// until then the start-up sequence calls these in their place.
void MeasureSystem() {}
void ResolveFolderMacros() {}
