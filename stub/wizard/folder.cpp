// Placeholder until the destination page's folder logic is written: the edit
// shows %InstallPath% and every folder passes.
#include "folder.h"
#include "variables.h"

void InitDestinationPage(HWND page) {
    HWND edit = GetDlgItem(page, 1018);
    SetFocus(edit);
    SetWindowTextA(edit, GetVariable("%InstallPath%"));
}
void DestinationPathChanged(HWND) {}
void BrowseDestination(HWND) {}
bool CheckInstallFolder(HWND, const char*) { return true; }
uint64_t GetFreeDiskSpace(const char*) { return 0; }
void FormatDiskSize(const char*, HWND) {}
