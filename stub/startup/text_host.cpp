// UpperChar for the host: the Windows-1252 ANSI upper-casing, so that host
// code and tests compare texts as the stub does on a Western system.
#include "text.h"

char UpperChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) return char(u - 0x20);
    if (u == 0x9A || u == 0x9C || u == 0x9E) return char(u - 0x10);   // s, oe, z with caron/ligature
    if (u == 0xFF) return char(0x9F);                                   // y with diaeresis
    return c;
}
