#include "messages.h"

// Message formats come from the setup script, so only %s (up to three times)
// and %% are filled in; anything else is copied as it stands and a format can
// never read arguments that were not given.
void FormatText(char* out, uint32_t size, const char* format, const char* arg1, const char* arg2,
                const char* arg3) {
    const char* args[3] = {arg1, arg2, arg3};
    int next = 0;
    char* end = out + size - 1;
    for (const char* f = format ? format : ""; *f && out < end; ++f) {
        const char* insert = nullptr;
        if (f[0] == '%' && f[1] == 's') {
            insert = next < 3 && args[next] ? args[next] : "";
            ++next;
            ++f;
        } else if (f[0] == '%' && f[1] == '%') {
            ++f;
        }
        if (!insert) { *out++ = *f; continue; }
        while (*insert && out < end) *out++ = *insert++;
    }
    *out = 0;
}
