// Reading the uninstall log and the uninstaller's command line.
#include "logreader.h"
#include <string.h>
#include "heap.h"
#include "log.h"
#include "paths.h"
#include "state.h"
#include "text.h"
#include "textlist.h"

namespace {

// face needs room for 32 bytes: up to 31 characters and the closing zero.
void CopyFace(char* face, const char* text) {
    // A face name longer than the field is cut: fonts have at most 31 characters.
    size_t n = TextLength(text);
    if (n > 31) n = 31;
    memcpy(face, text, n);
    face[n] = 0;
}

// Whether text (at least n characters long) starts with prefix, in any case.
bool StartsWith(const char* text, const char* prefix, size_t n) {
    // Reads n characters of text without looking for its end, so callers must know text is long
    // enough.
    for (size_t i = 0; i < n; ++i)
        if (UpperChar(text[i]) != UpperChar(prefix[i])) return false;
    return true;
}

// Releases the old text first, so owned must be null or text from this heap.
void ReplaceText(char*& owned, const char* text) {
    MemRelease(owned);
    owned = CopyText(text);
}

}  // namespace

char* ReadLogHeader(char* text) {
    char* header[4];
    char* body = SplitLogHeader(text, header);
    // Returning here, before any ReplaceText, leaves g as it was for a broken header.
    if (!body) return nullptr;
    ReplaceText(g.productDisplayName, header[1]);
    ReplaceText(g.productKeyName, header[2]);
    ApplyLogLook(header[3]);
    return body;
}

void ApplyLogLook(const char* line) {
    SplitFields(line, false);
    // A '0' gives the plain layout; any other first character gives 20, which makes the dialog
    // template 141 into 161.
    g.layoutOffset = *SplitField(0) == '0' ? 0 : 20;
    // Slot i takes field i+1; slots 4 and 6 are null because fields 5 and 7 are font faces, read
    // below.
    uint32_t* colors[] = {&g.accentColor, &g.headerColor, &g.pageColor, &g.buttonAreaColor,
                          nullptr, &g.titleTextColor, nullptr, &g.bodyTextColor};
    for (int i = 0; i < 8; ++i)
        if (colors[i]) *colors[i] = uint32_t(ParseNumber(SplitField(i + 1)));
    CopyFace(g.titleFontFace, SplitField(5));
    CopyFace(g.bodyFontFace, SplitField(7));
}

int CountLogLines(const char* text) {
    int n = 0;
    for (; text && *text; ++text) n += *text == '\n';
    return n;
}

char* LastLineFeed(char* body) { return const_cast<char*>(FindCharReverse(body, '\n', -1, true)); }

// Example: body "a\nbc\n" with the cursor at 4 zeroes that byte and returns "bc" (start 2), cursor
// 1. The next call returns "a" and sets the cursor to null.
char* TakeLastLine(char* body, char** cursor) {
    char* start = *cursor;
    *start = 0;
    while (start > body && start[-1] != '\n') --start;
    *cursor = start > body ? start - 1 : nullptr;
    return start;
}

char ParseLogLine(const char* line, const char** rest) {
    char kind = line[0];
    bool known = kind >= kLogFolder && kind <= kLogShortcut && line[1] == ',';
    *rest = known ? line + 2 : "";
    SplitFields(*rest, false);
    // Nothing to act on: an empty path would name the current folder's
    // drive, an empty key the root key itself, with everything below it.
    const char* key = SplitField(1);
    while (*key == '\\') ++key;
    if (!**rest || ((kind == kLogValue || kind == kLogKey) && !*key)) known = false;
    return known ? kind : 0;
}

char* UninstallerArgument(const char* commandLine) {
    const char* quote = FindChar(commandLine, '"', -1, true);
    const char* second = quote ? FindChar(quote + 1, '"', -1, true) : nullptr;
    const char* start = second ? second + 1 : commandLine ? commandLine : "";
    while (*start == ' ') ++start;
    size_t n = TextLength(start);
    while (n && start[n - 1] == ' ') --n;
    if (n >= 2 && start[0] == '"' && start[n - 1] == '"') ++start, n -= 2;
    char* argument = CopyText(start);
    // CopyText copies the whole tail; the zero at n drops the trailing blanks and closing quote.
    if (argument) argument[n] = 0;
    return argument;
}

bool IsLogPath(const char* argument) {
    size_t n = TextLength(argument);
    return n > 4 && TextsEqual(argument + n - 4, ".log", false);
}

char* DefaultLogPath(const char* modulePath) {
    char* folder = ParentPath(modulePath);
    char* name = BaseName(modulePath);
    char* file = ConcatTexts(name, ".log");
    char* path = JoinPath(folder, file);
    char* parts[] = {folder, name, file};
    for (char* part : parts) MemRelease(part);
    return path;
}

void NormalizeLeftoverFolders(TextList* folders) {
    // With shorter paths first, only later entries can lie inside an earlier one. Removing from
    // the end keeps i and the lower j valid.
    TextListSort(folders, kCompareLength);
    for (int i = 0; i < TextListCount(folders); ++i) {
        const char* outer = TextListGetAt(folders, i);
        size_t n = TextLength(outer);
        for (int j = TextListCount(folders) - 1; j > i; --j) {
            const char* inner = TextListGetAt(folders, j);
            // Sorted by length: inner is at least as long as outer.
            if ((inner[n] == '\\' || !inner[n]) && StartsWith(inner, outer, n)) TextListRemoveAt(folders, j);
        }
    }
    TextListSort(folders, kCompareText);
}

char* SelfRemovalBatch(const char* modulePath, const char* batchPath) {
    // The del retries until it succeeds, as the running copy cannot be deleted before it ends. The
    // last line then deletes the batch itself.
    char* head = ConcatTexts("@echo off\r\n:try\r\ndel \"", modulePath, "\"\r\nif exist \"", modulePath,
                             "\" goto try\r\ndel \"");
    char* batch = ConcatTexts(head, batchPath, "\"");
    MemRelease(head);
    return batch;
}
