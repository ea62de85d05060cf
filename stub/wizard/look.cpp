// Fonts, brushes and palette of the wizard and the uninstaller's dialog.
#include "look.h"
#include "heap.h"
#include "state.h"

namespace {

HFONT MakeFont(int points, int weight, const char* face) {
    // The negative height asks for the character height in pixels. For example, 8 points at 96 dpi
    // gives -MulDiv(8, 96, 72) = -11, since 10.67 rounds to 11.
    return CreateFontA(-MulDiv(points, g.screenDpi, 72), 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET,
                       OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, face);
}

// The handle is cleared so that a later delete of the same field does nothing. RemakeColorBrushes
// and DestroyDrawingObjects both depend on this.
void DeleteHandle(Handle& object) {
    if (object) DeleteObject(static_cast<HGDIOBJ>(object));
    object = nullptr;
}

// Kept so that DestroyDrawingObjects can free the palette description. It stays null when the
// allocation failed.
LOGPALETTE* paletteDescription;

}  // namespace

COLORREF ResolveColor(uint32_t value) {
    // Bit 25 is tested first, so a value with both bits set gives the window colour.
    if (value & 0x02000000) return GetSysColor(COLOR_WINDOW);
    if (value & 0x01000000) return GetSysColor(COLOR_BTNFACE);
    return value;
}

void RemakeColorBrushes() {
    DeleteHandle(g.pageBrush);
    DeleteHandle(g.headerBrush);
    DeleteHandle(g.buttonAreaBrush);
    g.pageBrush = CreateSolidBrush(ResolveColor(g.pageColor));
    g.headerBrush = CreateSolidBrush(ResolveColor(g.headerColor));
    g.buttonAreaBrush = CreateSolidBrush(ResolveColor(g.buttonAreaColor));
}

void CreateDrawingObjects() {
    HDC screen = GetDC(nullptr);
    g.screenDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // The band widths scale from 96 dpi. At 144 dpi, for example, the bottom is 210 pixels and the
    // top 135.
    g.bandBottomWidth = g.screenDpi * 140 / 96;
    g.bandTopWidth = g.screenDpi * 90 / 96;

    // Entries 0 to 19 stay black; then the gradient, the accent colour and
    // the button face.
    int steps = g.gradientSteps;
    // There are 20 reserved entries, then steps gradient entries, then the accent colour and the
    // button face, which makes steps + 22.
    int count = steps + 22;
    auto* palette = static_cast<LOGPALETTE*>(MemAllocate(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY)));
    if (palette) {
        palette->palVersion = 0x300;
        palette->palNumEntries = WORD(count);
        COLORREF top = g.gradientTopColor, bottom = g.gradientBottomColor;
        for (int k = 0; k < steps; ++k) {
            BYTE* entry = &palette->palPalEntry[20 + k].peRed;
            for (int c = 0; c < 3; ++c) {
                int from = (top >> (8 * c)) & 0xFF, to = (bottom >> (8 * c)) & 0xFF;
                // Each channel is interpolated linearly from top to bottom. With a channel going
                // from 0 to 255 over 4 steps, k = 0 to 3 gives 0, 85, 170 and 255. When steps is
                // 1, the divisor is 1 and only the top colour is written.
                entry[c] = BYTE(from + (to - from) * k / (steps > 1 ? steps - 1 : 1));
            }
        }
        COLORREF ends[2] = {g.accentColor, GetSysColor(COLOR_BTNFACE)};
        for (int i = 0; i < 2; ++i) {
            PALETTEENTRY& e = palette->palPalEntry[20 + steps + i];
            e.peRed = GetRValue(ends[i]);
            e.peGreen = GetGValue(ends[i]);
            e.peBlue = GetBValue(ends[i]);
        }
        g.wizardPalette = CreatePalette(palette);
    }
    paletteDescription = palette;

    g.bodyFont = MakeFont(8, FW_NORMAL, g.bodyFontFace);
    g.titleFont = MakeFont(g.layoutOffset ? 10 : 12, FW_BOLD, g.titleFontFace);
    // PALETTEINDEX points at the accent entry. The brush and pen therefore show the accent colour
    // where wizardPalette is selected and realised, as DrawBand does.
    g.accentBrush = CreateSolidBrush(PALETTEINDEX(20 + steps));
    g.accentPen = CreatePen(PS_SOLID, 0, PALETTEINDEX(20 + steps));
    RemakeColorBrushes();
}

void DestroyDrawingObjects() {
    Handle* objects[] = {&g.bodyFont, &g.titleFont, &g.headerBrush, &g.accentBrush, &g.accentPen,
                         &g.pageBrush, &g.buttonAreaBrush, &g.wizardPalette};
    for (Handle* object : objects) DeleteHandle(*object);
    MemRelease(paletteDescription);
    paletteDescription = nullptr;
}

void GetRectInParent(HWND window, RECT* rect) {
    GetWindowRect(window, rect);
    // The rectangle is treated as two POINTs, its top-left and bottom-right corners, and both are
    // mapped from screen to parent client coordinates.
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(rect), 2);
}

void InvalidateBehind(HWND control, bool useParent) {
    RECT rect;
    GetRectInParent(control, &rect);
    HWND parent = GetParent(control);
    InvalidateRect(useParent ? parent : GetParent(parent), &rect, TRUE);
}

void SetStatusText(HWND page, HWND label, const char* text) {
    if (g.silentMode || !label) return;
    // Not drawn at once over the old text (the label is transparent), but
    // after the background behind it has been painted again.
    SendMessageA(label, WM_SETREDRAW, FALSE, 0);
    SetWindowTextA(label, text);
    SendMessageA(label, WM_SETREDRAW, TRUE, 0);
    InvalidateBehind(label, false);
    UpdateWindow(page);
}

void FillArea(HDC dc, int left, int top, int right, int bottom, HANDLE brush) {
    RECT rect = {left, top, right, bottom};
    FillRect(dc, &rect, static_cast<HBRUSH>(brush));
}

void DrawBand(HDC dc, const POINT points[4]) {
    HPALETTE old = SelectPalette(dc, static_cast<HPALETTE>(g.wizardPalette), FALSE);
    RealizePalette(dc);
    HGDIOBJ oldBrush = SelectObject(dc, g.accentBrush);
    HGDIOBJ oldPen = SelectObject(dc, g.accentPen);
    Polygon(dc, points, 4);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    // The previous palette is selected back, so the DC is left as it was given.
    SelectPalette(dc, old, FALSE);
}

void SetControlFonts(HWND dialog, HANDLE font, const uint16_t* ids) {
    // The list must end with a 0 id, or the loop reads past it.
    for (; *ids; ++ids) SendDlgItemMessageA(dialog, *ids, WM_SETFONT, WPARAM(font), 0);
}
