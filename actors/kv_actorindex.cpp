// Tile buckets over the members of the area lists.
#include "actors/kv_actorindex.h"

#include <cstring>

#include "actors/kv_actor.h"

// Keeps area list members in per-tile buckets, so a proximity query visits a few tiles instead of
// a whole list. IndexActor puts a new member in its area's loose bucket; ReindexActor or
// SyncActorIndex later moves it to the tile of its position. GatherNearbyActors reads the loose
// bucket and the tiles in reach, then sorts by areaorder. Results hold only while position changes
// are followed by ReindexActor, and actorindexchanges tells a running scan that something moved.
bool actorindexlive;
bool actorindexenabled = true;
uint32_t actorindexchanges;

namespace
{
enum : uint8_t
{
    BUCKET_NONE,
    BUCKET_TILE,
    BUCKET_LOOSE,
};

actor_t *buckets[MAPSIZE][MAPSIZE];
// Members whose position is not trusted yet: an actor may join its list before its position
// is written (the player's placement does), so every gather of its area takes it in.
actor_t *loose[NUMAREAS];
uint64_t lastorder;

// Positions off the map share the edge buckets; the order of tiles is kept, so a gather still
// finds them.
int32_t BucketOf(int32_t v)
{
    // Drops the 16 fraction bits: 0x58000 is tile 5, while -1 stays -1 and is clamped to 0.
    const int32_t t = v >> 16;
    return t < 0 ? 0 : (t >= MAPSIZE ? MAPSIZE - 1 : t);
}

// The bucket is found from the fields stored at linking, not from the present position, so they
// must stay unchanged until Unlink has run.
actor_t **HeadOf(const actor_t *actor)
{
    return actor->bucketstate == BUCKET_TILE ? &buckets[actor->bucketx][actor->buckety]
                                             : &loose[actor->bucketarea];
}

void Link(actor_t **head, actor_t *actor)
{
    actor->bucketprev = nullptr;
    actor->bucketnext = *head;
    if (*head != nullptr)
    {
        (*head)->bucketprev = actor;
    }
    *head = actor;
}

void Unlink(actor_t *actor)
{
    actor_t **head = HeadOf(actor);
    if (actor->bucketprev != nullptr)
    {
        actor->bucketprev->bucketnext = actor->bucketnext;
    }
    else
    {
        *head = actor->bucketnext;
    }
    if (actor->bucketnext != nullptr)
    {
        actor->bucketnext->bucketprev = actor->bucketprev;
    }
    actor->bucketnext = actor->bucketprev = nullptr;
    actor->bucketstate = BUCKET_NONE;
}

void PutInTile(actor_t *actor)
{
    actor->bucketx = static_cast<uint8_t>(BucketOf(actor->x));
    actor->buckety = static_cast<uint8_t>(BucketOf(actor->y));
    actor->bucketstate = BUCKET_TILE;
    Link(&buckets[actor->bucketx][actor->buckety], actor);
}

bool InItsTile(const actor_t *actor)
{
    return actor->bucketstate == BUCKET_TILE && actor->bucketx == BucketOf(actor->x) &&
           actor->buckety == BucketOf(actor->y);
}

struct gather_t
{
    int32_t area, x, y, reach;
    actor_t **out;
    int32_t max;
};

// Filters by area because a tile can hold actors of several. Distance is strict: with reach
// 0x10000 a difference of 0xFFFF is taken and 0x10000 is not. Exactly max actors fit; one more
// gives -1.
int32_t Take(const gather_t &g, actor_t *first, int32_t count)
{
    for (actor_t *actor = first; actor != nullptr; actor = actor->bucketnext)
    {
        if (actor->bucketarea != g.area || actor->x - g.x >= g.reach || g.x - actor->x >= g.reach ||
            actor->y - g.y >= g.reach || g.y - actor->y >= g.reach)
        {
            continue;
        }
        if (count == g.max)
        {
            return -1;
        }
        g.out[count++] = actor;
    }
    return count;
}
} // namespace

void ResetActorIndex()
{
    memset(buckets, 0, sizeof(buckets));
    memset(loose, 0, sizeof(loose));
    actorindexlive = false;
    actorindexchanges++;
}

void IndexActor(actor_t *actor)
{
    if (actor->bucketstate != BUCKET_NONE)
    {
        Unlink(actor);
    }
    // Lists grow at the tail, so the order of joining is the order of the list.
    actor->areaorder = ++lastorder;
    actor->bucketarea = actor->areanumber;
    actor->bucketstate = BUCKET_LOOSE;
    Link(&loose[actor->bucketarea], actor);
    actorindexchanges++;
}

void UnindexActor(actor_t *actor)
{
    if (actor->bucketstate != BUCKET_NONE)
    {
        Unlink(actor);
    }
    actorindexchanges++;
}

void ReindexActor(actor_t *actor)
{
    if (actor->bucketstate == BUCKET_NONE)
    {
        return;
    }
    // Counted even if the tile stays the same, since a move within it can already change who is in
    // reach.
    actorindexchanges++;
    if (InItsTile(actor))
    {
        return;
    }
    Unlink(actor);
    PutInTile(actor);
}

void SyncActorIndex()
{
    for (int32_t area = 0; area < NUMAREAS; area++)
    {
        for (actor_t *actor = areahead[area]; actor != nullptr; actor = actor->areanext)
        {
            actor->areaorder = ++lastorder;
            if (!InItsTile(actor) || actor->bucketarea != area)
            {
                // Unlinked under the old area first, because a loose actor's head is found through
                // bucketarea.
                if (actor->bucketstate != BUCKET_NONE)
                {
                    Unlink(actor);
                }
                actor->bucketarea = static_cast<uint8_t>(area);
                PutInTile(actor);
            }
        }
    }
    actorindexchanges++;
}

int32_t GatherNearbyActors(int32_t area, int32_t x, int32_t y, int32_t reach, actor_t **out,
                           int32_t max)
{
    if (!IsValidArea(area))
    {
        return 0;
    }
    // The 1 matches the strict test in Take. Around x = 0x58000 with reach 0x10000 the ends are
    // 0x48001 and 0x67FFF, tiles 4 to 6.
    const int32_t x0 = BucketOf(x - reach + 1);
    const int32_t x1 = BucketOf(x + reach - 1);
    const int32_t y0 = BucketOf(y - reach + 1);
    const int32_t y1 = BucketOf(y + reach - 1);
    const gather_t g = {area, x, y, reach, out, max};
    int32_t count = Take(g, loose[area], 0);
    for (int32_t tx = x0; tx <= x1 && count >= 0; tx++)
    {
        for (int32_t ty = y0; ty <= y1 && count >= 0; ty++)
        {
            count = Take(g, buckets[tx][ty], count);
        }
    }
    if (count < 0)
    {
        return -1;
    }
    // Insertion sort, needed because buckets fill at the front and are visited by tile. Orders 7,
    // 3, 5 become 3, 7, 5 and then 3, 5, 7.
    for (int32_t i = 1; i < count; i++)
    {
        actor_t *actor = out[i];
        int32_t j = i;
        for (; j > 0 && out[j - 1]->areaorder > actor->areaorder; j--)
        {
            out[j] = out[j - 1];
        }
        out[j] = actor;
    }
    return count;
}
