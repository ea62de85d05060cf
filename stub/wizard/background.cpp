// The full-screen window behind the wizard: a vertical colour gradient of
// gradientSteps bands and up to two captions.
#include "background.h"
#include "caption.h"
#include "look.h"
#include "state.h"
#include "textlist.h"

namespace {

const char kClassName[] = "TarnwickBGWindow";
constexpr int kDrawnCaptions = 2;
constexpr UINT kDrawFlags = DT_SINGLELINE | DT_NOPREFIX;

// Band i takes palette entry 20 + i; on a screen lower than the number of
// bands some bands are empty.
void PaintGradient(HWND window, HDC dc) {
    RECT client;
    GetClientRect(window, &client);
    HPALETTE old = SelectPalette(dc, static_cast<HPALETTE>(g.wizardPalette), FALSE);
    RealizePalette(dc);
    int steps = g.gradientSteps;
    for (int i = 0; i < steps; ++i) {
        HBRUSH brush = CreateSolidBrush(PALETTEINDEX(20 + i));
        FillArea(dc, 0, i * client.bottom / steps, client.right, (i + 1) * client.bottom / steps, brush);
        DeleteObject(brush);
    }
    SelectPalette(dc, old, FALSE);
}

void PaintCaptions(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    g.screenDpi = GetDeviceCaps(dc, LOGPIXELSY);
    RECT client;
    GetClientRect(window, &client);
    SetBkMode(dc, TRANSPARENT);
    CaptionStack stack = {0, 0};
    for (int i = 0; i < kDrawnCaptions && i < TextListCount(g.captionList); ++i) {
        Caption caption;
        ParseCaption(TextListGetAt(g.captionList, i), &caption);
        HFONT font = CreateFontA(-MulDiv(caption.size, g.screenDpi, 72), caption.width, 0, 0, caption.weight,
                                 caption.italic, caption.underline, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, caption.face);
        HGDIOBJ oldFont = SelectObject(dc, font);
        RECT rect = {0, 0, 0, 0};
        DrawTextA(dc, caption.text, -1, &rect, DT_CALCRECT | kDrawFlags);
        int32_t left, top;
        PlaceCaption(caption, client.right, client.bottom, rect.right, rect.bottom, &stack, &left, &top);
        OffsetRect(&rect, left, top);
        int shift = caption.shadowOffset;
        if (shift) {
            SetTextColor(dc, caption.shadowColor);
            OffsetRect(&rect, shift, shift);
            DrawTextA(dc, caption.text, -1, &rect, kDrawFlags);
            OffsetRect(&rect, -shift, -shift);
        }
        SetTextColor(dc, caption.color);
        DrawTextA(dc, caption.text, -1, &rect, kDrawFlags);
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    EndPaint(window, &paint);
}

}  // namespace

// The window stays where it is: it cannot be moved, dragged or restored by
// a double click, and closing it is the wizard's Cancel.
LRESULT CALLBACK BackgroundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        PaintGradient(window, reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_PAINT:
        PaintCaptions(window);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MOVE) return 0;
        if ((wParam & 0xFFF0) != SC_CLOSE) break;
        [[fallthrough]];
    case WM_CLOSE:
        // Also a close that does not come through the system menu (another
        // program asking the window to close): destroying this window would
        // take the wizard it owns with it, past the wizard's own Cancel.
        SendMessageA(static_cast<HWND>(g.frameWindow), WM_COMMAND, IDCANCEL, 0);
        return 0;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION) return 0;
        break;
    case WM_NCLBUTTONDBLCLK:
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateBackgroundWindow(HINSTANCE instance) {
    WNDCLASSEXA windowClass = {sizeof windowClass, CS_HREDRAW | CS_VREDRAW, BackgroundWindowProc, 0, 0, instance,
                               LoadIconA(instance, MAKEINTRESOURCEA(100)), LoadCursorA(nullptr, IDC_ARROW),
                               nullptr, nullptr, kClassName, nullptr};
    RegisterClassExA(&windowClass);
    DWORD style = (g.backgroundHasCaption ? WS_CAPTION : WS_POPUP) | WS_SYSMENU | WS_MINIMIZEBOX;
    HWND window = CreateWindowExA(0, kClassName, "", style, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                  GetSystemMetrics(SM_CYSCREEN), GetDesktopWindow(), nullptr, instance, nullptr);
    if (window) ShowWindow(window, SW_SHOWMAXIMIZED);
    return window;
}
