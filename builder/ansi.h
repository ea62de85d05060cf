// The setup works in the Windows ANSI code page; project files, language
// files and host file names are UTF-8. The builder converts each text to the
// code page of its language (1252, the Western code page, unless said
// otherwise) through a table made once per code page with iconv.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

constexpr uint32_t kWesternCodePage = 1252;

// True for the Windows ANSI code pages the builder can write (1250 to 1258).
bool IsSupportedCodePage(uint32_t codePage);

// "Windows-1251".
std::string CodePageName(uint32_t codePage);

// Converts UTF-8 text to the code page. On failure returns false and sets
// problem to a short description of the first character that does not fit.
bool Utf8ToAnsi(std::string_view utf8, std::string& ansi, std::string& problem,
                uint32_t codePage = kWesternCodePage);

// Converts text of the code page to UTF-8 (for display).
std::string AnsiToUtf8(std::string_view ansi, uint32_t codePage = kWesternCodePage);

// Windows-1252 character folded to upper case (ASCII and Latin letters).
char AnsiFoldCase(char c);
bool AnsiEqualNoCase(std::string_view a, std::string_view b);
