// Saved games: the file byte for byte, a level saved in motion and loaded again, and files that
// are short, damaged, foreign or crafted refused without touching the running game.
#include "frontend/kv_savegame.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_actsave.h"
#include "actors/kv_damage.h"
#include "actors/kv_enemy.h"
#include "actors/kv_states.h"
#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_launch.h"
#include "core/kv_rand.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_menu.h"
#include "kv_fakeclock.h"
#include "kv_gamerun.h"
#include "kv_testarchive.h"
#include "kv_testlevel.h"
#include "kv_testreset.h"
#include "kv_testsupport.h"
#include "kv_viewscene.h"
#include "play/kv_items.h"
#include "play/kv_playr.h"
#include "view/kv_hud.h"
#include "view/kv_shade.h"
#include "view/kv_sprite.h"
#include "view/kv_viewtab.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_mapfile.h"
#include "world/kv_mwall.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

namespace
{
// Grid column c, row r is tile (1 + c, 2 + r). Area 1 above, area 2 below the panes; the door
// T opens from the floor plate t at (14, 6); the lamp L burns on the switch S at (11, 2); the
// push wall W slides east; the lift runs between car a (area 4) and car b (area 5).
const char *const legend = ",  wall 109\n"
                           "D  wall 90\n"
                           "T  wall 90 info 0x0E06\n"
                           "t  wall 109 sprite 68\n"
                           "W  wall 1 sprite 72\n"
                           "G  wall 158\n"
                           "B  wall 162\n"
                           "S  wall 76\n"
                           "L  wall 108 sprite 28 info 0x0B02\n"
                           "c  wall 108 sprite 57\n"
                           "g  wall 108 sprite 108\n"
                           "a  wall 111 sprite 90\n"
                           "b  wall 112 sprite 90\n"
                           "E  wall 100\n";
// A tile is found by adding 1 to the column and 2 to the row: the guard g in column 5 of row 1 is
// at (6, 3), the door D at (12, 5) and the push wall W at (12, 4). The tests below name these
// tiles as plain numbers, so a row or column put in here means changing them too. The info words
// of the legend pack such a tile as two bytes: 0x0E06 is (14, 6).
const char *const grid = "##########S#####\n"
                         "#P...g....L....#\n"
                         "#..c.......W...#\n"
                         "#GGG#B##T##D####\n"
                         "#,,,,,,,,,,,,t,#\n"
                         "#aE,,,,,,,,,,Eb#\n"
                         "################\n";

// Counts the calls of AnswerConfirm since SetUp, so that a test can tell whether a load asked
// about a wrong checksum.
int32_t confirmations = 0;
// What AnswerConfirm returns: 0 refuses a file with a wrong checksum, 1 goes on with it. SetUp
// puts it back to 0, so a test that wants the parser to see a damaged file must set it.
int32_t confirmanswer = 0;

// Stands in for the menu's dialog through savedgameconfirm, so that a load can be answered without
// a player at the keys.
int32_t AnswerConfirm(const char *, int32_t)
{
    confirmations++;
    return confirmanswer;
}

// The CRC-16/ARC of the tests, written from its definition (reflected 0xA001, start 0).
uint16_t Crc16(const uint8_t *data, size_t n)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < n; i++)
    {
        // The byte goes into the low end because this CRC is the reflected one: bits are taken
        // from the lowest up.
        crc ^= data[i];
        for (int bit = 0; bit < 8; bit++)
        {
            // The bit shifted out decides on the polynomial: from 0x0002 one step gives 0x0001,
            // and the next, which drops a set bit, gives 0xA001.
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : (crc >> 1);
        }
    }
    return crc;
}

// Takes four bytes, lowest first, and checks no bounds: at + 3 must lie inside the vector.
uint32_t LE32(const std::vector<uint8_t> &bytes, size_t at)
{
    // The top byte is made unsigned before its shift, since a byte of 0x80 or more would otherwise
    // be shifted into the sign of an int.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// The writing side of LE32, in place: the four bytes must exist already. Negative fields are given
// as their unsigned form, so 0xFFFFFFF7 stores -9.
void PutLE32(std::vector<uint8_t> *bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
    {
        (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// A new trailer for a changed file, so that it passes the CRC and meets the parser.
void Reseal(std::vector<uint8_t> *bytes)
{
    // A file shorter than the trailer has no room for one and stays as it is; without the test,
    // size() - 4 would wrap round to a huge offset.
    if (bytes->size() >= 4)
    {
        // The CRC covers the file up to the trailer. It has 16 bits but is stored in four bytes,
        // so the upper two are written as zeros.
        PutLE32(bytes, bytes->size() - 4, Crc16(bytes->data(), bytes->size() - 4));
    }
}

// The blocks of a file as the test reads them: tag, offset of the contents and their size.
struct parsedblock_t
{
    std::string tag;
    // Points behind the tag and, for a block that carries its size, behind that field too. So
    // offset - 4 is the size field of such a block, which the damage cases rely on; for GAMESTATE,
    // PLAYERSTATES, MAPSEEN and MISC the same place lies in the tag.
    size_t offset;
    size_t size;
};

// Takes the container apart by the layout alone, failing the test where it differs.
std::vector<parsedblock_t> ParseContainer(const std::vector<uint8_t> &bytes, int32_t players)
{
    std::vector<parsedblock_t> blocks;
    // The blocks begin behind the four bytes of the magic word and the header.
    size_t at = 4 + SAVEHEADERBYTES;
    // Matches a tag at the current place and steps over it. Tags are stored without a terminator,
    // hence strlen. On a mismatch the test is marked as failed and the caller returns the blocks
    // found so far, so the callers that check for 13 blocks stop there.
    auto tag = [&](const char *name) -> bool
    {
        size_t n = strlen(name);
        if (at + n > bytes.size() || memcmp(bytes.data() + at, name, n) != 0)
        {
            ADD_FAILURE() << "no " << name << " at " << at;
            return false;
        }
        at += n;
        return true;
    };
    for (const char *name :
         {"DOOR", "ELEVATORS", "PWALL", "MWALL", "SWITCH", "STATIC", "ACTOR", "TOUCH"})
    {
        if (!tag(name))
        {
            return blocks;
        }
        // These eight blocks follow their tag with a four-byte size that counts the contents
        // alone, so the next tag is 4 + size bytes further on.
        size_t size = LE32(bytes, at);
        blocks.push_back({name, at + 4, size});
        at += 4 + size;
    }
    // These three blocks store no size, so a reader has to know it. A record that grows in the
    // game has to be changed here as well, or the search for the next tag starts at the wrong
    // byte.
    const struct
    {
        const char *name;
        size_t size;
    } fixed[] = {{"GAMESTATE", 272}, {"PLAYERSTATES", 216u * players}, {"MAPSEEN", 16384}};
    for (const auto &f : fixed)
    {
        if (!tag(f.name))
        {
            return blocks;
        }
        blocks.push_back({f.name, at, f.size});
        at += f.size;
    }
    if (!tag("SONG"))
    {
        return blocks;
    }
    // The song block carries its size again, unlike the three before it and the one behind it.
    blocks.push_back({"SONG", at + 4, LE32(bytes, at)});
    at += 4 + LE32(bytes, at);
    if (!tag("MISC"))
    {
        return blocks;
    }
    blocks.push_back({"MISC", at, 36});
    at += 36;
    // Only the four bytes of the trailer may be left: 8 sized blocks, 3 fixed ones, SONG and MISC
    // make the 13 blocks that the tests expect.
    EXPECT_EQ(at + 4, bytes.size()) << "the trailer ends the file";
    return blocks;
}

std::vector<uint8_t> ReadBytes(const std::string &path)
{
    // A file that cannot be opened gives an empty vector rather than a failure, so a test that
    // needs contents has to check the size or compare.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    // Truncating matters where a slot is written again with a shorter file: no tail of the earlier
    // one may stay behind. The stream closes as the function returns, so the file is complete for
    // the load that follows.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::string SlotFile(int32_t slot)
{
    char path[KV_MAXPATH];
    SavedGameName(slot, path, sizeof(path));
    return path;
}

// What a refused load must leave as it was: the world, the level and its file.
struct runninggame_t
{
    // One digest stands for the state of the world; the counts beside it are compared on their own
    // as well.
    uint64_t world;
    int32_t level, episode, doors, walls, statics, actors, clock;
    filechoice_t levelfile;
    bool operator==(const runninggame_t &o) const
    {
        // The level file is compared as raw bytes, so leftovers behind the terminator of a name
        // count as a difference too. For a refused load that is wanted: it should not have written
        // there at all.
        return world == o.world && level == o.level && episode == o.episode && doors == o.doors &&
               walls == o.walls && statics == o.statics && actors == o.actors && clock == o.clock &&
               memcmp(&levelfile, &o.levelfile, sizeof(levelfile)) == 0;
    }
};

runninggame_t RunningGame()
{
    // The values fill the members by position, so their order here must follow the declaration.
    // The clock is among them: a load that moves it on and refuses the file afterwards would show
    // up as a difference.
    return {WorldStateDigest(), gamestate.level, gamestate.episode, doornum,      pwallnum,
            staticcount,        actorcount,      ReadGameClock(),   gamelevelfile};
}

// The objects of the world that move, after a tic: doors, push walls, the lift, masked walls,
// statics and the actors with their links.
uint64_t MovingThingsDigest()
{
    uint64_t d = WorldStateDigest();
    // Mixes by exclusive or and a multiplication by the 64-bit FNV prime, so the order of the
    // values counts: two doors that have swapped their positions give another digest.
    auto add = [&d](int64_t v) { d = (d ^ static_cast<uint64_t>(v)) * 0x100000001b3ull; };
    for (int32_t i = 0; i < doornum; i++)
    {
        add(doors[i]->position);
        add(doors[i]->action);
    }
    for (int32_t i = 0; i < pwallnum; i++)
    {
        add(pushwalls[i]->x);
        add(pushwalls[i]->y);
        add(pushwalls[i]->state);
    }
    for (int32_t i = 0; i < elevatorcount; i++)
    {
        add(elevators[i].state);
        add(elevators[i].ticcount);
    }
    for (int32_t i = 0; i < maskednum; i++)
    {
        add(maskedwalls[i]->flags);
    }
    // Walks the list in its own order, so statics that come back from a file in a different order
    // change the digest even when each of them is right.
    for (const static_t *s = staticlisthead; s != nullptr; s = s->statnext)
    {
        add(s->flags);
        add(s->shapenum);
    }
    for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        add(a->hitpoints);
        add(a->ticcount);
        // The address of a linked object may differ after a load, so what goes in is whether there
        // is a link, and likewise a target, not which object it is.
        add(a->link != nullptr);
        add(a->target != nullptr);
    }
    return d;
}

// Finds a state by what it runs instead of by a fixed number, so that the missile in SetInMotion
// keeps flying when the table of states is reordered. Gives the first match, or null when there is
// none.
const state_t *FlightState()
{
    for (const state_t &s : states)
    {
        if (s.think == TH_FlyProjectile)
        {
            return &s;
        }
    }
    return nullptr;
}

// Runs a test in a temporary directory of its own, on a fake clock and with reset globals. Slot
// files are named relative to the current directory, so tests can use the same slot numbers
// without meeting each other's files. Build() must come before SetInMotion() and before a save, as
// both need a level.
struct SaveGameTest : ::testing::Test
{
    TempDir dir;
    // The directory the process was started in, for the way back in TearDown.
    char here[4096] = {};
    savegameheader_t header = {};

    void SetUp() override
    {
        StartViewSceneData();
        // With a clock that starts at a set value, saved times can be compared exactly.
        StartFakeClock(1000);
        DefaultMainSettings();
        ResetGameGlobals();
        // The old directory has to be taken down before the change, as TearDown returns to it.
        ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        confirmations = 0;
        confirmanswer = 0;
        // Without this a file with a wrong checksum would open the real confirmation dialog in the
        // middle of a test.
        savedgameconfirm = AnswerConfirm;
        UL_CopyString(header.description, "In the hall");
        header.version = SAVEGAMEVERSION;
        for (int32_t i = 0; i < THUMBNAILBYTES; i++)
        {
            // A pattern in which neighbouring bytes differ: index 37 gives 259, which is stored as
            // 3. It repeats after 256 bytes, so a picture written or read a few bytes off does not
            // compare equal.
            header.thumbnail[i] = static_cast<uint8_t>(i * 7);
        }
    }
    void TearDown() override
    {
        savedgameconfirm = CP_ConfirmDialog;
        // Members are destroyed after TearDown, so the process has left the temporary directory
        // before `dir` goes.
        EXPECT_EQ(chdir(here), 0);
        StopFakeClock();
        ResetGameGlobals();
    }

    // Builds the level of the grid and makes the header agree with the running game, as the layout
    // test expects episode and level in the file.
    void Build()
    {
        BuildTestLevel(CompileTestMap(MapText(legend, grid)));
        ASSERT_EQ(RunState, RUN_PLAYING);
        ASSERT_NE(localplayer, nullptr);
        // Set after the build so that game and header are sure to name the same episode.
        gamestate.episode = 1;
        header.episode = 1;
        header.level = static_cast<uint8_t>(gamestate.level);
    }

    // One world tic in the order of the game's tic loop.
    static void WorldTic()
    {
        RunDoors();
        RunElevators();
        RunPushWalls();
        StepLightEffects();
        RunTouchplates();
        RunItemRespawns();
        TickActiveActors();
        gamestate.leveltime++;
        // Cleared after the actors have run, so a noise made during the tic lasts until its end
        // but does not reach the next one. A replay that left this out would part from the game it
        // is compared with.
        actorvars->weaponnoise = 0;
    }
    static void Tics(int32_t n)
    {
        for (int32_t i = 0; i < n; i++)
        {
            WorldTic();
        }
    }

    // A free-moving actor in the list of all actors and the active list, as the spawners
    // leave one.
    static actor_t *Mover(int32_t obclass, int32_t tilex, int32_t tiley, const state_t *state)
    {
        // Puts an actor together by hand where the game would use a spawner. The tile must lie in
        // the map, since its area is looked up, and `state` must not be null.
        actor_t *a = GetNewActor();
        a->which = WHICH_ACTOR;
        a->obclass = obclass;
        a->tilex = static_cast<uint8_t>(tilex);
        a->tiley = static_cast<uint8_t>(tiley);
        // The middle of the tile in 16.16 fixed point: tile 8 becomes 0x80000 + 0x8000 = 0x88000.
        // The drawn position starts equal to the real one.
        a->x = a->drawx = (tilex << 16) + 0x8000;
        a->y = a->drawy = (tiley << 16) + 0x8000;
        a->areanumber = static_cast<uint8_t>(AreaAtTile(tilex, tiley));
        a->flags = FL_ACTIVE | FL_NOTINMAP | FL_BRIGHT;
        SetActorState(a, state);
        AddToActiveList(a);
        // Inert actors such as the explosion stay out of the area lists, so a saved game has
        // actors of both sorts to bring back.
        if (obclass != inerttype)
        {
            AddToAreaList(a);
        }
        return a;
    }

    // Everything in motion: an opening door, a sliding push wall, a lift on its way, a broken
    // screen, a lamp switched on, a fired floor plate, a guard after the player, a missile of
    // his in flight, and an explosion that names the coin it broke out of.
    int32_t pushwall = -1;
    // Puts the level into a state in which many records hold something other than their starting
    // values, so that a field lost in the file shows up after loading. Works on the tiles of the
    // grid and stops the test when one of them is not what it expects.
    void SetInMotion()
    {
        // The door D of the grid; the door T stays untouched here and gets its opening from the
        // floor plate below.
        OpenDoor(FindDoor(12, 5));
        pushwall = FindPushWall(12, 4);
        ASSERT_GE(pushwall, 0);
        UsePushWall(pushwall, 0, 0);
        ASSERT_EQ(elevatorcount, 1);
        // Asking at the door of the far end sends the car on a trip, which the first test then
        // finds under way.
        UseElevatorDoor(elevators[0].door2);
        // The pane B. The low bits of the tile's entry are the index of its masked wall; the rest
        // are flags that have to be masked off.
        BreakMaskedWall(tilegrid[6][5] & TILE_INDEXMASK);
        // The map of plates stores numbers from 1, while touchtriggered counts from 0, hence the
        // subtraction. The first is the switch at (11, 2), the second the floor plate at (14, 6).
        touchtriggered[touchplateat[11][2] - 1] = 1;
        touchtriggered[touchplateat[14][6] - 1] = 1;

        // A low guard, or the blitz guard the placement may put in his stead.
        actor_t *guard = OccupantActor(actorat[6][3]);
        ASSERT_NE(guard, nullptr);
        guard->target = localplayer;
        actor_t *missile = Mover(p_bazooka, 8, 3, FlightState());
        missile->momx = 0x3000;
        // Links between actors have to survive as references to the right record, so the missile
        // names two of them: the guard as its link and the player as its target.
        missile->link = guard;
        missile->target = localplayer;
        actor_t *blast = Mover(inerttype, 4, 4, &states[S_EXPLOSION]);
        // Here the link is a static, the coin c at (4, 4), not an actor: the file has to keep
        // apart what kind of object a link names.
        blast->link = staticat[4][4];
        ASSERT_NE(blast->link, nullptr);
        // Long enough for things to leave their starting places and short enough that the push
        // wall and the lift have not arrived, which the next test asserts.
        Tics(20);
    }
};

TEST_F(SaveGameTest, ASavedGameLoadsAndSavesAgainToTheSameBytes)
{
    Build();
    SetInMotion();
    // Checks that the world really is in motion, since a level at rest would let the comparison
    // pass without testing the moving parts.
    ASSERT_EQ(pushwalls[pushwall]->state, PW_PUSHED);
    // The wall starts in the middle of tile 12, at 0xC8000; any other value means it is between
    // places.
    ASSERT_NE(pushwalls[pushwall]->x, (12 << 16) + 0x8000) << "mid-slide";
    ASSERT_TRUE(elevators[0].state == EL_TOA || elevators[0].state == EL_TOB) << "mid-trip";
    // The clock is part of the file, so both saves have to be made at the same time to be equal
    // byte for byte.
    SetGameClock(5000);
    ASSERT_TRUE(WriteSavedGame(0, &header));
    EXPECT_EQ(canquickload, 1);

    savegameheader_t loaded = {};
    ASSERT_TRUE(ReadSavedGame(0, &loaded)) << savedgameproblem;
    EXPECT_STREQ(loaded.description, "In the hall");
    EXPECT_EQ(memcmp(loaded.thumbnail, header.thumbnail, THUMBNAILBYTES), 0);
    // The load's two frame waits moved the clock on.
    SetGameClock(5000);
    // No tic runs between the load and this save, so a difference comes from what the load failed
    // to bring back or the save wrote differently.
    ASSERT_TRUE(WriteSavedGame(1, &header));
    std::vector<uint8_t> a = ReadBytes(SlotFile(0));
    std::vector<uint8_t> b = ReadBytes(SlotFile(1));
    ASSERT_EQ(a.size(), b.size());
    // Compares block by block first, so that a failure names the block. The comparison of the
    // whole files after it takes in the header, the tags, the sizes and the trailer as well.
    for (const parsedblock_t &block : ParseContainer(a, 1))
    {
        EXPECT_EQ(memcmp(a.data() + block.offset, b.data() + block.offset, block.size), 0)
            << block.tag;
    }
    EXPECT_EQ(a, b);
}

TEST_F(SaveGameTest, ALoadedGameRunsOnAsTheGameItWasSavedFrom)
{
    Build();
    SetInMotion();
    const int32_t clock = ReadGameClock();
    // The game runs on from the very state that is saved here, and its 120 digests are the
    // yardstick for the loaded one.
    ASSERT_TRUE(WriteSavedGame(0, &header));
    std::vector<uint64_t> straight;
    for (int32_t tic = 0; tic < 120; tic++)
    {
        WorldTic();
        straight.push_back(MovingThingsDigest());
    }
    int32_t settled = elevators[0].state;

    savegameheader_t loaded = {};
    ASSERT_TRUE(ReadSavedGame(0, &loaded)) << savedgameproblem;
    EXPECT_GE(ReadGameClock(), clock);
    // As the frame loop does before the first frame of a restored game.
    restoringgame = 0;
    // The loaded game has to run in the same process, after the straight run has changed the
    // world: the load must replace those changes, not add to them.
    std::vector<uint64_t> again;
    for (int32_t tic = 0; tic < 120; tic++)
    {
        WorldTic();
        again.push_back(MovingThingsDigest());
    }
    for (size_t tic = 0; tic < straight.size(); tic++)
    {
        // Stops at the first tic that differs, since later ones would merely repeat the same
        // divergence. A difference at tic 0 points at the restored state; a later one may come
        // from a field that takes effect with a delay.
        ASSERT_EQ(again[tic], straight[tic]) << "tic " << tic << " after the load";
    }
    EXPECT_EQ(elevators[0].state, settled);
}

TEST_F(SaveGameTest, TheFileIsLaidOutByteForByte)
{
    // The nine digits are the usual check input for CRCs, with 0xBB3D as the known result for this
    // one. It proves the test's own CRC before the file is measured with it. The length of 9
    // leaves out the terminator.
    const uint8_t check[] = "123456789";
    EXPECT_EQ(Crc16(check, 9), 0xBB3D);

    Build();
    SetInMotion();
    // An odd value that is easy to recognise, found again at the start of MISC below.
    SetGameClock(4321);
    ASSERT_TRUE(WriteSavedGame(10, &header));
    EXPECT_EQ(access("korvgama.kor", F_OK), 0) << "slot 10 is the digit a";
    EXPECT_NE(access("korvgama.kor.tmp", F_OK), 0) << "the temporary name is gone";
    std::vector<uint8_t> bytes = ReadBytes("korvgama.kor");
    // Magic word, header and trailer alone would be this long; more is needed before the offsets
    // below may be read.
    ASSERT_GT(bytes.size(), 4u + SAVEHEADERBYTES + 4u);

    EXPECT_EQ(memcmp(bytes.data(), "KORV", 4), 0);
    // The offsets that follow count from the start of the header, four bytes into the file.
    const uint8_t *h = bytes.data() + 4;
    EXPECT_STREQ(reinterpret_cast<const char *>(h), "In the hall");
    EXPECT_EQ(h[30], 1) << "episode";
    EXPECT_EQ(h[31], gamestate.level);
    EXPECT_EQ(h[32], 14) << "version";
    EXPECT_EQ(memcmp(h + 33, header.thumbnail, THUMBNAILBYTES), 0);
    EXPECT_EQ(h[16033], 0);
    // The map checksum is stored low byte first. It ties the save to the map it was made on: the
    // damage case that changes it is refused.
    EXPECT_EQ(h[16034] | (h[16035] << 8), GetMapChecksum(gamestate.level));
    // The fields for a level file start at 16036 and stay zero, as this level was not loaded from
    // a file of its own.
    for (int32_t i = 16036; i < SAVEHEADERBYTES; i++)
    {
        ASSERT_EQ(h[i], 0) << "no level file of its own: byte " << i;
    }

    std::vector<parsedblock_t> blocks = ParseContainer(bytes, 1);
    ASSERT_EQ(blocks.size(), 13u);
    // Records have a fixed length, so block sizes follow from the counts: the grid's four doors
    // make 36 bytes.
    EXPECT_EQ(blocks[0].size, 9u * doornum);
    EXPECT_EQ(blocks[1].size, 30u * elevatorcount);
    EXPECT_EQ(blocks[2].size, 18u * pwallnum);
    EXPECT_EQ(blocks[3].size, 2u * maskednum);
    EXPECT_EQ(blocks[5].size, 40u * staticcount);
    // A fixed part of 484 bytes comes before the actor records. The number of players lies in it
    // at 476, and the player's own record comes first behind it, at 484.
    EXPECT_EQ(blocks[6].size, 484u + 84u * actorcount);
    EXPECT_EQ(LE32(bytes, blocks[6].offset + 476), 1u) << "players";
    // The one action of this level gives 128 + 16 = 144 bytes; the fixed 128 are there even
    // without an action.
    EXPECT_EQ(blocks[7].size, 128u + 16u * totalactions);
    EXPECT_EQ(blocks[11].size, 12u) << "SONG";
    EXPECT_EQ(LE32(bytes, blocks[12].offset), 4321u) << "MISC begins with the clock";
    EXPECT_EQ(static_cast<int32_t>(LE32(bytes, blocks[12].offset + 12)), viewsize);
    EXPECT_EQ(memcmp(bytes.data() + blocks[10].offset, mapseen, 16384), 0);

    uint32_t trailer = LE32(bytes, bytes.size() - 4);
    // The CRC fills the lower half of the four-byte trailer, so the upper half must be zero.
    EXPECT_EQ(trailer >> 16, 0u);
    EXPECT_EQ(trailer, Crc16(bytes.data(), bytes.size() - 4));
    // Running this CRC over data and then over its own result, low byte first, ends at 0, and the
    // two zero bytes after it leave it there. A reader can therefore check a file in one pass
    // without cutting off the trailer.
    EXPECT_EQ(ChecksumFile("korvgama.kor"), 0) << "a file that ends in its CRC checks out as 0";
}

TEST_F(SaveGameTest, SlotsOutsideZeroToFifteenAreFatal)
{
    // The first number past the range on one side and on the other. A bad slot is a mistake of the
    // calling code, so it ends in a fatal error and not in a refusal like a bad file.
    EXPECT_FATAL(WriteSavedGame(16, &header), "Illegal Saved game value=16");
    EXPECT_FATAL(ReadSavedGame(-1, &header), "Illegal Load game value=-1");
    EXPECT_FATAL(ReadSavedHeader(16, &header), "Illegal Load game value=16");
}

// Each case damages a good file; every one is refused and the running game goes on as it was.
TEST_F(SaveGameTest, BadFilesAreRefusedAndTheRunningGameStaysAsItWas)
{
    Build();
    SetInMotion();
    ASSERT_TRUE(WriteSavedGame(0, &header));
    // Each case works on a copy of this one, so damage does not add up from case to case.
    const std::vector<uint8_t> good = ReadBytes(SlotFile(0));
    std::vector<parsedblock_t> blocks = ParseContainer(good, 1);
    ASSERT_EQ(blocks.size(), 13u);
    // Looks up a block by its tag. An unknown tag would give offset 0, so the names used below
    // have to match the container's exactly.
    auto block = [&](const char *tag)
    {
        for (const parsedblock_t &b : blocks)
        {
            if (b.tag == tag)
            {
                return b;
            }
        }
        return parsedblock_t{};
    };
    // The level file's fields inside the whole file: the directory at +0, the flag that it is used
    // at +41 and the file name at +42.
    const size_t levelfile = 4 + 16036;
    const struct
    {
        const char *what;
        // These are plain function pointers, so the lambdas cannot capture anything; the places to
        // damage are handed in as a and b. The file comes by value and the damaged copy is
        // returned.
        std::vector<uint8_t> (*damage)(std::vector<uint8_t>, size_t a, size_t b);
        size_t a, b;
        // True gives the damaged file a correct checksum, so that the refusal has to come from the
        // check of the contents. False leaves the checksum wrong, and the answer to the question
        // is no.
        bool reseal;
    } cases[] = {
        {"empty", [](std::vector<uint8_t>, size_t, size_t) { return std::vector<uint8_t>(); }, 0, 0,
         false},
        {"3 bytes",
         [](std::vector<uint8_t> f, size_t n, size_t)
         {
             f.resize(n);
             return f;
         },
         3, 0, false},
        {"100 bytes",
         [](std::vector<uint8_t> f, size_t n, size_t)
         {
             f.resize(n);
             return f;
         },
         100, 0, true},
        {"16,095 bytes",
         [](std::vector<uint8_t> f, size_t n, size_t)
         {
             f.resize(n);
             return f;
         },
         16095, 0, true},
        {"cut in the actors",
         [](std::vector<uint8_t> f, size_t n, size_t)
         {
             // Ends 100 bytes into the block while its size field still promises the whole, so the
             // size has to be checked against what is left of the file.
             f.resize(n);
             return f;
         },
         block("ACTOR").offset + 100, 0, true},
        {"a byte more",
         [](std::vector<uint8_t> f, size_t, size_t)
         {
             // Reseal then writes the new trailer over the last four bytes of the longer file, so
             // the first byte of the old trailer is left as one byte too many behind MISC.
             f.push_back(0);
             return f;
         },
         0, 0, true},
        {"version 13",
         [](std::vector<uint8_t> f, size_t, size_t)
         {
             // The version is byte 32 of the header; the game writes 14.
             f[4 + 32] = 13;
             return f;
         },
         0, 0, true},
        {"another map",
         [](std::vector<uint8_t> f, size_t, size_t)
         {
             f[4 + 16034] ^= 0x55;
             return f;
         },
         0, 0, true},
        {"a tag misspelt",
         [](std::vector<uint8_t> f, size_t at, size_t)
         {
             // Back over the size field and three letters: the second T of STATIC, which leaves
             // STAXIC.
             f[at - 4 - 3] = 'X';
             return f;
         },
         block("STATIC").offset, 0, true},
        {"a block size past the end",
         [](std::vector<uint8_t> f, size_t at, size_t)
         {
             // Positive as a signed number, yet adding it to the current offset passes the largest
             // 32-bit value, so a check written as offset + size would be fooled.
             PutLE32(&f, at - 4, 0x7FFFFFF0);
             return f;
         },
         block("DOOR").offset, 0, true},
        {"a negative block size",
         [](std::vector<uint8_t> f, size_t at, size_t)
         {
             // Read as signed this is -9, which would step backwards through the file if it were
             // taken as a length.
             PutLE32(&f, at - 4, 0xFFFFFFF7);
             return f;
         },
         block("TOUCH").offset, 0, true},
        {"a door record short",
         [](std::vector<uint8_t> f, size_t at, size_t)
         {
             // One byte is taken out and the size lowered to match, so the blocks behind still
             // line up: 35 bytes are simply no whole number of 9-byte door records.
             PutLE32(&f, at - 4, LE32(f, at - 4) - 1);
             f.erase(f.begin() + static_cast<long>(at));
             return f;
         },
         block("DOOR").offset, 0, true},
        {"two players",
         [](std::vector<uint8_t> f, size_t at, size_t)
         {
             // The field in the fixed part of the actor block. One player is running, and the
             // block of player records holds one record.
             PutLE32(&f, at + 476, 2);
             return f;
         },
         block("ACTOR").offset, 0, true},
        {"an actor in no state",
         [](std::vector<uint8_t> f, size_t at, size_t)
         {
             // Together the two bytes make the state number 0x7FFF, at offset 76 of the first
             // actor record, which is the player's.
             f[at + 484 + 76] = 0xFF;
             f[at + 484 + 77] = 0x7F;
             return f;
         },
         block("ACTOR").offset, 0, true},
        {"an unknown character",
         [](std::vector<uint8_t> f, size_t at, size_t)
         {
             f[at + 56] = 9;
             return f;
         },
         block("PLAYERSTATES").offset, 0, true},
        {"the level file of elsewhere",
         [](std::vector<uint8_t> f, size_t at, size_t)
         {
             // Six bytes, with the terminator, so that the directory ends where the text does. The
             // path leads out of the game's directory.
             memcpy(f.data() + at, "../up", 6);
             f[at + 41] = 1;
             memcpy(f.data() + at + 42, "ASHFALL.KVL", 12);
             return f;
         },
         levelfile, 0, true},
        {"an absolute level directory",
         [](std::vector<uint8_t> f, size_t at, size_t)
         {
             memcpy(f.data() + at, "/tmp", 5);
             f[at + 41] = 1;
             memcpy(f.data() + at + 42, "ASHFALL.KVL", 12);
             return f;
         },
         levelfile, 0, true},
        {"an unterminated level directory",
         [](std::vector<uint8_t> f, size_t at, size_t)
         {
             // Fills the whole directory field of 41 bytes, so that no terminator is left and a
             // reader that looked for one would run on into the flag and the name.
             memset(f.data() + at, 'a', 41);
             f[at + 41] = 1;
             memcpy(f.data() + at + 42, "ASHFALL.KVL", 12);
             return f;
         },
         levelfile, 0, true},
        {"a level file that is not there",
         [](std::vector<uint8_t> f, size_t at, size_t)
         {
             f[at + 41] = 1;
             memcpy(f.data() + at + 42, "GONE.KVL", 9);
             return f;
         },
         levelfile, 0, true},
        {"no push walls on a level that has one",
         [](std::vector<uint8_t> f, size_t at, size_t size)
         {
             // The size becomes 0 and the contents go too, so the file is well formed from end to
             // end and has to be refused because it does not fit the level.
             PutLE32(&f, at - 4, 0);
             f.erase(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at + size));
             return f;
         },
         block("PWALL").offset, block("PWALL").size, true},
        {"no masked walls on a level that has them",
         [](std::vector<uint8_t> f, size_t at, size_t size)
         {
             PutLE32(&f, at - 4, 0);
             f.erase(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at + size));
             return f;
         },
         block("MWALL").offset, block("MWALL").size, true},
        {"a door more than the level has",
         [](std::vector<uint8_t> f, size_t at, size_t size)
         {
             // The size counts one record more, and a copy of the first door is put in behind the
             // last, so the block again has whole records but five doors for a level with four.
             PutLE32(&f, at - 4, static_cast<uint32_t>(size + 9));
             std::vector<uint8_t> door(f.begin() + static_cast<long>(at),
                                       f.begin() + static_cast<long>(at + 9));
             f.insert(f.begin() + static_cast<long>(at + size), door.begin(), door.end());
             return f;
         },
         block("DOOR").offset, block("DOOR").size, true},
        {"more touchplates than the game keeps",
         [](std::vector<uint8_t> f, size_t at, size_t size)
         {
             // The switch 64 times over, with the level's floor plate one too many.
             std::vector<uint8_t> one(f.begin() + static_cast<long>(at),
                                      f.begin() + static_cast<long>(at + size));
             // Multiplying the block's size works because the level has a single switch, so the
             // block is one record.
             PutLE32(&f, at - 4, static_cast<uint32_t>(64 * size));
             // Starts at 1 because one copy is in the file already. The copies are alike, so it
             // does not matter that they go in at the front.
             for (int32_t i = 1; i < 64; i++)
             {
                 f.insert(f.begin() + static_cast<long>(at), one.begin(), one.end());
             }
             return f;
         },
         block("SWITCH").offset, block("SWITCH").size, true},
        {"a switch on a floor tile",
         [](std::vector<uint8_t> f, size_t at, size_t)
         {
             // Sends the switch to tile (2, 3), where the player starts: on the map, but no wall
             // that could carry a switch.
             f[at + 8] = 2;
             f[at + 9] = 3;
             return f;
         },
         block("SWITCH").offset, 0, true},
        {"a changed byte and no to the question",
         [](std::vector<uint8_t> f, size_t at, size_t)
         {
             // The contents would be accepted as they are, so it is the wrong checksum and the
             // answer no that refuse the file.
             f[at] ^= 1;
             return f;
         },
         block("MAPSEEN").offset, 0, false},
    };
    // Taken once for the whole list: a change made by one refused load would also be seen in the
    // cases after it.
    const runninggame_t before = RunningGame();
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = c.damage(good, c.a, c.b);
        if (c.reseal)
        {
            Reseal(&bad);
        }
        WriteBytes(SlotFile(3), bad);
        savegameheader_t out = {};
        EXPECT_FALSE(ReadSavedGame(3, &out));
        // A refusal has to leave a reason that can be shown to the player.
        EXPECT_NE(savedgameproblem[0], '\0');
        EXPECT_TRUE(RunningGame() == before);
    }
    EXPECT_FALSE(ReadSavedGame(4, &header)) << "no file";
    EXPECT_TRUE(RunningGame() == before);
}

TEST_F(SaveGameTest, AChangedByteAsksAndYesLoadsItAllTheSame)
{
    Build();
    ASSERT_TRUE(WriteSavedGame(2, &header));
    std::vector<uint8_t> bytes = ReadBytes(SlotFile(2));
    // Magic word, 33 header bytes and 500 into the picture. The thumbnail is not checked for
    // sense, so the wrong checksum is the one objection to this file.
    bytes[4 + 33 + 500] ^= 0xFF; // in the thumbnail
    WriteBytes(SlotFile(2), bytes);
    savegameheader_t out = {};
    EXPECT_FALSE(ReadSavedGame(2, &out));
    EXPECT_EQ(confirmations, 1);
    confirmanswer = 1;
    EXPECT_TRUE(ReadSavedGame(2, &out)) << savedgameproblem;
    EXPECT_EQ(confirmations, 2);
    // A yes does not repair anything: the changed byte arrives as it is in the file.
    EXPECT_EQ(out.thumbnail[500], static_cast<uint8_t>(header.thumbnail[500] ^ 0xFF));
}

// Truncated, oversized and random files, with the CRC question answered yes so that every
// one reaches the parser.
TEST_F(SaveGameTest, NoFileOfAnyLengthOrContentCrashesTheReader)
{
    Build();
    SetInMotion();
    ASSERT_TRUE(WriteSavedGame(0, &header));
    const std::vector<uint8_t> good = ReadBytes(SlotFile(0));
    const runninggame_t before = RunningGame();
    confirmanswer = 1;
    // A fixed seed gives the same files in each run, so a failure can be repeated.
    std::mt19937 random(1234);
    auto attempt = [&](const std::vector<uint8_t> &bytes)
    {
        WriteBytes(SlotFile(5), bytes);
        savegameheader_t out;
        // Refusal is expected without exception, so the changes made below have to break the
        // layout. A change of harmless contents, such as a thumbnail byte, would load after a yes
        // and fail here.
        EXPECT_FALSE(ReadSavedGame(5, &out)) << bytes.size() << " bytes";
    };
    for (int32_t i = 0; i < 150; i++)
    {
        // The remainder is smaller than the size of the good file, so at least one byte is missing
        // from the end.
        std::vector<uint8_t> cut(good.begin(), good.begin() + random() % good.size());
        Reseal(&cut);
        attempt(cut);
        std::vector<uint8_t> longer = good;
        // Between 1 and 300 extra bytes go in before the trailer, where the container should have
        // ended.
        longer.insert(longer.end() - 4, 1 + random() % 300, static_cast<uint8_t>(random()));
        Reseal(&longer);
        attempt(longer);
        std::vector<uint8_t> noise(random() % (good.size() + 100));
        for (uint8_t &byte : noise)
        {
            byte = static_cast<uint8_t>(random());
        }
        // Every second noise file gets the right first word, so that it is not turned away at once
        // by the magic but reaches the checks behind it.
        if (noise.size() > 4 && i % 2 == 0)
        {
            memcpy(noise.data(), "KORV", 4);
        }
        attempt(noise);
    }
    // Every sized block's size field, each set to something else.
    for (const parsedblock_t &block : ParseContainer(good, 1))
    {
        // These four store no size; four bytes before their contents lies the tag itself.
        if (block.tag == "GAMESTATE" || block.tag == "PLAYERSTATES" || block.tag == "MAPSEEN" ||
            block.tag == "MISC")
        {
            continue;
        }
        const uint32_t n = static_cast<uint32_t>(block.size);
        // One more and one less test the exact fit; the others are the lowest signed number, -1,
        // and the length of the whole file, which is too long from any place inside it.
        for (uint32_t size :
             {n + 1, n - 1, 0x80000000u, 0xFFFFFFFFu, static_cast<uint32_t>(good.size())})
        {
            std::vector<uint8_t> bad = good;
            // Not sealed again: the question about the checksum is answered yes throughout this
            // test.
            PutLE32(&bad, block.offset - 4, size);
            attempt(bad);
        }
    }
    // Checked once after the whole run, since no file was accepted in between.
    EXPECT_TRUE(RunningGame() == before);
}

TEST_F(SaveGameTest, AFailedWriteKeepsThePreviousSaveOfTheSlot)
{
    Build();
    ASSERT_TRUE(WriteSavedGame(0, &header));
    const std::vector<uint8_t> old = ReadBytes(SlotFile(0));
    // Build and the first save leave it set; cleared here, it shows that a failed write does not
    // announce a game to quickload.
    canquickload = 0;
    // The temporary name taken by a directory: the new file cannot be made.
    ASSERT_EQ(mkdir((SlotFile(0) + ".tmp").c_str(), 0755), 0);
    UL_CopyString(header.description, "Never written");
    EXPECT_FALSE(WriteSavedGame(0, &header));
    EXPECT_EQ(canquickload, 0);
    // The new file goes through a temporary name first, so a failure before it is complete leaves
    // the old save readable. Writing straight into the slot's file would lose it.
    EXPECT_EQ(ReadBytes(SlotFile(0)), old);
}

TEST_F(SaveGameTest, TheHeaderAndDescriptionReadWithoutTheGame)
{
    Build();
    ASSERT_TRUE(WriteSavedGame(7, &header));
    std::vector<uint8_t> bytes = ReadBytes(SlotFile(7));
    memset(bytes.data() + 4, 'x', SAVEDESCRIPTIONBYTES); // no terminator
    // Written without a new checksum: the list of saves reads header and description alone and has
    // to show them even where the full load would ask.
    WriteBytes(SlotFile(7), bytes);
    savegameheader_t out = {};
    ASSERT_TRUE(ReadSavedHeader(7, &out));
    EXPECT_EQ(out.level, gamestate.level);
    EXPECT_EQ(out.version, 14);
    EXPECT_EQ(memcmp(out.thumbnail, header.thumbnail, THUMBNAILBYTES), 0);
    char text[40];
    ASSERT_TRUE(ReadSavedDescription(7, text, sizeof(text)));
    // With no terminator in the file the reader has to cut the text itself, at one character less
    // than the field holds.
    EXPECT_EQ(std::string(text), std::string(SAVEDESCRIPTIONBYTES - 1, 'x'));

    // One byte short of a whole header, the longest file that must still be turned away.
    bytes.resize(4 + SAVEHEADERBYTES - 1);
    WriteBytes(SlotFile(7), bytes);
    EXPECT_FALSE(ReadSavedHeader(7, &out));
    EXPECT_FALSE(ReadSavedDescription(7, text, sizeof(text)));
    EXPECT_FALSE(ReadSavedDescription(8, text, sizeof(text))) << "no file";
}

// What a damaged save set up and play pass over is said once for each saved game loaded: the
// notices of the game loaded before it are not held against it. A refused file changes
// nothing, those notices included.
TEST_F(SaveGameTest, EachSavedGameLoadedIsToldOfWhatItsPlayPassesOver)
{
    Build();
    ASSERT_TRUE(WriteSavedGame(0, &header));
    std::vector<uint8_t> refused = ReadBytes(SlotFile(0));
    // Half a file loses its last blocks and the trailer, so the load fails before anything may be
    // changed.
    refused.resize(refused.size() / 2);
    WriteBytes(SlotFile(1), refused);
    const auto said = [] {
        return std::vector<int32_t>{shotwithouttargetsaid, picturepastspritessaid,
                                    deathlesskillsaid};
    };
    // Pretends that the running game has given each of the three notices, so that a reset can be
    // told from a value that was 0 anyway.
    shotwithouttargetsaid = picturepastspritessaid = deathlesskillsaid = 1;
    savegameheader_t loaded = {};
    EXPECT_FALSE(ReadSavedGame(1, &loaded));
    EXPECT_EQ(said(), std::vector<int32_t>({1, 1, 1})) << "a refused file";
    ASSERT_TRUE(ReadSavedGame(0, &loaded)) << savedgameproblem;
    EXPECT_EQ(said(), std::vector<int32_t>({0, 0, 0})) << "a loaded one";
}

TEST_F(SaveGameTest, ALevelFileOfItsOwnIsStoredAndTakenBackOnLoading)
{
    ASSERT_EQ(mkdir("levels", 0755), 0);
    MkMap map = CompileTestMap(MapText(legend, grid));
    WriteTestLevelFile("levels", map);
    // Clears the whole record and not just the names, so that no leftovers of an earlier name stay
    // behind the new ones.
    memset(&gamelevelfile, 0, sizeof(gamelevelfile));
    UL_CopyString(gamelevelfile.directory, "levels");
    UL_CopyString(gamelevelfile.filename, "ASHFALL.KVL");
    gamelevelfile.usefile = 1;
    // Build() is not used here, because the level has to come from the file named in
    // gamelevelfile.
    BuildLevel();
    ASSERT_NE(localplayer, nullptr);
    header.level = static_cast<uint8_t>(gamestate.level);
    ASSERT_TRUE(WriteSavedGame(0, &header));
    // The test did not fill in these fields: the save copies them from the running game into the
    // header it was given.
    EXPECT_STREQ(header.levelfile.directory, "levels");
    EXPECT_STREQ(header.levelfile.filename, "ASHFALL.KVL");
    EXPECT_EQ(header.levelfile.usefile, 1);

    // Forgets the level file, so that the names checked after the load can only have come from the
    // save.
    memset(&gamelevelfile, 0, sizeof(gamelevelfile));
    savegameheader_t out = {};
    ASSERT_TRUE(ReadSavedGame(0, &out)) << savedgameproblem;
    EXPECT_EQ(gamelevelfile.usefile, 1);
    EXPECT_STREQ(gamelevelfile.directory, "levels");
    EXPECT_STREQ(gamelevelfile.filename, "ASHFALL.KVL");
}

TEST_F(SaveGameTest, AViewSizeThisBuildLacksLoadsAsItsLargest)
{
    Build();
    ASSERT_TRUE(WriteSavedGame(0, &header));
    std::vector<uint8_t> bytes = ReadBytes(SlotFile(0));
    std::vector<parsedblock_t> blocks = ParseContainer(bytes, 1);
    ASSERT_EQ(blocks.size(), 13u);
    // The view size is at offset 12 of MISC. A size that does not fit this build is no damage: the
    // game takes the nearest it has instead of refusing the file.
    PutLE32(&bytes, blocks[12].offset + 12, 99);
    Reseal(&bytes);
    WriteBytes(SlotFile(0), bytes);
    savegameheader_t out = {};
    ASSERT_TRUE(ReadSavedGame(0, &out)) << savedgameproblem;
    EXPECT_EQ(viewsize, ClampViewSize(99));
    EXPECT_LT(viewsize, 99);
}
} // namespace

namespace
{
// The level comes up without doors and walls when restoring; their blocks must bring them all.
TEST_F(SaveGameTest, WallAndDoorBlocksOfTheWrongSizeAreRefusedNotDropped)
{
    Build();
    // T, D and the two lift doors E. The masked walls are the three panes G and the pane B. The
    // messages below contain these counts, so the grid cannot change without them.
    ASSERT_EQ(doornum, 4);
    ASSERT_EQ(pwallnum, 1);
    ASSERT_EQ(maskednum, 4);
    // Makes BuildLevel leave the doors and walls to the blocks of a save. It has to go back to 0
    // at the end, or a later build would wait for blocks that do not come.
    restoringgame = 1;
    BuildLevel();
    // Large enough for the 37 and 19 bytes claimed below.
    uint8_t zeros[64] = {};
    EXPECT_FATAL(LoadPushWallBlock(nullptr, 0),
                 "Different number of Push Walls when trying to load a game pwallnum=1 num=0");
    EXPECT_FATAL(LoadMaskedWallBlock(nullptr, 0),
                 "Different number of Masked Walls when trying to load a game maskednum=4 num=0");
    // 37 bytes divided by 9 give 4 records and a rest of 1. The message therefore names equal
    // counts, and it is the rest that makes the size wrong.
    EXPECT_FATAL(LoadDoorBlock(zeros, 4 * 9 + 1),
                 "Different number of Doors when trying to load a game doornum=4 num=4");
    // The same with records of 18 bytes: 19 gives one record and a byte over.
    EXPECT_FATAL(LoadPushWallBlock(zeros, 19),
                 "Different number of Push Walls when trying to load a game pwallnum=1 num=1");
    restoringgame = 0;
}
} // namespace

namespace
{
// Counts the pixels that are not 0 in the 15 by 15 square from (90, 150) on the shown page. It can
// find the light because the test clears that page first.
int32_t LitPixels()
{
    int32_t lit = 0;
    for (int32_t y = 150; y < 165; y++)
    {
        for (int32_t x = 90; x < 105; x++)
        {
            lit += showbuffer[rowoffsets[y] + x] != 0 ? 1 : 0;
        }
    }
    return lit;
}

TEST_F(SaveGameTest, TheLoadLightBlinksOnTheShownPageOnceTwoTicsHavePassed)
{
    // The test changes the small font and the blinking draws on another page with it; the font is
    // put back by hand at the end, the page and the active font must come back by themselves.
    const font_t *font = tinyfontdata;
    tinyfontdata = US_CacheFont("tinyfont", PU_STATIC);
    const font_t *active = activefont;
    uint8_t *page = drawbuffer;
    // Up to the end of row 199: the offset of that row plus its 320 pixels.
    memset(showbuffer, 0, static_cast<size_t>(rowoffsets[199] + 320));
    SetGameClock(100);
    loadblinktime = 100;
    loadblinkstate = 0;
    // Zero and one tic after the last blink at 100: too early, so neither the time nor the state
    // may move.
    for (int32_t tic : {100, 101})
    {
        SetGameClock(tic);
        BlinkLoadIndicator();
        EXPECT_EQ(loadblinktime, 100);
        EXPECT_EQ(loadblinkstate, 0);
    }
    EXPECT_EQ(LitPixels(), 0);
    // 102 - 100 = 2 tics is the first moment that counts. The time of the blink is then moved to
    // 102, so the next is due at 104.
    SetGameClock(102);
    BlinkLoadIndicator();
    EXPECT_EQ(loadblinktime, 102);
    EXPECT_EQ(loadblinkstate, 1);
    EXPECT_GT(LitPixels(), 0) << "the light at (92, 152)";
    SetGameClock(104);
    BlinkLoadIndicator();
    EXPECT_EQ(loadblinkstate, 0);
    // The light is drawn on the shown page in the midst of other drawing, so the caller's page and
    // font must be as they were afterwards.
    EXPECT_EQ(drawbuffer, page);
    EXPECT_EQ(activefont, active);
    tinyfontdata = font;
}
} // namespace

namespace
{
std::vector<int32_t> PowerupBars()
{
    // Time, shrink and step of the first bar, then of the second; the test below takes the shrink
    // values by their places, 1 and 4.
    return {powerbartime,  powerbarshrink,  powerbarstep,
            powerbartime2, powerbarshrink2, powerbarstep2};
}

// The file keeps one bar step; the other comes back from the protection the player wears.
TEST_F(SaveGameTest, BothPowerupBarsRunOnAfterALoadAsInTheStraightRun)
{
    Build();
    ASSERT_TRUE(hudpics.cached);
    // Mushrooms on the first bar, a gas mask on the second: both steps differ from the one a
    // level starts with.
    for (int32_t kind : {75, 76})
    {
        static_t *item = SpawnStatic(3, 3, kind, -1);
        ASSERT_NE(item, nullptr);
        PickUpItem(localplayer, item);
    }
    // A step equal to the default could come from starting the level and not from the load, and
    // two equal steps would hide that one bar was given the other's.
    ASSERT_NE(powerbarstep, DEFAULTPOWERBARSTEP);
    ASSERT_NE(powerbarstep2, DEFAULTPOWERBARSTEP);
    ASSERT_NE(powerbarstep, powerbarstep2);
    // Runs the bars part of the way down, so that the save has a shrink value other than 0 to keep
    // for both.
    Tics(100);
    ASSERT_GT(powerbarshrink, 0);
    ASSERT_GT(powerbarshrink2, 0);
    ASSERT_TRUE(WriteSavedGame(0, &header));
    const std::vector<int32_t> saved = PowerupBars();
    std::vector<std::vector<int32_t>> straight;
    for (int32_t tic = 0; tic < 1000; tic++)
    {
        WorldTic();
        straight.push_back(PowerupBars());
    }
    // Without this the comparison could pass with bars that stand still: both have to shrink by
    // ten rows or more after the save.
    ASSERT_GE(straight.back()[1], saved[1] + 10) << "the first bar ran on to its end";
    ASSERT_GE(straight.back()[4], saved[4] + 10) << "the second bar ran on to its end";

    savegameheader_t loaded = {};
    ASSERT_TRUE(ReadSavedGame(0, &loaded)) << savedgameproblem;
    restoringgame = 0;
    for (int32_t tic = 0; tic < 1000; tic++)
    {
        WorldTic();
        // Comparing after each tic catches a wrong step as soon as it takes effect, even if both
        // bars end up at the same place.
        ASSERT_EQ(PowerupBars(), straight[tic]) << "tic " << tic << " after the load";
    }
}
} // namespace

namespace
{
// A change to a file: the lowest `bytes` bytes of `value` are written at `offset`, low byte first.
// Negative values are cut to that length, so -30000 in two bytes becomes D0 8A.
struct field_t
{
    size_t offset;
    int32_t bytes;
    int32_t value;
};

// `n` bytes of zeros from `offset`, four at a time.
std::vector<field_t> Zeros(size_t offset, int32_t n)
{
    // `n` has to be a multiple of four, or the last field reaches past the range: 64 bytes make 16
    // fields.
    std::vector<field_t> fields;
    for (int32_t i = 0; i < n; i += 4)
    {
        fields.push_back({offset + i, 4, 0});
    }
    return fields;
}

// The first state that a think runs, or -1.
int32_t SlotOfThink(uint8_t think)
{
    // Takes the first match in the table, so it holds whatever number the state has. The caller
    // checks for -1, as it writes the result into a file.
    for (const state_t &s : states)
    {
        if (s.think == think)
        {
            return s.slot;
        }
    }
    return -1;
}

// One field at a time of a good file made to name what the level or the game lacks, the CRC
// made good again: the load refuses the file before the running game is touched, where the
// game would otherwise die of it later (a fatal error, or an overrun) once it played on.
TEST_F(SaveGameTest, AFieldThatTheGameUsesAsAnIndexIsCheckedOnLoading)
{
    Build();
    SetInMotion();
    ASSERT_TRUE(WriteSavedGame(0, &header));
    const std::vector<uint8_t> good = ReadBytes(SlotFile(0));
    // The map holds one offset per tag, so two blocks of the same name would leave fewer than 13
    // entries.
    std::map<std::string, size_t> at;
    for (const parsedblock_t &b : ParseContainer(good, 1))
    {
        at[b.tag] = b.offset;
    }
    ASSERT_EQ(at.size(), 13u);
    // The level's one touchplate action: the floor plate opens the door group.
    const size_t door = at["TOUCH"] + 128;
    // The cases below change this action's fields by their distance from its start, which is right
    // only while the level has exactly one action behind the fixed 128 bytes.
    ASSERT_EQ(LE32(good, at["TOUCH"] - 4), 128u + 16u);
    ASSERT_EQ(good[door], TA_OPENDOORGROUP);
    // The first actor record that is no player: an enemy of the level.
    size_t guard = at["ACTOR"] + 484 + 84;
    // Goes through the actor records by their class byte at offset 81, from the second one on, as
    // the first is the player's. The bound comes first in the condition, so no byte behind the
    // block is looked at. Either guard will do, since the placement may swap them.
    while (guard + 84 <= at["ACTOR"] + LE32(good, at["ACTOR"] - 4) &&
           good[guard + 81] != lowguard && good[guard + 81] != blitzguard)
    {
        guard += 84;
    }
    ASSERT_LT(guard, at["TOUCH"]);
    const size_t player = at["ACTOR"] + 484;
    const size_t record = at["PLAYERSTATES"];
    // A static shown in a solid picture.
    size_t solid = at["STATIC"];
    // Passes over statics without a picture, stored as -1, and those already drawn see-through,
    // because the case below turns a solid one into a see-through one.
    while (ReadLES16(good.data() + solid + 24) == -1 ||
           (ReadLE32(good.data() + solid + 12) & SF_TRANSLUCENT) != 0)
    {
        solid += STATICRECORDBYTES;
        ASSERT_LT(solid, at["ACTOR"]);
    }
    // The flags are four bytes from offset 12, low byte first, so byte 15 holds the top eight
    // bits. The other flags in that byte are kept, so that the see-through flag is the one change.
    const int32_t seethrough = good[solid + 15] | (SF_TRANSLUCENT >> 24);
    const int32_t attacking = SlotOfThink(TH_Attack);
    ASSERT_GE(attacking, 0);

    // In the cases on the touch action, the number at door + 4 names its object: with 0x8000 set a
    // static, with 0x4000 and not 0x8000 an actor, and a small number a door or push wall. The
    // action bytes at door and door + 1 have to agree with that kind.
    const struct
    {
        const char *what;
        std::vector<field_t> fields;
        // A part of the message that the refusal has to contain. It makes sure that the file
        // failed at the check the case is about and not at some earlier one.
        const char *problem;
    } cases[] = {
        {"an actor facing past the circle", {{guard + 28, 4, 2048}}, "angle"},
        {"an actor facing below it", {{guard + 28, 4, -1}}, "angle"},
        {"a shape offset past the sprites", {{guard + 74, 2, 30000}}, "shape"},
        {"a shape offset below them", {{guard + 74, 2, -30000}}, "shape"},
        {"an attack step past the table", {{record + 44, 4, 14}}, "attack step"},
        {"a negative attack step", {{record + 44, 4, -1}}, "attack step"},
        {"an attack step past the pistol's three",
         {{record + 44, 4, 5}, {player + 76, 2, attacking}},
         "weapon's steps"},
        {"a negative step count", {{record + 48, 4, -1}}, "attack step"},
        {"a weapon frame past every table", {{record + 52, 4, 40}}, "attack step"},
        {"a weapon lowered for negative tics", {{record + 164, 2, -5}}, "negative"},
        {"kept shapes past the last character", {{record + 188, 4, 1000}}, "kept shapes"},
        {"a negative episode", {{at["GAMESTATE"] + 100, 4, -1}}, "game record"},
        {"a first bar shrunk past its rows", {{at["MISC"] + 24, 4, 17}}, "bars"},
        {"a second bar shrunk below none", {{at["MISC"] + 28, 4, -1}}, "bars"},
        {"an elevator car off the map", {{at["ELEVATORS"], 2, 200}}, "elevator"},
        {"a push wall of speed 0", {{at["PWALL"] + 13, 1, 0}}, "push wall"},
        {"a push wall on the map's edge", {{at["PWALL"] + 4, 4, 0x8000}}, "push wall"},
        {"a push wall direction past any", {{at["PWALL"] + 12, 1, 9}}, "push wall"},
        {"a slide of the fewest tics", {{at["PWALL"], 4, INT32_MIN}}, "push wall"},
        {"a slide a tic longer than two tiles", {{at["PWALL"], 4, 65}}, "push wall"},
        {"a slide of negative tics", {{at["PWALL"], 4, -1}}, "push wall"},
        {"a switch that says it is an actor", {{at["SWITCH"], 4, WHICH_ACTOR}}, "switch"},
        {"a switch off the map", {{at["SWITCH"] + 8, 1, 200}}, "switch"},
        {"a static of no kind", {{at["STATIC"] + 28, 1, 200}}, "kind"},
        {"a static in no area", {{at["STATIC"] + 30, 2, 0}}, "area"},
        {"a static of more frames than its kind", {{at["STATIC"] + 34, 1, 200}}, "picture"},
        {"a static picture past the sprites", {{at["STATIC"] + 24, 2, 30000}}, "picture"},
        {"a static off the map", {{at["STATIC"], 4, -1}}, "outside the map"},
        {"a light whose object is no static", {{door, 1, TA_SWITCHABLELIGHTON}}, "light"},
        {"a light of a static not saved",
         {{door, 1, TA_SWITCHABLELIGHTOFF}, {door + 4, 4, 0x8000 | 0x7FFF}},
         "light"},
        {"a door action on a door not saved", {{door + 4, 4, 99}}, "door"},
        {"an unknown action", {{door, 1, NUMTOUCHACTIONS}}, "unknown"},
        {"a trap whose object is a door", {{door, 1, TA_ACTIVATETRAP}}, "trap"},
        {"a door action paired with a light of a static",
         {{door + 1, 1, TA_SWITCHABLELIGHTON}, {door + 4, 4, 0x8000}},
         "different objects"},
        {"a door action paired with a trap of an actor",
         {{door + 1, 1, TA_ACTIVATETRAP}, {door + 4, 4, 0x4000}},
         "different objects"},
        {"a push wall paired with a light of a static",
         {{door, 1, TA_ACTIVATEPUSHWALL},
          {door + 1, 1, TA_SWITCHABLELIGHTOFF},
          {door + 4, 4, 0x8000}},
         "different objects"},
        {"no actions naming a static",
         {{door, 1, TA_NONE}, {door + 1, 1, TA_NONE}, {door + 4, 4, 0xFFFF}},
         "no action of its takes"},
        {"no actions naming an actor",
         {{door, 1, TA_NONE}, {door + 1, 1, TA_NONE}, {door + 4, 4, 0x7FFF}},
         "no action of its takes"},
        {"a door action naming an actor", {{door + 4, 4, 0x4000}}, "no action of its takes"},
        {"actions without plates", Zeros(at["TOUCH"] + 64, 64), "no touchplate"},
        {"a guard on the map's edge", {{guard, 4, 0x8000}}, "no room"},
        {"a solid picture drawn see-through", {{solid + 15, 1, seethrough}}, "picture"},
        {"the clock at its end", {{at["MISC"], 4, INT32_MAX}}, "clock"},
        {"a clock before the start", {{at["MISC"], 4, -1}}, "clock"},
        {"a shake of negative time", {{at["MISC"] + 4, 4, INT32_MIN}}, "screen counters"},
        {"a damage flash past its range", {{at["MISC"] + 8, 4, INT32_MIN}}, "screen counters"},
        {"a bar's time at the bottom", {{at["MISC"] + 16, 4, INT32_MIN}}, "bars"},
        {"the second bar's time at the bottom", {{at["MISC"] + 20, 4, INT32_MIN}}, "bars"},
        {"a bar step past any power-up", {{at["MISC"] + 32, 4, INT32_MAX}}, "bars"},
        {"a bar step below none", {{at["MISC"] + 32, 4, INT32_MIN}}, "bars"},
    };
    const runninggame_t before = RunningGame();
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        for (const field_t &f : c.fields)
        {
            for (int32_t i = 0; i < f.bytes; i++)
            {
                // Shifting the unsigned form gives the bytes of a negative value in two's
                // complement.
                bad[f.offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(f.value) >> (8 * i));
            }
        }
        // A case whose value the file held already would test nothing.
        ASSERT_NE(bad, good);
        // Written before Reseal, so slot 4 keeps the checksum of the good file while slot 3 gets
        // the right one for the damaged contents.
        WriteBytes(SlotFile(4), bad);
        Reseal(&bad);
        WriteBytes(SlotFile(3), bad);
        savegameheader_t out = {};
        EXPECT_FALSE(ReadSavedGame(3, &out));
        EXPECT_NE(strstr(savedgameproblem, c.problem), nullptr) << savedgameproblem;
        EXPECT_TRUE(RunningGame() == before);
        // The checksum left wrong and the player willing to go on: the same refusal.
        confirmanswer = 1;
        EXPECT_FALSE(ReadSavedGame(4, &out));
        // Back to no before the next case.
        confirmanswer = 0;
        EXPECT_NE(strstr(savedgameproblem, c.problem), nullptr) << savedgameproblem;
        EXPECT_TRUE(RunningGame() == before);
    }
    WriteBytes(SlotFile(3), good);
    savegameheader_t out = {};
    // The untouched file still loads after all the refusals, so none of them came from something
    // else that was wrong in the running game.
    EXPECT_TRUE(ReadSavedGame(3, &out)) << savedgameproblem;
}

// Before the first level of a run is built nothing has looked the sprites up: the checks take
// their bases from the archive, so a good file loads and a damaged one is refused all the same.
TEST_F(SaveGameTest, TheChecksTakeTheirBasesFromTheArchiveNotFromAnEarlierLevel)
{
    Build();
    ASSERT_TRUE(WriteSavedGame(0, &header));
    const std::vector<uint8_t> good = ReadBytes(SlotFile(0));
    std::map<std::string, size_t> at;
    for (const parsedblock_t &b : ParseContainer(good, 1))
    {
        at[b.tag] = b.offset;
    }
    size_t solid = at["STATIC"];
    while (ReadLES16(good.data() + solid + 24) == -1 ||
           (ReadLE32(good.data() + solid + 12) & SF_TRANSLUCENT) != 0)
    {
        solid += STATICRECORDBYTES;
        ASSERT_LT(solid, at["ACTOR"]);
    }
    std::vector<uint8_t> bad = good;
    // Makes a solid picture see-through, which can be recognised as wrong only by knowing where
    // the sprites lie in the archive.
    bad[solid + 15] |= SF_TRANSLUCENT >> 24;
    Reseal(&bad);
    WriteBytes(SlotFile(1), bad);
    const int32_t built = firstshapelump;
    // As before a first level, as left by another archive, and the right one. The right one comes
    // last, so the variable is not left wrong.
    for (int32_t base : {0, built + 100, built})
    {
        SCOPED_TRACE("sprite base left at " + std::to_string(base));
        firstshapelump = base;
        savegameheader_t out = {};
        EXPECT_FALSE(ReadSavedGame(1, &out));
        EXPECT_NE(strstr(savedgameproblem, "picture"), nullptr) << savedgameproblem;
        // The good file has to load with the same base, or a check that refused everything would
        // pass the test above.
        EXPECT_TRUE(ReadSavedGame(0, &out)) << savedgameproblem;
    }
}

// The sprites a static can show end at the archive's own "SHAPSTOP": in an archive whose
// sprites end two pictures sooner, a picture past that marker is refused, in either form.
TEST_F(SaveGameTest, AStaticsPictureEndsAtTheArchivesLastSprite)
{
    std::vector<MkLump> lumps = SampleArchiveLumps();
    const auto stop = std::find_if(lumps.begin(), lumps.end(),
                                   [](const MkLump &l) { return l.name == "SHAPSTOP"; });
    ASSERT_NE(stop, lumps.end());
    // The old marker keeps its place under another name, so the lump numbers behind it shift by
    // the new marker alone and the archive has a single SHAPSTOP.
    stop->name = "SHAPEND";
    const auto cut = stop - 2;
    // Taken before the insertion, which makes the iterators into the vector invalid.
    const int32_t shortened = static_cast<int32_t>(cut - lumps.begin());
    lumps.insert(cut, MkLump{"SHAPSTOP", {}});
    FreeColorMaps();
    OpenLumpFiles({WriteTestArchive(dir, "short.wad", lumps)});
    LoadColorMap();
    ASSERT_EQ(W_GetNumForName("SHAPSTOP"), shortened);
    const int32_t shapes = shortened - W_GetNumForName("SHAPSTRT");
    // The sample has the sprites 0 to LASTSPRITESHAPE, one more than that number; two fewer leave
    // LASTSPRITESHAPE - 1, and the last that may be shown is LASTSPRITESHAPE - 2.
    ASSERT_EQ(shapes, LASTSPRITESHAPE - 1) << "two sprites fewer than the sample's";

    Build();
    ASSERT_TRUE(WriteSavedGame(0, &header));
    const std::vector<uint8_t> good = ReadBytes(SlotFile(0));
    savegameheader_t out = {};
    // The undamaged save loads with the shorter archive, so the refusals below are due to the
    // picture number.
    ASSERT_TRUE(ReadSavedGame(0, &out)) << savedgameproblem;
    std::map<std::string, size_t> at;
    for (const parsedblock_t &b : ParseContainer(good, 1))
    {
        at[b.tag] = b.offset;
    }
    size_t solid = at["STATIC"];
    // Wants a static that has a picture and is not marked as rotating, so that the number written
    // below is the one picture it shows.
    while (ReadLES16(good.data() + solid + 24) == -1 ||
           (ReadLE32(good.data() + solid + 12) & SF_ROTATING) != 0)
    {
        solid += STATICRECORDBYTES;
        ASSERT_LT(solid, at["ACTOR"]);
    }
    // The last picture of the sample's sprites, now past the marker.
    for (bool seethrough : {false, true})
    {
        SCOPED_TRACE(seethrough ? "see-through" : "solid");
        std::vector<uint8_t> bad = good;
        WriteLE16(bad.data() + solid + 24, static_cast<uint16_t>(LASTSPRITESHAPE));
        // The loop sets the flag for one round and clears it for the other, whatever the static
        // had, since the two forms are checked separately.
        bad[solid + 15] =
            static_cast<uint8_t>(seethrough ? bad[solid + 15] | (SF_TRANSLUCENT >> 24)
                                            : bad[solid + 15] & ~(SF_TRANSLUCENT >> 24));
        Reseal(&bad);
        WriteBytes(SlotFile(1), bad);
        EXPECT_FALSE(ReadSavedGame(1, &out));
        EXPECT_NE(strstr(savedgameproblem, "picture"), nullptr) << savedgameproblem;
    }
}
} // namespace

namespace
{
// The bodies a death leaves, in the order of the list of statics.
std::vector<const static_t *> Bodies()
{
    // Hands out pointers into the running world, so the list is asked for again after a load
    // instead of being kept across it.
    std::vector<const static_t *> bodies;
    for (const static_t *s = staticlisthead; s != nullptr; s = s->statnext)
    {
        if (s->itemnumber == STAT_BODY)
        {
            bodies.push_back(s);
        }
    }
    return bodies;
}

// Shot dead, the guard falls and becomes a body: a static of no kind of its own.
TEST_F(SaveGameTest, AGameSavedRightAfterAKillLoadsWithItsBodyAndPlaysOnAsTheStraightRun)
{
    Build();
    actor_t *guard = OccupantActor(actorat[6][3]);
    ASSERT_NE(guard, nullptr);
    // The player's shot, as a bullet lands it.
    ApplyDamage(guard, 1000);
    Collision(guard, localplayer, 0, 0);
    // The death takes several tics to play out, so the world runs until the body is there; 400 is
    // a bound that keeps a guard who does not die from hanging the test.
    for (int32_t tic = 0; tic < 400 && Bodies().empty(); tic++)
    {
        WorldTic();
    }
    ASSERT_EQ(Bodies().size(), 1u);
    // Kept as a number, because the static it came from belongs to the world before the load.
    const int32_t shape = Bodies()[0]->shapenum;
    SetGameClock(5000);
    ASSERT_TRUE(WriteSavedGame(0, &header));
    std::vector<uint64_t> straight;
    for (int32_t tic = 0; tic < 60; tic++)
    {
        WorldTic();
        straight.push_back(MovingThingsDigest());
    }

    savegameheader_t loaded = {};
    ASSERT_TRUE(ReadSavedGame(0, &loaded)) << savedgameproblem;
    ASSERT_EQ(Bodies().size(), 1u);
    EXPECT_EQ(Bodies()[0]->shapenum, shape);
    // Loading has moved the clock on, and the second file can equal the first only with the same
    // time in it.
    SetGameClock(5000);
    ASSERT_TRUE(WriteSavedGame(1, &header));
    EXPECT_EQ(ReadBytes(SlotFile(1)), ReadBytes(SlotFile(0))) << "saved again, the same file";
    restoringgame = 0;
    // Steps and compares in one loop: tic 0 here is the first tic after the save in the straight
    // run.
    for (size_t tic = 0; tic < straight.size(); tic++)
    {
        WorldTic();
        ASSERT_EQ(MovingThingsDigest(), straight[tic]) << "tic " << tic << " after the load";
    }
}

// The launcher's file names the directory once: by the next run it is gone, and the game's
// level file is the episodes' own again.
TEST_F(SaveGameTest, ASaveOfALevelFileInAnAbsoluteDirectoryLoadsInALaterRun)
{
    const std::string levels = dir.path + "/levels";
    ASSERT_EQ(levels[0], '/');
    // The field has to hold the path and its terminator, and a temporary directory may have a long
    // name; a path cut short would fail for the wrong reason.
    ASSERT_LT(levels.size(), sizeof(gamelevelfile.directory));
    ASSERT_EQ(mkdir(levels.c_str(), 0755), 0);
    WriteTestLevelFile(levels, CompileTestMap(MapText(legend, grid)));
    memset(&gamelevelfile, 0, sizeof(gamelevelfile));
    UL_CopyString(gamelevelfile.directory, levels.c_str());
    UL_CopyString(gamelevelfile.filename, "ASHFALL.KVL");
    gamelevelfile.usefile = 1;
    BuildLevel();
    ASSERT_NE(localplayer, nullptr);
    header.level = static_cast<uint8_t>(gamestate.level);
    ASSERT_TRUE(WriteSavedGame(0, &header));

    // Plays the later run, in which the game no longer knows the directory from anywhere but the
    // save.
    memset(&gamelevelfile, 0, sizeof(gamelevelfile));
    savegameheader_t out = {};
    ASSERT_TRUE(ReadSavedGame(0, &out)) << savedgameproblem;
    EXPECT_STREQ(gamelevelfile.directory, levels.c_str());
    EXPECT_EQ(gamelevelfile.usefile, 1);
}

// What the player can put right is told him and the file stays; only a damaged or foreign file
// is offered for deletion.
TEST_F(SaveGameTest, ARefusalSaysWhetherTheFileCanLoadOnceThePlayerPutsThingsRight)
{
    Build();
    ASSERT_TRUE(WriteSavedGame(0, &header));
    const std::vector<uint8_t> good = ReadBytes(SlotFile(0));
    const size_t levelfile = 4 + 16036;
    const struct
    {
        const char *what;
        // Plain function pointers again. They change the file in place and get the offset of the
        // level file's fields; `levelfile` itself can be used inside one because it is a
        // compile-time constant.
        void (*damage)(std::vector<uint8_t> *f, size_t levelfile);
        int32_t players;    // of the running game
        const char *dialog; // null: offered for deletion
    } cases[] = {
        {"its level file is gone",
         [](std::vector<uint8_t> *f, size_t at)
         {
             (*f)[at + 41] = 1;
             memcpy(f->data() + at + 42, "GONE.KVL", 9);
         },
         1, "level file"},
        {"another number of players", [](std::vector<uint8_t> *, size_t) {}, 2, "players"},
        {"another version", [](std::vector<uint8_t> *f, size_t) { (*f)[4 + 32] = 13; }, 1, nullptr},
        {"a misspelt tag", [](std::vector<uint8_t> *f, size_t) { (*f)[levelfile + 56] = 'X'; }, 1,
         nullptr},
    };
    const runninggame_t before = RunningGame();
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        c.damage(&bad, levelfile);
        Reseal(&bad);
        WriteBytes(SlotFile(3), bad);
        // The file is good in that case and it is the running game that does not fit it. The count
        // is put back straight after the load, so that the comparison and the next case see one
        // player.
        numplayers = c.players;
        savegameheader_t out = {};
        EXPECT_FALSE(ReadSavedGame(3, &out));
        numplayers = 1;
        EXPECT_NE(savedgameproblem[0], '\0');
        if (c.dialog == nullptr)
        {
            // Null means that nothing the player could do would make the file load, which is when
            // deleting it may be offered.
            EXPECT_EQ(savedgamefixable, nullptr) << savedgamefixable;
        }
        else
        {
            ASSERT_NE(savedgamefixable, nullptr);
            // The text for the player has to name the matter he can put right, not just say that
            // loading failed.
            EXPECT_NE(strstr(savedgamefixable, c.dialog), nullptr) << savedgamefixable;
        }
        EXPECT_TRUE(RunningGame() == before);
    }
}

// The fuzz target's entry: a whole file from memory, the checksum question answered for it.
TEST_F(SaveGameTest, AFileInMemoryLoadsWithTheChecksumQuestionAnsweredByTheCaller)
{
    Build();
    ASSERT_TRUE(WriteSavedGame(0, &header));
    std::vector<uint8_t> bytes = ReadBytes(SlotFile(0));
    bytes[4 + 33] ^= 0xFF; // in the thumbnail
    const int32_t size = static_cast<int32_t>(bytes.size());
    savegameheader_t out = {};
    // The third argument says whether a wrong checksum is accepted. Without it the file is refused
    // straight away; with it the same bytes load.
    EXPECT_FALSE(RestoreSavedGameBytes(bytes.data(), size, false, &out));
    EXPECT_TRUE(RestoreSavedGameBytes(bytes.data(), size, true, &out)) << savedgameproblem;
    // An empty input has to be refused by its length, before the pointer is used.
    EXPECT_FALSE(RestoreSavedGameBytes(nullptr, 0, true, &out));
    EXPECT_EQ(confirmations, 0) << "the menus' question is never asked";
}
} // namespace
