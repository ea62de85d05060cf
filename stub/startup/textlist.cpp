// TextList: a growable array of pointer-sized items. Owning lists hold heap
// texts (copies of what they are given); value lists hold plain numbers and
// never copy or release them.
#include "textlist.h"
#include <string.h>
#include "heap.h"
#include "text.h"

namespace {

constexpr int kMaxItems = 1 << 24;   // refuses absurd indexes before they overflow

// Makes room for at least n items, growing by whole growth steps. New slots
// are zero (the heap zero-fills resized blocks).
bool Reserve(TextList* list, int n) {
    if (n <= list->capacity) return true;
    if (n > kMaxItems) return false;
    int step = list->growth;
    int capacity = (n + step - 1) / step * step;
    void** items = static_cast<void**>(MemResize(list->items, size_t(capacity) * sizeof(void*)));
    if (!items) return false;
    list->items = items;
    list->capacity = capacity;
    return true;
}

void ReleaseItem(const TextList* list, void* item) {
    if (list->ownsItems) MemRelease(item);
}

// Owning lists store a copy of the text; value lists store the pointer as is.
// *failed is set when a copy of a non-null text could not be made.
void* MakeItem(const TextList* list, const char* text, bool* failed) {
    if (!text || !list->ownsItems) return const_cast<char*>(text);
    char* copy = CopyText(text);
    *failed = !copy;
    return copy;
}

int Compare(const void* a, const void* b, unsigned flags) {
    const char* x = static_cast<const char*>(a);
    const char* y = static_cast<const char*>(b);
    int r = (flags & 0xFF) == kCompareText
                ? CompareTexts(x, y, flags & kCompareWithCase)
                : int(TextLength(x)) - int(TextLength(y));
    return flags & kCompareReverse ? -r : r;
}

}  // namespace

TextList* TextListCreate(int growth, bool ownsItems) {
    TextList* list = static_cast<TextList*>(MemAllocate(sizeof(TextList)));
    if (list) {
        list->growth = growth > 0 ? growth : 1;
        list->ownsItems = ownsItems;
    }
    return list;
}

void TextListDestroy(TextList*& list) {
    if (!list) return;
    TextListReleaseItems(list);
    MemRelease(list->items);
    MemRelease(list);
    list = nullptr;
}

int TextListAppend(TextList* list, const char* text) {
    if (!list) return -1;
    bool failed = false;
    void* item = MakeItem(list, text, &failed);
    if (failed || !Reserve(list, list->count + 1)) {
        ReleaseItem(list, item);
        return -1;
    }
    list->items[list->count] = item;
    return list->count++;
}

int TextListAppendValue(TextList* list, uintptr_t value) {
    if (!list || !Reserve(list, list->count + 1)) return -1;
    list->items[list->count] = reinterpret_cast<void*>(value);
    return list->count++;
}

bool TextListSetAt(TextList* list, int index, const char* text) {
    if (!list || index < 0) return false;
    bool failed = false;
    void* item = MakeItem(list, text, &failed);
    if (failed) return false;
    if (index >= list->count) {
        if (!Reserve(list, index + 1)) {
            ReleaseItem(list, item);
            return false;
        }
        // Slots between the old count and index read as null (whatever a
        // removed or cleared item left there).
        memset(list->items + list->count, 0, size_t(index + 1 - list->count) * sizeof(void*));
        list->count = index + 1;
    } else {
        ReleaseItem(list, list->items[index]);
    }
    list->items[index] = item;
    return true;
}

const char* TextListGetAt(const TextList* list, int index) {
    if (!list || index < 0 || index >= list->count) return nullptr;
    return static_cast<const char*>(list->items[index]);
}

uintptr_t TextListValueAt(const TextList* list, int index) {
    return reinterpret_cast<uintptr_t>(TextListGetAt(list, index));
}

bool TextListRemoveAt(TextList* list, int index) {
    if (!list || index < 0 || index >= list->count) return false;
    ReleaseItem(list, list->items[index]);
    int last = --list->count;
    memmove(list->items + index, list->items + index + 1, size_t(last - index) * sizeof(void*));
    return true;
}

void TextListClear(TextList* list) {
    if (!list) return;
    TextListReleaseItems(list);
    list->count = 0;
}

void TextListReleaseItems(TextList* list) {
    if (!list) return;
    for (int i = 0; i < list->count; ++i) {
        ReleaseItem(list, list->items[i]);
        list->items[i] = nullptr;
    }
}

char* JoinItemsAsPath(const TextList* list, int lastIndex, const char* tail) {
    int last = TextListCount(list) - 1;
    if (lastIndex < last) last = lastIndex;
    size_t size = TextLength(tail) + 1;
    for (int i = 0; i <= last; ++i)
        if (const char* item = TextListGetAt(list, i)) size += TextLength(item) + 1;
    char* out = static_cast<char*>(MemAllocate(size));
    if (!out) return nullptr;
    char* p = out;
    for (int i = 0; i <= last; ++i) {
        if (const char* item = TextListGetAt(list, i)) {
            size_t n = TextLength(item);
            memcpy(p, item, n);
            p += n;
            *p++ = '\\';
        }
    }
    if (tail) memcpy(p, tail, TextLength(tail));
    return out;
}

// Insertion sort: the lists are short, and equal items keep their order.
void TextListSort(TextList* list, unsigned flags) {
    if (!list) return;
    void** items = list->items;
    for (int i = 1; i < list->count; ++i) {
        void* item = items[i];
        int j = i;
        for (; j > 0 && Compare(items[j - 1], item, flags) > 0; --j) items[j] = items[j - 1];
        items[j] = item;
    }
}

int TextListFind(const TextList* list, const char* text, int start, unsigned flags) {
    for (int i = start > 0 ? start : 0; i < TextListCount(list); ++i)
        if (TextsEqual(TextListGetAt(list, i), text, flags & kCompareWithCase)) return i;
    return -1;
}
