#pragma once
// Wall posts: doors and push-wall faces merged into the cast posts, and the posts drawn as
// textured, shaded columns.
#include <cstdint>

struct visobj_t;
struct wallpost_t;

// At most this many closed doors are merged per frame; one more record takes the overflow.
constexpr int32_t MAXMERGEDDOORS = 29;
// A wall texture: 64 columns of 64 texels, column after column.
constexpr int32_t WALLTEXTUREBYTES = 64 * 64;

bool ProjectWallEndpoint(int32_t wx, int32_t wy, int32_t *x, int32_t *height, int32_t *texture,
                         bool alongy);
void ClipWallEndpoint(int32_t wx, int32_t wy, int32_t *x, int32_t *height, int32_t *texture,
                      bool alongy);
bool ProjectWallSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, visobj_t *v);
void MergeSegmentIntoPosts(const visobj_t *v);
void MergeDoorsIntoPosts();
void MergePushWallsIntoPosts();
void DrawWallColumns();
void DrawWallColumn(wallpost_t *post, uint8_t *column);
