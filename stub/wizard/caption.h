// Caption records of the background window: the fields of one record, with
// their defaults, and where a measured caption goes on the window. Free of
// the platform, so the host tests run it too.
#pragma once
#include <stdint.h>

struct Caption {
    const char* text;       // both texts live in splitFields: valid until the next split
    const char* face;
    bool alignRight;        // "right": measured from the right edge, else the left
    bool alignBottom;       // "bottom": measured from the bottom edge, else the top
    bool italic;
    bool underline;
    int32_t x;
    int32_t y;
    int32_t size;           // points
    int32_t width;          // average character width; 0 lets the font choose
    int32_t weight;         // font weight (the record gives hundreds)
    uint32_t color;         // COLORREF order (red in the low byte)
    int32_t shadowOffset;   // 0: no shadow copy
    uint32_t shadowColor;
};

// Expands the variables of a caption record and reads its fields: the text
// in double quotes first, then anchors, offsets, font, colour and shadow,
// separated by commas. Missing or empty fields take their defaults (left,
// top, 0, 0, "Tahoma", 12 points, width 0, weight 400, plain, black, no
// shadow); a record without a double quote leaves every field empty.
void ParseCaption(const char* record, Caption* out);

// Space already taken by the captions placed before, at the top and at the
// bottom of the window.
struct CaptionStack {
    int32_t topUsed;
    int32_t bottomUsed;
};

// Where a caption of width x height goes in a client area of clientRight x
// clientBottom: captions anchored at the same edge stack away from it, each
// offset counting from the one before. Returns the top-left corner.
void PlaceCaption(const Caption& caption, int32_t clientRight, int32_t clientBottom, int32_t width,
                  int32_t height, CaptionStack* stack, int32_t* left, int32_t* top);
