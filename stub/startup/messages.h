#pragma once
#include <stdint.h>

// Fills %s (at most three) and %% of format into out; other text is copied.
void FormatText(char* out, uint32_t size, const char* format, const char* arg1,
                const char* arg2 = nullptr, const char* arg3 = nullptr);

// Shows a message box. With no first argument the format is shown unchanged;
// otherwise it is filled printf-style (%s) with up to three texts. Returns the
// id of the pressed button.
int ShowMessage(void* owner, const char* caption, const char* format, const char* arg1,
                const char* arg2, const char* arg3, uint32_t flags);

// The system's text for an error code; the next call overwrites it.
const char* SystemErrorText(uint32_t code);

// A start-up failure: no owner, caption "Tarnwick", error icon.
void ShowStartupError(const char* format, const char* arg = nullptr);
