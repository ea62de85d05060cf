// ANSI text utilities. Everything here is platform-free; only UpperChar comes
// from the platform (text_win32.cpp on the stub, text_host.cpp on the host).
#include "text.h"
#include <string.h>
#include "heap.h"
#include "state.h"
#include "textlist.h"

namespace {

// The bounded length of text: its length, or n when n >= 0 is shorter.
size_t Limit(const char* text, int n) {
    size_t len = TextLength(text);
    return n >= 0 && size_t(n) < len ? size_t(n) : len;
}

bool SameChar(char a, char b, bool withCase) {
    return a == b || (!withCase && UpperChar(a) == UpperChar(b));
}

// Guard for ReplaceAll (see there).
constexpr int kMaxReplacements = 65536;
constexpr size_t kMaxMoved = size_t(1) << 28;

char* tokenPosition;   // Tokenize's place between calls

char* FindIn(char* text, char c) { return const_cast<char*>(FindChar(text, c, -1, true)); }

}  // namespace

char* CopyText(const char* text, size_t extra) {
    size_t len = TextLength(text);
    char* copy = static_cast<char*>(MemAllocate(len + extra + 1));
    if (copy && len) memcpy(copy, text, len);
    return copy;
}

size_t TextLength(const char* text) { return text ? strlen(text) : 0; }

void UpperText(char* text) {
    for (; text && *text; ++text) *text = UpperChar(*text);
}

int CompareTexts(const char* a, const char* b, bool withCase) {
    if (!a) a = "";
    if (!b) b = "";
    for (;; ++a, ++b) {
        unsigned char x = *a, y = *b;
        if (!withCase) {
            x = UpperChar(char(x));
            y = UpperChar(char(y));
        }
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

const char* FindText(const char* text, const char* pattern, int n, bool withCase) {
    size_t len = Limit(text, n), plen = TextLength(pattern);
    if (!text || !plen || plen > len) return nullptr;
    for (size_t i = 0; i + plen <= len; ++i) {
        size_t j = 0;
        while (j < plen && SameChar(text[i + j], pattern[j], withCase)) ++j;
        if (j == plen) return text + i;
    }
    return nullptr;
}

const char* FindChar(const char* text, char c, int n, bool withCase) {
    size_t len = Limit(text, n);
    for (size_t i = 0; i < len; ++i)
        if (SameChar(text[i], c, withCase)) return text + i;
    return nullptr;
}

const char* FindCharReverse(const char* text, char c, int n, bool withCase) {
    for (size_t i = Limit(text, n); i-- > 0;)
        if (SameChar(text[i], c, withCase)) return text + i;
    return nullptr;
}

const char* ExtractDelimited(const char* text, char delimiter, int n, bool withCase, char** extracted) {
    if (extracted) *extracted = nullptr;
    int len = int(Limit(text, n));
    const char* first = FindChar(text, delimiter, len, withCase);
    if (!first) return nullptr;
    const char* second = FindChar(first + 1, delimiter, len - int(first + 1 - text), withCase);
    if (!second) return nullptr;
    if (extracted) {
        char* part = CopyText(first);
        if (!part) return nullptr;
        part[second - first + 1] = 0;
        *extracted = part;
    }
    return first;
}

// Every occurrence is replaced, and after each replacement the search starts
// again, so an occurrence that the replacement forms together with the text
// around it is replaced too. (Only the text before the last replacement's
// start minus the pattern's length is skipped: it held no occurrence before
// and is unchanged.)
//
// A replacement that itself holds the pattern (same case rule) would be found
// again without end. In that case each occurrence of the original text is
// replaced once, left to right, and the search goes on behind the inserted
// replacement. Other pathological pairs, whose replacements keep forming new
// occurrences with the text around them, are cut off after kMaxReplacements
// steps or kMaxMoved bytes moved. The text is rewritten in one block that
// grows as needed, so no step allocates a new copy.
char* ReplaceAll(const char* text, const char* pattern, const char* replacement, bool withCase) {
    char* current = CopyText(text);
    size_t plen = TextLength(pattern), rlen = TextLength(replacement);
    size_t length = TextLength(current), capacity = length + 1, moved = 0;
    bool once = FindText(replacement, pattern, -1, withCase) != nullptr;
    size_t from = 0;
    for (int step = 0; current && step < kMaxReplacements; ++step) {
        char* hit = const_cast<char*>(FindText(current + from, pattern, -1, withCase));
        if (!hit) break;
        size_t at = size_t(hit - current), tail = length - at - plen + 1;
        if ((moved += tail + rlen) > kMaxMoved) break;
        if (length - plen + rlen + 1 > capacity) {
            size_t grown = 2 * capacity + rlen;
            char* bigger = static_cast<char*>(MemResize(current, grown));
            if (!bigger) break;
            current = bigger;
            capacity = grown;
        }
        memmove(current + at + rlen, current + at + plen, tail);
        memcpy(current + at, replacement, rlen);
        length = length - plen + rlen;
        from = once ? at + rlen : (at >= plen ? at - plen + 1 : 0);
    }
    return current;
}

char* ConcatTexts(const char* a, const char* b, const char* c, const char* d, const char* e) {
    const char* parts[] = {a, b, c, d, e};
    size_t size = 1;
    for (const char* part : parts) size += TextLength(part);
    char* out = static_cast<char*>(MemAllocate(size));
    if (!out) return nullptr;
    char* p = out;
    for (const char* part : parts) {
        size_t n = TextLength(part);
        if (n) memcpy(p, part, n);
        p += n;
    }
    return out;
}

bool ContainsAny(const char* text, const TextList* list) {
    for (int i = 0; i < TextListCount(list); ++i)
        if (FindText(text, TextListGetAt(list, i), -1, true)) return true;
    return false;
}

char* Tokenize(char* text, const char* delimiter) {
    if (text && *text) tokenPosition = text;
    char* token = tokenPosition;
    if (!token) return nullptr;
    char* end = const_cast<char*>(FindText(token, delimiter, -1, true));
    if (end) {
        *end = 0;
        tokenPosition = end + TextLength(delimiter);
    } else {
        tokenPosition = nullptr;
    }
    return token;
}

// Octal after a leading 0 and an octal digit, hexadecimal after 0x or 0X,
// otherwise decimal with an optional minus sign. Reading stops at the first
// character that is not a digit of the base; no digits give 0. No overflow
// check: the value wraps at 32 bits.
int32_t ParseNumber(const char* text) {
    if (!text) return 0;
    uint32_t base = 10, value = 0;
    bool negative = false;
    if (text[0] == '0' && text[1] >= '0' && text[1] <= '7') {
        base = 8;
    } else if (text[0] == '0' && (text[1] | 0x20) == 'x') {
        base = 16;
        text += 2;
    } else if (text[0] == '-') {
        negative = true;
        ++text;
    }
    for (;; ++text) {
        uint32_t c = uint8_t(*text), digit = 99;
        if (c - '0' < 10) digit = c - '0';
        else if ((c | 0x20) - 'a' < 6) digit = (c | 0x20) - 'a' + 10;
        if (digit >= base) break;
        value = value * base + digit;
    }
    return int32_t(negative ? 0u - value : value);
}

// Each field runs to the next comma, which is cut away; once no comma is
// left, the later slots are empty. With quotedFirst, field 0 is the text
// between the first double quote and the next one (or the end), and field 1
// starts after the first comma behind that; no double quote leaves every slot
// empty.
void SplitFields(const char* text, bool quotedFirst) {
    if (!g.splitFields) g.splitFields = TextListCreate(kSplitFieldCount);
    char* copy = CopyText(text);
    char* field = copy;
    for (int index = 0; index < kSplitFieldCount; ++index) {
        char* end = FindIn(field, ',');
        if (index == 0 && quotedFirst) {
            field = FindIn(copy, '"');
            if (field) ++field;
            end = FindIn(field, '"');
            if (end) {
                char* close = end;
                end = FindIn(close, ',');
                *close = 0;
            }
        }
        if (end) *end = 0;
        TextListSetAt(g.splitFields, index, field ? field : "");
        field = end ? end + 1 : nullptr;
    }
    MemRelease(copy);
}

const char* SplitField(int index) {
    const char* field = TextListGetAt(g.splitFields, index);
    return field ? field : "";
}

int32_t SplitFieldNumber(int index, int32_t fallback) {
    const char* field = SplitField(index);
    return *field ? ParseNumber(field) : fallback;
}
