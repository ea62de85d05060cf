/*
 * Shows message boxes, filling the format with up to three texts only when a first argument is
 * given, and turns system error codes into text kept in one static buffer.
 */
#include <windows.h>
#include "messages.h"

int ShowMessage(void* owner, const char* caption, const char* format, const char* arg1,
                const char* arg2, const char* arg3, uint32_t flags) {
    char text[1024];
    const char* shown = format;
    if (arg1) {
        FormatText(text, sizeof text, format, arg1, arg2, arg3);
        shown = text;
    }
    return MessageBoxA(static_cast<HWND>(owner), shown, caption, flags);
}

const char* SystemErrorText(uint32_t code) {
    // The longest system messages run to a few hundred characters.
    static char text[1024];
    // Cleared first so the caller gets an empty string if FormatMessageA writes nothing.
    text[0] = 0;
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   text, sizeof text, nullptr);
    return text;
}

void ShowStartupError(const char* format, const char* arg) {
    ShowMessage(nullptr, "Tarnwick", format, arg, nullptr, nullptr, MB_ICONERROR);
}
