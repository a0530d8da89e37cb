/*
 * Hands out memory from two fixed zones, each a single system allocation cut into blocks that form
 * a ring through a sentinel in the zone's header. ZoneMalloc searches from the rover, frees
 * purgeable blocks in its way and splits what it finds; Z_Free merges a block with its free
 * neighbours, so two free blocks never lie side by side. A block's owner tells whether it is in
 * use and, above 256, which pointer to clear when it is freed. Z_StartZones must run before
 * anything is allocated.
 */
#include "core/kv_zone.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/kv_gamestate.h"
#include "core/kv_util.h"

// The zones carry no lock: the sound layer defers everything its audio-thread callback would
// do to the game thread, so only the game thread ever allocates, frees or re-tags.

zoneheader_t *mainzone = nullptr;
zoneheader_t *levelzone = nullptr;
int32_t zonesstarted = 0;
// commandringbytes is added to this in Z_StartZones, so that value must be set before the zones
// are started.
int32_t levelzonesize = LEVELZONEBASE + LEVELZONEPARTICLEBYTES;
int32_t commandringbytes = 0;
int32_t lowmemorymode = 0;

namespace
{
// Works only while Z_ALIGNMENT is a power of two. With an alignment of 16, for example, 20 becomes
// (20 + 15) & ~15 = 32, and 32 stays 32.
constexpr int64_t RoundUp(int64_t n)
{
    return (n + Z_ALIGNMENT - 1) & ~static_cast<int64_t>(Z_ALIGNMENT - 1);
}
// The distance from a block's header to its data. Block sizes include it.
constexpr int32_t H = Z_HEADERSIZE;
constexpr int32_t ZONEHEADERBYTES = static_cast<int32_t>(RoundUp(sizeof(zoneheader_t)));
// A remainder of this size or less stays with the allocated block instead of becoming a tiny free
// one: 960 bytes out of a 1024-byte block leave 64, so the block is not split.
constexpr int32_t SPLITTHRESHOLD = 64;
constexpr int32_t AVAILABLEMEMORY = 9000000;

zoneblock_t *FirstBlock(zoneheader_t *zone)
{
    return reinterpret_cast<zoneblock_t *>(reinterpret_cast<uint8_t *>(zone) + ZONEHEADERBYTES);
}

// The blocks tile the zone's size less its header; the header's worth at the end of the
// memory taken from the system stays unused.
int32_t BlockArea(const zoneheader_t *zone)
{
    return zone->size - ZONEHEADERBYTES;
}

// The range starts after the zone header, so the sentinel is outside it. A null pointer is in no
// zone.
bool InZone(const zoneheader_t *zone, const void *p)
{
    if (zone == nullptr)
    {
        return false;
    }
    const uint8_t *start = reinterpret_cast<const uint8_t *>(zone) + ZONEHEADERBYTES;
    const uint8_t *end = start + BlockArea(zone);
    return static_cast<const uint8_t *>(p) >= start && static_cast<const uint8_t *>(p) < end;
}

zoneheader_t *ZoneOf(const void *p)
{
    if (InZone(mainzone, p))
    {
        return mainzone;
    }
    if (InZone(levelzone, p))
    {
        return levelzone;
    }
    return nullptr;
}

// A header swallowed by a merge is cleared, so that anything still holding it fails loudly
// instead of walking stale links.
void ForgetHeader(zoneblock_t *block)
{
    block->size = 0;
    // With owner 0, a later Z_Free or Z_RetagBlock on the old data pointer stops with an error.
    block->owner = 0;
    block->tag = 0;
    block->next = nullptr;
    block->prev = nullptr;
}

// Plain pointer arithmetic without a check: data must be exactly the address the allocation
// returned, not one inside the block.
zoneblock_t *BlockOf(const void *data)
{
    return reinterpret_cast<zoneblock_t *>(
        const_cast<uint8_t *>(static_cast<const uint8_t *>(data)) - H);
}

void ClearZone(zoneheader_t *zone)
{
    zoneblock_t *block = FirstBlock(zone);
    zone->blocklist.next = block;
    zone->blocklist.prev = block;
    // A non-zero owner and a static tag make the sentinel look like a block in use. Merges
    // therefore stop at both ends of the zone, and the search neither hands it out nor purges it.
    zone->blocklist.owner = reinterpret_cast<uintptr_t>(zone);
    zone->blocklist.tag = PU_STATIC;
    zone->blocklist.size = 0;
    block->next = &zone->blocklist;
    block->prev = &zone->blocklist;
    block->owner = 0;
    block->tag = 0;
    block->size = BlockArea(zone);
    zone->rover = block;
}

zoneheader_t *Z_AllocateZone(int32_t size)
{
    int64_t total = static_cast<int64_t>(size) + ZONEHEADERBYTES;
    void *memory = nullptr;
    if (size > ZONEHEADERBYTES + H)
    {
        // aligned_alloc wants a size that is a multiple of the alignment. A size too small to hold
        // a block leaves memory null and ends in the same error as a failed allocation.
        memory = aligned_alloc(Z_ALIGNMENT, static_cast<size_t>(RoundUp(total)));
    }
    if (memory == nullptr)
    {
        FatalError("Z_AllocateZone: Couldn't malloc %" PRId64 " bytes avail=%" PRId32 "\n", total,
                   Z_AvailableMemory());
    }
    memset(memory, 0, static_cast<size_t>(total));
    zoneheader_t *zone = static_cast<zoneheader_t *>(memory);
    zone->size = size;
    ClearZone(zone);
    return zone;
}

// First fit from the rover on. base is the candidate and rover the block being looked at; the
// candidate grows as purgeable blocks after it are freed into it, and the search starts afresh
// behind a block that must stay.
void *ZoneMalloc(zoneheader_t *zone, int32_t size, int32_t tag, void *owner, const char *name)
{
    if (zone == nullptr)
    {
        FatalError("%s: called without starting zone memory\n", name);
    }
    if (size < 0)
    {
        FatalError("%s: bad allocation size %" PRId32, name, size);
    }
    if (owner == nullptr && tag >= PU_PURGELEVEL)
    {
        FatalError("Z_Malloc: an owner is required for purgable blocks");
    }
    // From here on the size includes the header and is rounded up, so the data that follows stays
    // aligned.
    int64_t request = RoundUp(size) + H;
    if (request > BlockArea(zone))
    {
        FatalError("%s: failed on allocation of %" PRId64 " bytes", name, request);
    }
    size = static_cast<int32_t>(request);

    zoneblock_t *base = zone->rover;
    // A free block just before the rover is taken in as the first candidate. Since free blocks are
    // never adjacent, the block before the candidate, start, is then in use.
    if (base->prev->owner == 0)
    {
        base = base->prev;
    }
    zoneblock_t *rover = base;
    zoneblock_t *start = base->prev;
    // The scan ends when it comes back to start, which stays in use until then and so is never
    // merged away; the lap count only keeps a damaged block list from hanging the game.
    int32_t sentinelpasses = 0;
    do
    {
        if (rover == start || sentinelpasses > 2)
        {
            FatalError("%s: failed on allocation of %" PRId32 " bytes", name, size);
        }
        if (rover == &zone->blocklist)
        {
            sentinelpasses++;
        }
        if (rover->owner != 0)
        {
            if (rover->tag < PU_PURGELEVEL)
            {
                // This block can't be purged, so free space before it can't join with space after
                // it.
                base = rover = rover->next;
            }
            else
            {
                // Z_Free may merge the block away and clear its header, so the way back goes
                // through the block before the candidate, which is in use and stays. A free
                // candidate of 256 bytes followed by a purgeable block of 512 comes out as one
                // block of 768.
                base = base->prev;
                Z_Free(reinterpret_cast<uint8_t *>(rover) + H);
                base = base->next;
                rover = base->next;
            }
        }
        else
        {
            // The loop condition checks the candidate itself. If it is too small, the next turn
            // sees whether the block after it can be purged to enlarge it.
            rover = rover->next;
        }
    } while (base->owner != 0 || base->size < size);

    int32_t extra = base->size - size;
    if (extra > SPLITTHRESHOLD)
    {
        zoneblock_t *newblock =
            reinterpret_cast<zoneblock_t *>(reinterpret_cast<uint8_t *>(base) + size);
        newblock->size = extra;
        newblock->owner = 0;
        newblock->tag = 0;
        newblock->prev = base;
        // The new block must take over base->next before that link is redirected to it.
        newblock->next = base->next;
        newblock->next->prev = newblock;
        base->next = newblock;
        base->size = size;
    }

    uint8_t *data = reinterpret_cast<uint8_t *>(base) + H;
    if (owner != nullptr)
    {
        // owner is the address of the caller's pointer. That pointer is filled in now and nulled
        // by Z_Free, so it must stay at this address for as long as the block lives.
        base->owner = reinterpret_cast<uintptr_t>(owner);
        *static_cast<void **>(owner) = data;
    }
    else
    {
        // Marks the block as in use without an owner. Values up to 256 are not treated as
        // addresses by Z_Free.
        base->owner = 2;
    }
    base->tag = tag;
    // The next search starts behind this block, which after a split is the free remainder.
    zone->rover = base->next;
    return data;
}
} // namespace

// A second call does nothing until Z_ReleaseZones has run.
void Z_StartZones(int32_t reserve, int32_t minimum)
{
    if (zonesstarted == 1)
    {
        return;
    }
    zonesstarted = 1;

    levelzonesize += commandringbytes;

    int32_t mainsize = Z_AvailableMemory() - reserve - levelzonesize;
    if (mainsize < minimum)
    {
        UL_DisplayMemoryError(minimum - mainsize);
    }
    if (mainsize > AVAILABLEMEMORY)
    {
        mainsize = AVAILABLEMEMORY - levelzonesize;
    }
    mainzone = Z_AllocateZone(mainsize);
    levelzone = Z_AllocateZone(levelzonesize);

    if (!quietstartup)
    {
        printf("Z_INIT: %" PRId32 " bytes\n", mainsize + levelzonesize);
    }

    // Less than one and a half times the minimum counts as low memory. With a reserve of 1000000,
    // a level zone of 500000 and a minimum of 6000000, mainsize is 7500000, below the 9000000
    // wanted, so the warning appears.
    if (mainsize < minimum + minimum / 2)
    {
        lowmemorymode = 1;
        static const char line[] =
            "==============================================================================\n";
        printf("%s", line);
        printf("WARNING: You are running KORV with very little memory.  KORV runs best with\n"
               "8 Megabytes of memory and no TSR's loaded in memory.  If you can free up more\n"
               "memory for KORV then you should press CTRL-BREAK at this time. If you are\n"
               "unable to do this you will experience momentary pauses in game-play whenever\n"
               "you enter new areas of the game as well as an overall decreased "
               "performance.\n"
               "                        Press any key to continue\n");
        printf("%s", line);
        // Buffered text might otherwise stay unseen while the program waits for the key.
        fflush(stdout);
        WaitConsoleKey();
    }
}

// Pointers into the zones become invalid and their owners are not cleared. Call W_CloseFiles
// first: it frees zone blocks, and Z_Free stops on a pointer that lies in no zone.
void Z_ReleaseZones()
{
    free(mainzone);
    free(levelzone);
    mainzone = nullptr;
    levelzone = nullptr;
    zonesstarted = 0;
}

void *Z_Malloc(int32_t size, int32_t tag, void *owner)
{
    return ZoneMalloc(mainzone, size, tag, owner, "Z_Malloc");
}

void *Z_LevelMalloc(int32_t size, int32_t tag, void *owner)
{
    return ZoneMalloc(levelzone, size, tag, owner, "Z_LevelMalloc");
}

void Z_Free(void *data)
{
    zoneheader_t *zone = ZoneOf(data);
    if (zone == nullptr)
    {
        FatalError("Z_Free: pointer outside the zones");
    }
    zoneblock_t *block = BlockOf(data);
    if (block->owner == 0)
    {
        FatalError("Z_Free: freed a freed pointer");
    }
    if (block->owner > 256)
    {
        *reinterpret_cast<void **>(block->owner) = nullptr;
    }
    block->owner = 0;
    block->tag = 0;

    // The block before is merged first and then stands for the joined block, so the step below can
    // add the block after it too. Freeing 128 bytes between free blocks of 256 and 512 leaves one
    // of 896.
    zoneblock_t *other = block->prev;
    if (other->owner == 0)
    {
        other->size += block->size;
        other->next = block->next;
        other->next->prev = other;
        // The rover must not be left on a header that is about to be cleared.
        if (block == zone->rover)
        {
            zone->rover = other;
        }
        ForgetHeader(block);
        block = other;
    }

    other = block->next;
    if (other->owner == 0)
    {
        block->size += other->size;
        block->next = other->next;
        block->next->prev = block;
        if (other == zone->rover)
        {
            zone->rover = block;
        }
        ForgetHeader(other);
    }
}

// Both limits are inclusive, and both zones are swept. Static blocks go too if their tag lies in
// the range.
void Z_PurgeTagRange(int32_t low, int32_t high)
{
    zoneheader_t *zones[2] = {mainzone, levelzone};
    for (zoneheader_t *zone : zones)
    {
        if (zone == nullptr)
        {
            continue;
        }
        zoneblock_t *sentinel = &zone->blocklist;
        for (zoneblock_t *block = sentinel->next; block != sentinel;)
        {
            if (block->owner != 0 && block->tag >= low && block->tag <= high)
            {
                // Freeing merges with free neighbours on both sides; resume after whatever
                // block now holds the freed bytes.
                zoneblock_t *before = block->prev;
                Z_Free(reinterpret_cast<uint8_t *>(block) + H);
                // The block before keeps its header in any case. If it is free it has absorbed the
                // freed bytes; if not, they start at its next link.
                zoneblock_t *freed = before->owner == 0 ? before : before->next;
                block = freed->next;
            }
            else
            {
                block = block->next;
            }
        }
    }
}

void Z_RetagBlock(void *data, int32_t tag)
{
    zoneblock_t *block = BlockOf(data);
    // The zone test comes first, so the header of a pointer outside the zones is never read.
    if (ZoneOf(data) == nullptr || block->owner == 0)
    {
        FatalError("Z_RetagBlock: block is not in use");
    }
    // Once purgeable, a block may be freed by any later allocation in its zone, and without an
    // owner nobody would learn of it.
    if (tag >= PU_PURGELEVEL && block->owner <= 256)
    {
        FatalError("Z_RetagBlock: an owner is required for purgable blocks");
    }
    block->tag = tag;
}

int32_t Z_BlockTag(const void *data)
{
    return BlockOf(data)->tag;
}

namespace
{
int32_t UsedBytes(const zoneheader_t *zone)
{
    if (zone == nullptr)
    {
        return 0;
    }
    int32_t used = 0;
    for (const zoneblock_t *block = zone->blocklist.next; block != &zone->blocklist;
         block = block->next)
    {
        // Purgeable blocks count as used until they are freed. The sum includes headers and
        // rounding.
        if (block->owner != 0 && block->tag > 0)
        {
            used += block->size;
        }
    }
    return used;
}
} // namespace

int32_t Z_UsedMainBytes()
{
    return UsedBytes(mainzone);
}

int32_t Z_UsedLevelBytes()
{
    return UsedBytes(levelzone);
}

int32_t Z_MainZoneSize()
{
    return mainzone != nullptr ? mainzone->size : 0;
}

int32_t Z_AvailableMemory()
{
    return AVAILABLEMEMORY;
}

void *SafeMalloc(int32_t size)
{
    if (!zonesstarted)
    {
        FatalError("Called SafeMalloc without starting zone memory\n");
    }
    // Static and without an owner, the block is never purged and stays until it is freed
    // explicitly.
    void *p = Z_Malloc(size, PU_STATIC, nullptr);
    if (p == nullptr)
    {
        FatalError("SafeMalloc failure for %" PRId32 " bytes", size);
    }
    return p;
}

void *SafeLevelMalloc(int32_t size)
{
    if (!zonesstarted)
    {
        FatalError("Called SafeLevelMalloc without starting zone memory\n");
    }
    void *p = Z_LevelMalloc(size, PU_STATIC, nullptr);
    if (p == nullptr)
    {
        FatalError("SafeLevelMalloc failure for %" PRId32 " bytes", size);
    }
    return p;
}

void SafeFree(void *data)
{
    if (data == nullptr)
    {
        FatalError("SafeFree : Tried to free a freed pointer\n");
    }
    Z_Free(data);
}

// Moves the data to a new block in the main zone even if the old one would do, and the old block
// is freed only after the copy. The zone therefore needs room for both at once.
void SafeGrow(void **pointer, int32_t newsize)
{
    void *old = *pointer;
    void *grown = SafeMalloc(newsize);
    if (old != nullptr)
    {
        int32_t oldsize = BlockOf(old)->size - H;
        memcpy(grown, old, static_cast<size_t>(newsize < oldsize ? newsize : oldsize));
        Z_Free(old);
    }
    *pointer = grown;
}

// Walks the ring and returns null if the zone is consistent, else a message naming the first
// broken rule.
const char *Z_CheckZone(const zoneheader_t *zone)
{
    if (zone == nullptr)
    {
        return "no zone";
    }
    const zoneblock_t *sentinel = &zone->blocklist;
    const uint8_t *expected = reinterpret_cast<const uint8_t *>(zone) + ZONEHEADERBYTES;
    const uint8_t *end = expected + BlockArea(zone);
    bool roverseen = false;
    const zoneblock_t *prev = sentinel;
    for (const zoneblock_t *block = sentinel->next; block != sentinel; block = block->next)
    {
        // Each block must start where the last one ended. As sizes below a header's are refused,
        // expected grows on every turn, so even a damaged ring can't keep the loop going forever.
        if (reinterpret_cast<const uint8_t *>(block) != expected)
        {
            return "blocks do not tile the zone";
        }
        if (block->size < H || expected + block->size > end)
        {
            return "block size out of range";
        }
        if (block->prev != prev)
        {
            return "next and prev links disagree";
        }
        if (block->owner == 0 && prev->owner == 0)
        {
            return "two free blocks are adjacent";
        }
        if (block->owner != 0 && block->owner <= 256 && block->tag >= PU_PURGELEVEL)
        {
            return "a purgeable block has no owner";
        }
        if (block == zone->rover)
        {
            roverseen = true;
        }
        expected += block->size;
        prev = block;
    }
    if (expected != end)
    {
        return "blocks do not reach the end of the zone";
    }
    if (sentinel->prev != prev)
    {
        return "sentinel prev link is wrong";
    }
    // The rover may rest on the sentinel, as it does after the last block of the zone has been
    // handed out.
    if (!roverseen && zone->rover != sentinel)
    {
        return "rover is not a block of the zone";
    }
    return nullptr;
}
