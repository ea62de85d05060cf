// stub-status-checks.exe: a status label of a page, written from a worker
// thread with SetStatusText as the install thread does, shows its new text
// and nothing of the longer text it had before. The labels are transparent
// (the page paints the background behind them), so a label whose
// background is not repainted keeps the old text under the new one.
//
// Prints one line per failed check and a closing count; the exit code is
// the number of failed checks.
#include <windows.h>
#include <stdio.h>
#include "check.h"
#include "dialogs.h"
#include "look.h"
#include "state.h"

int checksPassed, checksFailed;

namespace {

// The page paints its background white and its labels transparently.
INT_PTR CALLBACK PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        RECT client;
        GetClientRect(window, &client);
        FillRect(HDC(wParam), &client, HBRUSH(GetStockObject(WHITE_BRUSH)));
        SetWindowLongPtrA(window, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    if (message == WM_CTLCOLORSTATIC) {
        SetBkMode(HDC(wParam), TRANSPARENT);
        return INT_PTR(GetStockObject(NULL_BRUSH));
    }
    return message == WM_INITDIALOG;
}

INT_PTR CALLBACK FrameDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

HWND page, label;

// Texts in quick succession, as the install thread moves from phase to
// phase, ending with a short one.
DWORD WINAPI Worker(void*) {
    static const char* const kTexts[] = {"WWWWWWWWWWWWWWWWWWWWWWWWW", "Creating registry entries...",
                                         "MMMMMMMMMMMMMMMMMMMMMMMMMM", "Finishing setup...", "i"};
    // The install thread keeps a device context of the file label for
    // shortening paths, as this one does.
    HDC dc = GetDC(label);
    SelectObject(dc, HGDIOBJ(SendMessageA(label, WM_GETFONT, 0, 0)));
    RECT rect;
    GetClientRect(label, &rect);
    rect.bottom = rect.top;
    for (const char* text : kTexts) {
        char shown[64];
        lstrcpynA(shown, text, sizeof shown);
        DrawTextExA(dc, shown, -1, &rect, DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS | DT_MODIFYSTRING, nullptr);
        SetStatusText(page, label, shown);
    }
    ReleaseDC(label, dc);
    return 0;
}

// Pixels of the label on the screen that are not white, right of x.
int DarkPixelsRightOf(int x) {
    RECT r;
    GetWindowRect(label, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    int dark = 0;
    for (int y = 0; y < h; ++y)
        for (int i = x; i < w; ++i)
            if ((static_cast<DWORD*>(bits)[y * w + i] & 0xFFFFFF) != 0xFFFFFF) ++dark;
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return dark;
}

void PumpFor(DWORD ms) {
    DWORD end = GetTickCount() + ms;
    MSG msg;
    while (int(end - GetTickCount()) > 0) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(10);
    }
}

}  // namespace

int main() {
    // The wizard's frame (no WS_CLIPCHILDREN) and its progress page from
    // their templates, painted as the wizard paints them.
    HWND frame = CreateDialogIndirectParamA(nullptr, DialogTemplate(142), nullptr, FrameDialogProc, 0);
    page = CreateDialogIndirectParamA(nullptr, DialogTemplate(139), frame, PageDialogProc, 0);
    label = GetDlgItem(page, 1004);
    PumpFor(300);

    HANDLE worker = CreateThread(nullptr, 0, Worker, nullptr, 0, nullptr);
    MSG msg;
    while (MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    CloseHandle(worker);
    PumpFor(300);

    char text[64] = "";
    GetWindowTextA(label, text, sizeof text);
    CHECK_EQ_TEXT(text, "i");
    // "i" is a few pixels wide; everything right of it is background.
    int dark = DarkPixelsRightOf(12);
    CHECK(dark == 0);
    if (dark) printf("  %d pixels of the old text are left\n", dark);

    DestroyWindow(frame);
    printf("%d passed, %d failed\n", checksPassed, checksFailed);
    return checksFailed;
}
