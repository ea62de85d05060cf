#pragma once

// True when at least one font of that face name is installed with the ANSI
// character set.
bool FontExists(const char* face);
