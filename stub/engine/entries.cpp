/*
 * Turns stored record texts into what the shortcut and registry phases apply: an expanded text cut
 * into fields, a yes or no from the three shortcut options in g, registry value bytes for a value
 * type, and a trimmed key path. Each result comes from the given text, apart from those option
 * flags and what the expansion reads.
 */
#include "entries.h"
#include <string.h>
#include "heap.h"
#include "paths.h"
#include "state.h"
#include "text.h"
#include "variables.h"

char* SplitRecord(const char* record, const char** fields, bool withFolderMacros) {
    char* expanded = withFolderMacros ? ExpandFolderMacros(record) : nullptr;
    char* text = ExpandVariables(expanded ? expanded : record);
    MemRelease(expanded);
    char* field = text;
    for (int i = 0; i < kRecordFields; ++i) {
        fields[i] = field ? field : "";
        // Each comma found becomes a NUL and the next field starts after it; once no comma is
        // left, field is null and the remaining slots get "". Text after a ninth comma is in no
        // field, and a null text (no memory) leaves every field "".
        if (field && (field = const_cast<char*>(FindChar(field, ',', -1, true)))) *field++ = 0;
    }
    return text;
}

bool ShortcutSwitchedOff(const char* record) {
    // Per option, the texts that need it, each list ended by an empty text.
    static const char kNames[] = "%ShortcutsGroup%\0\0<Desktop>\0<CommonDesktop>\0\0<QuickLaunch>\0";
    const uint8_t options[] = {g.createGroup, g.createDesktopShortcuts, g.createQuickLaunchShortcuts};
    const char* name = kNames;
    for (uint8_t option : options) {
        // The inner loop walks one option's names and the ++name below steps over the empty text
        // ending that list; with createGroup 0, a record holding "%ShortcutsGroup%" returns true.
        for (; *name; name += TextLength(name) + 1)
            if (!option && FindText(record, name, -1, false)) return true;
        ++name;
    }
    return false;
}

static int HexDigit(char c) {
    uint8_t v = uint8_t(c - '0');
    if (v < 10) return v;
    // The uint8_t wrap turns any character below '0' or 'a' into a large value, so one compare
    // bounds each range, and OR 0x20 folds A-F to a-f.
    v = uint8_t((c | 0x20) - 'a');
    return v < 6 ? v + 10 : -1;
}

uint32_t BuildValueData(int32_t type, const char* text, char** data, uint32_t* size) {
    uint32_t n = uint32_t(TextLength(text)) + 1;
    if (!type) type = 1;
    if ((type < 1 || type > 4) && type != 7) return 0;
    char* out = *data = CopyText(text, 4);   // room for a number and the list's last NUL
    if (!out) return 0;
    if (type == 3) {
        int digit;
        for (n = 0; (digit = HexDigit(text[n])) >= 0; ++n)
            out[n / 2] = char(n & 1 ? out[n / 2] | digit : digit << 4);
        n = (n + 1) / 2;
    } else if (type == 4) {
        int32_t value = ParseNumber(text);
        memcpy(out, &value, 4);
        n = 4;
    } else if (type == 7) {
        for (char* p = out; *p; ++p)
            if (*p == '|') *p = 0;
        // The extra byte is the NUL closing the list: "a|b" becomes a, NUL, b, NUL and one more
        // byte, 5 in all.
        ++n;
    }
    *size = n;
    return uint32_t(type);
}

char* CleanKeyPath(char* path) {
    if (*path == '\\') ++path;
    StripTrailingSlash(path);
    return path;
}
