/*
 * Decisions that need no system calls: ShouldReplace folds mode and comparison into one answer
 * through Passes, and AddRenameEntry edits the caller's buffer in place, shifting its tail to
 * splice an entry into [Rename].
 */
#include "rules.h"
#include <string.h>
#include "text.h"

// Mode 1 wants a newer file, 2 a newer or the same, 3 an older one.
static bool Passes(uint32_t mode, int order) { return mode == 1 ? order > 0 : mode == 2 ? order >= 0 : order < 0; }

bool ShouldReplace(uint32_t mode, uint32_t compare, int timeOrder, int versionOrder, bool hasVersion) {
    if (mode == 4) return false;
    // Unsigned arithmetic: mode 0 wraps past 2, so modes 0 and above 4 replace, as does any
    // compare above 2.
    if (mode - 1 > 2 || compare > 2) return true;
    bool time = Passes(mode, timeOrder);
    if (!compare) return time;
    if (!hasVersion) return compare == 2 ? time : true;
    // E.g. mode 2, compare 2, versionOrder 0, timeOrder -1: the versions pass, the times fail, so
    // the file is not replaced.
    return Passes(mode, versionOrder) && (compare == 1 || time);
}

bool IsShortName(const char* name) {
    const char* dot = FindChar(name, '.', -1, true);
    return dot ? dot - name <= 8 && TextLength(dot + 1) <= 3 : TextLength(name) <= 8;
}

uint32_t AddRenameEntry(char* text, uint32_t length, const char* entry) {
    static const char kSection[] = "[Rename]";
    const uint32_t kHeadLength = sizeof kSection - 1;
    uint32_t head = 0;          // just after "[Rename]"; 0 when there is no such section
    uint32_t at = length;       // where the section ends
    bool sections = false;
    for (uint32_t i = 0; i < length; ++i) {
        if (text[i] != '[') continue;
        if (head) {
            at = i;
            break;
        }
        sections = true;
        uint32_t k = 0;
        while (k < kHeadLength && i + k < length && UpperChar(text[i + k]) == UpperChar(kSection[k])) ++k;
        // On a match, head points past the header and the loop resumes there (the -1 offsets the
        // loop's ++i).
        if (k == kHeadLength) i = (head = i + k) - 1;
    }
    if (!head) {
        if (sections) {
            memcpy(text + length, "\r\n", 2);
            length += 2;
        }
        memcpy(text + length, kSection, kHeadLength);
        at = length += kHeadLength;
    }
    // After the last non-empty line of the section.
    while (at >= 2 && text[at - 2] == '\r' && text[at - 1] == '\n') at -= 2;
    uint32_t n = uint32_t(TextLength(entry));
    // memmove, since the tail moves up by n over itself.
    memmove(text + at + n, text + at, length - at);
    memcpy(text + at, entry, n);
    return length + n;
}
