// The uninstaller's dialog: a header with the title and description, the
// phase and item of the replay over a progress bar, and a button area with
// Cancel (Finish once done). It paints itself like a wizard page in its
// frame, starts the replay and holds it while the quit question is open.
#include "dialog.h"
#include "heap.h"
#include "look.h"
#include "messages.h"
#include "state.h"
#include "text.h"
#include "texts.h"
#include "textlist.h"
#include "uninstaller.h"

namespace {

const uint16_t kTitleIds[] = {1001, 0};
const uint16_t kBodyIds[] = {1002, 1003, 1004, 1005, 1007, 1010, 1011, 1012, 1026, 0};

int BottomOf(HWND dialog, int id, bool top) {
    RECT rect = {};
    if (HWND control = GetDlgItem(dialog, id)) GetRectInParent(control, &rect);
    return top ? rect.top : rect.bottom;
}

void InitDialog(HWND dialog, int page) {
    SetControlFonts(dialog, g.titleFont, kTitleIds);
    SetControlFonts(dialog, g.bodyFont, kBodyIds);
    RECT client;
    GetClientRect(dialog, &client);
    g.headerHeight = BottomOf(dialog, 1027, false);
    // The button area starts at the etched line right of the corner label.
    g.buttonAreaHeight = client.bottom - BottomOf(dialog, 1008, true);
    SendMessageA(dialog, WM_SETICON, ICON_BIG,
                 LPARAM(LoadIconA(static_cast<HINSTANCE>(g.moduleInstance), MAKEINTRESOURCEA(100))));
    SetWindowTextA(dialog, LookupText(page, 0));
    if (const char* finish = LookupText(kButtonGroup, 8)) SetDlgItemTextA(dialog, 1012, finish);
    for (int n = 1; n <= 19; ++n) {
        HWND control = GetDlgItem(dialog, 1000 + n);
        const char* text = LookupText(page, n);
        if (control && text) SetWindowTextA(control, text);
    }
    DWORD id;
    g.installThreadHandle = CreateThread(nullptr, 0, UninstallThread, dialog, 0, &id);
    g.installThreadId = id;
}

// Waits for the replay thread to end while handling what it sends to the
// dialog's windows (progress, labels), which it may do before it notices a
// quit.
void WaitForReplay() {
    HANDLE thread = static_cast<HANDLE>(g.installThreadHandle);
    while (thread && MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
}

// Cancel, Finish, Enter and Escape: once the replay is done the dialog
// closes; before that only after the user confirms, and the replay stops
// before its next line.
void CloseDialog(HWND dialog) {
    ResetEvent(g.runEvent);
    bool done = WaitForSingleObject(g.uninstallDoneEvent, 0) == WAIT_OBJECT_0;
    if (!done) {
        if (ShowMessage(dialog, LookupText(kUninstallGroup, 0),
                        "The uninstall procedure is not complete. \nIf you quit now, the program will not be "
                        "uninstalled properly. \n\nAre you sure you want to quit?",
                        nullptr, nullptr, nullptr, MB_YESNO | MB_ICONWARNING) != IDYES) {
            SetEvent(g.runEvent);
            return;
        }
        PostThreadMessageA(g.installThreadId, WM_QUIT, 0, 0);
    }
    SetEvent(g.runEvent);
    WaitForReplay();
    // The replay may have reached its end while the question was open.
    if (WaitForSingleObject(g.uninstallDoneEvent, 0) != WAIT_OBJECT_0) TextListClear(g.rebootDeletions);
    EndDialog(dialog, 0);
}

// The page's header and body, the button area, and in the standard layout
// the diagonal band over the whole height, its lower part as the wizard's
// frame draws it.
void PaintBackground(HWND dialog, HDC dc) {
    RECT client;
    GetClientRect(dialog, &client);
    int width = client.right, height = client.bottom, area = g.buttonAreaHeight, top = height - area;
    FillArea(dc, 0, 0, width, g.headerHeight, g.headerBrush);
    FillArea(dc, 0, g.headerHeight, width, top, g.pageBrush);
    FillArea(dc, 0, top, width, height, g.buttonAreaBrush);
    if (g.layoutOffset || !height) return;
    int wide = g.bandBottomWidth, narrow = g.bandTopWidth;
    int x = width - wide + 1 + (wide - narrow) * area / height;
    const POINT upper[4] = {{width - narrow, -1}, {width, -1}, {width, top}, {x, top}};
    const POINT lower[4] = {{x, top}, {width - 1, top}, {width - 1, height - 1}, {width - wide, height - 1}};
    DrawBand(dc, upper);
    DrawBand(dc, lower);
}

// Transparent labels in the title or body colour; the corner label and its
// line in three quarters of the button area's colour.
INT_PTR ColorLabel(HDC dc, HWND label) {
    int id = GetDlgCtrlID(label);
    COLORREF color = id == 1001 ? g.titleTextColor : g.bodyTextColor;
    if (id == 1005 || id == 1006) color = (ResolveColor(g.buttonAreaColor) >> 2 & 0x3F3F3F) * 3;
    SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
    return INT_PTR(GetStockObject(NULL_BRUSH));
}

}  // namespace

INT_PTR CALLBACK UninstallDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        InitDialog(dialog, int(lParam));
        return TRUE;
    case WM_UNINSTALL_REPLAYED:
        if (TextListCount(g.leftoverFolders)) ShowLeftoverView(dialog);
        else EndDialog(dialog, 0);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
        case 1012:
            CloseDialog(dialog);
            break;
        case 1010:
            SelectAllLeftovers(dialog);
            break;
        case 1011:
            DeleteSelectedLeftovers(dialog);
            break;
        }
        return TRUE;
    case WM_NOTIFY:
        OnLeftoverTreeNotify(dialog, reinterpret_cast<const NMHDR*>(lParam));
        return FALSE;
    case WM_CTLCOLORSTATIC:
        return ColorLabel(HDC(wParam), HWND(lParam));
    case WM_ERASEBKGND:
        PaintBackground(dialog, HDC(wParam));
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
        return TRUE;
    case WM_SYSCOLORCHANGE:
        RemakeColorBrushes();
        return FALSE;
    case WM_SYSCOMMAND: {
        // Neither sized nor maximised, and no keyboard menu.
        UINT command = UINT(wParam) & 0xFFF0;
        return command == SC_SIZE || command == SC_MAXIMIZE || command == SC_KEYMENU;
    }
    }
    return FALSE;
}
