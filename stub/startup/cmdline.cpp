// Command-line tokens, platform-free: the caller supplies the upper-cased copy.
#include "cmdline.h"
#include "text.h"

int SplitCommandLine(char* copy, char** args, int maxArgs) {
    int count = 0;
    char* p = copy;
    while (p && count < maxArgs) {
        while (*p == ' ') ++p;
        if (!*p) break;
        char end = ' ';
        // Inside quotes, blanks stay part of the token; an unclosed quote runs to the end of the
        // copy.
        if (*p == '"') {
            end = '"';
            ++p;
        }
        args[count++] = p;
        while (*p && *p != end) ++p;
        // On the NUL at the end, p stays there and the next pass breaks.
        if (*p) *p++ = 0;
    }
    return count;
}

bool IsSilentSwitch(int argCount, char** args) {
    return argCount >= 2 && args[1] && UpperChar(args[1][0]) == 'S';
}
