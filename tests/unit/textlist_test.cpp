/*
 * Exercises TextList, a growable array of heap texts or of plain numbers, through its public
 * calls. Most tests share a fixture that creates a list with room for two items and destroys it at
 * the end, so any append past two also covers growth. Items turns a list into a vector, so whole
 * contents can be compared at once.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "test_util.h"
#include "textlist.h"

namespace {

// Reads the items up to TextListCount. A null item becomes "<null>", so it differs from an empty
// text.
std::vector<std::string> Items(const TextList* list) {
    std::vector<std::string> out;
    for (int i = 0; i < TextListCount(list); ++i) {
        const char* item = TextListGetAt(list, i);
        out.push_back(item ? item : "<null>");
    }
    return out;
}

struct TextListTest : ::testing::Test {
    // Room for two, so the third append must grow the list.
    TextList* list = TextListCreate(2);
    void Fill(std::initializer_list<const char*> texts) {
        // A negative index from TextListAppend means the append failed. ASSERT inside this helper
        // ends only Fill, not the calling test.
        for (const char* t : texts) ASSERT_GE(TextListAppend(list, t), 0);
    }
    // Destroying in the destructor frees the list even when an assertion ends the test early.
    ~TextListTest() override { TextListDestroy(list); }
};

}  // namespace

TEST_F(TextListTest, AppendCopiesAndGetAtOutsideIsNull) {
    char text[] = "one";
    EXPECT_EQ(TextListAppend(list, text), 0);
    // Changing the buffer after the append must not change the item, which shows that the list
    // keeps its own copy.
    text[0] = 'X';
    // A null text is stored as a null item and still takes an index.
    EXPECT_EQ(TextListAppend(list, nullptr), 1);
    EXPECT_EQ(TextListAppend(list, "three"), 2);   // beyond the first growth step
    EXPECT_EQ(Items(list), (std::vector<std::string>{"one", "<null>", "three"}));
    EXPECT_EQ(TextListGetAt(list, 3), nullptr);    // index equal to the count
    EXPECT_EQ(TextListGetAt(list, -1), nullptr);
    EXPECT_EQ(TextListGetAt(nullptr, 0), nullptr);
    EXPECT_EQ(TextListCount(nullptr), 0);
}

TEST_F(TextListTest, SetAtReplacesAndExtendsWithNulls) {
    Fill({"a", "b"});
    EXPECT_TRUE(TextListSetAt(list, 1, "B"));
    // Setting an index past the end raises the count to index + 1 and fills the gap with null
    // items, so index 5 on two items gives six.
    EXPECT_TRUE(TextListSetAt(list, 5, "f"));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "B", "<null>", "<null>", "<null>", "f"}));
    EXPECT_TRUE(TextListSetAt(list, 0, nullptr));
    EXPECT_EQ(TextListGetAt(list, 0), nullptr);
    // A negative index or a null list is refused with false.
    EXPECT_FALSE(TextListSetAt(list, -1, "x"));
    EXPECT_FALSE(TextListSetAt(nullptr, 0, "x"));
}

TEST_F(TextListTest, SlotsFreedByRemoveOrClearReadAsNullWhenExtendedAgain) {
    Fill({"a", "b", "c", "d"});
    // After RemoveAt, the later items shift down by one. When the list grows again, the freed
    // slots must read as null, not as the texts they once held.
    EXPECT_TRUE(TextListRemoveAt(list, 1));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "c", "d"}));
    // Index 3 equals the count of three items, so there is nothing to remove.
    EXPECT_FALSE(TextListRemoveAt(list, 3));
    EXPECT_TRUE(TextListRemoveAt(list, 2));
    // Only a and c remain here. Setting index 3 makes four items, with a null at 2, the slot d
    // left.
    EXPECT_TRUE(TextListSetAt(list, 3, "z"));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "c", "<null>", "z"}));
    TextListClear(list);
    EXPECT_EQ(TextListCount(list), 0);
    // After Clear the count is 0, and reused slots read as null.
    EXPECT_TRUE(TextListSetAt(list, 2, "q"));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"<null>", "<null>", "q"}));
}

TEST_F(TextListTest, ReleaseItemsKeepsTheCount) {
    Fill({"a", "b"});
    // ReleaseItems frees each text and nulls its slot but keeps the count, unlike Clear.
    TextListReleaseItems(list);
    EXPECT_EQ(TextListCount(list), 2);
    EXPECT_EQ(TextListGetAt(list, 0), nullptr);
    EXPECT_EQ(TextListGetAt(list, 1), nullptr);
}

TEST_F(TextListTest, FindWithAndWithoutCase) {
    Fill({"Alpha", "beta", "ALPHA", nullptr, "alpha"});
    // The third argument is the first index searched. A negative start is read as 0, and a start
    // past the count finds nothing. Without kCompareWithCase, texts compare without case.
    // kCompareLength compares lengths alone, so "BETA" matches "beta" but not "Alpha".
    EXPECT_EQ(TextListFind(list, "alpha", 0, kCompareText | kCompareWithCase), 4);
    EXPECT_EQ(TextListFind(list, "alpha", 0, kCompareText), 0);
    // Starting at 1 skips "Alpha" and finds "ALPHA" at 2. Starting at 3 passes the null item and
    // finds 4.
    EXPECT_EQ(TextListFind(list, "alpha", 1, kCompareText), 2);
    EXPECT_EQ(TextListFind(list, "alpha", 3, kCompareText), 4);
    EXPECT_EQ(TextListFind(list, "BETA", 0, kCompareText | kCompareWithCase), -1);
    EXPECT_EQ(TextListFind(list, "BETA", 0, kCompareLength), 1);   // only bit 8 counts
    EXPECT_EQ(TextListFind(list, "gamma", 0, kCompareText), -1);
    EXPECT_EQ(TextListFind(list, "", 0, kCompareText), 3);          // a null item reads as ""
    EXPECT_EQ(TextListFind(list, "alpha", 9, kCompareText), -1);
    EXPECT_EQ(TextListFind(list, "alpha", -4, kCompareText), 0);
    EXPECT_EQ(TextListFind(nullptr, "alpha", 0, kCompareText), -1);
}

TEST_F(TextListTest, SortFlags) {
    using V = std::vector<std::string>;
    // Each case refills the list in the order "bb", "dddd", "B", "Ccc", "a". With case, bytes
    // compare unsigned, so uppercase letters sort before lowercase ones. kCompareReverse flips the
    // length order but still leaves "B" before "a", as they stood in the input.
    struct { unsigned flags; V sorted; } cases[] = {
        {kCompareText | kCompareWithCase, {"B", "Ccc", "a", "bb", "dddd"}},
        {kCompareText, {"a", "B", "bb", "Ccc", "dddd"}},
        {kCompareText | kCompareReverse, {"dddd", "Ccc", "bb", "B", "a"}},
        {kCompareLength, {"B", "a", "bb", "Ccc", "dddd"}},   // equal lengths keep their order
        {kCompareLength | kCompareReverse, {"dddd", "Ccc", "bb", "B", "a"}},
    };
    for (auto& c : cases) {
        TextListClear(list);
        Fill({"bb", "dddd", "B", "Ccc", "a"});
        TextListSort(list, c.flags);
        EXPECT_EQ(Items(list), c.sorted) << c.flags;
    }
}

TEST_F(TextListTest, JoinItemsAsPathSkipsNullsAndStopsAtLastIndex) {
    // JoinItemsAsPath joins items 0 through the given last index with backslashes, skips null
    // items, then adds the tail text. With last index 3 that is "C:", "Program Files", the skipped
    // null and "App", then "file.txt". An index past the end takes every item, and -1 or a null
    // list leaves only the tail.
    Fill({"C:", "Program Files", nullptr, "App", "Extra"});
    EXPECT_EQ(Take(JoinItemsAsPath(list, 3, "file.txt")), "C:\\Program Files\\App\\file.txt");
    // An empty or null tail leaves the trailing backslash in place.
    EXPECT_EQ(Take(JoinItemsAsPath(list, 1, "")), "C:\\Program Files\\");
    EXPECT_EQ(Take(JoinItemsAsPath(list, 99, nullptr)), "C:\\Program Files\\App\\Extra\\");
    EXPECT_EQ(Take(JoinItemsAsPath(list, -1, "t")), "t");
    EXPECT_EQ(Take(JoinItemsAsPath(nullptr, 3, "t")), "t");
}

TEST(TextListValues, ValueListsStoreNumbersAndNeverReleaseThem) {
    // Passing false makes a list of numbers. Values are stored as given, and RemoveAt, Clear and
    // Destroy never treat them as heap blocks.
    TextList* values = TextListCreate(10, false);
    ASSERT_NE(values, nullptr);
    // Twenty-five appends into room for ten, each returning the index it received.
    for (uintptr_t v = 1; v <= 25; ++v) ASSERT_EQ(TextListAppendValue(values, v * 3), int(v - 1));
    EXPECT_EQ(TextListValueAt(values, 0), 3u);
    EXPECT_EQ(TextListValueAt(values, 24), 75u);
    // An index equal to the count reads as 0.
    EXPECT_EQ(TextListValueAt(values, 25), 0u);
    EXPECT_TRUE(TextListRemoveAt(values, 0));   // releasing 3 as a block would crash
    EXPECT_EQ(TextListValueAt(values, 0), 6u);
    TextListClear(values);
    TextListAppendValue(values, 9);
    TextListDestroy(values);
    // TextListDestroy sets the caller's handle to null, so the next call gets null.
    EXPECT_EQ(values, nullptr);
    TextListDestroy(values);   // a null handle is left alone
}
