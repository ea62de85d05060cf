// The destination page's folder logic: space labels, Browse, and the check
// that Next runs before it leaves the page.
#pragma once
#include <windows.h>
#include <stdint.h>

// Page initialisation: the edit 1018 (focused) with %InstallPath%, the
// required and free space labels 1007 and 1008, and label 1006.
void InitDestinationPage(HWND page);
// EN_CHANGE of the edit 1018: refreshes the space labels for a typed drive.
void DestinationPathChanged(HWND page);
// The Browse button 1013: the shell's folder browser, the product's folder
// name appended to the choice.
void BrowseDestination(HWND page);
// True when path can take the installation; otherwise the user has been told
// why (message box owned by owner).
bool CheckInstallFolder(HWND owner, const char* path);

// The shell's folder browser, rooted at My Computer, with start (or nothing)
// selected; true and the chosen folder's path in result (MAX_PATH bytes).
bool BrowseForFolder(HWND owner, const char* title, const char* start, char* result);

// Bytes available to the caller on the disk of drive: a drive string ("C:"),
// or any path on a drive or a network share; 0 when unknown.
uint64_t GetFreeDiskSpace(const char* drive);
// Writes the drive's free space ("%u Kb" or "%u Mb") into label.
void FormatDiskSize(const char* drive, HWND label);
