/*
 * Keeps the frame's visible objects and orders them through an array of pointers, so the records
 * themselves never move.
 */
#include "view/kv_vis.h"

#include "core/kv_sort.h"

visobj_t vislist[MAXVISIBLE];
visobj_t *visnext = vislist;
visobj_t *vissortlist[MAXVISIBLE];

namespace
{
int CompareScale(const void *a, const void *b)
{
    // Each array element is itself a pointer, so the arguments are pointers to pointers.
    const visobj_t *va = *static_cast<visobj_t *const *>(a);
    const visobj_t *vb = *static_cast<visobj_t *const *>(b);
    return va->scale < vb->scale ? -1 : (va->scale > vb->scale ? 1 : 0);
}

void SwapEntries(void *a, void *b)
{
    visobj_t **pa = static_cast<visobj_t **>(a);
    visobj_t **pb = static_cast<visobj_t **>(b);
    visobj_t *t = *pa;
    *pa = *pb;
    *pb = t;
}
} // namespace

void OrderVisList(int32_t count, visobj_t *first)
{
    // Keeps the writes inside vissortlist: -3 becomes 0, 300 becomes 256.
    count = count < 0 ? 0 : (count > MAXVISIBLE ? MAXVISIBLE : count);
    for (int32_t i = 0; i < count; i++)
    {
        vissortlist[i] = first + i;
    }
    HeapSortArray(vissortlist, count, sizeof(visobj_t *), CompareScale, SwapEntries);
}
