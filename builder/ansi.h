// The setup works in the Windows ANSI code page; project files and host file
// names are UTF-8. The builder writes Windows-1252 (the Western code page).
#pragma once
#include <string>
#include <string_view>

// Converts UTF-8 text to Windows-1252. On failure returns false and sets
// problem to a short description of the first character that does not fit.
bool Utf8ToAnsi(std::string_view utf8, std::string& ansi, std::string& problem);

// Converts Windows-1252 text to UTF-8 (for display).
std::string AnsiToUtf8(std::string_view ansi);

// Windows-1252 character folded to upper case (ASCII and Latin letters).
char AnsiFoldCase(char c);
bool AnsiEqualNoCase(std::string_view a, std::string_view b);
