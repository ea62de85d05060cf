// Cutting the program's command line into tokens (start-up step 7).
#pragma once

// Cuts copy in place into at most maxArgs tokens, stored in args in order, and
// returns their number. Blanks (0x20) between tokens are skipped; a token
// that begins with a double quote starts after it and runs to the next double
// quote; any other token runs to the next blank. The character that ends a
// token is overwritten with a NUL, and scanning goes on right after it, so
// text that follows a closing quote directly is a token of its own.
// Once maxArgs tokens are stored, scanning stops: later tokens are neither
// stored nor counted, and the rest of the copy is left as it is.
int SplitCommandLine(char* copy, char** args, int maxArgs);

// True when there are at least two tokens and token 1 begins with S (the
// caller has upper-cased the command line; the test upper-cases once more).
bool IsSilentSwitch(int argCount, char** args);
