/*
 * Sorts an array in place with a binary heap, touching the records only through the two callbacks.
 * HeapSortArray first builds a heap with the largest record at the front, then repeatedly swaps
 * that record to the end and lets SiftDown repair the shorter heap. BytesDiffer stands apart from
 * the sort.
 */
#include "core/kv_sort.h"

#include <cstring>

namespace
{
struct heap_t
{
    uint8_t *base;
    int32_t size;
    heapcompare_t compare;
    heapswap_t swap;
};

// Records are numbered from 1, as the heap arithmetic wants them.
uint8_t *Record(const heap_t &heap, int32_t i)
{
    return heap.base + static_cast<int64_t>(i - 1) * heap.size;
}

// Sinks record i below its larger child until neither child exceeds it; both subtrees must already
// be heaps.
void SiftDown(const heap_t &heap, int32_t i, int32_t n)
{
    while (2 * i <= n)
    {
        int32_t c = 2 * i;
        if (c + 1 <= n && heap.compare(Record(heap, c + 1), Record(heap, c)) > 0)
        {
            c = c + 1;
        }
        if (heap.compare(Record(heap, i), Record(heap, c)) >= 0)
        {
            return;
        }
        heap.swap(Record(heap, i), Record(heap, c));
        i = c;
    }
}
} // namespace

void HeapSortArray(void *base, int32_t count, int32_t size, heapcompare_t compare, heapswap_t swap)
{
    heap_t heap = {static_cast<uint8_t *>(base), size, compare, swap};
    // Records above count / 2 have no children: with count 5 only 2 and 1 are sifted.
    for (int32_t i = count / 2; i >= 1; i--)
    {
        SiftDown(heap, i, count);
    }
    for (int32_t last = count; last >= 2; last--)
    {
        swap(Record(heap, 1), Record(heap, last));
        SiftDown(heap, 1, last - 1);
    }
}

// A length of 0 or less counts as equal, and the pointers are not read.
bool BytesDiffer(const void *a, const void *b, int32_t n)
{
    return n > 0 && memcmp(a, b, static_cast<size_t>(n)) != 0;
}
