/*
 * Checks the text helpers one function at a time, mostly through tables of input and expected
 * result. Some of them share module state. Tokenize keeps its position between calls. SplitFields
 * writes into g.splitFields, which SplitField and SplitFieldNumber then read, so those tests split
 * first and read afterwards. Texts returned in heap blocks go through Take, which copies and
 * releases them.
 */
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "state.h"
#include "test_util.h"
#include "text.h"
#include "textlist.h"

TEST(UpperChar, UpperCasesTheWindows1252Letters) {
    // Each pair is an input byte and the result UpperChar must give. Pairs with equal bytes are
    // ones it must leave alone, zero among them.
    struct { unsigned char in, out; } cases[] = {
        {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'0', '0'}, {'{', '{'}, {0, 0},
        {0xE0, 0xC0}, {0xE9, 0xC9}, {0xFE, 0xDE}, {0xF7, 0xF7}, {0xDF, 0xDF},
        {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}, {0xB5, 0xB5}, {0x83, 0x83},
    };
    for (auto& c : cases) EXPECT_EQ(uint8_t(UpperChar(char(c.in))), c.out) << int(c.in);
    // UpperText changes the buffer in place, so it gets a writable array and not a literal.
    char text[] = "setup \xE9t\xE9 /s";
    UpperText(text);
    EXPECT_STREQ(text, "SETUP \xC9T\xC9 /S");
    // A null text must be accepted and have no effect.
    UpperText(nullptr);
}

TEST(CompareTexts, CaseRuleAndNullAsEmpty) {
    EXPECT_EQ(CompareTexts("abc", "ABC", false), 0);
    EXPECT_NE(CompareTexts("abc", "ABC", true), 0);
    EXPECT_EQ(CompareTexts("caf\xE9", "CAF\xC9", false), 0);
    EXPECT_LT(CompareTexts("ab", "abc", true), 0);
    EXPECT_GT(CompareTexts("b", "abc", true), 0);
    EXPECT_GT(CompareTexts("\xE9", "z", true), 0);   // bytes compare unsigned
    // Null is read as the empty text, so it equals "" and sorts before any non-empty text.
    EXPECT_EQ(CompareTexts(nullptr, "", true), 0);
    EXPECT_LT(CompareTexts(nullptr, "a", true), 0);
    EXPECT_EQ(TextLength(nullptr), 0u);
}

TEST(ParseNumber, Table) {
    // A leading 0 followed by an octal digit reads octal: "0777" is 511, and "0778" stops at the
    // 8, giving 077 = 63. "08" still reads as 8. A 0x or 0X prefix reads hex. Reading stops at the
    // first byte that does not fit, and a leading blank or plus sign gives 0.
    struct { const char* text; int32_t value; } cases[] = {
        {"010", 8}, {"08", 8}, {"0x1F", 31}, {"0X1f", 31}, {"-12", -12}, {"", 0},
        {" 5", 0}, {"12ab", 12}, {"0", 0}, {"0x", 0}, {"-", 0}, {"0777", 511}, {"0778", 63},
        {"0xFFFFFFFF", -1}, {"4294967297", 1}, {"-0x10", 0}, {"+5", 0}, {"0xg", 0},
        {"2147483647", 2147483647}, {"0x80000000", INT32_MIN}, {nullptr, 0},
    };
    // Values wrap in 32 bits: "0xFFFFFFFF" gives -1, and "4294967297" (2^32 + 1) gives 1. A minus
    // sign applies only to decimal, so "-0x10" gives 0.
    for (auto& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << (c.text ? c.text : "null");
}

// The third argument bounds the search to the first n bytes, and -1 means the whole text. A match
// counts only if it ends within those n bytes. An empty or null pattern, or a null text, finds
// nothing.
TEST(FindText, BoundsAndCase) {
    const char* t = "abcABCabc";
    EXPECT_EQ(FindText(t, "ABC", -1, true), t + 3);
    EXPECT_EQ(FindText(t, "ABC", -1, false), t);
    // At offset 1 the text reads "bcA", so "bca" matches there only because case is ignored.
    EXPECT_EQ(FindText(t, "bca", -1, false), t + 1);
    EXPECT_EQ(FindText(t, "ABC", 6, true), t + 3);     // occurrence ends exactly at n
    EXPECT_EQ(FindText(t, "ABC", 5, true), nullptr);   // ... one beyond n
    EXPECT_EQ(FindText(t, "abc", 2, true), nullptr);   // pattern longer than n
    EXPECT_EQ(FindText(t, "abc", 100, true), t);       // n beyond the text is cut at its end
    // The n of 100 is cut at the text's 9 bytes, and "Cabc" fills bytes 5 to 8, ending right at
    // the end.
    EXPECT_EQ(FindText(t, "Cabc", 100, true), t + 5);
    EXPECT_EQ(FindText(t, "", -1, true), nullptr);
    EXPECT_EQ(FindText(nullptr, "a", -1, true), nullptr);
    EXPECT_EQ(FindText(t, nullptr, -1, true), nullptr);
    EXPECT_EQ(FindText("ab", "abc", -1, true), nullptr);
}

TEST(FindChar, ForwardAndReverseWithinN) {
    // t holds a, backslash, b, backslash and C at offsets 0 to 4. In both directions n counts
    // bytes from the start, so FindCharReverse with n 3 looks only at "a\b" and finds the
    // backslash at 1.
    const char* t = "a\\b\\C";
    EXPECT_EQ(FindChar(t, '\\', -1, true), t + 1);
    EXPECT_EQ(FindChar(t, '\\', 1, true), nullptr);
    EXPECT_EQ(FindChar(t, '\\', 2, true), t + 1);
    EXPECT_EQ(FindChar(t, 'c', -1, true), nullptr);
    // 'c' matches the uppercase C at offset 4 only when case is ignored.
    EXPECT_EQ(FindChar(t, 'c', -1, false), t + 4);
    EXPECT_EQ(FindChar(t, 'A', 0, false), nullptr);
    EXPECT_EQ(FindCharReverse(t, '\\', -1, true), t + 3);
    EXPECT_EQ(FindCharReverse(t, '\\', 3, true), t + 1);
    EXPECT_EQ(FindCharReverse(t, 'a', -1, true), t);
    EXPECT_EQ(FindCharReverse(t, 'x', -1, true), nullptr);
    // An n of 4 leaves out offset 4, where the only C stands.
    EXPECT_EQ(FindCharReverse(t, 'c', 4, false), nullptr);
    EXPECT_EQ(FindChar(nullptr, 'a', -1, true), nullptr);
    EXPECT_EQ(FindCharReverse(nullptr, 'a', -1, true), nullptr);
}

// ExtractDelimited returns a pointer to the first delimiter. It stores in *part a heap copy that
// runs from that delimiter through the next one, both included. With no closing delimiter within n
// it returns null and sets *part to null.
TEST(ExtractDelimited, TakesTheFirstDelimitedPart) {
    const char* t = "go %Name% and %X%";
    char* part = nullptr;
    EXPECT_EQ(ExtractDelimited(t, '%', -1, true, &part), t + 3);
    EXPECT_EQ(Take(part), "%Name%");
    EXPECT_EQ(ExtractDelimited(t, '%', 8, true, &part), nullptr);   // second one beyond n
    EXPECT_EQ(part, nullptr);
    EXPECT_EQ(ExtractDelimited("a %b", '%', -1, true, &part), nullptr);
    EXPECT_EQ(part, nullptr);
    const char* both = "x%%";
    // Two adjacent delimiters give a part made of just the two.
    EXPECT_EQ(ExtractDelimited(both, '%', -1, true, &part), both + 1);
    EXPECT_EQ(Take(part), "%%");
    const char* cased = "aXbxc";
    // Without case, the X at offset 1 opens the part and the lowercase x closes it.
    EXPECT_EQ(ExtractDelimited(cased, 'x', -1, false, &part), cased + 1);
    EXPECT_EQ(Take(part), "Xbx");
}

TEST(ReplaceAll, Table) {
    // The search restarts after each replacement, so an occurrence formed across a replacement is
    // found too: "abbb" shrinks through "abb" and "ab" to "a". When the replacement itself holds
    // the pattern, with or without case as the flag says, each original occurrence is replaced
    // once instead. A null replacement deletes, and an empty or null pattern leaves the text as it
    // is.
    struct { const char* text; const char* pattern; const char* replacement; bool withCase; const char* result; } cases[] = {
        {"a %X% b %x%", "%X%", "1", true, "a 1 b %x%"},
        {"a %X% b %x%", "%X%", "1", false, "a 1 b 1"},
        {"%X%%X%", "%X%", "", true, ""},
        {"none", "%X%", "1", true, "none"},
        {"", "%X%", "1", true, ""},
        {"abc", "", "1", true, "abc"},
        {"abc", nullptr, "1", true, "abc"},
        {"abc", "b", nullptr, true, "ac"},
        // The search restarts, so occurrences formed by a replacement count.
        {"abbb", "ab", "a", true, "a"},
        {"xaabb", "ab", "", true, "x"},
        {"%%A%A%%", "%A%", "", true, "%"},
        // The replacement holds the pattern: each original occurrence once.
        {"%A% and %a%", "%A%", "<%A%>", false, "<%A%> and <%A%>"},
        {"%A%", "%A%", "%a%", false, "%a%"},
        {"%A%.", "%A%", "x%a%", false, "x%a%."},   // holds it only without case
        {"aaa", "a", "aa", true, "aaaaaa"},
        {"%A%", "%A%", "%a%x", true, "%a%x"},   // with case: no self-match, plain rule
    };
    // Trace of "%%A%A%%": removing the "%A%" at offset 1 leaves "%A%%". Its new "%A%" at offset 0
    // goes too, leaving "%".
    for (auto& c : cases)
        EXPECT_EQ(Take(ReplaceAll(c.text, c.pattern, c.replacement, c.withCase)), c.result)
            << c.text << " / " << (c.pattern ? c.pattern : "null");
    // A null text gives an empty heap text, not null.
    EXPECT_EQ(Take(ReplaceAll(nullptr, "a", "b", true)), "");
}

TEST(ReplaceAll, UnboundedRewritingStops) {
    // "ab" -> "ba": never holds the pattern, but a run like "aaabbb" needs many
    // steps; the result is the fully rewritten text.
    EXPECT_EQ(Take(ReplaceAll("aaabbb", "ab", "ba", true)), "bbbaaa");
    // A long text with many occurrences is handled without a false stop.
    std::string many;
    // 3000 occurrences of four bytes each become 3000 four-byte replacements, so the output is as
    // long as the input.
    for (int i = 0; i < 3000; ++i) many += "%P%;";
    std::string expected;
    for (int i = 0; i < 3000; ++i) expected += "C:\\;";
    EXPECT_EQ(Take(ReplaceAll(many.c_str(), "%P%", "C:\\", true)), expected);
}

// Null arguments are skipped, and empty ones add nothing.
TEST(ConcatTexts, SkipsNulls) {
    EXPECT_EQ(Take(ConcatTexts("a", nullptr, "bc", "", "d")), "abcd");
    EXPECT_EQ(Take(ConcatTexts(nullptr)), "");
    EXPECT_EQ(Take(ConcatTexts("x")), "x");
}

// ContainsAny compares with case, and an empty or null item matches nothing, so only "A.DLL" is
// found. A null text or a null list gives false.
TEST(ContainsAny, WithCaseAndSkipsEmptyItems) {
    TextList* list = TextListCreate(5);
    EXPECT_FALSE(ContainsAny("anything", list));
    TextListAppend(list, "");
    TextListAppend(list, nullptr);
    TextListAppend(list, "DLL");
    EXPECT_FALSE(ContainsAny("a.dll", list));
    EXPECT_TRUE(ContainsAny("A.DLL", list));
    EXPECT_FALSE(ContainsAny(nullptr, list));
    EXPECT_FALSE(ContainsAny("DLL", nullptr));
    TextListDestroy(list);
}

// Tokenize splits on the whole delimiter text, not on each of its bytes. It keeps empty tokens
// between adjacent delimiters, so "a||b||||c" gives a, b, the empty text and c. A null text
// continues from the saved position.
TEST(Tokenize, WalksAndRestarts) {
    char text[] = "a||b||||c";
    std::vector<std::string> tokens;
    for (char* t = Tokenize(text, "||"); t; t = Tokenize(nullptr, "||")) tokens.push_back(t);
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(Tokenize(nullptr, "||"), nullptr);   // stays at the end

    char first[] = "x,y";
    char second[] = "p,q";
    EXPECT_STREQ(Tokenize(first, ","), "x");
    // Only one text is tracked at a time: passing second drops what was left of first.
    EXPECT_STREQ(Tokenize(second, ","), "p");      // a new text restarts
    char empty[] = "";
    // The "q" returned here is the rest of second, not of first.
    EXPECT_STREQ(Tokenize(empty, ","), "q");       // an empty text continues
    EXPECT_EQ(Tokenize(nullptr, ","), nullptr);

    char whole[] = "abc";
    // An empty delimiter returns the whole text as one token.
    EXPECT_STREQ(Tokenize(whole, ""), "abc");
    EXPECT_EQ(Tokenize(nullptr, ""), nullptr);
}

namespace {
// Reads every split field through SplitField, up to the fixed field count.
std::vector<std::string> Fields() {
    std::vector<std::string> out;
    for (int i = 0; i < kSplitFieldCount; ++i) out.push_back(SplitField(i));
    return out;
}
// Pads the expected fields with empty texts up to the fixed count, because fields past the last
// one split read as empty.
std::vector<std::string> Expect(std::vector<std::string> head) {
    head.resize(kSplitFieldCount);
    return head;
}
}  // namespace

// Unquoted, the text splits at every comma and blanks are kept. Quoted, only the first field may
// be quoted. Text before the opening quote, and between the closing quote and the next comma, is
// dropped. A later quote is kept as written, and a text with no quote at all gives no fields. Of
// the 17 numbers only the first 15 are kept.
TEST(SplitFields, Table) {
    struct { const char* text; bool quoted; std::vector<std::string> fields; } cases[] = {
        {"a,,b", false, {"a", "", "b"}},
        {"\"x, y\",1", true, {"x, y", "1"}},
        {"", false, {}},
        {nullptr, false, {}},
        {" a , b ", false, {" a ", " b "}},
        {"\"q\"", true, {"q"}},
        {"\"q\" tail", true, {"q"}},             // no comma after the quote
        {"pre\"q\"mid,x,\"y\"", true, {"q", "x", "\"y\""}},
        {"\"open, never closed", true, {"open, never closed"}},
        {"no quote,at,all", true, {}},
        {"\"\",,z", true, {"", "", "z"}},
        {"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", false,
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}},
        {"a,b,", false, {"a", "b", ""}},
    };
    for (auto& c : cases) {
        // Filling every field first shows that each split clears what an earlier one left, even
        // when the new split yields no fields.
        SplitFields("old,values,everywhere,x,x,x,x,x,x,x,x,x,x,x,x", false);
        SplitFields(c.text, c.quoted);
        EXPECT_EQ(Fields(), Expect(c.fields)) << (c.text ? c.text : "null") << " quoted " << c.quoted;
        // The list always holds the fixed count of items, however many fields the text had.
        EXPECT_EQ(TextListCount(g.splitFields), kSplitFieldCount);
    }
    // An index past the last field, or a negative one, reads as the empty text.
    EXPECT_STREQ(SplitField(15), "");
    EXPECT_STREQ(SplitField(-1), "");
}

TEST(SplitFields, NumbersWithFallback) {
    SplitFields("0x10,,abc,-3", false);
    // SplitFieldNumber parses a field with ParseNumber, so "0x10" gives 16. An empty field or an
    // index past the fields gives the fallback, while a non-empty field that is not a number gives
    // 0.
    EXPECT_EQ(SplitFieldNumber(0, 7), 16);
    EXPECT_EQ(SplitFieldNumber(1, 7), 7);    // empty: the fallback
    EXPECT_EQ(SplitFieldNumber(2, 7), 0);    // not a number: 0
    EXPECT_EQ(SplitFieldNumber(3, 7), -3);
    EXPECT_EQ(SplitFieldNumber(9, 1), 1);
}
