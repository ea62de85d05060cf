// What the stub learns about the machine at start-up.
#pragma once

bool IsWindows95();

// Measures the system once at start-up (Internet Explorer, DirectX and Access
// levels, the administrator flag, the Windows version).
void MeasureSystem();

// Resolves every folder macro into g.folderMacroValues, in table order.
void ResolveFolderMacros();
