// Caption records of the background window: fields, defaults and placement.
#include <string>
#include "caption.h"
#include "script_fixture.h"

using Captions = ScriptState;

namespace {

struct Expected {
    const char* record;
    const char* text;
    bool right, bottom;
    int32_t x, y;
    const char* face;
    int32_t size, width, weight;
    bool italic, underline;
    uint32_t color;
    int32_t shadow;
    uint32_t shadowColor;
};

}  // namespace

TEST_F(Captions, FieldsAndDefaults) {
    const Expected cases[] = {
        // Every field given; colours arrive as red-green-blue numbers.
        {"\"Acme, Setup\",Right,BOTTOM,10,20,Arial,24,8,7,1,1,0xFF8000,5,0x102030",
         "Acme, Setup", true, true, 10, 20, "Arial", 24, 8, 700, true, true, 0x0080FF, 5, 0x302010},
        // Only the text: every default.
        {"\"Hello\"", "Hello", false, false, 0, 0, "Tahoma", 12, 0, 400, false, false, 0, 0, 0},
        // Empty fields and zeros take the defaults too; a missing closing quote
        // runs to the end of the text.
        {"\"x\",,,,,,0,,0,0,0", "x", false, false, 0, 0, "Tahoma", 12, 0, 400, false, false, 0, 0, 0},
        {"\"open", "open", false, false, 0, 0, "Tahoma", 12, 0, 400, false, false, 0, 0, 0},
        // Anchors are whole words without regard to case; anything else is left and top.
        {"\"a\",rightmost,bottoms,010,0x10", "a", false, false, 8, 16, "Tahoma", 12, 0, 400, false, false, 0, 0, 0},
        {"\"a\",top,left,-5,-6", "a", false, false, -5, -6, "Tahoma", 12, 0, 400, false, false, 0, 0, 0},
        // Text before the first quote is not a field; without a quote nothing is.
        {"lead \"t\" tail,right", "t", true, false, 0, 0, "Tahoma", 12, 0, 400, false, false, 0, 0, 0},
        {"Hello,right,bottom,5,5,Arial,30", "", false, false, 0, 0, "Tahoma", 12, 0, 400, false, false, 0, 0, 0},
        {"", "", false, false, 0, 0, "Tahoma", 12, 0, 400, false, false, 0, 0, 0},
        // Only the red-green-blue part of a colour counts.
        {"\"c\",,,,,,,,,,,0x03112233,2,0xFFFFFFFF", "c", false, false, 0, 0, "Tahoma", 12, 0, 400, false, false,
         0x332211, 2, 0xFFFFFF},
    };
    for (const Expected& e : cases) {
        Caption c;
        ParseCaption(e.record, &c);
        SCOPED_TRACE(e.record);
        EXPECT_EQ(std::string(c.text), e.text);
        EXPECT_EQ(c.alignRight, e.right);
        EXPECT_EQ(c.alignBottom, e.bottom);
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        EXPECT_EQ(std::string(c.face), e.face);
        EXPECT_EQ(c.size, e.size);
        EXPECT_EQ(c.width, e.width);
        EXPECT_EQ(c.weight, e.weight);
        EXPECT_EQ(c.italic, e.italic);
        EXPECT_EQ(c.underline, e.underline);
        EXPECT_EQ(c.color, e.color);
        EXPECT_EQ(c.shadowOffset, e.shadow);
        EXPECT_EQ(c.shadowColor, e.shadowColor);
    }
}

TEST_F(Captions, VariablesAreExpandedBeforeTheSplit) {
    SetVariable("%Product%", "Acme, Editor");
    SetVariable("%Anchor%", "right");
    Caption c;
    ParseCaption("\"%PRODUCT% Setup\",%Anchor%,bottom", &c);
    EXPECT_EQ(std::string(c.text), "Acme, Editor Setup");
    EXPECT_TRUE(c.alignRight);
    EXPECT_TRUE(c.alignBottom);
    // A comma brought in outside the quotes moves the later fields.
    SetVariable("%Place%", "right,bottom");
    ParseCaption("\"t\",%Place%,7", &c);
    EXPECT_TRUE(c.alignRight && c.alignBottom);
    EXPECT_EQ(c.x, 7);
}

TEST(PlaceCaption, AnchorsAndStacking) {
    Caption topLeft{}, topRight{}, bottomLeft{}, bottomRight{};
    topLeft.x = 10, topLeft.y = 20;
    topRight.alignRight = true, topRight.x = 30, topRight.y = 5;
    bottomLeft.alignBottom = true, bottomLeft.x = 4, bottomLeft.y = 6;
    bottomRight.alignRight = bottomRight.alignBottom = true, bottomRight.x = 7, bottomRight.y = 8;
    const int32_t W = 1000, H = 700;
    struct Step { const Caption* caption; int32_t w, h, left, top, topUsed, bottomUsed; };
    // Two at the top stack downwards, the second one's offset counting from
    // the first one's bottom; two at the bottom stack upwards the same way;
    // the left or right anchor does not matter for the stacking.
    const Step steps[][2] = {
        {{&topLeft, 200, 40, 10, 20, 60, 0}, {&topRight, 100, 30, 870, 65, 95, 0}},
        {{&bottomLeft, 200, 40, 4, 654, 0, 46}, {&bottomRight, 100, 30, 893, 616, 0, 84}},
        {{&topLeft, 200, 40, 10, 20, 60, 0}, {&bottomRight, 100, 30, 893, 662, 60, 38}},
        {{&bottomRight, 100, 30, 893, 662, 0, 38}, {&topLeft, 200, 40, 10, 20, 60, 38}},
    };
    for (const auto& pair : steps) {
        CaptionStack stack = {0, 0};
        for (const Step& s : pair) {
            int32_t left = -1, top = -1;
            PlaceCaption(*s.caption, W, H, s.w, s.h, &stack, &left, &top);
            EXPECT_EQ(left, s.left);
            EXPECT_EQ(top, s.top);
            EXPECT_EQ(stack.topUsed, s.topUsed);
            EXPECT_EQ(stack.bottomUsed, s.bottomUsed);
        }
    }
}
