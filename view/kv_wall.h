#pragma once
// Wall posts: door and push-wall segments merged into the posts, and the wall columns.
#include <cstdint>

struct visobj_t;

// Projects the segment from (x1, y1) to (x2, y2), given in the order it runs left to right on
// the screen, into v; false when it cannot be seen.
bool ProjectWallSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, visobj_t *v);
