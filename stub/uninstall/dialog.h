// The uninstaller's dialog (templates 141 and 161) and its leftover view.
#pragma once
#include <windows.h>
#include <commctrl.h>

// Posted by UninstallThread to the dialog once the whole log was replayed.
constexpr UINT WM_UNINSTALL_REPLAYED = WM_USER + 14;

// The dialog's procedure; its creation parameter is the page index 12.
INT_PTR CALLBACK UninstallDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The leftover view: the switch at the end of the replay, and the tree's
// notifications and the Select all and Delete buttons.
void ShowLeftoverView(HWND dialog);
void OnLeftoverTreeNotify(HWND dialog, const NMHDR* header);
void SelectAllLeftovers(HWND dialog);
void DeleteSelectedLeftovers(HWND dialog);
