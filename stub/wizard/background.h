// The full-screen window with the colour gradient and the captions that the
// wizard is shown in front of.
#pragma once
#include <windows.h>

// Registers the class, creates the window maximised and returns it (null on
// failure).
HWND CreateBackgroundWindow(HINSTANCE instance);
