// ANSI text utilities shared by every part of the stub and by the builder.
// Comparing without regard to case upper-cases each character with the
// system's ANSI upper-casing (UpperChar).
#pragma once
#include <stddef.h>
#include <stdint.h>

struct TextList;

char UpperChar(char c);      // the system's ANSI upper-casing of one character
void UpperText(char* text);  // UpperChar over the whole text, in place; null is ignored
int CompareTexts(const char* a, const char* b, bool withCase);   // <0, 0, >0; null reads as ""
inline bool TextsEqual(const char* a, const char* b, bool withCase) { return CompareTexts(a, b, withCase) == 0; }
size_t TextLength(const char* text);    // 0 for null

// Searches; n = -1 means the whole text.
const char* FindText(const char* text, const char* pattern, int n, bool withCase);
const char* FindChar(const char* text, char c, int n, bool withCase);
const char* FindCharReverse(const char* text, char c, int n, bool withCase);
const char* ExtractDelimited(const char* text, char delimiter, int n, bool withCase, char** extracted);

// New owned texts (release with MemRelease); null when out of memory.
char* ReplaceAll(const char* text, const char* pattern, const char* replacement, bool withCase);
char* ConcatTexts(const char* a, const char* b = nullptr, const char* c = nullptr,
                  const char* d = nullptr, const char* e = nullptr);
bool ContainsAny(const char* text, const TextList* list);
char* Tokenize(char* text, const char* delimiter);

int32_t ParseNumber(const char* text);

// Cuts text into the 15 slots of splitFields (quotedFirst: field 0 is quoted).
constexpr int kSplitFieldCount = 15;
void SplitFields(const char* text, bool quotedFirst);
const char* SplitField(int index);     // "" for an empty slot
// Field as a number, or fallback when the field is empty.
int32_t SplitFieldNumber(int index, int32_t fallback);
