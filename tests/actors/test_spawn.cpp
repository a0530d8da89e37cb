// Enemy and disk placement: what the map places on each difficulty, the game's random rolls of
// the guards, must-kill tiles, and the moving disks under their master.
#include <cstdlib>

#include "actors/kv_actor.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "enemy_fixture.h"
#include "kv_testreset.h"
#include "world/kv_setup.h"

namespace
{

// Highguards (no random roll) of every placement; 'h' stands only on the hardest difficulty
// and 'z' stands on a height code, 'H' is a hidden lowguard.
const char *const guardslegend = "s  wall 108 sprite 144\n"
                                 "n  wall 108 sprite 149\n"
                                 "a  wall 108 sprite 154\n"
                                 "h  wall 108 sprite 165\n"
                                 "z  wall 108 sprite 144 info 0xB001\n"
                                 "H  wall 108 sprite 120\n";
// A character at column c of row r stands on tile (c + 1, r + 2): the 's' at column 3 of row 1 is
// the actor expected at (4, 3). The coordinates in the cases below follow from this, so moving a
// character means changing its case too.
const char *const guardsroom = "##########\n"
                               "#P.s.n.a.#\n"
                               "#...h.z.H#\n"
                               "#........#\n"
                               "##########\n";

// Walks the actor list and not the occupancy map, so it also finds actors that have no cell of
// their own. The player is skipped, the first match in list order wins, and an empty tile gives
// nullptr.
actor_t *At(int32_t x, int32_t y)
{
    for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        if (a->tilex == x && a->tiley == y && a->obclass != player)
        {
            return a;
        }
    }
    return nullptr;
}

TEST_F(EnemyTest, TheMapPlacesStandingPatrollingAmbushAndHiddenEnemiesByDifficulty)
{
    // One row per character of the room. dz is relative to groundz and z grows downwards, so the
    // -4 of the tile with info 0xB001 means 4 units above the floor.
    const struct
    {
        int32_t x, y;
        bool hardonly;
        int32_t obclass;
        int16_t slot;
        int32_t movedir;
        bool ambush;
        int32_t dz;
    } cases[] = {
        {4, 3, false, highguard, S_HIGHGUARD_STAND, 0, false, 0},
        {6, 3, false, highguard, S_HIGHGUARD_PATH, 2, false, 0},
        {8, 3, false, highguard, S_HIGHGUARD_STAND, 4, true, 0},
        {5, 4, true, highguard, S_HIGHGUARD_STAND, 6, false, 0},
        {7, 4, false, highguard, S_HIGHGUARD_STAND, 0, false, -4},
        {9, 4, false, lowguard, S_LOWGUARD_HIDDEN, 2, false, 0},
    };
    // The 'h' guard must be missing on 0 and 2 and present on 3, so 2 tests the value just below
    // the limit. The difficulty is set after the reset and before Build, because placement and
    // hitpoints depend on it while the map is built.
    for (int32_t difficulty : {0, 2, 3})
    {
        SCOPED_TRACE(difficulty);
        ResetGameGlobals();
        gamestate.difficulty = difficulty;
        Build(guardslegend, guardsroom, "height 2");
        int32_t placed = 0;
        int32_t standing = 0;
        for (const auto &c : cases)
        {
            // Gives one number per tile for the failure trace: tile (4, 3) shows as 403.
            SCOPED_TRACE(c.x * 100 + c.y);
            actor_t *a = At(c.x, c.y);
            if (c.hardonly && difficulty < 3)
            {
                EXPECT_EQ(a, nullptr);
                continue;
            }
            ASSERT_NE(a, nullptr);
            placed++;
            // Counts what levelclasscount should hold. Below difficulty 3 five enemies are placed
            // and three of them are standing highguards; on 3 the 'h' guard makes that six and
            // four.
            standing += c.obclass == highguard && c.slot == S_HIGHGUARD_STAND ? 1 : 0;
            EXPECT_EQ(a->obclass, c.obclass);
            EXPECT_EQ(a->state, &states[c.slot]);
            EXPECT_EQ(a->movedir, c.movedir);
            EXPECT_EQ(a->hitpoints, starthitpoints[difficulty][c.obclass]);
            EXPECT_EQ(a->speed, 0xC00);
            EXPECT_EQ(a->z, groundz + c.dz);
            EXPECT_EQ((a->flags & FL_AMBUSH) != 0, c.ambush);
            EXPECT_EQ(a->flags & (FL_SOLID | FL_SHOOTABLE), FL_SOLID | FL_SHOOTABLE);
            EXPECT_EQ((a->flags & FL_BURSTFIRE) != 0, c.obclass == highguard);
            EXPECT_EQ(actorat[c.x][c.y], a);
            EXPECT_EQ(a->areanumber, 1);
            EXPECT_NE(a->flags & FL_ACTIVE, 0u) << "woken with the player's area";
            const bool patrols = c.slot == S_HIGHGUARD_PATH;
            // Movedir 2 is north, which is negative y, so the patrol has its full speed as
            // momentum straight after placement while the standing enemies have none.
            EXPECT_EQ(a->momy, patrols ? -0xC00 : 0) << "a patrol starts walking north";
            EXPECT_EQ(a->momx, 0);
            EXPECT_EQ(a->temp3, c.obclass == lowguard ? -3 : 0);
        }
        EXPECT_EQ(gamestate.levelstats[2], placed);
        EXPECT_EQ(levelclasscount[highguard], standing) << "patrols are not counted";
        EXPECT_EQ(levelclasscount[lowguard], 0) << "nor the hidden lowguard";
    }
}

// The predicates receive the next random bytes in drawing order. For a lowguard the first byte
// picks the class (below 128 gives a blitzguard) and the second decides on the weapon (below 20
// arms it).
bool LowThenArmed(const uint8_t *b)
{
    return b[0] < 128 && b[1] < 20;
}
bool LowThenUnarmed(const uint8_t *b)
{
    return b[0] < 128 && b[1] >= 20;
}
bool High(const uint8_t *b)
{
    return b[0] >= 128;
}
// For a class that makes no class roll: a blitzguard placed as such draws just the weapon byte, so
// that one comes first here.
bool Armed(const uint8_t *b)
{
    return b[0] < 20;
}

TEST_F(EnemyTest, LowguardsBecomeBlitzguardsOnHalfTheBytesAndSomeCarryAMissileWeapon)
{
    Build("", "############\n"
              "#P.........#\n"
              "#..........#\n"
              "############\n");
    // obclass is the class asked for and placed the class expected. draws follows the rolls: two
    // for a lowguard that turns, one for a lowguard that stays or for a blitzguard, none for a
    // highguard. The third row has arming bytes on difficulty 1: the weapon byte is still drawn
    // but gives no weapon.
    const struct
    {
        bool (*bytes)(const uint8_t *);
        int32_t obclass;
        bool patrol;
        int32_t difficulty;
        int32_t placed;
        int32_t draws;
        bool armed;
    } cases[] = {
        {LowThenArmed, lowguard, false, 2, blitzguard, 2, true},
        {LowThenArmed, lowguard, true, 3, blitzguard, 2, true},
        {LowThenArmed, lowguard, false, 1, blitzguard, 2, false},
        {LowThenUnarmed, lowguard, true, 2, blitzguard, 2, false},
        {High, lowguard, false, 3, lowguard, 1, false},
        {High, lowguard, true, 3, lowguard, 1, false},
        {Armed, blitzguard, false, 2, blitzguard, 1, true},
        {Armed, highguard, false, 3, highguard, 0, false},
    };
    // Each case gets its own tile, so no actor is spawned on top of another: the eight cases fill
    // x 3 to 10, which leaves 11, the last free tile of the row, for the hidden lowguard.
    int32_t x = 3;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(x);
        gamestate.difficulty = c.difficulty;
        SetRandomBefore(c.bytes);
        // Read after the generator has been positioned, so that the difference below counts just
        // the draws made by the spawn.
        const int32_t start = GetGameRandomIndex();
        if (c.patrol)
        {
            SpawnPatrollingEnemy(c.obclass, x, 4, 0);
        }
        else
        {
            SpawnStandingEnemy(c.obclass, x, 4, 0, 0);
        }
        actor_t *a = newactor;
        EXPECT_EQ(a->obclass, c.placed);
        EXPECT_EQ(GetGameRandomIndex() - start, c.draws) << "every roll is drawn, in order";
        // The weapon shows in two fields that change together: 27 and 3 when armed, 0 in both when
        // not.
        EXPECT_EQ(a->temp3, c.armed ? 27 : 0);
        EXPECT_EQ(a->temp2, c.armed ? 3 : 0);
        x++;
    }
    const int32_t start = GetGameRandomIndex();
    SpawnHiddenLowguard(x, 4);
    EXPECT_EQ(newactor->obclass, lowguard) << "the hidden lowguard is never rolled";
    EXPECT_EQ(GetGameRandomIndex(), start);
}

TEST_F(EnemyTest, AMustKillTileCountsItsEnemyOnceAndARestoredGameCountsNoEnemy)
{
    Build("k  wall 108 sprite 144 info 0xDEAD\n"
          "q  wall 108 sprite 148 info 0xDEAD\n"
          "s  wall 108 sprite 144\n",
          "##########\n"
          "#P.k.q.s.#\n"
          "##########\n");
    // Two of the three enemies stand on a 0xDEAD tile. Both raise the must-kill count and carry
    // the flag, while the plain guard counts just towards the level's total of 3.
    EXPECT_EQ(actorvars->mustkillcount, 2);
    EXPECT_NE(At(4, 3)->flags & FL_MUSTKILL, 0u);
    EXPECT_NE(At(6, 3)->flags & FL_MUSTKILL, 0u);
    EXPECT_EQ(At(8, 3)->flags & FL_MUSTKILL, 0u);
    EXPECT_EQ(gamestate.levelstats[2], 3);

    // Three more enemies are spawned in restore mode and the total stays at 3; counting them would
    // add them again to a figure that already includes the level's enemies. The flag is global, so
    // it has to be cleared before anything else spawns.
    restoringgame = 1;
    SpawnStandingEnemy(highguard, 3, 3, 0, 0);
    SpawnPatrollingEnemy(highguard, 5, 3, 0);
    SpawnHiddenLowguard(7, 3);
    restoringgame = 0;
    EXPECT_EQ(gamestate.levelstats[2], 3);
}

TEST_F(EnemyTest, AClassWithoutTheStateOfItsPlacementPlacesNothing)
{
    Build("", "######\n"
              "#P...#\n"
              "######\n");
    // b_darksnake has no stand state and b_dravos has a stand state but no path state, so each
    // call asks for the one its class lacks. The actor count shows that not even a half-made actor
    // is left behind.
    const int32_t before = actorcount;
    SpawnStandingEnemy(b_darksnake, 3, 3, 0, 0);
    SpawnPatrollingEnemy(b_dravos, 4, 3, 0);
    EXPECT_EQ(actorcount, before);
    EXPECT_EQ(gamestate.levelstats[2], 0);
}

TEST_F(EnemyTest, AnActorSpawnedOutsideEveryAreaIsFatal)
{
    Build("", "######\n"
              "#P...#\n"
              "######\n");
    // Tile (1, 2) is the room's top left corner, a wall and so outside every area. The message is
    // compared with its class name and coordinates.
    EXPECT_FATAL(SpawnActorAtTile(1, 2, &states[S_HIGHGUARD_STAND], highguard),
                 "illegal initial areanumber of -106 for actor type highguardtrying to spawn at "
                 "1, 2");
    // Classes outside 1..25 are not checked here.
    actor_t *a = SpawnActorAtTile(1, 2, &states[S_GUNSMOKE], inerttype);
    EXPECT_EQ(a->obclass, inerttype);
    EXPECT_NE(actorat[1][2], a) << "the wall keeps its cell";
}

// Two elevator disks whose top is one floor up, and the four path disks.
const char *const diskslegend = "e  wall 108 sprite 462 info 0xB010\n"
                                "1  wall 108 sprite 463\n"
                                "2  wall 108 sprite 464\n"
                                "3  wall 108 sprite 465 info 0xB001\n"
                                "4  wall 108 sprite 466\n";
// With the same offset as above, the elevator disks stand on (4, 3) and (7, 3) and the path disks
// on x 3, 5, 7 and 9 of row 4.
const char *const disksroom = "##########\n"
                              "#P.e..e..#\n"
                              "#.1.2.3.4#\n"
                              "##########\n";

// Tests call BuildDisks first, since master and followers stay null until then. The disks share
// one class, so they are told apart by their state, and followers keeps them in actor list order.
struct DiskTest : EnemyTest
{
    actor_t *master = nullptr;
    actor_t *followers[2] = {};
    void BuildDisks()
    {
        Build(diskslegend, disksroom, "height 2");
        int32_t n = 0;
        for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            if (a->obclass == diskobj && a->state == &states[S_MASTERDISK])
            {
                // The n < 2 test in the next branch keeps the writes inside followers; the total
                // number of disks is checked separately through Count.
                master = a;
            }
            else if (a->obclass == diskobj && a->state == &states[S_ELEVATORDISK] && n < 2)
            {
                followers[n++] = a;
            }
        }
        ASSERT_NE(master, nullptr);
        ASSERT_EQ(n, 2);
    }
};

TEST_F(DiskTest, DisksArePlacedOutOfTheOccupancyMapAndGroupedUnderOneActiveMaster)
{
    BuildDisks();
    // Two elevator disks, four path disks and the one master that the map itself does not name.
    EXPECT_EQ(Count(diskobj), 7);
    for (actor_t *f : followers)
    {
        EXPECT_EQ(f->target, master);
        EXPECT_EQ(f->temp2, 0) << "the height code's top: one floor up";
        EXPECT_EQ(f->z, groundz);
        EXPECT_EQ(f->momz, -0x40000);
        EXPECT_EQ(f->flags & (FL_SOLID | FL_NOTINMAP | FL_KEEPMOMENTUM | FL_ARMED),
                  FL_SOLID | FL_NOTINMAP | FL_KEEPMOMENTUM | FL_ARMED);
        // The disks are solid but have no cell in actorat, so code that looks for one on a tile
        // has to ask FindDiskOnTile.
        EXPECT_EQ(actorat[f->tilex][f->tiley], nullptr);
        EXPECT_EQ(FindDiskOnTile(f->tilex, f->tiley), f);
    }
    EXPECT_EQ(master->tilex, followers[1]->tilex) << "on the tile of the group's last disk";
    EXPECT_NE(master->flags & FL_ACTIVE, 0u);
    EXPECT_NE(master->flags & FL_MASTERDISK, 0u);
    // No predecessor and not the head of area 1's list: together these show that the master is not
    // linked there. It is active all the same, so it does not depend on an area being woken.
    EXPECT_EQ(master->areaprev, nullptr);
    EXPECT_NE(areahead[1], master) << "the master stays out of every area list";
    EXPECT_EQ(FindDiskOnTile(2, 3), nullptr);

    const struct
    {
        int32_t x;
        int32_t movedir;
        // The 60 belongs to the disk with info 0xB001, which starts 4 units higher than the other
        // three.
        int32_t z;
    } paths[] = {{3, 0, 64}, {5, 2, 64}, {7, 4, 60}, {9, 6, 64}};
    for (const auto &p : paths)
    {
        actor_t *disk = static_cast<actor_t *>(FindDiskOnTile(p.x, 4));
        ASSERT_NE(disk, nullptr) << p.x;
        EXPECT_EQ(disk->state, &states[S_PATHDISK]);
        EXPECT_EQ(disk->movedir, p.movedir);
        EXPECT_EQ(disk->speed, 0x1000);
        EXPECT_EQ(disk->z, p.z);
    }
}

TEST_F(DiskTest, TheMasterRisesToTheTopWaitsAndSinksWithItsFollowersInStep)
{
    BuildDisks();
    actor_t *f = followers[0];
    const int32_t ground = groundz;
    // The follower joins as soon as the master is a step away, then moves with it.
    T_ElevatorDisk(master);
    // The master has to think first: the follower compares itself with the master's new height, so
    // the reverse order would leave it a step behind.
    T_ElevatorDisk(f);
    EXPECT_EQ(master->z, ground - 4);
    EXPECT_EQ(f->z, ground - 4);
    EXPECT_NE(f->flags & FL_INSTEP, 0u);
    // Starts at 1 for the call made above. The limit of 100 ends the loop if the master never
    // stops.
    int32_t tics = 1;
    while (master->momz != 0 && tics < 100)
    {
        T_ElevatorDisk(master);
        T_ElevatorDisk(f);
        tics++;
        EXPECT_EQ(f->z, master->z);
    }
    EXPECT_EQ(master->z, 0) << "stopped at its top";
    // The master climbs 4 units a tic, as 0x40000 is 4.0 in 16.16 fixed point, and needs one more
    // tic to notice the top. From a ground of 64 that is 16 + 1 = 17 tics.
    EXPECT_EQ(tics, ground / 4 + 1);
    EXPECT_EQ(master->counter, 35);
    EXPECT_EQ(master->temp3, 1) << "down next";
    // These 35 calls use up the counter without moving the disk; the call after them makes the
    // first step down, from 0 to 4.
    for (int32_t i = 0; i < 35; i++)
    {
        T_ElevatorDisk(master);
        T_ElevatorDisk(f);
    }
    EXPECT_EQ(master->z, 0);
    T_ElevatorDisk(master);
    EXPECT_EQ(master->z, 4);
    EXPECT_EQ(master->momz, 0x40000);
    // Only the master is run here, and tics goes on from the climb, so 200 limits both trips
    // together.
    while (master->momz != 0 && tics < 200)
    {
        T_ElevatorDisk(master);
        tics++;
    }
    EXPECT_EQ(master->z, ground + 40) << "the last step below the bottom is taken back";
    EXPECT_EQ(master->temp3, 0);
}

TEST_F(DiskTest, AFollowerStopsOverAnActorAndRejoinsWhenTheMasterComesNear)
{
    BuildDisks();
    actor_t *f = followers[0];
    T_ElevatorDisk(master);
    T_ElevatorDisk(f);
    ASSERT_NE(f->flags & FL_INSTEP, 0u);
    // Something stands under the disk.
    actor_t *under = Stand(highguard, f->tilex, f->tiley, 0);
    // Moved 0x6000 off its spot, which is three eighths of a tile, and put 60 units below the
    // disk, so the follower has to detect an actor that is neither centred nor touching.
    under->x += 0x6000;
    under->z = f->z + 60;
    const int32_t held = f->z;
    for (int32_t i = 0; i < 5; i++)
    {
        T_ElevatorDisk(master);
        T_ElevatorDisk(f);
    }
    EXPECT_EQ(f->z, held);
    EXPECT_EQ(f->flags & FL_INSTEP, 0u);
    // Gone: the follower waits out of step until the master is within 7 units of it.
    actorat[f->tilex][f->tiley] = nullptr;
    master->z = held - 8;
    T_ElevatorDisk(f);
    EXPECT_EQ(f->z, held);
    EXPECT_EQ(f->flags & FL_INSTEP, 0u);
    // At 8 units apart the follower stayed out of step; at 7 it joins again and takes over the
    // master's height at once instead of closing the gap gradually.
    master->z = held - 7;
    T_ElevatorDisk(f);
    EXPECT_EQ(f->z, held - 7);
    EXPECT_NE(f->flags & FL_INSTEP, 0u);
}

TEST_F(DiskTest, AFollowerWithoutMasterIsFatal)
{
    BuildDisks();
    // A follower takes its height from its target, so without one it has nothing to follow and the
    // think stops the game with an error.
    followers[0]->target = nullptr;
    EXPECT_FATAL(T_ElevatorDisk(followers[0]), "disk without master !");
}

} // namespace
