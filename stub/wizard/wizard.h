// The setup wizard: the frame with its button row, the twelve page slots and
// the pages shown in it one at a time.
#pragma once
#include <windows.h>

// Sent by the language page to itself: apply the texts of currentLanguage
// again (lParam: the page index).
constexpr UINT WM_WIZARD_RETRANSLATE = WM_USER + 10;
// WM_WIZARD_ABORTED (WM_USER + 12) comes from the install thread: install.h.

enum WizardPageIndex {
    kLanguagePage = 0,
    kWelcomePage = 1,
    kLicensePage = 2,
    kReadmePage = 3,
    kDestinationPage = 6,
    kStartMenuPage = 8,
    kReadyPage = 9,
    kProgressPage = 10,
    kFinishPage = 11,
    kPastLastPage = 12,
};

INT_PTR CALLBACK WizardFrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK WizardPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// A page is shown when the script switches it on and there is a dialog for
// it in the current layout (slots 4, 5 and 7 never have one).
bool IsPageShown(int index);
// The first page shown from index on, or kPastLastPage.
int NextShownPage(int index);
// The exit actions (programs, then DLL calls) of pages first to last.
void RunPageActions(int first, int last);

// The text of a control as a new heap text (at most 32767 characters).
char* ControlText(HWND dialog, int id);
