#pragma once
// A heap sort of records through callbacks, and a byte comparison.
#include <cstdint>

// compare(a, b) returns below 0, 0 or above 0 for two records; swap(a, b) exchanges them.
using heapcompare_t = int (*)(const void *a, const void *b);
using heapswap_t = void (*)(void *a, void *b);
// Ascending by compare, not stable: equal records end in the order the heap leaves them.
void HeapSortArray(void *base, int32_t count, int32_t size, heapcompare_t compare, heapswap_t swap);

bool BytesDiffer(const void *a, const void *b, int32_t n);
