// The look shared by the wizard, its pages, the background window and the
// uninstaller's dialog: fonts, brushes, the palette and a few window helpers.
#pragma once
#include <windows.h>
#include <stdint.h>

// Start-up step 1: screenDpi, the band widths, wizardPalette, bodyFont,
// titleFont and the brushes and pen, from the look the script (or the
// uninstall log) gave.
void CreateDrawingObjects();
// Releases what CreateDrawingObjects made (safe when it never ran).
void DestroyDrawingObjects();
// pageBrush, headerBrush and buttonAreaBrush made anew from their colour
// values (after the system colours changed).
void RemakeColorBrushes();

// A colour value of the script: bit 25 the system window colour, bit 24 the
// button-face colour, else a COLORREF.
COLORREF ResolveColor(uint32_t value);

// The window's rectangle in its parent's client coordinates.
void GetRectInParent(HWND window, RECT* rect);
// Invalidates, with erasing, the area behind control in its parent
// (useParent) or in its parent's parent.
void InvalidateBehind(HWND control, bool useParent);
// Sets a label's text and repaints what lies behind it at once; does
// nothing in a silent run. Used by worker threads for status labels.
void SetStatusText(HWND page, HWND label, const char* text);

// Fills a rectangle with a brush.
void FillArea(HDC dc, int left, int top, int right, int bottom, HANDLE brush);
// Draws a part of the diagonal band: a polygon of four points with
// accentBrush and accentPen, after selecting and realising wizardPalette.
void DrawBand(HDC dc, const POINT points[4]);

// Gives font to the dialog's controls with the ids listed (0 ends the list).
void SetControlFonts(HWND dialog, HANDLE font, const uint16_t* ids);
