// Path utilities. The separator is the backslash; only StripTrailingSlash
// also takes a slash.
#include "paths.h"
#include <string.h>
#include "heap.h"
#include "text.h"

const char* FileNamePart(const char* path) {
    const char* slash = FindCharReverse(path, '\\', -1, true);
    return slash ? slash + 1 : path;
}

// The file name without the part from its last full stop on.
char* BaseName(const char* path) {
    char* name = CopyText(FileNamePart(path));
    if (char* dot = const_cast<char*>(FindCharReverse(name, '.', -1, true))) *dot = 0;
    return name;
}

char* ParentPath(const char* path) {
    char* parent = CopyText(path);
    if (char* slash = const_cast<char*>(FindCharReverse(parent, '\\', -1, true))) *slash = 0;
    return parent;
}

void StripTrailingSlash(char* path) {
    size_t len = TextLength(path);
    if (len && (path[len - 1] == '\\' || path[len - 1] == '/')) path[len - 1] = 0;
}

// A name holding a colon (a drive or a full path) stands alone. An empty name
// gives the folder as it is. Otherwise: folder without one trailing backslash,
// one backslash, name without one leading backslash.
char* JoinPath(const char* folder, const char* name) {
    size_t nlen = TextLength(name);
    if (FindChar(name, ':', -1, true)) return CopyText(name);
    if (!nlen) return CopyText(folder);
    size_t flen = TextLength(folder);
    if (flen && folder[flen - 1] == '\\') --flen;
    if (*name == '\\') ++name, --nlen;
    char* out = static_cast<char*>(MemAllocate(flen + nlen + 2));
    if (!out) return nullptr;
    if (flen) memcpy(out, folder, flen);
    out[flen] = '\\';
    memcpy(out + flen + 1, name, nlen);
    return out;
}

// A full path: a drive letter and a colon, alone or followed by a backslash,
// and no doubled backslash anywhere; or a network path: two backslashes, a
// non-empty server name, a backslash and at least one more character (any
// byte), with no further doubled backslash. Never one of ? * / < > | and
// never a colon after the second character.
bool IsValidInstallPath(const char* path) {
    size_t len = TextLength(path);
    if (!len) return false;
    for (const char* bad = "?*/<>|"; *bad; ++bad)
        if (FindChar(path, *bad, -1, true)) return false;
    if (len > 2 && FindChar(path + 2, ':', -1, true)) return false;
    bool doubled = FindText(path + 1, "\\\\", -1, true) != nullptr;   // a pair other than at 0
    if (path[0] == '\\' && path[1] == '\\') {
        if (doubled) return false;
        const char* server = path + 2;
        const char* slash = FindChar(server, '\\', -1, true);
        return slash && slash > server && slash[1];
    }
    if (doubled) return false;
    char letter = char(path[0] | 0x20);
    return letter >= 'a' && letter <= 'z' && path[1] == ':' && (!path[2] || path[2] == '\\');
}
