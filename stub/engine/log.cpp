// The uninstall log writer: duplicate and special-folder tests, the header,
// and the check that a line can be read back as it was meant.
#include "log.h"
#include <string.h>
#include "heap.h"
#include "state.h"
#include "text.h"
#include "textlist.h"

static const char kLogTitle[] = "=== Tarnwick log file ===";

static bool Readable(char kind, const char* text) {
    int commas = 0;
    for (const char* p = text; p && *p; ++p) {
        if (*p == '\n') return false;
        commas += *p == ',';
    }
    return (kind != 'd' && kind != 'f') || commas == 5;
}

// Equal without regard to case. Every new line is held against every line
// before it, and lines of one installation mostly differ near their end.
static bool SameLine(const char* a, const char* b) {
    size_t n = strlen(a);
    if (n != strlen(b)) return false;
    while (n--)
        if (a[n] != b[n] && UpperChar(a[n]) != UpperChar(b[n])) return false;
    return true;
}

static void AddLine(void* logFile, char* line, bool writeNow) {
    bool found = false;
    for (int i = 0; !found && i < TextListCount(g.logLines); ++i) found = SameLine(TextListGetAt(g.logLines, i), line);
    if (!found) {
        TextListAppend(g.logLines, line);
        if (writeNow) WriteLogFile(logFile, line);
    }
    MemRelease(line);
}

bool WriteLogLine(void* logFile, char kind, const char* text, bool writeNow, bool skipSpecialFolders) {
    if (skipSpecialFolders && TextListFind(g.folderMacroValues, text, 0, 0) >= 0) return true;
    if (!Readable(kind, text)) return false;
    char head[3] = {kind, ',', 0};
    if (!text) head[1] = 0;
    AddLine(logFile, ConcatTexts(head, text, "\n"), writeNow);
    return true;
}

// "0x" and the value in upper-case hexadecimal without leading zeros.
static char* PutHex(char* p, uint32_t value) {
    *p++ = '0';
    *p++ = 'x';
    int shift = 28;
    while (shift && !(value >> shift & 15)) shift -= 4;
    for (; shift >= 0; shift -= 4) *p++ = "0123456789ABCDEF"[value >> shift & 15];
    return p;
}

// The settings line: layout, accent, header, page and button area colours,
// title face and colour, body face and colour.
static uint32_t InstallerState::*const kSettingColors[] = {
    &InstallerState::accentColor, &InstallerState::headerColor, &InstallerState::pageColor,
    &InstallerState::buttonAreaColor, &InstallerState::titleTextColor, &InstallerState::bodyTextColor};

void WriteLogHeader(void* logFile) {
    char settings[160];
    char* p = settings;
    *p++ = g.layoutOffset ? '1' : '0';
    for (int i = 0; i < 6; ++i) {
        if (i >= 4) {
            const char* face = i == 4 ? g.titleFontFace : g.bodyFontFace;
            *p++ = ',';
            while (*face) *p++ = *face++;
        }
        *p++ = ',';
        p = PutHex(p, g.*kSettingColors[i]);
    }
    *p = 0;
    // Straight in, without the duplicate test: the product's two names may be equal.
    const char* lines[] = {kLogTitle, g.productDisplayName, g.productKeyName, settings};
    for (const char* line : lines) {
        char* text = ConcatTexts(line, "\n");
        TextListAppend(g.logLines, text);
        WriteLogFile(logFile, text);
        MemRelease(text);
    }
}

char* SplitLogHeader(char* text, char** header) {
    for (int i = 0; i < 4; ++i) {
        char* end = const_cast<char*>(FindChar(text, '\n', -1, true));
        if (!end) return nullptr;
        *end = 0;
        header[i] = text;
        text = end + 1;
    }
    return TextsEqual(header[0], kLogTitle, true) ? text : nullptr;
}
