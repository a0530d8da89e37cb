/*
 * Exercises the zone allocator's two heaps, main and level, first with small fixed cases and then
 * with a long pseudo-random run. The fixed cases read block headers directly to check rounding,
 * splitting, merging, the rover, owners and tag purges. In the long run, stress_t keeps its own
 * record of the blocks it holds: after a step the heaps are checked for soundness, then Reconcile
 * drops what the allocator reclaimed, and only then can CheckUsedBytes compare totals. The zones
 * are global to the process, so the fixture restarts them around each test.
 */
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/kv_gamestate.h"
#include "core/kv_zone.h"
#include "kv_testsupport.h"

namespace
{
// Every test starts from two empty zones of the single-player sizes, and leaves such zones to
// the tests that follow in the same process.
class Zone : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Z_ReleaseZones();
        // Set again on every start, because Z_StartZones may raise it by the size of the command
        // rings.
        levelzonesize = 250000;
        quietstartup = 1;
        Z_StartZones(50000, 1000000);
    }
    void TearDown() override
    {
        SetUp();
    }
};

// A block's header lies directly before its data, so stepping back Z_HEADERSIZE bytes reaches it.
// Use it only with pointers the zone returned; after a merge the address may no longer be a block
// in the list.
zoneblock_t *HeaderOf(const void *data)
{
    return reinterpret_cast<zoneblock_t *>(
        const_cast<uint8_t *>(static_cast<const uint8_t *>(data)) - Z_HEADERSIZE);
}

zoneblock_t *FirstBlock(zoneheader_t *zone)
{
    return zone->blocklist.next;
}

// The whole free area of an empty zone.
int32_t FreeArea(zoneheader_t *zone)
{
    return FirstBlock(zone)->size;
}

void ExpectSound()
{
    // Null means a sound zone, anything else is a text naming the problem. The text is streamed
    // only when an expectation fails, so a null pointer is not printed.
    const char *main = Z_CheckZone(mainzone);
    const char *level = Z_CheckZone(levelzone);
    EXPECT_EQ(main, nullptr) << "main zone: " << main;
    EXPECT_EQ(level, nullptr) << "level zone: " << level;
}

// The message enters the pattern unescaped, so it must hold no characters that are special in a
// regular expression. The space and newline pin its end.
std::string FatalStart(const std::string &message)
{
    return "^" + message + " \n";
}
} // namespace

TEST_F(Zone, StartsWithOneFreeBlockPerZone)
{
    // The main zone gets what the other two shares leave: 9000000 - 50000 - 250000 = 8700000.
    EXPECT_EQ(mainzone->size, 9000000 - 50000 - levelzonesize);
    EXPECT_EQ(Z_MainZoneSize(), mainzone->size);
    EXPECT_EQ(levelzone->size, levelzonesize);
    for (zoneheader_t *zone : {mainzone, levelzone})
    {
        zoneblock_t *first = FirstBlock(zone);
        EXPECT_EQ(first->owner, 0u);
        EXPECT_EQ(first->next, &zone->blocklist);
        EXPECT_EQ(zone->rover, first);
        // Owner 0 marks a free block. The list head carries the zone's own address and a static
        // tag, so it reads as neither free nor purgeable.
        EXPECT_EQ(zone->blocklist.owner, reinterpret_cast<uintptr_t>(zone));
        EXPECT_EQ(zone->blocklist.tag, PU_STATIC);
        // The block area is the zone's size less the zone header.
        EXPECT_LT(first->size, zone->size);
        EXPECT_GE(first->size, zone->size - 64);
    }
    EXPECT_EQ(Z_UsedMainBytes(), 0);
    EXPECT_EQ(Z_UsedLevelBytes(), 0);
    ExpectSound();
}

TEST_F(Zone, SizesAreRoundedAndDataAligned)
{
    void *a = Z_Malloc(1, PU_STATIC, nullptr);
    void *b = Z_Malloc(17, PU_STATIC, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % Z_ALIGNMENT, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % Z_ALIGNMENT, 0u);
    // Requests round up to a multiple of 16 before the header is added: 1 becomes 16 and 17
    // becomes 32, which gives the 48 data bytes in the total below.
    EXPECT_EQ(HeaderOf(a)->size, 16 + Z_HEADERSIZE);
    EXPECT_EQ(HeaderOf(b)->size, 32 + Z_HEADERSIZE);
    EXPECT_EQ(Z_UsedMainBytes(), 48 + 2 * Z_HEADERSIZE);
    void *empty = Z_Malloc(0, PU_STATIC, nullptr);
    EXPECT_EQ(HeaderOf(empty)->size, Z_HEADERSIZE);
    ExpectSound();
}

TEST_F(Zone, RemainderOf64OrLessStaysWithTheBlock)
{
    const struct
    {
        int32_t remainder;
        bool split;
    } cases[] = {{0, false}, {64, false}, {80, true}};
    for (const auto &c : cases)
    {
        SetUp();
        int32_t area = FreeArea(levelzone);
        // Sized so that the block and its header leave exactly c.remainder bytes of the area. With
        // 80 left over a free block is split off; with 64 the block keeps the whole area.
        int32_t size = area - Z_HEADERSIZE - c.remainder;
        ASSERT_EQ(size % Z_ALIGNMENT, 0);
        void *p = Z_LevelMalloc(size, PU_LEVEL, nullptr);
        zoneblock_t *block = HeaderOf(p);
        if (c.split)
        {
            EXPECT_EQ(block->size, size + Z_HEADERSIZE);
            ASSERT_NE(block->next, &levelzone->blocklist);
            EXPECT_EQ(block->next->owner, 0u);
            EXPECT_EQ(block->next->size, c.remainder);
        }
        else
        {
            EXPECT_EQ(block->size, area) << "remainder " << c.remainder;
            EXPECT_EQ(block->next, &levelzone->blocklist);
        }
        // A remainder that stays with the block counts as used, since the total goes by block size
        // and not by the size requested.
        EXPECT_EQ(Z_UsedLevelBytes(), block->size);
        ExpectSound();
    }
}

TEST_F(Zone, FreeingTheRoverMovesItOntoTheMergedBlock)
{
    // a, b and c fill the level zone; a is freed and taken again, which leaves the rover on b.
    int32_t area = FreeArea(levelzone);
    void *a = Z_LevelMalloc(1024, PU_LEVEL, nullptr);
    void *b = Z_LevelMalloc(2048, PU_LEVEL, nullptr);
    // Takes exactly what is left, so there is no free tail and the next allocation must come round
    // to the hole left by a.
    Z_LevelMalloc(area - 1024 - 2048 - 3 * Z_HEADERSIZE, PU_LEVEL, nullptr);
    Z_Free(a);
    void *again = Z_LevelMalloc(1024, PU_LEVEL, nullptr);
    ASSERT_EQ(again, a);
    ASSERT_EQ(levelzone->rover, HeaderOf(b));

    Z_Free(again);
    // The header of b is absorbed into a's block here, so a rover left on b would point inside a
    // free block. The merged size is 1024 + 2048 plus both headers.
    Z_Free(b);
    EXPECT_EQ(levelzone->rover, HeaderOf(a));
    EXPECT_EQ(HeaderOf(a)->size, 1024 + 2048 + 2 * Z_HEADERSIZE);
    ExpectSound();
}

TEST_F(Zone, FreeMergingTheRoverFromBehindTakesIt)
{
    int32_t area = FreeArea(mainzone);
    void *a = Z_Malloc(1000, PU_STATIC, nullptr);
    void *b = Z_Malloc(2000, PU_STATIC, nullptr);
    // Both blocks were cut from the one free area, so the rover now rests on the rest of it,
    // directly after b.
    zoneblock_t *tail = mainzone->rover;
    ASSERT_EQ(tail, HeaderOf(b)->next);
    Z_Free(a);
    Z_Free(b); // merges into a, then swallows the free tail, which was the rover
    EXPECT_EQ(mainzone->rover, HeaderOf(a));
    EXPECT_EQ(HeaderOf(a)->size, area);
    ExpectSound();
}

TEST_F(Zone, FreeClearsTheOwnersPointer)
{
    void *cached = nullptr;
    // The allocator writes the block's address through the owner pointer and nulls it on free,
    // which is how a holder learns that its data is gone.
    void *p = Z_Malloc(500, PU_CACHE, &cached);
    EXPECT_EQ(cached, p);
    EXPECT_EQ(Z_BlockTag(p), PU_CACHE);
    Z_Free(p);
    EXPECT_EQ(cached, nullptr);
    ExpectSound();
}

TEST_F(Zone, PurgeableBlocksInTheWayAreReclaimed)
{
    int32_t area = FreeArea(levelzone);
    void *owners[4] = {};
    // Rounding adds at most 15 bytes, so the 16 taken off here keep a block with its header under
    // a quarter of the area. All four fit without pushing one another out.
    int32_t piece = area / 4 - Z_HEADERSIZE - 16;
    // The loop variable must be a reference: the zone keeps its address as the owner and later
    // clears the array element through it.
    for (void *&owner : owners)
    {
        Z_LevelMalloc(piece, PU_CACHE, &owner);
        memset(owner, 0x5A, static_cast<size_t>(piece));
    }
    void *big = Z_LevelMalloc(area / 2, PU_STATIC, nullptr);
    ASSERT_NE(big, nullptr);
    int32_t cleared = 0;
    for (void *owner : owners)
    {
        if (owner == nullptr)
        {
            cleared++;
        }
        else
        {
            // A block that survived still holds its data and its tag.
            EXPECT_EQ(static_cast<uint8_t *>(owner)[piece - 1], 0x5A);
            EXPECT_EQ(Z_BlockTag(owner), PU_CACHE);
        }
    }
    // One piece and the small tail come to about a quarter of the area, so a request for half of
    // it cannot be met by reclaiming fewer than two.
    EXPECT_GE(cleared, 2);
    ExpectSound();
}

TEST_F(Zone, PurgeOfLevelTagsFreesBothZonesAndLeavesTheRest)
{
    void *cachedmain = nullptr;
    void *cachedlevel = nullptr;
    uint8_t *keepmain = static_cast<uint8_t *>(Z_Malloc(300, PU_STATIC, nullptr));
    uint8_t *keeplevel = static_cast<uint8_t *>(Z_LevelMalloc(300, PU_STATIC, nullptr));
    memset(keepmain, 1, 300);
    memset(keeplevel, 2, 300);
    for (int32_t tag = PU_LEVEL; tag <= PU_LEVELEND; tag++)
    {
        Z_Malloc(1000, tag, nullptr);
        Z_LevelMalloc(1000, tag, nullptr);
    }
    Z_Malloc(400, PU_CACHE, &cachedmain);
    Z_LevelMalloc(400, PU_CACHE, &cachedlevel);
    // What survives in each zone: 300 bytes rounded to 304, 400 already a multiple of 16, and two
    // headers.
    int32_t keptbytes = 304 + 400 + 2 * Z_HEADERSIZE;

    Z_PurgeTagRange(PU_LEVEL, PU_LEVELEND);

    EXPECT_NE(cachedmain, nullptr);
    EXPECT_NE(cachedlevel, nullptr);
    EXPECT_EQ(keepmain[299], 1);
    EXPECT_EQ(keeplevel[299], 2);
    EXPECT_EQ(Z_UsedMainBytes(), keptbytes);
    EXPECT_EQ(Z_UsedLevelBytes(), keptbytes);
    ExpectSound();
}

TEST_F(Zone, PurgedNeighboursBecomeOneFreeBlock)
{
    // a free hole sits between the two purged blocks, so freeing the first swallows the block
    // the purge would otherwise visit next.
    void *first = Z_LevelMalloc(1000, PU_LEVEL, nullptr);
    void *hole = Z_LevelMalloc(500, PU_STATIC, nullptr);
    void *second = Z_LevelMalloc(700, PU_LEVELSTRUCT, nullptr);
    void *third = Z_LevelMalloc(300, PU_LEVEL, nullptr);
    // This static block stops the merge, so the purged run cannot flow on into the free tail and
    // its size can be checked exactly.
    void *after = Z_LevelMalloc(100, PU_STATIC, nullptr);
    Z_Free(hole);
    (void)second;
    (void)third;

    Z_PurgeTagRange(PU_LEVEL, PU_LEVELEND);

    zoneblock_t *merged = HeaderOf(first);
    EXPECT_EQ(merged->owner, 0u);
    // The four requests round to 1008, 512, 704 and 304, together 2528 bytes, and the three
    // absorbed headers count as free space along with the first.
    EXPECT_EQ(merged->size, 1008 + 512 + 704 + 304 + 4 * Z_HEADERSIZE);
    EXPECT_EQ(merged->next, HeaderOf(after));
    ExpectSound();
}

TEST_F(Zone, SafeGrowKeepsTheDataAndFreesTheOldBlock)
{
    uint8_t *p = static_cast<uint8_t *>(SafeMalloc(100));
    for (int32_t i = 0; i < 100; i++)
    {
        p[i] = static_cast<uint8_t>(i);
    }
    void *grown = p;
    SafeGrow(&grown, 300);
    ASSERT_NE(grown, static_cast<void *>(p));
    const uint8_t *g = static_cast<const uint8_t *>(grown);
    for (int32_t i = 0; i < 100; i++)
    {
        ASSERT_EQ(g[i], i);
    }
    // Only the new block remains: 300 rounds to 304. Had the old one been kept, its 112 bytes and
    // header would show here too.
    EXPECT_EQ(Z_UsedMainBytes(), 304 + Z_HEADERSIZE);

    // The same call also shrinks. Only the first 40 bytes survive, so byte 39 is the last that may
    // be checked.
    SafeGrow(&grown, 40);
    g = static_cast<const uint8_t *>(grown);
    EXPECT_EQ(g[39], 39);
    EXPECT_EQ(Z_UsedMainBytes(), 48 + Z_HEADERSIZE);
    ExpectSound();
}

TEST_F(Zone, FatalErrors)
{
    int32_t area = FreeArea(levelzone);
    // Two halves would fill the area by themselves; the headers on top make the second request
    // fail. The size reported is the rounded one with its header.
    EXPECT_FATAL(
        {
            Z_LevelMalloc(area / 2, PU_STATIC, nullptr);
            Z_LevelMalloc(area / 2, PU_STATIC, nullptr);
        },
        FatalStart("Z_LevelMalloc: failed on allocation of " +
                   std::to_string((area / 2 + 15) / 16 * 16 + Z_HEADERSIZE) + " bytes"));
    // 2147483647 rounds up to 2147483648, and the header adds 48. The sum exceeds int32_t, so the
    // allocator must compute it in a wider type to report it.
    EXPECT_FATAL(Z_Malloc(INT32_MAX, PU_STATIC, nullptr),
                 FatalStart("Z_Malloc: failed on allocation of 2147483696 bytes"));
    EXPECT_FATAL(Z_Malloc(-1, PU_STATIC, nullptr), FatalStart("Z_Malloc: bad allocation size -1"));
    EXPECT_FATAL(Z_Malloc(10, PU_CACHE, nullptr),
                 FatalStart("Z_Malloc: an owner is required for purgable blocks"));
    // The level zone's allocator reports this error under the name Z_Malloc too.
    EXPECT_FATAL(Z_LevelMalloc(10, PU_PURGELEVEL, nullptr),
                 FatalStart("Z_Malloc: an owner is required for purgable blocks"));
    EXPECT_FATAL(
        {
            void *p = Z_Malloc(10, PU_STATIC, nullptr);
            Z_Free(p);
            Z_Free(p);
        },
        FatalStart("Z_Free: freed a freed pointer"));
    EXPECT_FATAL(Z_RetagBlock(Z_Malloc(10, PU_STATIC, nullptr), PU_CACHE),
                 FatalStart("Z_RetagBlock: an owner is required for purgable blocks"));
    // The pointer lies 48 bytes into the array, so a header read just before it would still stay
    // within the array.
    EXPECT_FATAL(
        {
            static uint8_t outside[64];
            Z_Free(outside + 48);
        },
        FatalStart("Z_Free: pointer outside the zones"));
    EXPECT_FATAL(SafeFree(nullptr), FatalStart("SafeFree : Tried to free a freed pointer"));
    EXPECT_FATAL(
        {
            Z_ReleaseZones();
            SafeMalloc(10);
        },
        FatalStart("Called SafeMalloc without starting zone memory"));
    EXPECT_FATAL(
        {
            Z_ReleaseZones();
            SafeLevelMalloc(10);
        },
        FatalStart("Called SafeLevelMalloc without starting zone memory"));
}

namespace
{
// The test's own record of one block. The size is the one requested, before rounding, and level
// doubles as an index into the per-zone arrays: 0 for main, 1 for level.
struct liveblock_t
{
    uint8_t *data;
    int32_t size;
    int32_t tag;
    bool level;
    int32_t ownerslot; // -1: no owner
    uint8_t fill;
};

constexpr int32_t OWNERSLOTS = 96;

struct stress_t
{
    // The fixed seed repeats the same steps on every run, so a failing step number can be
    // reproduced.
    std::mt19937 random{20240607};
    std::vector<liveblock_t> live;
    // The zones hold the addresses of these elements, so the struct must not be copied or moved
    // while blocks are live.
    void *owners[OWNERSLOTS] = {};
    // Kept apart from the pointers because a reclaimed block's owner is already null before
    // Reconcile has dropped its record. Until then the slot must not be handed out again.
    bool slotused[OWNERSLOTS] = {};
    int32_t reclaimed = 0;
    int32_t fixedbytes[2] = {}; // bytes of blocks that are not purgeable, per zone

    int32_t Pick(int32_t n)
    {
        // Needs n above zero. A plain remainder gives the same values with every standard library,
        // which a distribution class would not promise.
        return static_cast<int32_t>(random() % static_cast<uint32_t>(n));
    }

    // Random probing may miss a free slot and return -1 even though one exists, so the caller must
    // be ready for that.
    int32_t FreeSlot()
    {
        for (int32_t tries = 0; tries < OWNERSLOTS; tries++)
        {
            int32_t slot = Pick(OWNERSLOTS);
            if (!slotused[slot])
            {
                return slot;
            }
        }
        return -1;
    }

    // The most a block can take: rounded size, header and an unsplit remainder of up to 64. For 17
    // bytes that is 32 + Z_HEADERSIZE + 64.
    static int32_t Cost(int32_t size)
    {
        return (size + 15) / 16 * 16 + Z_HEADERSIZE + 64;
    }

    // Call it only after the zone has let the block go, since the owner must be null by then. The
    // tag must still be the one its bytes were counted under.
    void Forget(size_t i)
    {
        liveblock_t &b = live[i];
        if (b.ownerslot >= 0)
        {
            EXPECT_EQ(owners[b.ownerslot], nullptr) << "owner left set";
            slotused[b.ownerslot] = false;
        }
        if (b.tag < PU_PURGELEVEL)
        {
            fixedbytes[b.level] -= Cost(b.size);
        }
        // The last record moves into the gap, so indexes change. Loops that call this run from the
        // end, where the moved record has already been visited.
        live[i] = live.back();
        live.pop_back();
    }

    void Allocate()
    {
        static const int32_t tags[] = {PU_STATIC,   PU_LEVEL, PU_LEVELSTRUCT,
                                       PU_LEVELEND, PU_CACHE, PU_PURGELEVEL,
                                       120,         PU_CACHE};
        liveblock_t b;
        b.level = Pick(2) == 1;
        b.size = Pick(b.level ? 3000 : 30000);
        b.tag = tags[Pick(8)];
        b.ownerslot = -1;
        b.fill = static_cast<uint8_t>(1 + Pick(255));
        bool purgeable = b.tag >= PU_PURGELEVEL;
        // Purgeable blocks must have an owner; of the others, about one in four gets one, which
        // later makes it eligible for Retag.
        if (purgeable || Pick(4) == 0)
        {
            b.ownerslot = FreeSlot();
        }
        if (purgeable && b.ownerslot < 0)
        {
            b.tag = PU_STATIC;
            purgeable = false;
        }
        int32_t limit = (b.level ? levelzone->size : mainzone->size) / 2;
        // Purgeable blocks are left out of the sum because the zone can reclaim them. Returning
        // here leaks no slot, as it is marked used only after the allocation.
        if (!purgeable && fixedbytes[b.level] + Cost(b.size) > limit)
        {
            return; // keep room, so the run never fails for want of memory
        }
        void *owner = b.ownerslot >= 0 ? &owners[b.ownerslot] : nullptr;
        void *p = b.level ? Z_LevelMalloc(b.size, b.tag, owner) : Z_Malloc(b.size, b.tag, owner);
        b.data = static_cast<uint8_t *>(p);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % Z_ALIGNMENT, 0u);
        if (b.ownerslot >= 0)
        {
            ASSERT_EQ(owners[b.ownerslot], p);
            slotused[b.ownerslot] = true;
        }
        memset(b.data, b.fill, static_cast<size_t>(b.size));
        if (!purgeable)
        {
            fixedbytes[b.level] += Cost(b.size);
        }
        live.push_back(b);
    }

    void FreeOne()
    {
        if (live.empty())
        {
            return;
        }
        size_t i = static_cast<size_t>(Pick(static_cast<int32_t>(live.size())));
        // Reconcile has run since the last allocation, so no record here names a reclaimed block.
        // Freeing comes before Forget, which expects the owner cleared.
        Z_Free(live[i].data);
        Forget(i);
    }

    void Purge()
    {
        // One purge in three takes the purgeable tags, up to 120, the highest Allocate names; the
        // rest take the level tags.
        int32_t low = Pick(3) == 0 ? PU_PURGELEVEL : PU_LEVEL;
        int32_t high = low == PU_LEVEL ? PU_LEVELEND : 120;
        Z_PurgeTagRange(low, high);
        for (size_t i = live.size(); i-- > 0;)
        {
            if (live[i].tag >= low && live[i].tag <= high)
            {
                Forget(i);
            }
        }
    }

    // A sound that starts playing keeps its lump; one that stops lets it go again.
    void Retag()
    {
        if (live.empty())
        {
            return;
        }
        liveblock_t &b = live[static_cast<size_t>(Pick(static_cast<int32_t>(live.size())))];
        // Without an owner a block may not become purgeable, so it is left as it is.
        if (b.ownerslot < 0)
        {
            return;
        }
        int32_t tag = b.tag >= PU_PURGELEVEL ? PU_STATIC : PU_CACHE;
        // Turning static makes the block count against the same half-zone limit that Allocate
        // keeps.
        if (tag == PU_STATIC &&
            fixedbytes[b.level] + Cost(b.size) > (b.level ? levelzone->size : mainzone->size) / 2)
        {
            return;
        }
        Z_RetagBlock(b.data, tag);
        fixedbytes[b.level] += tag == PU_STATIC ? Cost(b.size) : -Cost(b.size);
        b.tag = tag;
    }

    // Drops the purgeable blocks the zone reclaimed (their owners were cleared) and checks that
    // everything else is still there, whole.
    void Reconcile(bool fullcheck)
    {
        for (size_t i = live.size(); i-- > 0;)
        {
            liveblock_t &b = live[i];
            if (b.ownerslot >= 0 && owners[b.ownerslot] == nullptr)
            {
                ASSERT_GE(b.tag, PU_PURGELEVEL) << "a block that is not purgeable was reclaimed";
                reclaimed++;
                Forget(i);
                // Forget has overwritten or removed this record, so b must not be used any
                // further.
                continue;
            }
            if (b.ownerslot >= 0)
            {
                ASSERT_EQ(owners[b.ownerslot], b.data);
            }
            ASSERT_EQ(Z_BlockTag(b.data), b.tag);
            // A size of 0 is possible and has no first or last byte to read.
            if (b.size > 0)
            {
                ASSERT_EQ(b.data[0], b.fill);
                ASSERT_EQ(b.data[b.size - 1], b.fill);
            }
            if (fullcheck)
            {
                for (int32_t j = 0; j < b.size; j++)
                {
                    ASSERT_EQ(b.data[j], b.fill) << "block overwritten";
                }
            }
        }
    }

    // Valid only after Reconcile, since reclaimed blocks no longer count as used. A 17-byte block
    // must account for 32 to 96 bytes besides its header.
    void CheckUsedBytes()
    {
        int64_t least[2] = {};
        int64_t count[2] = {};
        for (const liveblock_t &b : live)
        {
            least[b.level] += (b.size + 15) / 16 * 16 + Z_HEADERSIZE;
            count[b.level]++;
        }
        // Each block may carry up to 64 bytes that were too few to split off.
        EXPECT_GE(Z_UsedMainBytes(), least[0]);
        EXPECT_LE(Z_UsedMainBytes(), least[0] + 64 * count[0]);
        EXPECT_GE(Z_UsedLevelBytes(), least[1]);
        EXPECT_LE(Z_UsedLevelBytes(), least[1] + 64 * count[1]);
    }
};
} // namespace

TEST_F(Zone, CommandRingsGrowTheLevelZoneAtTheMainZonesCost)
{
    Z_ReleaseZones();
    levelzonesize = 250000;
    // These 30720 bytes raise the level zone to 280720 and leave the main zone 8669280.
    commandringbytes = 3 * 256 * 40;
    Z_StartZones(50000, 1000000);
    // Cleared at once, or the zones started for later tests would grow as well.
    commandringbytes = 0;
    EXPECT_EQ(levelzonesize, 250000 + 3 * 256 * 40);
    EXPECT_EQ(levelzone->size, levelzonesize);
    EXPECT_EQ(mainzone->size, 9000000 - 50000 - levelzonesize);
    ExpectSound();
}

TEST_F(Zone, StressRunKeepsBothZonesSound)
{
    // Small zones, so that purgeable blocks are often in the way.
    Z_ReleaseZones();
    levelzonesize = 60000;
    Z_StartZones(8000000, 0);
    // 9000000 - 8000000 - 60000 leaves 940000.
    ASSERT_EQ(mainzone->size, 940000);
    stress_t s;
    for (int32_t step = 0; step < 6000; step++)
    {
        // Of 100 draws, 55 allocate, 30 free, 3 purge and 12 retag, so the zones tend to fill up.
        int32_t op = s.Pick(100);
        if (op < 55)
        {
            s.Allocate();
        }
        else if (op < 85)
        {
            s.FreeOne();
        }
        else if (op < 88)
        {
            s.Purge();
        }
        else
        {
            s.Retag();
        }
        const char *main = Z_CheckZone(mainzone);
        const char *level = Z_CheckZone(levelzone);
        ASSERT_EQ(main, nullptr) << "main zone after step " << step << ": " << main;
        ASSERT_EQ(level, nullptr) << "level zone after step " << step << ": " << level;
        s.Reconcile(step % 500 == 0);
        // An ASSERT inside a helper only returns from that helper, so the run has to be stopped
        // here.
        ASSERT_FALSE(HasFatalFailure()) << "step " << step;
        s.CheckUsedBytes();
    }
    // Guards against a run that passes without having exercised reclaiming.
    EXPECT_GT(s.reclaimed, 100) << "the run should make the zones reclaim purgeable blocks";
    while (!s.live.empty())
    {
        s.FreeOne();
    }
    EXPECT_EQ(Z_UsedMainBytes(), 0);
    EXPECT_EQ(Z_UsedLevelBytes(), 0);
    ExpectSound();
}
