/*
 * Checks the heap sort with records that carry a key and a letter, and the byte comparison with
 * two short arrays. HeapSortArray knows nothing of the record type: it gets the record size,
 * CompareKeys for the order and SwapRecords for the moves. SwapRecords also counts its calls, so a
 * test can tell that nothing was moved.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/kv_sort.h"
#include "kv_testsupport.h"

namespace
{
struct sortrecord_t
{
    int32_t key;
    char name;
};

int32_t swapcount = 0;

// The difference gives the order. It cannot overflow here, as the keys stay between -100 and 110.
int CompareKeys(const void *a, const void *b)
{
    return static_cast<const sortrecord_t *>(a)->key - static_cast<const sortrecord_t *>(b)->key;
}

void SwapRecords(void *a, void *b)
{
    swapcount++;
    sortrecord_t t = *static_cast<sortrecord_t *>(a);
    *static_cast<sortrecord_t *>(a) = *static_cast<sortrecord_t *>(b);
    *static_cast<sortrecord_t *>(b) = t;
}

std::string Names(const std::vector<sortrecord_t> &records)
{
    std::string names;
    for (const sortrecord_t &r : records)
    {
        names += r.name;
    }
    return names;
}
} // namespace

TEST(HeapSort, SortsAscendingAndLeavesEqualKeysInHeapOrder)
{
    // The letters tell equal keys apart. Keys 1 go in as b, d, f and come out as f, b, d, so the
    // sort is not stable.
    std::vector<sortrecord_t> records = {{2, 'a'}, {1, 'b'}, {2, 'c'},
                                         {1, 'd'}, {2, 'e'}, {1, 'f'}};
    HeapSortArray(records.data(), 6, sizeof(sortrecord_t), CompareKeys, SwapRecords);
    // Sprites and the pre-cache draw and load in exactly this order.
    EXPECT_EQ(Names(records), "fbdcea");

    std::vector<sortrecord_t> many;
    // 211 is prime and does not divide 7919, so the 200 keys are all different.
    for (int32_t i = 0; i < 200; i++)
    {
        many.push_back({(i * 7919) % 211 - 100, 'x'});
    }
    HeapSortArray(many.data(), 200, sizeof(sortrecord_t), CompareKeys, SwapRecords);
    for (size_t i = 1; i < many.size(); i++)
    {
        ASSERT_LE(many[i - 1].key, many[i].key) << i;
    }
}

TEST(HeapSort, ZeroOrOneRecordIsLeftAlone)
{
    sortrecord_t one = {5, 'z'};
    // The counter is shared by the tests and must start from zero here.
    swapcount = 0;
    HeapSortArray(&one, 0, sizeof(one), CompareKeys, SwapRecords);
    HeapSortArray(&one, 1, sizeof(one), CompareKeys, SwapRecords);
    EXPECT_EQ(swapcount, 0);
    EXPECT_EQ(one.key, 5);
}

TEST(BytesDiffer, ComparesOnlyTheFirstNBytes)
{
    const uint8_t a[] = {1, 2, 3, 4};
    const uint8_t b[] = {1, 2, 3, 9};
    EXPECT_FALSE(BytesDiffer(a, b, 3));
    EXPECT_TRUE(BytesDiffer(a, b, 4));
    EXPECT_FALSE(BytesDiffer(a, b, 0));
    EXPECT_FALSE(BytesDiffer(a, a, 4));
}
