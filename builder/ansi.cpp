/*
 * Converts between UTF-8 and the Windows ANSI code pages 1250 to 1258 through per-code-page tables
 * that TableOf builds on first use with iconv and keeps for the life of the process. Utf8ToAnsi
 * decodes and validates UTF-8 itself, looks each code point up in the reverse map, and stops at
 * the first problem. AnsiToUtf8 goes the other way through the forward array and never fails.
 * AnsiFoldCase and AnsiEqualNoCase fold case by a fixed Windows-1252 rule, whatever the code page.
 */
#include "ansi.h"

#include <iconv.h>

#include <array>
#include <cstdio>
#include <map>
#include <unordered_map>

namespace {

// Marks a byte with no code point in toUnicode; it lies above 0x10FFFF, so no valid code point
// equals it.
constexpr uint32_t kNoCodePoint = 0xFFFFFFFF;

// One code page both ways: the code point of each byte, and the byte of
// each code point the code page has.
struct CodePageTable {
    std::array<uint32_t, 256> toUnicode{};
    // If two bytes give the same code point, emplace keeps the lower byte, since bytes are visited
    // in ascending order.
    std::unordered_map<uint32_t, uint8_t> fromUnicode;
};

// Bytes the code page leaves undefined: 0x80..0x9F stand for the C1 control
// of the same value, as Windows maps them; higher ones stand for nothing.
const CodePageTable& TableOf(uint32_t codePage) {
    // std::map keeps references to its elements valid across later insertions, so the reference
    // returned for one code page stays usable after other code pages are added.
    static std::map<uint32_t, CodePageTable> tables;
    auto it = tables.find(codePage);
    if (it != tables.end()) return it->second;
    CodePageTable& t = tables[codePage];
    std::string name = "CP" + std::to_string(codePage);
    // If iconv cannot open the code page, bytes 0x80..0x9F still map to their C1 controls and
    // 0xA0..0xFF map to nothing.
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t cp = b < 0x80 ? b : kNoCodePoint;
        if (b >= 0x80 && cd != iconv_t(-1)) {
            char in = char(b);
            unsigned char out[8];
            char* ip = &in;
            char* op = reinterpret_cast<char*>(out);
            size_t il = 1, ol = sizeof out;
            // Resets the conversion state so that each byte is converted on its own.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Accepts the result only when exactly one 4-byte UTF-32LE unit was written, and
            // assembles it low byte first.
            if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && ol == sizeof out - 4)
                cp = uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 |
                     uint32_t(out[3]) << 24;
        }
        if (cp == kNoCodePoint && b < 0xA0) cp = b;
        t.toUnicode[b] = cp;
        if (cp != kNoCodePoint) t.fromUnicode.emplace(cp, uint8_t(b));
    }
    if (cd != iconv_t(-1)) iconv_close(cd);
    return t;
}

// Encodes cp as 1 to 4 UTF-8 bytes chosen by range; for example U+00E9 gives 0xC3 0xA9 and U+FFFD
// gives 0xEF 0xBF 0xBD.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool IsSupportedCodePage(uint32_t codePage) { return codePage >= 1250 && codePage <= 1258; }

std::string CodePageName(uint32_t codePage) { return "Windows-" + std::to_string(codePage); }

bool Utf8ToAnsi(std::string_view in, std::string& out, std::string& problem, uint32_t codePage) {
    out.clear();
    if (!IsSupportedCodePage(codePage)) {
        problem = "code page " + std::to_string(codePage) + " is not supported";
        return false;
    }
    const CodePageTable& table = TableOf(codePage);
    size_t i = 0;
    while (i < in.size()) {
        unsigned char c = in[i];
        uint32_t cp;
        size_t n;
        // The lead byte gives the sequence length n and its payload bits; each continuation byte
        // must be 10xxxxxx and adds 6 more bits.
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
        // Rejects overlong forms, values above U+10FFFF and surrogates; for example C0 80 decodes
        // to 0 with n = 2, which is below kMin[2] = 0x80, so it fails.
        static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            problem = "invalid UTF-8";
            return false;
        }
        auto it = table.fromUnicode.find(cp);
        if (it == table.fromUnicode.end()) {
            char buf[96];
            snprintf(buf, sizeof buf, "character U+%04X is not in the %s code page", unsigned(cp),
                     CodePageName(codePage).c_str());
            problem = buf;
            return false;
        }
        out += char(it->second);
        i += n;
    }
    return true;
}

std::string AnsiToUtf8(std::string_view in, uint32_t codePage) {
    // An unsupported code page falls back to Windows-1252 rather than failing, and bytes with no
    // code point become U+FFFD.
    const CodePageTable& table = TableOf(IsSupportedCodePage(codePage) ? codePage : kWesternCodePage);
    std::string out;
    out.reserve(in.size());
    for (char c : in) {
        uint32_t cp = table.toUnicode[static_cast<unsigned char>(c)];
        AppendUtf8(out, cp == kNoCodePoint ? 0xFFFD : cp);
    }
    return out;
}

char AnsiFoldCase(char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') return char(c - 0x20);
    // Upper-cases 0xE0..0xFE by subtracting 0x20 and leaves 0xF7 alone; for example 0xE9 becomes
    // 0xC9.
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
    // Strings of different byte lengths are never equal, because folding maps each byte to exactly
    // one byte.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AnsiFoldCase(a[i]) != AnsiFoldCase(b[i])) return false;
    return true;
}
