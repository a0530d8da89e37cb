#pragma once
// Visible objects: masked walls, statics and actors collected after the walls, sorted far to
// near and drawn by kind, and the masked walls and tall doors drawn through every floor.
#include <cstdint>

struct actor_t;
struct static_t;
struct visobj_t;

// Nothing nearer than this depth (0.15 tile) is projected.
constexpr int32_t MINSPRITEDEPTH = 9984;
// A sprite projected smaller than this is not drawn.
constexpr int32_t MINSPRITESCALE = 256;

// The translucency level of a translucent static that does not flicker.
constexpr int32_t STATICTRANSLEVEL = 30;
// The static kind with five height frames.
constexpr int32_t HEIGHTFRAMEDITEM = 89;

void CollectAndDrawSprites();
// Set once an actor with a picture past the sprites (only a damaged save gives it one) was said;
// cleared with the session's globals.
extern uint8_t picturepastspritessaid;
// Projects a world point into v (scale) and screenx; false when it is too near or behind.
bool ProjectSpritePoint(int32_t x, int32_t y, int32_t *screenx, visobj_t *v);
// Rotation frame 0..7 of a rotating static as the local player sees it.
int32_t StaticViewFrame(const static_t *stat);
// Frame offset of an actor whose state rotates, by its class and the state's rotate value.
int32_t ActorViewFrame(const actor_t *actor);
void DrawMaskedWallSegment(visobj_t *v);
void DrawTallDoor(visobj_t *v);
