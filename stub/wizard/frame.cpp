// The wizard frame: the page sequence, the Back, Next and Cancel buttons, the
// pause and stop of the install thread, the button area and the corner link.
#include "wizard.h"
#include "dialogs.h"
#include "folder.h"
#include "heap.h"
#include "install.h"
#include "launch.h"
#include "look.h"
#include "messages.h"
#include "records.h"
#include "state.h"
#include "texts.h"
#include "uninstaller.h"

namespace {

// Opened by the corner label "Tarnwick" unless the script hides the link.
const char kMakerAddress[] = "https://tarnwick.org/";

HCURSOR handCursor;

HWND FrameItem(HWND frame, int id) { return GetDlgItem(frame, id); }

void ShowButton(HWND frame, int id, bool shown) {
    HWND button = FrameItem(frame, id);
    ShowWindow(button, shown ? SW_SHOW : SW_HIDE);
    EnableWindow(button, shown);
}

// Creates the dialog of page index in the frame and sets the buttons: Back
// while there is a page to go back to, Back and Next only before the
// installation starts.
void OpenPage(HWND frame, int index) {
    g.currentPage = index;
    bool browsing = index < kProgressPage;
    ShowButton(frame, 1010, browsing && g.previousPage >= 0);
    ShowButton(frame, 1011, browsing);
    g.pageWindow = CreateDialogIndirectParamA(static_cast<HINSTANCE>(g.moduleInstance),
                                              DialogTemplate(g.pages[index].dialogId), frame, WizardPageProc,
                                              index);
    // A page without a control of its own to focus leaves the keyboard on
    // Next; while installing and on the finish page on the frame itself, so
    // that Enter presses nothing there.
    if (IsChild(static_cast<HWND>(g.pageWindow), GetFocus())) return;
    if (browsing)
        SendMessageA(frame, WM_NEXTDLGCTL, WPARAM(FrameItem(frame, 1011)), TRUE);
    else
        SetFocus(frame);
}

void ClosePage() { DestroyWindow(static_cast<HWND>(g.pageWindow)); }

bool AskToQuit(HWND frame, int question) {
    return ShowMessage(frame, g.setupCaption, LookupText(kGeneralGroup, question), nullptr, nullptr, nullptr,
                       MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Waits for the install thread to end while the messages it sends to the
// progress page (bar, status labels, painting) are still handled.
void WaitForInstallThread() {
    HANDLE thread = g.installThreadHandle;
    MSG message;
    while (thread && MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1)
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
}

void GoNext(HWND frame) {
    int from = g.currentPage;
    if (from == kDestinationPage) {
        char* path = ControlText(static_cast<HWND>(g.pageWindow), 1018);
        bool accepted = CheckInstallFolder(frame, path ? path : "");
        MemRelease(path);
        if (!accepted) return;
    }
    g.previousPage = from;
    int to = NextShownPage(from + 1);
    // The page commits its choices as it closes, so that the exit actions
    // already see them (an action after the destination page gets the
    // folder the user chose).
    ClosePage();
    if (to == kPastLastPage) {
        // The exit actions of this page and the later ones run after the
        // message loop.
        g.wizardExitPage = from;
        DestroyWindow(frame);
        return;
    }
    RunPageActions(from, to - 1);
    OpenPage(frame, to);
}

void GoBack(HWND frame) {
    int to = g.previousPage;
    if (to < 0) return;
    int before = to;
    while (--before >= 0 && !IsPageShown(before)) {
    }
    g.previousPage = before;
    ClosePage();
    OpenPage(frame, to);
}

void Cancel(HWND frame) {
    int question = g.currentPage == kProgressPage ? 8 : 0;
    ResetEvent(g.runEvent);   // the install thread holds at its next check
    if (g.installThreadId && WaitForSingleObject(g.installDoneEvent, 0) != WAIT_OBJECT_0) {
        bool quit = AskToQuit(frame, question);
        if (quit) PostThreadMessageA(g.installThreadId, WM_QUIT, 0, 0);
        SetEvent(g.runEvent);
        if (!quit) return;
        // The thread stops at its next check and rolls back; whatever it
        // left in the temporary log is undone here.
        WaitForInstallThread();
        RunUninstaller(1);
        DestroyWindow(frame);
        return;
    }
    SetEvent(g.runEvent);
    WaitForInstallThread();
    if (g.currentPage < kFinishPage && !AskToQuit(frame, question)) return;
    if (g.currentPage == kFinishPage) g.wizardExitPage = kPastLastPage;
    DestroyWindow(frame);
}

// The button area and the lower part of the diagonal band.
void PaintFrame(HWND frame, HDC dc) {
    RECT client;
    GetClientRect(frame, &client);
    int width = client.right, height = client.bottom, area = g.buttonAreaHeight;
    FillArea(dc, 0, height - area, width, height, g.buttonAreaBrush);
    if (!g.layoutOffset) {
        int bottom = g.bandBottomWidth, top = g.bandTopWidth;
        POINT band[4] = {{width - bottom + 1 + (bottom - top) * area / height, height - area},
                         {width - 1, height - area},
                         {width - 1, height - 1},
                         {width - bottom, height - 1}};
        DrawBand(dc, band);
    }
}

// The corner label's link: the hand cursor over it, the maker's page on a
// click.
void TrackLink(HWND frame, UINT message, LPARAM position) {
    if (g.hideMakerLink) return;
    RECT client;
    GetClientRect(frame, &client);
    RECT hot = {0, client.bottom - g.buttonAreaHeight - 5, 80, client.bottom - 30};
    POINT point = {short(LOWORD(position)), short(HIWORD(position))};
    if (!PtInRect(&hot, point)) return;
    SetCursor(handCursor);
    if (message == WM_LBUTTONUP) LaunchProgram("open", kMakerAddress, "", 0, 0, 0, nullptr, nullptr);
}

const uint16_t kFrameFontIds[] = {1001, 1002, 1010, 1011, 1012, 0};

}  // namespace

bool IsPageShown(int index) {
    const WizardPage& page = g.pages[index];
    return page.enabled && DialogTemplate(page.dialogId);
}

int NextShownPage(int index) {
    while (index < kPastLastPage && !IsPageShown(index)) ++index;
    return index;
}

void RunPageActions(int first, int last) {
    for (int page = first; page <= last; ++page) RunExitActions(g.pages[page].exitLaunches, g.pages[page].exitDllCalls);
}

INT_PTR CALLBACK WizardFrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        handCursor = LoadCursorA(nullptr, IDC_HAND);
        if (g.backgroundEnabled)
            SetWindowLongA(frame, GWL_STYLE, GetWindowLongA(frame, GWL_STYLE) & ~WS_MINIMIZEBOX);
        else
            SetClassLongA(frame, GCL_HICON, LONG(uintptr_t(LoadIconA(static_cast<HINSTANCE>(g.moduleInstance),
                                                                      MAKEINTRESOURCEA(100)))));
        SetControlFonts(frame, g.bodyFont, kFrameFontIds);
        RECT client, line = {};
        GetClientRect(frame, &client);
        GetRectInParent(FrameItem(frame, 1003), &line);
        g.buttonAreaHeight = client.bottom - line.top;
        OpenPage(frame, NextShownPage(g.currentPage + 1));
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // Enter does not end the installation or the finish page.
            if (g.currentPage >= kProgressPage) break;
            // fall through
        case 1011:
            GoNext(frame);
            break;
        case 1010:
            GoBack(frame);
            break;
        case IDCANCEL:
        case 1012:
            Cancel(frame);
            break;
        case 1013:
            // Enter on the page's Browse button reaches the frame's
            // keyboard handling, not the page.
            SendMessageA(static_cast<HWND>(g.pageWindow), WM_COMMAND, wParam, lParam);
            break;
        }
        return TRUE;
    case WM_WIZARD_ABORTED:
        WaitForInstallThread();
        DestroyWindow(frame);
        return TRUE;
    case WM_ERASEBKGND:
        PaintFrame(frame, HDC(wParam));
        SetWindowLongA(frame, DWL_MSGRESULT, TRUE);
        return TRUE;
    case WM_CTLCOLORSTATIC: {
        HDC dc = HDC(wParam);
        COLORREF area = ResolveColor(g.buttonAreaColor);
        SetBkColor(dc, area);
        SetBkMode(dc, TRANSPARENT);
        if (GetDlgCtrlID(HWND(lParam)) == 1001) {
            COLORREF text = 0;
            for (int shift = 0; shift < 24; shift += 8) text |= ((area >> shift & 0xFF) * 5 / 6) << shift;
            SetTextColor(dc, text);
        }
        return INT_PTR(GetStockObject(NULL_BRUSH));
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        TrackLink(frame, message, lParam);
        break;
    case WM_SYSCOMMAND: {
        UINT command = wParam & 0xFFF0;
        if (command == SC_SIZE || command == SC_MAXIMIZE || command == SC_KEYMENU ||
            (command == SC_MINIMIZE && g.backgroundEnabled))
            return TRUE;
        break;
    }
    case WM_SYSCOLORCHANGE:
        SendMessageA(static_cast<HWND>(g.pageWindow), WM_SYSCOLORCHANGE, 0, 0);
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    }
    return FALSE;
}
