// What the stub learns about the machine: the Windows version, Internet
// Explorer, DirectX and Access levels, module versions.
#pragma once
#include <stdint.h>
#include "detection.h"
#include "folders.h"

// The Windows version on the WindowsVersionCode scale (detection.h).
int GetWindowsVersionCode();
// Whether Windows is of the NT family; kept in g.isWindowsNT (the previous
// answer stands when the system cannot be asked).
bool IsWindowsNT();
bool IsWindows95();          // Windows 95 and 95 OSR2

int GetIeVersion();          // index 0 to 20
int GetDirectXVersion();     // 0x000 to 0x900
int GetAccessVersion();      // 0 to 7

// A module's version: DllGetVersion of a library, else its version resource.
// With checkType only 32- or 64-bit Windows programs are read, and only
// .dll/.ocx/.tlb files are asked through DllGetVersion.
bool GetModuleVersion(const char* path, uint32_t* versionMs, uint32_t* versionLs, bool checkType);

// Measures the system once at start-up: Internet Explorer, DirectX and Access
// levels, the administrator flag, the Windows version.
void MeasureSystem();

// The registry key whose default value is the Access program's path.
extern const char kAccessPathKey[];
