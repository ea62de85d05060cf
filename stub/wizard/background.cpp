// Placeholder until the background window is written.
#include "background.h"

HWND CreateBackgroundWindow(HINSTANCE) { return nullptr; }
