// TextList: a growable array of pointer-sized items. Items are owned heap
// texts, except in value lists (languageList), which hold plain numbers.
#pragma once
#include <stddef.h>
#include <stdint.h>

struct TextList {
    void** items;
    int count;
    int capacity;
    int growth;
    bool ownsItems;
};

// Comparator flags of TextListSort and TextListFind.
enum : unsigned {
    kCompareText = 1,       // low byte 1: compare the texts; any other: lengths
    kCompareLength = 2,
    kCompareWithCase = 256,
    kCompareReverse = 512,
};

TextList* TextListCreate(int growth, bool ownsItems = true);
void TextListDestroy(TextList*& list);                 // releases items, nulls the handle
inline int TextListCount(const TextList* list) { return list ? list->count : 0; }
int TextListAppend(TextList* list, const char* text);  // copy of text (or null); index or -1
int TextListAppendValue(TextList* list, uintptr_t value);
bool TextListSetAt(TextList* list, int index, const char* text);
const char* TextListGetAt(const TextList* list, int index);   // null outside the list
uintptr_t TextListValueAt(const TextList* list, int index);
bool TextListRemoveAt(TextList* list, int index);
void TextListClear(TextList* list);
void TextListReleaseItems(TextList* list);
char* JoinItemsAsPath(const TextList* list, int lastIndex, const char* tail);
void TextListSort(TextList* list, unsigned flags);
int TextListFind(const TextList* list, const char* text, int start, unsigned flags);
