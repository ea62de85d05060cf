/*
 * Tests the allocator wrappers. Blocks come zero-filled, and MemResize keeps the old bytes and
 * zero-fills the growth. Resizing to 0 frees and returns null, and resizing null allocates.
 * MemRelease ignores null and pointers it did not hand out, and CopyText pads with zeroed bytes
 * and turns null into an empty string.
 */
#include <gtest/gtest.h>
#include <string.h>
#include "heap.h"

TEST(Heap, BlocksAreZeroFilledAndResizeZeroFillsTheNewBytes) {
    unsigned char* block = static_cast<unsigned char*>(MemAllocate(8));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(block[i], 0);
    memset(block, 0xAA, 8);
    block = static_cast<unsigned char*>(MemResize(block, 300));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(block[i], 0xAA);
    for (int i = 8; i < 300; ++i) ASSERT_EQ(block[i], 0) << i;
    EXPECT_EQ(MemResize(block, 0), nullptr);   // frees
    void* fresh = MemResize(nullptr, 4);
    ASSERT_NE(fresh, nullptr);
    MemRelease(fresh);
}

TEST(Heap, ReleasingNullOrAForeignBlockDoesNothing) {
    alignas(16) unsigned char foreign[96];
    memset(foreign, 0x5C, sizeof foreign);
    MemRelease(nullptr);
    MemRelease(foreign + 48);
    for (unsigned char c : foreign) ASSERT_EQ(c, 0x5C);
}

TEST(Heap, CopyTextAddsZeroedExtraBytes) {
    // Four extra bytes are asked for, so indexes 3 to 7 (the terminator plus four) must be zero.
    char* copy = CopyText("abc", 4);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "abc");
    for (int i = 3; i < 8; ++i) EXPECT_EQ(copy[i], 0);
    MemRelease(copy);
    char* empty = CopyText(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    MemRelease(empty);
}
