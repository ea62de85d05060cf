/*
 * Upper-cases one character with CharUpperA, handing it over in the pointer's low byte.
 */
#include <windows.h>
#include "text.h"

char UpperChar(char c) {
    return char(uintptr_t(CharUpperA(reinterpret_cast<LPSTR>(uintptr_t(uint8_t(c))))));
}
