// The variable store and the two substitutions over it and over the folder
// macros.
#include "variables.h"
#include <stdint.h>
#include "folders.h"
#include "heap.h"
#include "state.h"
#include "text.h"
#include "textlist.h"

namespace {

// ReplaceAll copies the whole text once per occurrence; one expansion copies
// at most this many characters.
constexpr uint64_t kMaxWork = uint64_t(1) << 26;

// Occurrences of pattern in text, without regard to case.
size_t CountOf(const char* text, const char* pattern) {
    size_t n = 0, length = TextLength(pattern);
    for (const char* p = text; (p = FindText(p, pattern, -1, false)) != nullptr; p += length) ++n;
    return n;
}

// Replaces name i by value i for i from 0 to count - 1, each step on the
// result of the one before, so a value may bring in names that a later step
// replaces. Names come from the table names or, without one, from nameList.
//
// Every step ends: ReplaceAll replaces a value that holds its own name (in
// any case) once per occurrence instead of again and again. Growth is bounded
// too: a name whose replacement would make the text longer than it came by
// more than the working buffer size, or make the copying pass kMaxWork,
// stays as written. So values that each bring in the next name twice cannot
// double the text without end.
char* Substitute(const char* text, const char* const* names, const TextList* nameList,
                 const TextList* values, int count) {
    char* current = CopyText(text);
    uint64_t limit = TextLength(text) + kTextBufferSize, work = 0;
    for (int i = 0; current && i < count; ++i) {
        const char* name = names ? names[i] : TextListGetAt(nameList, i);
        const char* value = TextListGetAt(values, i);
        size_t hits = value ? CountOf(current, name) : 0;
        uint64_t size = TextLength(current) + hits * uint64_t(TextLength(value));
        if (!hits || size > limit || work + hits * size > kMaxWork) continue;
        work += hits * size;
        char* next = ReplaceAll(current, name, value, false);
        MemRelease(current);
        current = next;
    }
    return current;
}

}  // namespace

char* ExpandVariables(const char* text) {
    return Substitute(text, nullptr, g.variableNames, g.variableValues, TextListCount(g.variableNames));
}

// A macro whose value is missing (the table not resolved, as in the host
// tests) stays as written, like an undefined variable.
char* ExpandFolderMacros(const char* text) {
    return Substitute(text, kFolderMacroNames, nullptr, g.folderMacroValues, kFolderMacroCount);
}

const char* GetVariable(const char* name) {
    return TextListGetAt(g.variableValues, TextListFind(g.variableNames, name, 0, 0));
}

bool SetVariable(const char* name, const char* value) {
    int i = TextListFind(g.variableNames, name, 0, 0);
    return i >= 0 ? TextListSetAt(g.variableValues, i, value) : AppendVariable(name, value);
}

bool AppendVariable(const char* name, const char* value) {
    int i = TextListAppend(g.variableNames, name);
    if (i < 0) return false;
    if (TextListSetAt(g.variableValues, i, value)) return true;
    TextListRemoveAt(g.variableNames, i);
    return false;
}
