// The final boss on tiny levels: the roboboss that pays hit points for its attacks and flees
// into the snake, the snake on each kind of map, its death and the end it brings.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_actorindex.h"
#include "actors/kv_damage.h"
#include "actors/kv_finalboss.h"
#include "actors/kv_impact.h"
#include "actors/kv_missile.h"
#include "actors/kv_move.h"
#include "actors/kv_states.h"
#include "core/kv_clock.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_rand.h"
#include "enemy_fixture.h"
#include "kv_gamerun.h"
#include "kv_testlevel.h"
#include "play/kv_cheat.h"
#include "play/kv_cmd.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_weapon.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_mapfile.h"
#include "world/kv_place.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

namespace
{

// The level numbers whose maps have special kinds 0 to 3.
constexpr int32_t kindlevels[4] = {0, 30, 32, 33};

// Fixture for the roboboss and snake tests. It adds a level builder per map kind, a hand-driven
// world tic, and readers for the snake chain and the message slots. The snake is reached through
// the globals snakehead and snaketail, so the helpers work on whichever snake the current level
// has.
struct FinalBossTest : EnemyTest
{
    void TearDown() override
    {
        // woundless is a global that outlives a single test. Several tests set it to 1, so it must
        // be cleared here or the setting would leak into whatever runs next in the same process.
        woundless = 0;
        EnemyTest::TearDown();
    }
    // The level number is set before Build because the map kind follows from it: kind 2, for
    // example, is asked for by building as level 32. The ASSERT at the end returns only from this
    // helper, so after a mismatch the calling test records a fatal failure but runs on.
    void BuildKind(int32_t kind, const std::string &legend, const std::string &grid,
                   const std::string &settings = "")
    {
        gamestate.level = kindlevels[kind];
        // Messages from an earlier case must be gone before the next one, since Shown accepts a
        // match in any active slot and some cases expect that no flee message is there.
        InitMessageSystem();
        Build(legend, grid, settings);
        ASSERT_EQ(specialmapkind, kind);
    }
    // One tic of the world without the game loop: doors, elevators and push walls go first, then
    // the actors, so actors think against the walls and doors of this tic. The counters move
    // afterwards. The player's missiles and the snake's segments advance here as well.
    static void WorldTic()
    {
        RunDoors();
        RunElevators();
        RunPushWalls();
        TickActiveActors();
        gamestate.leveltime++;
        // Cleared after the actors have run, so a shot fired just before WorldTic can be heard
        // during that one tic and not in later ones.
        actorvars->weaponnoise = 0;
        oldpolltime++;
    }
    // A roboboss on the floor in a state of the test's choice, active and aware.
    actor_t *Boss(int32_t tilex, int32_t tiley, int32_t slot)
    {
        // Stand takes the state directly, so a test can start in the middle of the boss's
        // behaviour. The flags and the active list entry are set by hand because no sighting has
        // woken the boss. The z puts its feet on the floor; height above the floor is measured as
        // groundz minus z.
        actor_t *boss = Stand(b_roboboss, tilex, tiley, 0, &states[slot]);
        boss->flags |= FL_ATTACKMODE | FL_ACTIVE;
        AddToActiveList(boss);
        boss->z = groundz;
        return boss;
    }
    // The snake's generator placed as the map would, run until it has made every segment.
    std::vector<actor_t *> Snake(int32_t tilex, int32_t tiley)
    {
        // The generator is itself a b_roboboss actor, which is why the same spawn call serves for
        // the boss and for the snake it turns into.
        SpawnRoboboss(tilex, tiley);
        return RunGenerator();
    }
    std::vector<actor_t *> RunGenerator()
    {
        // The generator's disappearance is the sign that the chain is complete. The limit of 60
        // tics keeps a generator that stays from hanging the test, and the check below reports it.
        // The count is qualified with EnemyTest because the two-argument Count further down hides
        // the base class's version.
        for (int32_t tic = 0; tic < 60 && EnemyTest::Count(b_roboboss) > 0; tic++)
        {
            WorldTic();
        }
        EXPECT_EQ(EnemyTest::Count(b_roboboss), 0) << "the generator stays";
        return Chain();
    }
    // The segments from snakehead along their links.
    static std::vector<actor_t *> Chain()
    {
        // Follows link from the head toward the tail. The limit of 64 ends the walk if a broken
        // link ever makes the chain a ring; callers then fail on the size, since a whole snake has
        // 5 segments.
        std::vector<actor_t *> segments;
        for (actor_t *s = snakehead; s != nullptr && segments.size() < 64;
             s = static_cast<actor_t *>(s->link))
        {
            segments.push_back(s);
        }
        return segments;
    }
    static bool Shown(const char *text)
    {
        for (const messageslot_t &m : messageslots)
        {
            if (m.active && m.text != nullptr && strcmp(m.text, text) == 0)
            {
                return true;
            }
        }
        return false;
    }
    // Counts actors by class and exact state. States are compared by address, so an actor that has
    // moved on to the next frame of the same chain no longer counts.
    static int32_t Count(int32_t obclass, const state_t *state)
    {
        int32_t n = 0;
        for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            n += a->obclass == obclass && a->state == state ? 1 : 0;
        }
        return n;
    }
    static void MovePlayer(actor_t *pl, int32_t tilex, int32_t tiley)
    {
        // The old tile is cleared only if the player is the one recorded there, so another actor
        // that has taken the spot keeps its entry.
        if (actorat[pl->tilex][pl->tiley] == pl)
        {
            actorat[pl->tilex][pl->tiley] = nullptr;
        }
        pl->tilex = static_cast<uint8_t>(tilex);
        pl->tiley = static_cast<uint8_t>(tiley);
        // Places the player at the middle of the tile in 16.16 coordinates: tile 3 gives 0x30000 +
        // 0x8000 = 0x38000. The drawn position is set along with the real one so that the two
        // agree at once.
        pl->x = pl->drawx = (tilex << 16) + 0x8000;
        pl->y = pl->drawy = (tiley << 16) + 0x8000;
        actorat[tilex][tiley] = pl;
    }
};

// The shooting frame of a chain.
const state_t *ShootingFrame(int32_t chain)
{
    // Walks the chain from its first state to the first frame whose think is TH_RobobossShoot.
    // State chains may loop, so the walk stops after 32 frames. A chain without such a frame gives
    // nullptr, which callers do not check before SetActorState.
    const state_t *s = &states[chain];
    for (int32_t i = 0; i < 32 && s != nullptr; i++, s = NextState(s))
    {
        if (s->think == TH_RobobossShoot)
        {
            return s;
        }
    }
    return nullptr;
}

// A condition on the coming random byte, for SetRandomBefore. Bytes from 128 up fail any chance of
// 128 or less, yet still pass a chance above 255.
bool HighByte(const uint8_t *b)
{
    return b[0] >= 128;
}

// Picks a random byte that passes a chance of 100, the value the far-away chase case works out to.
bool Below100(const uint8_t *b)
{
    return b[0] < 100;
}

const char *const room = "###########\n"
                         "#.........#\n"
                         "#.........#\n"
                         "#.........#\n"
                         "#.........#\n"
                         "#....P....#\n"
                         "###########\n";
// The player stands on tile (6, 7).

TEST_F(FinalBossTest, ItShowsItsFleeMessageOnlyWhenAChargeSpendsItsLastHitPoints)
{
    // The pairs of cases pin the price of each attack from both sides. A charge costs 200: with
    // 200 hit points nothing would be left, so the boss flees, while 201 leaves 1 and it charges.
    // A near shot costs 120 in the same way, so 120 flees and 121 does not.
    struct
    {
        const char *what;
        int32_t slot; // the attack choice, or a chain whose shooting frame ends
        int16_t hitpoints;
        bool flees;
        bool message;
    } const cases[] = {
        {"a charge it cannot pay", S_ROBOBOSS_ATTACKCHOICE, 200, true, true},
        {"a charge it can pay", S_ROBOBOSS_ATTACKCHOICE, 201, false, false},
        {"the end of a near shot", S_ROBOBOSS_NEARSHOT, 120, true, false},
        {"the end of a far volley", S_ROBOBOSS_FARVOLLEY, 100, true, false},
        {"a near shot it can pay", S_ROBOBOSS_NEARSHOT, 121, false, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        BuildKind(0, "", room);
        // The high byte steers the attack choice to the charge; with another byte T_RobobossAttack
        // could pick a different attack and the price of 200 would not be what is tested.
        SetRandomBefore(HighByte);
        actor_t *boss = Boss(6, 5, S_ROBOBOSS_CHASE);
        boss->hitpoints = c.hitpoints;
        if (c.slot == S_ROBOBOSS_ATTACKCHOICE)
        {
            SetActorState(boss, &states[c.slot]);
            T_RobobossAttack(boss);
        }
        else
        {
            SetActorState(boss, ShootingFrame(c.slot));
            // A ticcount of 0 marks the end of the frame, which is when a shot is paid for. With
            // time left on the frame the boss would keep its hit points and could not flee here.
            boss->ticcount = 0;
            T_RobobossShoot(boss);
        }
        // Fleeing means that the same actor record goes over to the snake generator's state; no
        // new actor takes its place. That is why the checks below still read boss.
        EXPECT_EQ(boss->state == &states[S_SNAKEGEN_SHORT], c.flees);
        EXPECT_EQ(Shown("Malvane flees!"), c.message);
        if (c.flees)
        {
            EXPECT_FALSE(boss->flags & (FL_SHOOTABLE | FL_SOLID)) << "still a target";
        }
        else if (c.slot == S_ROBOBOSS_ATTACKCHOICE)
        {
            EXPECT_EQ(boss->state, &states[S_ROBOBOSS_CHARGE]);
            EXPECT_EQ(boss->hitpoints, c.hitpoints - 200);
            EXPECT_EQ(boss->speed, 2 * 0x1800);
        }
    }
}

TEST_F(FinalBossTest, EachShootingFrameFiresItsOwnShot)
{
    // Each row gives a shooting chain, the class and flight state of what it fires, how many fly
    // at once, the counter set afterwards as the delay before another shot, and the height of the
    // shot relative to the boss.
    struct
    {
        int32_t chain;
        int32_t obclass;
        int32_t flight;
        int32_t count;
        int16_t counter;
        int32_t dz;
    } const cases[] = {
        {S_ROBOBOSS_FARVOLLEY, dm_weapon, S_ROBOBOSS_VOLLEYFLIGHT, 1, 3, 0},
        {S_ROBOBOSS_FARSHOT, dm_weapon, S_ROBOBOSS_FARFLIGHT, 1, 70, 0},
        {S_ROBOBOSS_NEARSHOT, dm_weapon, S_ROBOBOSS_NEARFLIGHT, 1, 5, 0},
        {S_ROBOBOSS_STAFFANSWER, p_kes, S_STAFFBOLT, 1, 70, 0},
        {S_ROBOBOSS_SEEKERANSWER, dm_heatseek, S_ROBOBOSS_SEEKERFLIGHT, 1, 5, 0},
        {S_ROBOBOSS_FIREBOMBANSWER, dm_weapon, S_WALLFIRE_FLIGHT, 1, 3, -15},
        {S_ROBOBOSS_FLAMEANSWER, dm_weapon, S_ROBOBOSS_FLAMEFLIGHT, 3, 3, 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.chain);
        Build("", room);
        actor_t *boss = Boss(6, 3, S_ROBOBOSS_CHASE);
        // Plenty of hit points, so that a price taken by mistake shows up as a changed value and
        // not as a flight into the snake.
        boss->hitpoints = 3000;
        SetActorState(boss, ShootingFrame(c.chain));
        // A counter of 0 lets the frame fire on this call. The ticcount stays as SetActorState
        // left it, so the call tests the shot alone and not the end of the frame.
        boss->counter = 0;
        T_RobobossShoot(boss);
        EXPECT_EQ(Count(c.obclass, &states[c.flight]), c.count);
        EXPECT_EQ(boss->counter, c.counter);
        EXPECT_EQ(boss->hitpoints, 3000) << "only the frame's end costs hit points";
        for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            if (a->obclass == c.obclass)
            {
                // z grows downward, so the firebomb's offset of -15 starts it 15 units above the
                // boss's own z.
                EXPECT_EQ(a->z, boss->z + c.dz);
                // A shot's link names its shooter.
                EXPECT_EQ(a->link, boss);
            }
        }
        // While the counter runs nothing more flies.
        T_RobobossShoot(boss);
        EXPECT_EQ(Count(c.obclass, &states[c.flight]), c.count);
    }
}

TEST_F(FinalBossTest, TheFlameAnswerFansItsShotsAroundTheAimedOne)
{
    // Angles run from 0 to 2047 for a full circle, with 512 pointing north and 1536 south. The
    // spread of 85 units is about 15 degrees to either side.
    Build("", room);
    actor_t *boss = Boss(6, 3, S_ROBOBOSS_CHASE);
    SetActorState(boss, ShootingFrame(S_ROBOBOSS_FLAMEANSWER));
    T_RobobossShoot(boss);
    std::vector<int32_t> angles;
    // The list is walked from its head, so the checks depend on the shots standing in it in the
    // order they were fired: the aimed one, then the two at its sides.
    for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        if (a->obclass == dm_weapon)
        {
            angles.push_back(a->angle);
        }
    }
    ASSERT_EQ(angles.size(), 3u);
    const int32_t aimed = AngleToTarget(boss, Player());
    EXPECT_EQ(angles[0], aimed);
    // The mask wraps the sum into the circle. An aim of 1536 gives 1621 and 1451; an aim of 2000
    // gives 2085, which wraps to 37.
    EXPECT_EQ(angles[1], (aimed + 85) & 2047);
    EXPECT_EQ(angles[2], (aimed - 85) & 2047);
}

TEST_F(FinalBossTest, AnAbsorbedProjectileChoosesTheAnswer)
{
    // On the floor the class of the absorbed projectile decides the next state; p_bazooka has no
    // answer of its own and sends the boss back to the chase. Above the floor the boss first sinks
    // by 3 units per call and stays in the absorbing state, so 6 becomes 3 and no answer is chosen
    // yet.
    struct
    {
        int32_t absorbed;
        int32_t height; // above the floor
        int32_t answer;
    } const cases[] = {
        {p_kes, 0, S_ROBOBOSS_STAFFANSWER},
        {p_heatseek, 0, S_ROBOBOSS_SEEKERANSWER},
        {p_firebomb, 0, S_ROBOBOSS_FIREBOMBANSWER},
        {p_bazooka, 0, S_ROBOBOSS_CHASE},
        {p_kes, 6, S_ROBOBOSS_ABSORB},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.absorbed);
        Build("", room);
        actor_t *boss = Boss(6, 3, S_ROBOBOSS_ABSORB);
        // The hover height is held twice: as a negative 16.16 number in robobossheight and as
        // whole units in z. A test has to set both to the same height, or the next step would
        // start from a height that z does not show.
        actorvars->robobossheight = -(c.height << 16);
        boss->z = groundz - c.height;
        // temp3 carries the class of the projectile taken in, and the choice of answer reads it
        // from there.
        boss->temp3 = c.absorbed;
        boss->counter = 9;
        T_RobobossAbsorb(boss);
        EXPECT_EQ(boss->state, &states[c.answer]);
        EXPECT_EQ(boss->z, groundz - (c.height > 0 ? c.height - 3 : 0));
    }
}

TEST_F(FinalBossTest, ThePlayersProjectilesHealItUntilItAttacks)
{
    Build("", room);
    actor_t *boss = Boss(6, 4, S_ROBOBOSS_CHASE);
    const int32_t start = boss->hitpoints;
    // Starts 500 below its initial value, so healing can be seen. The cast is needed because
    // hitpoints is 16 bits wide.
    boss->hitpoints = static_cast<int16_t>(start - 500);
    for (int32_t shot = 0; shot < 3; shot++)
    {
        actor_t *missile =
            LaunchProjectile(Player(), p_bazooka, 0x6000, 512, &states[S_PLAYERMISSILE], 0x7000);
        // The missile flies three tiles north, 0x30000 at 0x6000 a tic, so it arrives in about 8
        // tics. The limit of 20 leaves room for that and ends the loop if it misses. Leaving the
        // flying think is the sign of the impact.
        for (int32_t tic = 0; tic < 20 && missile->state->think == TH_FlyProjectile; tic++)
        {
            ProjectileMove(missile);
        }
        EXPECT_EQ(boss->state, &states[S_ROBOBOSS_ABSORB]);
    }
    // The bound asks for more than 297 points from three hits, 99 on average, without fixing the
    // amount per hit. The upper bound checks that healing stays within twice the starting hit
    // points.
    EXPECT_GT(boss->hitpoints, start - 500 + 3 * 99);
    EXPECT_LE(boss->hitpoints, 2 * start);
}

TEST_F(FinalBossTest, TheChaseHoversAwayFromThePlayerAndAttacksCloseUp)
{
    // Distance and height work together here. Close to the player the boss comes down by 3 units a
    // call, 30 to 27, and attacks only once it is on the floor, even though the chance would pass.
    // Far away it rises by 3, and at a height of 69 it may attack from above.
    struct
    {
        const char *what;
        int32_t bossy;
        int32_t height;
        bool (*bytes)(const uint8_t *);
        int32_t state;
        int32_t heightafter;
    } const cases[] = {
        // Within one tile the chance, 300, passes every byte.
        {"next to the player", 6, 0, HighByte, S_ROBOBOSS_ATTACKCHOICE, 0},
        {"next to the player, hovering", 6, 30, HighByte, S_ROBOBOSS_CHASE, 27},
        {"far away on the floor", 3, 0, HighByte, S_ROBOBOSS_CHASE, 3},
        // Four tiles away the chance is 400 / 4.
        {"far away and high", 3, 69, Below100, S_ROBOBOSS_ATTACKCHOICE, 69},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        Build("", room);
        SetRandomBefore(c.bytes);
        actor_t *boss = Boss(6, c.bossy, S_ROBOBOSS_CHASE);
        actorvars->robobossheight = -(c.height << 16);
        boss->z = groundz - c.height;
        // The frame is set to its end for these cases, with the random byte already lined up, so a
        // single call both moves the boss and decides about attacking.
        boss->ticcount = 0;
        T_RobobossChase(boss);
        EXPECT_EQ(boss->state, &states[c.state]);
        EXPECT_EQ(groundz - boss->z, c.heightafter);
    }
}

TEST_F(FinalBossTest, AChargeHurtsThePlayerItRunsInto)
{
    Build("", room);
    actor_t *pl = Player();
    playerstate_t *ps = PlayerStateOf(pl);
    // The player's health is kept in the player state and in the actor's hitpoints, so both get
    // the same value before the contact.
    ps->health = 100;
    pl->hitpoints = 100;
    gamestate.difficulty = 2;
    actor_t *boss = Boss(6, 6, S_ROBOBOSS_CHARGE);
    boss->x = pl->x;
    // Half a tile north of the player, which is within the reach of a contact.
    boss->y = pl->y - 0x8000;
    boss->ticcount = 20;
    // The counter is the pause between two hurts: 0 lets this call do harm, and the contact then
    // sets it to 5 so that the overlap does not drain health on each tic.
    boss->counter = 0;
    T_RobobossCharge(boss);
    EXPECT_EQ(ps->health, 90);
    EXPECT_EQ(boss->counter, 5);
    // Directions count eighths of a circle, so 6 stands for 6 * 256 = 1536, which is south.
    EXPECT_EQ(boss->movedir, 6) << "aimed south at the player";
    // Out of reach: no harm.
    MovePlayer(pl, 2, 3);
    boss->x = (8 << 16) + 0x8000;
    boss->y = (6 << 16) + 0x8000;
    T_RobobossCharge(boss);
    EXPECT_EQ(ps->health, 90);
}

// Grid column c, row r is tile (1 + c, 2 + r). The generator 'G' at (6, 5).
const char *const snakeroom = "###############\n"
                              "#.............#\n"
                              "#.............#\n"
                              "#....G........#\n"
                              "#.............#\n"
                              "#.............#\n"
                              "#......P......#\n"
                              "###############\n";
// The room without its generator, for snakes made by hand.
const char *const plainfloor = "G  wall 108\n";

TEST_F(FinalBossTest, EveryMapKindGivesTheSnakeAHeadThatLeads)
{
    // The map kind decides the head's behaviour and the speed shared by the whole chain. Kind 2
    // also differs in its generator, which starts in the short state where the other kinds start
    // in the long one.
    struct
    {
        int32_t kind;
        int32_t head;
        int32_t speed;
    } const cases[] = {
        // Kind 0 has no snake of its own: it gets the one that fights.
        {0, S_SNAKEHEAD_FIGHT, 0x2000},
        {1, S_SNAKEHEAD_PATH, 0x5000},
        {2, S_SNAKEHEAD_ARROWS, 0x5800},
        {3, S_SNAKEHEAD_FIGHT, 0x2000},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.kind);
        BuildKind(c.kind, "G  wall 108 sprite 103\n", snakeroom);
        ASSERT_EQ(Count(b_roboboss, &states[c.kind == 2 ? S_SNAKEGEN_SHORT : S_SNAKEGEN_LONG]), 1);
        std::vector<actor_t *> chain = RunGenerator();
        ASSERT_EQ(chain.size(), 5u);
        actor_t *head = chain[0];
        // The fighting head has seen the player by now and may be opening its mouth.
        EXPECT_EQ(head->state->think, states[c.head].think);
        // The path and arrow heads are in attack mode from the start. The fighting head gets there
        // by noticing the player, so nothing is asserted about its flag.
        if (c.kind == 1 || c.kind == 2)
        {
            EXPECT_TRUE(head->flags & FL_ATTACKMODE);
        }
        EXPECT_EQ(head->target, nullptr);
        EXPECT_EQ(snaketail, chain.back());
        EXPECT_EQ(chain.back()->link, nullptr);
        for (size_t i = 0; i < chain.size(); i++)
        {
            EXPECT_EQ(chain[i]->obclass, b_darksnake);
            EXPECT_EQ(chain[i]->speed, c.speed);
            EXPECT_EQ(chain[i]->hitpoints, 1000);
            if (i > 0)
            {
                // The chain is doubly linked: target points to the segment ahead and link to the
                // one behind. The head therefore has no target and the tail no link, and both
                // pointers must be kept up together when a segment goes.
                EXPECT_EQ(chain[i]->target, chain[i - 1]);
                EXPECT_EQ(chain[i]->state, &states[S_SNAKESEGMENT]);
                EXPECT_TRUE(chain[i]->flags & FL_NOTINMAP);
            }
        }
        // A while later the head still leads a whole chain; the arrow head, with no arrow to
        // turn it, has stopped at the wall instead of running out of every area.
        for (int32_t tic = 0; tic < 200; tic++)
        {
            WorldTic();
        }
        ASSERT_EQ(snakehead, head);
        EXPECT_NE(head->state, nullptr);
        EXPECT_EQ(Chain().size(), 5u);
        EXPECT_TRUE(IsValidArea(ActorAreaAtTile(head->tilex, head->tiley)));
    }
}

// A snake on the fighting map with its head aware, from a generator at (6, 4).
std::vector<actor_t *> AwakeSnake(FinalBossTest *t)
{
    // Built through the fixture's own helper, so the generator has finished and gone before the
    // caller sees the chain.
    std::vector<actor_t *> chain = t->Snake(6, 4);
    if (!chain.empty())
    {
        // The head is woken by hand so the fighting tests do not depend on when it happens to
        // catch sight of the player.
        chain[0]->flags |= FL_ATTACKMODE;
    }
    return chain;
}

TEST_F(FinalBossTest, OnTheFightingMapTheTailTakesTheDamageOfAGlowingSegment)
{
    // The projectile carries 100 damage. A glowing body segment or tail costs the tail twice that,
    // 200, while the head alone loses 100. Without the glow, or on a map of another kind, nothing
    // is lost.
    struct
    {
        const char *what;
        int32_t kind;
        int32_t hit; // segment struck; -1 the head with no segments behind it
        bool glowing;
        int32_t loss; // of the tail
    } const cases[] = {
        {"a glowing middle segment", 3, 2, true, 200},
        {"the glowing tail itself", 3, 4, true, 200},
        {"a middle segment that does not glow", 3, 2, false, 0},
        {"a glowing segment on the arrow map", 2, 2, true, 0},
        {"the glowing head alone", 3, -1, true, 100},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        BuildKind(c.kind, plainfloor, snakeroom);
        std::vector<actor_t *> chain;
        if (c.hit >= 0)
        {
            chain = AwakeSnake(this);
        }
        else
        {
            SpawnRoboboss(6, 4);
            // A single think at the end of the generator's frame brings out the head alone, which
            // is then its own tail. newactor has to be used right after the spawn, since it names
            // the actor created last and T_SnakeGenerator creates another.
            newactor->ticcount = 0;
            T_SnakeGenerator(newactor);
            chain = Chain();
            chain[0]->flags |= FL_ATTACKMODE;
        }
        ASSERT_FALSE(chain.empty());
        actor_t *struck = c.hit >= 0 ? chain[static_cast<size_t>(c.hit)] : chain[0];
        actor_t *tail = snaketail;
        ASSERT_EQ(tail, chain.back());
        // For a segment on the fighting map temp3 is the glow, and a hit that counts uses it up.
        // On the arrow map the same field marks a frozen segment instead.
        struck->temp3 = c.glowing ? 1 : 0;
        actor_t *bolt =
            LaunchProjectile(Player(), p_bazooka, 0x6000, 512, &states[S_PLAYERMISSILE], 0x7000);
        // The hit is applied directly with a fixed damage, so the missile's flight and any random
        // damage stay out of the result. The bolt is needed only to say what struck.
        ProjectileHitActor(Player(), bolt, struck, 100, 0, 0);
        EXPECT_EQ(tail->hitpoints, 1000 - c.loss);
        if (struck != tail)
        {
            EXPECT_EQ(struck->hitpoints, 1000) << "the struck segment keeps its hit points";
        }
        if (c.loss > 0)
        {
            EXPECT_EQ(struck->temp3, 0);
            EXPECT_EQ(struck->state,
                      &states[struck == snakehead ? S_SNAKEHEAD_HIT : S_SNAKESEGMENT_HIT]);
        }
    }
}

TEST_F(FinalBossTest, AHitRipplesDownTheChainToTheTail)
{
    BuildKind(3, plainfloor, snakeroom);
    std::vector<actor_t *> chain = AwakeSnake(this);
    ASSERT_EQ(chain.size(), 5u);
    // Segment 1 is put at the end of its hit frame, the moment when it hands the hit to the
    // segment behind it. Each segment passes it on only one step, which makes the ripple.
    SetActorState(chain[1], &states[S_SNAKESEGMENT_HIT]);
    chain[1]->ticcount = 0;
    T_SnakeSegment(chain[1]);
    EXPECT_EQ(chain[2]->state, &states[S_SNAKESEGMENT_HIT]);
    SetActorState(chain[4], &states[S_SNAKESEGMENT_HIT]);
    chain[4]->ticcount = 0;
    // The tail has a null link, so its think must check for a follower before passing the hit on.
    T_SnakeSegment(chain[4]);
    EXPECT_EQ(chain[4]->link, nullptr) << "the tail passes it to nobody";
}

TEST_F(FinalBossTest, SegmentsDieFromTheTailForwardAndTheRestHurry)
{
    BuildKind(3, plainfloor, snakeroom);
    woundless = 1;
    std::vector<actor_t *> chain = AwakeSnake(this);
    ASSERT_EQ(chain.size(), 5u);
    for (int32_t dead = 1; dead <= 4; dead++)
    {
        SCOPED_TRACE(dead);
        actor_t *tail = snaketail;
        // Read before the tail dies, because afterwards snaketail has moved and the dead record no
        // longer tells who was ahead of it.
        actor_t *ahead = static_cast<actor_t *>(tail->target);
        tail->hitpoints = 0;
        WorldTic();
        EXPECT_EQ(snaketail, ahead);
        EXPECT_EQ(ahead->link, nullptr);
        // Each death speeds up the survivors by 1280: the first gives 8192 + 1280 = 9472, the
        // fourth 8192 + 5120 = 13312.
        EXPECT_EQ(ahead->speed, 0x2000 + dead * 1280);
        // The dead segment's blast runs out and its record goes back to the free list inside
        // the actor loop; what is made next may take that record.
        const auto alive = [tail]
        { return tail->state != nullptr && tail->obclass == b_darksnake; };
        for (int32_t tic = 0; tic < 200 && alive(); tic++)
        {
            WorldTic();
        }
        ASSERT_FALSE(alive()) << "the blast never ended";
        EXPECT_EQ(Chain().size(), static_cast<size_t>(5 - dead));
        // Takes a record from the free list, where the dead segment's record has just gone, to
        // catch a chain that still points at it. Such a stale pointer would quietly turn into a
        // link to an unrelated actor.
        actor_t *reused = GetNewActor();
        for (actor_t *s : Chain())
        {
            EXPECT_NE(s->link, reused);
            EXPECT_NE(s->target, reused);
        }
        // The record taken for the check has to be made into a proper actor before it joins the
        // active list, because the next WorldTic will run it along with the rest.
        reused->which = WHICH_ACTOR;
        reused->obclass = inerttype;
        reused->flags = FL_ACTIVE | FL_NOTINMAP;
        SetActorState(reused, &states[S_REMOVE]);
        AddToActiveList(reused);
        // Every active actor is still reached, each once.
        int32_t active = 0;
        // If the active list were a ring the walk would not end, so it stops one past actorcount.
        // With 10 actors a ring gives 11, which the check below rejects.
        for (actor_t *a = activehead; a != nullptr && active <= actorcount; a = a->activenext)
        {
            active++;
        }
        EXPECT_LE(active, actorcount);
    }
    EXPECT_EQ(snaketail, snakehead);
}

// Starts from a head with no body, since the tail dies first and the head can die only when it is
// the last segment.
TEST_F(FinalBossTest, TheHeadsDeathEndsInTheFinalBlastAndTheBossDefeatedState)
{
    BuildKind(3, plainfloor, snakeroom);
    woundless = 1;
    SpawnRoboboss(6, 4);
    newactor->ticcount = 0;
    T_SnakeGenerator(newactor);
    actor_t *head = snakehead;
    ASSERT_EQ(snaketail, head);
    head->flags |= FL_ATTACKMODE;
    head->hitpoints = 0;
    WorldTic();
    EXPECT_EQ(head->state, &states[S_SNAKE_DYING]);
    EXPECT_TRUE(Shown("Malvane defeated!"));
    ASSERT_NE(snakedeatheffect, nullptr);
    // Allows for the one tic the effect may already have run since it was made in the WorldTic
    // above.
    EXPECT_GE(snakedeatheffect->temp1, 7000 - 1);
    int32_t tic = 0;
    for (; tic < 4000 && RunState != RUN_BOSS_DEFEATED; tic++)
    {
        WorldTic();
        // The death loop is checked in both of its frames. By then snakedeatheffect must have been
        // cleared, since the effect's record may be freed and used for something else.
        if (head->state == &states[S_SNAKE_DEATHLOOP] ||
            head->state == NextState(&states[S_SNAKE_DEATHLOOP]))
        {
            EXPECT_EQ(snakedeatheffect, nullptr) << "the blasts stop with the dying frame";
        }
    }
    EXPECT_EQ(RunState, RUN_BOSS_DEFEATED) << "after " << tic << " tics";
    EXPECT_GT(tic, 700 + 168) << "the dying frame, then the climb";
    EXPECT_EQ(snakehead, nullptr) << "the head is gone with its last frame";
}

TEST_F(FinalBossTest, TheBossDefeatedThinkEndsTheLevelOnlyForABoss)
{
    struct
    {
        int32_t obclass;
        int16_t ticcount;
        bool ends;
    } const cases[] = {
        {b_corvel, 0, true},   {b_dravos, 0, true},     {b_darkmonk, 0, true},
        {b_roboboss, 0, true}, {b_darksnake, 0, true},  {roboguard, 0, false},
        {patrolgun, 0, false}, {b_darksnake, 3, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.obclass);
        // Reset for each case: a boss class leaves RUN_BOSS_DEFEATED behind, and the guards after
        // it would otherwise seem to end the level.
        RunState = RUN_PLAYING;
        // A zeroed actor on the stack, in none of the actor lists, is enough because the think is
        // called directly with only its class and ticcount filled in. The last case shows that
        // even a boss ends the level only when its frame has run out.
        actor_t boss = {};
        boss.obclass = c.obclass;
        boss.ticcount = c.ticcount;
        T_BossDefeated(&boss);
        EXPECT_EQ(RunState == RUN_BOSS_DEFEATED, c.ends);
    }
}

// An arrow loop in the player's room and a room sealed from it below. Arrows: '>' east,
// 'v' south, '<' west, '^' north; the generator 'G' at (3, 5), the sealed room's row at y 10.
const char *const arrowrooms = "##########\n"
                               "#P.......#\n"
                               "#.>....v.#\n"
                               "#.G......#\n"
                               "#........#\n"
                               "#.^....<.#\n"
                               "#........#\n"
                               "##########\n"
                               "#........#\n"
                               "##########\n";
// The four arrows form a clockwise loop: east at (3, 4), south at (8, 4), west at (8, 7) and north
// at (3, 7). The generator lies on its western side.
const char *const arrowlegend = "G  wall 108 sprite 103\n"
                                ">  wall 108 sprite 72\n"
                                "^  wall 108 sprite 74\n"
                                "<  wall 108 sprite 76\n"
                                "v  wall 108 sprite 78\n";

TEST_F(FinalBossTest, OnTheArrowMapTheSnakeFreezesUnseenAndResumes)
{
    BuildKind(2, arrowlegend, arrowrooms);
    woundless = 1;
    std::vector<actor_t *> chain = RunGenerator();
    ASSERT_EQ(chain.size(), 5u);
    for (int32_t tic = 0; tic < 10; tic++)
    {
        WorldTic();
    }
    std::vector<int32_t> momx, momy, x, y;
    for (actor_t *s : chain)
    {
        EXPECT_EQ(s->temp3, 0);
        momx.push_back(s->momx);
        momy.push_back(s->momy);
    }
    // The bitwise or is nonzero if either component is, so the head may be moving along either
    // axis.
    EXPECT_NE(momx[0] | momy[0], 0) << "the head moves while its tail is seen";
    // Into the sealed room: the tail is out of sight and the whole chain stops.
    MovePlayer(Player(), 3, 10);
    WorldTic();
    for (size_t i = 0; i < chain.size(); i++)
    {
        // In the arrow mode temp3 is -1 while a segment is frozen and 0 while it runs. The
        // positions are taken after the freezing tic, so the 20 tics that follow are measured from
        // a standstill.
        EXPECT_EQ(chain[i]->temp3, -1);
        EXPECT_EQ(chain[i]->momx, 0);
        EXPECT_EQ(chain[i]->momy, 0);
        x.push_back(chain[i]->x);
        y.push_back(chain[i]->y);
    }
    std::vector<int32_t> savedx, savedy;
    for (actor_t *s : chain)
    {
        savedx.push_back(s->temp1);
        savedy.push_back(s->temp2);
    }
    for (int32_t tic = 0; tic < 20; tic++)
    {
        WorldTic();
    }
    for (size_t i = 0; i < chain.size(); i++)
    {
        EXPECT_EQ(chain[i]->x, x[i]) << i;
        EXPECT_EQ(chain[i]->y, y[i]) << i;
    }
    // Back in the room: each segment takes up the momentum it stopped with.
    MovePlayer(Player(), 2, 3);
    // Only the actors run here, and a single time: one pass must be enough to thaw the whole chain
    // and to move the head.
    TickActiveActors();
    for (size_t i = 0; i < chain.size(); i++)
    {
        EXPECT_EQ(chain[i]->temp3, 0);
    }
    EXPECT_NE(chain[0]->x != x[0] || chain[0]->y != y[0], false) << "the head moves on";
    // The tail gets more time than the head, which had to move in the very first pass.
    for (int32_t tic = 0; tic < 60; tic++)
    {
        WorldTic();
    }
    EXPECT_NE(chain.back()->x != x.back() || chain.back()->y != y.back(), false)
        << "the tail moves on";
}

// Two arrow tiles: the nearer one behind a wall, the farther one in sight of the generator
// 'G' at (2, 3).
const char *const pathrooms = "############\n"
                              "#G.......>.#\n"
                              "#.........##\n"
                              "############\n"
                              "#..v.......#\n"
                              "#.......P..#\n"
                              "############\n";

TEST_F(FinalBossTest, ThePathHeadRunsToTheNearestPathPointItSeesThenFollowsTheArrows)
{
    // The arrow at (4, 6) is nearer to the generator than the one at (10, 3), but a wall lies
    // between. A choice by distance alone would send the head into that wall.
    BuildKind(1, "G  wall 108 sprite 103\n>  wall 108 sprite 72\nv  wall 108 sprite 78\n",
              pathrooms);
    ASSERT_EQ(pathpointcount, 2);
    actor_t *head = nullptr;
    // The generator is still at work when the head appears. The test watches from the first moment
    // so that it can see the head choose its goal.
    for (int32_t tic = 0; tic < 45 && head == nullptr; tic++)
    {
        WorldTic();
        head = snakehead;
    }
    ASSERT_NE(head, nullptr);
    for (int32_t tic = 0; tic < 3; tic++)
    {
        WorldTic();
    }
    // destx and desty hold the goal as tile numbers, not as 16.16 coordinates.
    EXPECT_EQ(head->destx, 10);
    EXPECT_EQ(head->desty, 3);
    int32_t tic = 0;
    // Eight tiles at 0x5000 a tic take about 26 tics, so the limit of 200 is hit only by a head
    // that has lost its way. On arrival it changes to the same state that leads the snake on the
    // arrow map.
    for (; tic < 200 && head->state != &states[S_SNAKEHEAD_ARROWS]; tic++)
    {
        WorldTic();
    }
    ASSERT_EQ(head->state, &states[S_SNAKEHEAD_ARROWS]) << "never arrived";
    EXPECT_EQ(head->tilex, 10);
    EXPECT_EQ(head->tiley, 3);
    for (int32_t t = 0; t < 5; t++)
    {
        WorldTic();
    }
    EXPECT_GT(head->x, (10 << 16) + 0x8000) << "the arrow sends it east";
}

// The boss's hall, two floors high for the boss to hover in: kind-68 hot floors ('h') for the
// snake to glow on, the roboboss standing ('R') facing the player.
const char *const bosshall = "#################\n"
                             "#...............#\n"
                             "#..h....R....h..#\n"
                             "#...............#\n"
                             "#.....h...h.....#\n"
                             "#...............#\n"
                             "#..h.........h..#\n"
                             "#...............#\n"
                             "#.......P.......#\n"
                             "#################\n";
// The sprite on 'h' is what makes the floor hot. The route below stops one tile south of each such
// floor, for example at (4, 5) for the one at (4, 4).
const char *const bosslegend = "R  wall 108 sprite 101\nh  wall 108 sprite 282\n";

// Tiles beside the hot floors, in the order the scripted player visits them.
constexpr int32_t route[6][2] = {{4, 5}, {7, 7}, {11, 7}, {14, 5}, {14, 9}, {4, 9}};

// The projectiles the scripted player throws in turn, with the weapon that throws each.
constexpr int32_t scriptweapons[] = {3, 4, 6, 10, 7};

TEST_F(FinalBossTest, TheBossFightsAScriptedPlayerForTenThousandTics)
{
    bool fled = false;
    bool defeated = false;
    // The random table is entered at three different places to get three different fights. The two
    // flags gather over all of them, so a flight and a defeat must each happen at least once, but
    // not in every fight.
    for (int32_t index : {0, 401, 1187})
    {
        SCOPED_TRACE(index);
        BuildKind(3, bosslegend, bosshall, "height 2\n");
        ASSERT_EQ(levelfloors, 2);
        woundless = 1;
        actor_t *pl = Player();
        SetGameRandomIndex(index);
        // Brings the active areas up to date for the player's place in the new level before the
        // first tic runs.
        RecomputeActiveAreas();
        int32_t shot = 0;
        for (int32_t tic = 0; tic < 10000; tic++)
        {
            // From one hot floor to the next, so that the snake chasing the player crosses them.
            if (tic % 120 == 0)
            {
                // A new stop comes every 120 tics, so the round of six takes 720 tics and then
                // starts again.
                const int32_t stop = (tic / 120) % 6;
                MovePlayer(pl, route[stop][0], route[stop][1]);
            }
            // Now and then at the boss, which heals by every hit; often at the snake's head, which
            // glows on the hot floors.
            actor_t *aim = nullptr;
            for (actor_t *a = actorlisthead; a != nullptr && aim == nullptr; a = a->next)
            {
                // The shootable flag sorts out the generator, which is still a b_roboboss but is
                // no longer a target.
                if (a->obclass == b_roboboss && (a->flags & FL_SHOOTABLE))
                {
                    aim = a;
                }
            }
            // Firing falls on tics 25, 425, 825 against the boss and on 25, 55, 85 against the
            // snake. While the boss is a generator and no head exists yet, aim is null and no shot
            // is spent from the weapon order.
            const int32_t period = aim != nullptr ? 400 : 30;
            aim = aim != nullptr ? aim : snakehead;
            if (tic % period == 25)
            {
                if (aim != nullptr)
                {
                    const missileinfo_t &m = weaponmissiles[scriptweapons[shot++ % 5]];
                    LaunchProjectile(pl, m.obclass, m.speed, AngleToTarget(pl, aim), m.state,
                                     m.offset);
                }
            }
            WorldTic();
            fled = fled || snakehead != nullptr;
            if (RunState == RUN_BOSS_DEFEATED)
            {
                defeated = true;
                break;
            }
        }
        // The lists hold together: every active actor is reached once, the snake's ends are
        // its own.
        int32_t active = 0;
        for (actor_t *a = activehead; a != nullptr && active <= actorcount; a = a->activenext)
        {
            active++;
        }
        EXPECT_LE(active, actorcount);
        // The head may be gone at this point, after a defeat or before the flight, so the chain is
        // looked at only if there is one.
        if (snakehead != nullptr)
        {
            EXPECT_EQ(snakehead->obclass, b_darksnake);
            EXPECT_NE(snaketail, nullptr);
            EXPECT_LE(Chain().size(), 5u);
        }
    }
    EXPECT_TRUE(fled) << "the boss never turned into the snake";
    EXPECT_TRUE(defeated) << "the snake never died";
}

TEST_F(FinalBossTest, TheLastSampleLevelEndsTheGameWhenTheSnakeDies)
{
    std::ifstream in(std::string(KORV_SOURCE_DIR) + "/data/maps/episode/10-undercroft.map");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    MkMap map = CompileTestMap(text.str());
    // The slot comes from the map file instead of the kind table, because the test wants the level
    // exactly as the episode numbers it: both the map kind and the next map depend on it.
    gamestate.level = map.slot;
    BuildTestLevel(map, ProgramTempDir().path);
    woundless = 1;
    EXPECT_EQ(GetNextMap(-1, -1), -1) << "its exit is the end of the game";
    actor_t *boss = EnemyTest::First(b_roboboss);
    ASSERT_NE(boss, nullptr);
    ASSERT_GE(levelfloors, 2) << "no room to hover";
    // Worn down: its next shot is its last, and it flees into the snake.
    boss->hitpoints = 1;
    boss->flags |= FL_ATTACKMODE;
    SetActorState(boss, ShootingFrame(S_ROBOBOSS_NEARSHOT));
    boss->ticcount = 0;
    T_RobobossShoot(boss);
    ASSERT_EQ(boss->state, &states[S_SNAKEGEN_SHORT]);
    // Works on the boss placed by the map, which has just become the generator, and waits until it
    // has made the chain and gone.
    std::vector<actor_t *> chain = RunGenerator();
    ASSERT_EQ(chain.size(), 5u);
    EXPECT_EQ(chain[0]->state->think, TH_SnakeHeadFight);
    // Each segment in turn burns out from the tail, then the head.
    int32_t tic = 0;
    for (; tic < 6000 && RunState != RUN_BOSS_DEFEATED; tic++)
    {
        // A segment is killed at most every 60 tics, so five of them need at least until tic 240.
        // The check on hitpoints leaves a segment alone that is already dying.
        if (snaketail != nullptr && snaketail->hitpoints > 0 && tic % 60 == 0)
        {
            snaketail->hitpoints = 0;
        }
        WorldTic();
    }
    EXPECT_EQ(RunState, RUN_BOSS_DEFEATED) << "after " << tic << " tics";
}

TEST(FinalBossGame, AFightWithTheBossReplaysFromItsDemoTicForTic)
{
    // Plays outside the fixture, through the whole game run, so keys, the demo and the game loop
    // are part of the test. Each key entry gives the tic it goes down, the tic it comes up and the
    // key.
    gamerun_t run;
    run.level = kindlevels[3];
    run.tics = 420;
    run.mode = GAMERUN_RECORD;
    run.maptext = MapText("R  wall 108 sprite 101\nh  wall 108\n", bosshall, "height 2\n");
    run.keys = {{21, 80, sc_LeftArrow},
                {60, 200, sc_Control},
                {120, 190, sc_RightArrow},
                {200, 260, sc_UpArrow},
                {260, 400, sc_Control}};
    std::vector<uint64_t> recorded = RunSampleGame(run);
    ASSERT_GT(recorded.size(), 200u);
    // Checked right after the recording, before the second run can change this global. Without a
    // shot the comparison would say little about the fight.
    EXPECT_GT(gamerunprojectiletics, 0) << "the boss never shot";
    run.mode = GAMERUN_REPLAY;
    std::vector<uint64_t> replayed = RunSampleGame(run);
    // The lengths are compared first, so that the loop below can index both lists up to the same
    // end. The first differing tic stops the test, since later ones would mostly differ as a
    // result.
    ASSERT_EQ(replayed.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); i++)
    {
        ASSERT_EQ(recorded[i], replayed[i]) << "tic " << i;
    }
}

// The boss comes down on the player to fight him point-blank, and most often spends its last
// hit points right there: it flees while overlapping him.
struct fleerecord_t
{
    bool fled = false;
    // In the tic fields -1 means that the event has not happened yet; 0 is a valid tic. Each is
    // written once, so it keeps the first time.
    int32_t fleetic = -1;
    int32_t fleex = 0, fleey = 0;
    int32_t startx = 0, starty = 0;
    int32_t awaytic = -1;   // the player more than half a tile from where he stood
    int32_t lefttic = -1;   // the head more than a tile from the generator's spot
    int32_t attacktic = -1; // the head in attack mode
};
// Global because the run's steer hook is a plain function and has nowhere else to keep its notes
// from one call to the next.
fleerecord_t fleerecord;

// The larger of the two axis distances, so a move counts by its longer side: from (0, 0) to
// (0x3000, 0x9000) it is 0x9000, more than half a tile.
int32_t FartherAxis(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int32_t dx = std::abs(x1 - x0);
    const int32_t dy = std::abs(y1 - y0);
    return dx > dy ? dx : dy;
}

// Works in two phases. Until the boss has fled, a call puts it on the player and makes it spend
// its last hit points, trying again on the next call if that fails. After that, the calls only
// note when things happen and wear down the snake.
void SteerFleeOnThePlayer(int32_t)
{
    fleerecord_t &r = fleerecord;
    // The number of entries recorded so far serves as the current tic.
    const int32_t tic = static_cast<int32_t>(gamerunlevels.size());
    actor_t *pl = playerobjects[0];
    if (pl == nullptr)
    {
        return;
    }
    if (!r.fled)
    {
        actor_t *boss = nullptr;
        for (actor_t *a = actorlisthead; a != nullptr && boss == nullptr; a = a->next)
        {
            boss = a->obclass == b_roboboss ? a : nullptr;
        }
        if (boss == nullptr)
        {
            return;
        }
        // On the player, a little ahead of him: well inside the reach of a contact.
        if (actorat[boss->tilex][boss->tiley] == boss)
        {
            actorat[boss->tilex][boss->tiley] = nullptr;
        }
        boss->x = boss->drawx = pl->x;
        // 0x3000 is about a fifth of a tile, so the two bodies clearly overlap.
        boss->y = boss->drawy = pl->y - 0x3000;
        boss->tilex = static_cast<uint8_t>(boss->x >> 16);
        boss->tiley = static_cast<uint8_t>(boss->y >> 16);
        boss->z = groundz;
        ReindexActor(boss);
        boss->flags |= FL_ATTACKMODE;
        boss->hitpoints = 1;
        SetActorState(boss, ShootingFrame(S_ROBOBOSS_NEARSHOT));
        boss->ticcount = 0;
        T_RobobossShoot(boss);
        // Whether the boss fled is read from its state. fleex and fleey then keep the generator's
        // spot, against which the head's departure is measured.
        r.fled = boss->state == &states[S_SNAKEGEN_SHORT];
        r.fleetic = tic;
        r.fleex = boss->x;
        r.fleey = boss->y;
        r.startx = pl->x;
        r.starty = pl->y;
        return;
    }
    if (r.awaytic < 0 && FartherAxis(r.startx, r.starty, pl->x, pl->y) > 0x8000)
    {
        r.awaytic = tic;
    }
    actor_t *head = snakehead;
    // The head's record can be passed on after its death, so its class is checked before its
    // position and flags are used.
    if (head == nullptr || head->obclass != b_darksnake)
    {
        return;
    }
    if (r.lefttic < 0 && FartherAxis(r.fleex, r.fleey, head->x, head->y) > 0x10000)
    {
        r.lefttic = tic;
    }
    if (r.attacktic < 0 && (head->flags & FL_ATTACKMODE))
    {
        r.attacktic = tic;
    }
    // Once it has come away, it is worn down from the tail forward.
    if (r.lefttic >= 0 && tic % 60 == 0 && snaketail != nullptr && snaketail->hitpoints > 0)
    {
        // Only the tail is touched, because the segments die from the back. Waiting until the head
        // has left its starting spot keeps the kill from hiding a snake that is stuck there.
        snaketail->hitpoints = 0;
    }
}

TEST(FinalBossGame, ABossThatFleesOnThePlayerLetsHimGoAndItsSnakeFightsAndDies)
{
    const char *const hall = "###############\n"
                             "#.............#\n"
                             "#.............#\n"
                             "#.............#\n"
                             "#......R......#\n"
                             "#.............#\n"
                             "#......P......#\n"
                             "#.............#\n"
                             "#.............#\n"
                             "#.............#\n"
                             "###############\n";
    // The record is global, so it must be emptied before the run, or a second run in the same
    // process would start as already fled.
    fleerecord = {};
    gamerun_t run;
    run.level = kindlevels[3];
    run.tics = 2400;
    run.maptext = MapText("R  wall 108 sprite 101\n", hall, "height 2\n");
    run.woundless = true;
    run.steer = SteerFleeOnThePlayer;
    // A second of walking back, then a second to the east.
    run.keys = {{10, 45, sc_DownArrow}, {45, 80, sc_RightArrow}};
    RunSampleGame(run);
    const fleerecord_t r = fleerecord;
    ASSERT_TRUE(r.fled);
    // The first key goes down at tic 10, so the boss must have fled before that. Otherwise the
    // player's steps would not prove that he can walk out of the overlap.
    ASSERT_LT(r.fleetic, 10) << "the boss fled after the player began to walk";
    EXPECT_GE(r.awaytic, 0) << "the player never got away from the spot where it fled";
    // Counts from the flight: up to 10 tics before the key goes down, then one second to cover
    // half a tile.
    EXPECT_LE(r.awaytic, r.fleetic + TICRATE + 10);
    EXPECT_GE(r.lefttic, 0) << "the head never left the generator";
    EXPECT_LE(r.lefttic, r.fleetic + 3 * TICRATE);
    EXPECT_GE(r.attacktic, 0) << "the snake never took to fighting";
    bool defeated = false;
    // The whole run's states are searched, since the defeat may come at any tic and need not be
    // the last state recorded.
    for (int32_t state : gamerunstates)
    {
        defeated = defeated || state == RUN_BOSS_DEFEATED;
    }
    EXPECT_TRUE(defeated) << "the snake's death did not end the game";
}
} // namespace
