// The full-screen window with the colour gradient and the captions that the
// wizard is shown in front of.
#pragma once
#include <windows.h>

// Registers the class, creates the window maximised and returns it (null on
// failure).
HWND CreateBackgroundWindow(HINSTANCE instance);
// Paints the gradient and the first two captions; keeps the window in place
// and turns its Close into the wizard's Cancel.
LRESULT CALLBACK BackgroundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
