#pragma once
// Tile buckets over the members of the area lists, so that the contact scan of a move meets
// only the actors near it, still in the order of their area list.
#include <cstdint>

struct actor_t;

// Inside the actor step of the world tic only: there every move keeps the buckets in step
// (they are brought in step when the step starts); elsewhere scans walk the lists.
extern bool actorindexlive;
// Off, the actor step walks the whole lists: the reference the index is checked against.
extern bool actorindexenabled;
// Grows with every change of the area lists or of an indexed position. A scan that sees it
// change under its feet goes on along the list itself.
extern uint32_t actorindexchanges;

// Empties every bucket (level set-up, saved-game restore).
void ResetActorIndex();
// The area lists call these as an actor joins or leaves one.
void IndexActor(actor_t *actor);
void UnindexActor(actor_t *actor);
// After anything writes an actor's x or y.
void ReindexActor(actor_t *actor);
// Re-buckets every area list member by its position; the actor step calls it first.
void SyncActorIndex();
// The members of `area`'s list within `reach` (at most 0x10000) of (x, y) on both axes, in
// list order, into out; -1 when there are more than `max`.
int32_t GatherNearbyActors(int32_t area, int32_t x, int32_t y, int32_t reach, actor_t **out,
                           int32_t max);
