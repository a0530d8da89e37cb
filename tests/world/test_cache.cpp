// The pre-cache list: what it holds, the order it loads in and the lights of its bars.
#include <cstring>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "level_fixture.h"
#include "play/kv_playr.h"
#include "world/kv_cache.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

namespace
{
// Drives the pre-cache list through its whole life and checks the entries, their order and what
// ends up loaded. BeginPreCache opens an empty list, the add calls and the class, static and
// player routines fill it, SortPreCacheList orders it, and RunPreCache loads it and leaves it
// closed, as EndPreCache does without loading. The list, its count and the mode switches are
// globals, so tests put back what they change, and the sample data test sets the count to zero to
// start afresh inside an open list.
struct CacheTest : LevelTest
{
    void SetUp() override
    {
        LevelTest::SetUp();
        smallfontdata = nullptr; // a font cached from another test's archive
        // Lump numbers belong to the open archive, so a test that opens another one has to look
        // these bounds up again.
        firstshapelump = W_GetNumForName("SHAPSTRT");
        lastshapelump = W_GetNumForName("SHAPSTOP");
    }
    void TearDown() override
    {
        // Also runs after tests that have already closed the list, so closing twice has to work.
        EndPreCache();
        // The arguments may point at an array local to the test body, which is gone by now.
        commandargcount = 0;
        commandargs = nullptr;
        LevelTest::TearDown();
    }
    static std::vector<int32_t> ListedLumps()
    {
        std::vector<int32_t> lumps;
        for (int32_t i = 0; i < precachecount; i++)
        {
            lumps.push_back(precachelist[i].lump);
        }
        return lumps;
    }
};
} // namespace

TEST_F(CacheTest, EntriesAreListedOnceAndEmptyLumpsNotAtAll)
{
    int32_t lump = W_GetNumForName("PEDESTA");
    EXPECT_EQ(AddPreCacheLump(lump, 154), 0) << "the list is closed";
    BeginPreCache();
    EXPECT_EQ(precachecount, 0);
    EXPECT_EQ(AddPreCacheLump(W_GetNumForName("SHAPSTRT"), 154), 0) << "a marker has no data";
    EXPECT_EQ(precachecount, 0);
    EXPECT_EQ(AddPreCacheLump(lump, 154), 1);
    // A new entry returns the count after adding, but a lump already listed returns its index, so
    // the second entry gives 2 here and 1 when repeated. Zero can therefore mean a closed list, an
    // empty lump or the first entry.
    EXPECT_EQ(AddPreCacheLump(lump + 1, 120), 2);
    EXPECT_EQ(AddPreCacheLump(lump, 200), 0) << "a listed lump gives its entry";
    EXPECT_EQ(AddPreCacheLump(lump + 1, 200), 1);
    ASSERT_EQ(precachecount, 2);
    EXPECT_EQ(precachelist[0].tag, 154) << "the first tag stays";

    // A range adds what is not listed yet, with the range tag, and skips empty lumps.
    AddPreCacheRange(lump - 1, lump + 2);
    // Both ends of the range count. The two lumps already listed keep their places and tags, so
    // the new ones land at indices 2 and 3.
    EXPECT_EQ(ListedLumps(), (std::vector<int32_t>{lump, lump + 1, lump - 1, lump + 2}));
    EXPECT_EQ(precachelist[2].tag, PRECACHE_RANGETAG);
    int32_t before = precachecount;
    AddPreCacheRange(firstshapelump, firstshapelump);
    EXPECT_EQ(precachecount, before);
    EndPreCache();
    EXPECT_EQ(precachelist, nullptr);
    EXPECT_EQ(precaching, 0);
}

TEST_F(CacheTest, TheListHoldsAtMost3499Entries)
{
    OpenTestArchive(dir, TestArchiveLumps(3600));
    firstshapelump = W_GetNumForName("SHAPSTRT");
    BeginPreCache();
    // Lumps 0 to 3498 fill the list exactly; lump 3499 is the first that is one too many, added
    // alone or by a range.
    for (int32_t i = 0; i < 3499; i++)
    {
        AddPreCacheLump(i, 152);
    }
    EXPECT_EQ(precachecount, 3499);
    EXPECT_FATAL(AddPreCacheLump(3499, 152), "^MaxPreCache reached");
    EXPECT_FATAL(AddPreCacheRange(3499, 3500), "^MaxPreCache reached");
}

TEST_F(CacheTest, TheListIsLoadedInLumpOrderOrByTagInLowMemory)
{
    BeginPreCache();
    int32_t base = W_GetNumForName("PEDESTA");
    // Pairs of lump and tag, shuffled so that neither sort order matches the order of adding. Two
    // entries share tag 152, and the checks below leave their order open.
    const int32_t order[5][2] = {
        {base + 4, 152}, {base, 130}, {base + 2, 121}, {base + 1, 152}, {base + 3, 140}};
    for (const auto &entry : order)
    {
        AddPreCacheLump(entry[0], entry[1]);
    }
    SortPreCacheList();
    EXPECT_EQ(ListedLumps(), (std::vector<int32_t>{base, base + 1, base + 2, base + 3, base + 4}));
    lowmemorymode = 1;
    SortPreCacheList();
    // Reset before the checks, since the mode would change the sort order for later tests.
    lowmemorymode = 0;
    std::vector<int32_t> tags;
    for (int32_t i = 0; i < precachecount; i++)
    {
        tags.push_back(precachelist[i].tag);
    }
    EXPECT_EQ(tags[0], 121);
    EXPECT_EQ(tags[1], 130);
    EXPECT_EQ(tags[2], 140);
    EXPECT_EQ(tags[4], 152);
}

TEST_F(CacheTest, RunningTheListLoadsEveryEntryAndLogsTheLevelSize)
{
    const char *args[] = {"korv", "LEVELSIZE", nullptr};
    commandargs = const_cast<char **>(args);
    commandargcount = 2;
    BeginPreCache();
    int32_t pedestal = W_GetNumForName("PEDESTA");
    AddPreCacheLump(pedestal, 154);
    RunPreCache();
    EXPECT_EQ(precaching, 0);
    EXPECT_EQ(precachelist, nullptr);
    EXPECT_NE(lumpcache[pedestal], nullptr);
    // What every level needs comes along.
    for (const char *name : {"BULLETHO", "ALTBHO", "EXPLOS1", "GREXP25", "GUTS12", "BJMISS16"})
    {
        EXPECT_NE(lumpcache[W_GetNumForName(name)], nullptr) << name;
    }
    // The log has to be closed before it is read back, so that all its text is in the file.
    CloseLogFiles();
    std::string log = ReadTextFile(dir.File("mapinfo.txt"));
    // Searching backwards from position 0 can match only at the very start, which leaves the size
    // itself free.
    EXPECT_EQ(log.rfind("Map Number 0\nsizeoflevel=", 0), 0u) << log;
}

TEST_F(CacheTest, EveryNameThePreCacheLooksUpIsInTheSampleData)
{
    const char *files[] = {KORV_DATA_DIR "/ashfall.wad", nullptr};
    W_InitFiles(files);
    firstshapelump = W_GetNumForName("SHAPSTRT");
    lastshapelump = W_GetNumForName("SHAPSTOP");
    BeginPreCache();
    actor_t look = {};
    newactor = &look;
    for (int32_t alternate = 0; alternate <= 1; alternate++)
    {
        look.shapedelta = static_cast<int16_t>(alternate * 100);
        for (int32_t obclass = 0; obclass <= diskobj; obclass++)
        {
            for (int32_t variant = -1; variant <= 3; variant++)
            {
                // Without this, lumps listed for an earlier class would count as duplicates and
                // add nothing, and the check below would fail for a class that shares its frames.
                precachecount = 0;
                CacheActorClass(obclass, variant);
                // Every class with frames adds them: a range named backwards would add none.
                bool sounds = obclass == gasgrate;
                bool frames =
                    (obclass >= lowguard && obclass <= spring && !sounds) || obclass == wallfire;
                if (frames)
                {
                    EXPECT_GT(precachecount, 0) << obclass << " variant " << variant;
                }
            }
        }
    }
    // The actor is a local of this test, so the global must not keep pointing at it.
    newactor = nullptr;
    for (int32_t violence = 0; violence <= 3; violence++)
    {
        for (int32_t low = 0; low <= 1; low++)
        {
            precachecount = 0;
            gamestate.violence = violence;
            lowmemorymode = low;
            CacheCommonShapes();
            EXPECT_GT(precachecount, 0);
        }
    }
    lowmemorymode = 0;
    for (int32_t kind = 0; kind < NUMSTATICKINDS; kind++)
    {
        static_t s = {};
        s.itemnumber = kind;
        // The extra flags are forced on for every kind, so the names looked up for rotating and
        // breaking statics are tried even where the table does not set them.
        s.flags = statictypes[kind].flags | SF_ROTATING | SF_WOODBREAK | SF_METALBREAK;
        precachecount = 0;
        CacheStaticShapes(&s);
        EXPECT_GT(precachecount, 8) << kind;
    }
    numplayers = 5;
    for (int32_t p = 0; p < 5; p++)
    {
        playerstates[p].character = static_cast<uint8_t>(p);
    }
    precachecount = 0;
    CacheOtherPlayers();
    // Player 0 is left out, which gives 4 * 86 = 344 entries. The first is 86 lumps past HLVSHO11
    // because character 0's set is skipped.
    EXPECT_EQ(precachecount, 4 * 86) << "the four other characters' sets";
    EXPECT_EQ(precachelist[0].lump, W_GetNumForName("HLVSHO11") + 86);
    for (int32_t character = 0; character < 5; character++)
    {
        playerstates[0].character = static_cast<uint8_t>(character);
        precachecount = 0;
        CacheLocalPistolFrames();
        EXPECT_EQ(precachecount, 9) << character;
    }
    numplayers = 1;
}

TEST(LoadingLights, TheBarsFillToTheirLastLight)
{
    EXPECT_EQ(LoadingLightIndex(0, 100), 0);
    // The light is value * 57 / total, rounded down and held at 56: 50 of 100 gives 28.5, so 28,
    // while 100 of 100 would give 57. A total of zero gives light 0.
    EXPECT_EQ(LoadingLightIndex(50, 100), 28);
    EXPECT_EQ(LoadingLightIndex(99, 100), 56);
    EXPECT_EQ(LoadingLightIndex(100, 100), 56);
    EXPECT_EQ(LoadingLightIndex(5, 0), 0);
    // Zone sizes times 57 pass 32 bits.
    EXPECT_EQ(LoadingLightIndex(3000000000LL, 4000000000LL), 42);
}
