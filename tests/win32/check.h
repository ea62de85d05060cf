// A very small test runner for code that needs Windows: run under Wine by the
// end-to-end suite, it prints one line per failed check and a closing count.
#pragma once
#include <stdio.h>

extern int checksPassed, checksFailed;

#define CHECK(cond)                                                              \
    do {                                                                         \
        if (cond) ++checksPassed;                                                \
        else { ++checksFailed; printf("FAILED %s:%d: %s\n", __FILE__, __LINE__, #cond); } \
    } while (0)

#define CHECK_EQ_TEXT(a, b)                                                      \
    do {                                                                         \
        const char* x_ = (a); const char* y_ = (b);                              \
        if (x_ && y_ && !strcmp(x_, y_)) ++checksPassed;                         \
        else { ++checksFailed; printf("FAILED %s:%d: %s == \"%s\" (got \"%s\")\n", \
                                      __FILE__, __LINE__, #a, y_ ? y_ : "(null)", x_ ? x_ : "(null)"); } \
    } while (0)

#include <string>
// CHECK_EQ_TEXT for texts that are temporaries: both sides are kept.
#define CHECK_SAME(a, b)                                                                  \
    do {                                                                                  \
        std::string x_ = (a), y_ = (b);                                                   \
        if (x_ == y_) ++checksPassed;                                                     \
        else { ++checksFailed; printf("FAILED %s:%d: %s == \"%s\" (got \"%s\")\n",         \
                                      __FILE__, __LINE__, #a, y_.c_str(), x_.c_str()); } \
    } while (0)
