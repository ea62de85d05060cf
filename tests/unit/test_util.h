// Helpers shared by the unit tests.
#pragma once
#include <string>
#include "heap.h"

// Takes an owned heap text: returns its contents (or "<null>") and releases it.
inline std::string Take(char* text) {
    std::string s = text ? text : "<null>";
    MemRelease(text);
    return s;
}
