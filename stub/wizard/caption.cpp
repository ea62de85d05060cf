/*
 * Turns a caption record into a Caption and places each measured caption on the window.
 * ParseCaption expands the record's variables, splits it into fields and reads each field with its
 * default. PlaceCaption shares one CaptionStack across the captions of a paint, so each call must
 * see the stack the call before left.
 */
#include "caption.h"
#include "heap.h"
#include "text.h"
#include "variables.h"

namespace {

// A red-green-blue number of the script as a COLORREF.
uint32_t ColorOf(int32_t value) {
    uint32_t v = uint32_t(value);
    // Swaps the low and high bytes: 0x112233 becomes 0x332211.
    return (v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16;
}

}  // namespace

void ParseCaption(const char* record, Caption* out) {
    char* expanded = ExpandVariables(record);
    SplitFields(expanded ? expanded : record, true);
    // Releasing the expansion here needs SplitFields to keep the fields in its own storage.
    MemRelease(expanded);
    out->text = SplitField(0);
    out->alignRight = TextsEqual(SplitField(1), "right", false);
    out->alignBottom = TextsEqual(SplitField(2), "bottom", false);
    out->x = SplitFieldNumber(3, 0);
    out->y = SplitFieldNumber(4, 0);
    out->face = *SplitField(5) ? SplitField(5) : "Tahoma";
    int32_t size = SplitFieldNumber(6, 0);
    out->size = size ? size : 12;
    out->width = SplitFieldNumber(7, 0);
    int32_t weight = SplitFieldNumber(8, 0);
    // Weight 7 becomes 700; zero or missing gives 400.
    out->weight = (weight ? weight : 4) * 100;
    out->italic = SplitFieldNumber(9, 0) != 0;
    out->underline = SplitFieldNumber(10, 0) != 0;
    out->color = ColorOf(SplitFieldNumber(11, 0));
    out->shadowOffset = SplitFieldNumber(12, 0);
    out->shadowColor = ColorOf(SplitFieldNumber(13, 0));
}

void PlaceCaption(const Caption& caption, int32_t clientRight, int32_t clientBottom, int32_t width,
                  int32_t height, CaptionStack* stack, int32_t* left, int32_t* top) {
    *left = caption.alignRight ? clientRight - width - caption.x : caption.x;
    if (caption.alignBottom) {
        *top = clientBottom - height - caption.y - stack->bottomUsed;
        // The next bottom caption then sits above this one.
        stack->bottomUsed = clientBottom - *top;
    } else {
        *top = caption.y + stack->topUsed;
        stack->topUsed = *top + height;
    }
}
