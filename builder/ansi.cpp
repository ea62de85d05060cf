#include "ansi.h"

#include <cstdint>
#include <cstdio>

namespace {

// Code points of the bytes 0x80..0x9F. The five bytes the code page leaves
// undefined map to the C1 control of the same value, as Windows does.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int AnsiFromCodePoint(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == cp) return 0x80 + i;
    return -1;
}

uint32_t CodePointFromAnsi(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) return kHighControls[c - 0x80];
    return c;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool Utf8ToAnsi(std::string_view in, std::string& out, std::string& problem) {
    out.clear();
    size_t i = 0;
    while (i < in.size()) {
        unsigned char c = in[i];
        uint32_t cp;
        size_t n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; n = 4; }
        else { problem = "invalid UTF-8"; return false; }
        if (in.size() - i < n) { problem = "invalid UTF-8"; return false; }
        for (size_t k = 1; k < n; ++k) {
            unsigned char d = in[i + k];
            if ((d & 0xC0) != 0x80) { problem = "invalid UTF-8"; return false; }
            cp = cp << 6 | (d & 0x3F);
        }
        static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            problem = "invalid UTF-8";
            return false;
        }
        int a = AnsiFromCodePoint(cp);
        if (a < 0) {
            char buf[64];
            snprintf(buf, sizeof buf, "character U+%04X is not in the Windows-1252 code page",
                     unsigned(cp));
            problem = buf;
            return false;
        }
        out += char(a);
        i += n;
    }
    return true;
}

std::string AnsiToUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (char c : in) AppendUtf8(out, CodePointFromAnsi(static_cast<unsigned char>(c)));
    return out;
}

char AnsiFoldCase(char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') return char(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char(c - 0x20);
    switch (c) {
        case 0x9A: return char(0x8A);   // š
        case 0x9C: return char(0x8C);   // œ
        case 0x9E: return char(0x8E);   // ž
        case 0xFF: return char(0x9F);   // ÿ
    }
    return ch;
}

bool AnsiEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AnsiFoldCase(a[i]) != AnsiFoldCase(b[i])) return false;
    return true;
}
