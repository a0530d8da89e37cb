// Effects and particles: the kinds of a burst and their counts, the gib limit and the ceiling on
// particles, landing, the map's edge, statics broken on a tile, the screen splat, the generators
// and the silencing of looping sounds.
#include <set>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_damage.h"
#include "actors/kv_effect.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_config.h"
#include "core/kv_fx.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "core/kv_zone.h"
#include "kv_fakesound.h"
#include "kv_testlevel.h"
#include "kv_testreset.h"
#include "play/kv_battle.h"
#include "play/kv_cmd.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "world/kv_area.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world_fixture.h"

namespace
{

// One room of area 1, interior tiles x 2..23, y 3..14; the player at (2, 3).
std::string Room()
{
    // The player's row is 1 + 1 + 21 + 1 = 24 characters, as wide as the border rows, and the loop
    // adds 11 plain rows below it, so the open floor is 22 by 12 tiles.
    std::string grid = std::string(24, '#') + "\n#P" + std::string(21, '.') + "#\n";
    for (int32_t row = 1; row < 12; row++)
    {
        grid += "#" + std::string(22, '.') + "#\n";
    }
    return grid + std::string(24, '#') + "\n";
}

// Well inside the room and within hearing of the player.
constexpr int32_t MIDX = 9, MIDY = 8;

// Coordinates hold the tile in the bits above the lower 16, so 0x8000 is half a tile: tile 9 gives
// 0x98000.
constexpr int32_t Centre(int32_t tile)
{
    return (tile << 16) + 0x8000;
}

// Builds the room with full gore before a test and holds the helpers that the tests share. The
// helpers lean on the order of the actor list: a test makes a source, lets the code under test
// spawn, and takes what stands behind the source as the result.
struct EffectTest : WorldTest
{
    void SetUp() override
    {
        WorldTest::SetUp();
        Build("", Room());
        gamestate.violence = 3;
    }
    void TearDown() override
    {
        // The sound system is closed while the fake driver is still in place, and only if SoundOn
        // really started it.
        if (soundon)
        {
            SD_Close();
            RemoveFakeSoundDriver();
        }
        // Low memory mode is a global that one test turns on, so it is put back here for whatever
        // test runs next.
        lowmemorymode = 0;
        WorldTest::TearDown();
    }
    // The fake driver goes in before startup, so that startup already finds it. A failed ASSERT
    // leaves only this helper, not the test, so the flag for TearDown is set last, once startup
    // has succeeded.
    void SoundOn()
    {
        UseFakeSoundDriver();
        fxmode = 6;
        ASSERT_EQ(SD_Startup(0), 0);
        soundon = true;
    }
    // Counts the plays of one sound in the fake driver's log. The log grows until a test clears
    // it, so the number covers everything since the last clear.
    static int32_t Plays(int32_t sound)
    {
        int32_t n = 0;
        for (const fakeplay_t &play : fakesound.plays)
        {
            n += play.sound == sound ? 1 : 0;
        }
        return n;
    }
    // An inert source standing on a tile, not in any list of the tic.
    static actor_t *Source(int32_t tilex = MIDX, int32_t tiley = MIDY)
    {
        // The new actor is expected at the tail of the actor list. MadeAfter(source) depends on
        // that: whatever is spawned later stands behind the source.
        actor_t *source = GetNewActor();
        source->which = WHICH_ACTOR;
        source->obclass = inerttype;
        source->tilex = static_cast<uint8_t>(tilex);
        source->tiley = static_cast<uint8_t>(tiley);
        source->x = (tilex << 16) + 0x8000;
        source->y = (tiley << 16) + 0x8000;
        source->z = groundz;
        source->flags = FL_NOTINMAP;
        return source;
    }
    // Returns what was appended to the actor list since the mark, oldest first, or the whole list
    // for a null mark. The mark must still be in the list, and actors that are no particles are
    // returned too.
    static std::vector<actor_t *> MadeAfter(const actor_t *mark)
    {
        std::vector<actor_t *> made;
        for (actor_t *a = mark != nullptr ? mark->next : actorlisthead; a != nullptr; a = a->next)
        {
            made.push_back(a);
        }
        return made;
    }
    // Walks the list of active actors and not the full list, so the sources made by the tests do
    // not enter into it.
    static int32_t Particles()
    {
        int32_t n = 0;
        for (const actor_t *a = activehead; a != nullptr; a = a->activenext)
        {
            n += (a->flags & FL_PARTICLE) ? 1 : 0;
        }
        return n;
    }
    // Steps every active actor until no particle is left, at most `tics` tics.
    static int32_t RunOut(int32_t tics)
    {
        int32_t t = 0;
        // The clock moves on after each step, as it would between real tics. A result equal to the
        // limit does not tell whether the particles have gone, so callers check Particles() as
        // well.
        for (; t < tics && Particles() > 0; t++)
        {
            TickActiveActors();
            oldpolltime++;
        }
        return t;
    }
    bool soundon = false;
};

// Runs one burst of 16 per kind and compares the set of looks found with the expected set. Sixteen
// draws are enough for a mixed kind to show its looks, and a look outside the set fails the
// comparison too.
TEST_F(EffectTest, EachKindGivesItsLooksAndCountsOnlyGibs)
{
    struct
    {
        const char *what;
        int32_t kind;
        int32_t violence;
        bool lowmemory;
        std::set<int32_t> looks;
        // The state expected for looks 11 and 12, the bone and second pieces; the other looks are
        // checked against S_PARTICLE.
        int16_t chain;
    } const cases[] = {
        {"debris", 0, 3, false, {0}, S_PARTICLE},
        {"gibs", 13, 3, false, {1, 2}, S_PARTICLE},
        {"gibs without gore", 13, 1, false, {0}, S_PARTICLE},
        {"half gibs", 14, 3, false, {0, 1, 2}, S_PARTICLE},
        {"half gibs without gore", 14, 0, false, {0}, S_PARTICLE},
        {"one gib look", 6, 3, false, {6}, S_PARTICLE},
        {"one gib look, low memory", 6, 3, true, {1}, S_PARTICLE},
        {"a spray along temp1", 15, 3, false, {1, 2}, S_PARTICLE},
        {"bone pieces", 11, 3, false, {11}, S_BONEPIECE},
        {"second pieces", 12, 3, false, {12}, S_PIECE2},
        {"a kind without a look", 10, 3, false, {0}, S_PARTICLE},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh level for each case: particlecount is compared with the gibs of this burst
        // alone, so gibs left over from the case before would spoil it. The settings follow the
        // build.
        Build("", Room());
        gamestate.violence = c.violence;
        lowmemorymode = c.lowmemory ? 1 : 0;
        actor_t *source = Source();
        // The heading for the spray of kind 15, which the angle check further down relies on.
        source->temp1 = 512;
        ScatterParticles(source, c.kind, 16);
        std::vector<actor_t *> made = MadeAfter(source);
        ASSERT_EQ(made.size(), 16u);
        std::set<int32_t> looks;
        int32_t gibs = 0;
        for (const actor_t *p : made)
        {
            looks.insert(p->temp2);
            // Looks 1 to 9 are gibs. Look 0 is debris, and 11 and 12 are pieces with states of
            // their own; none of those enters the count.
            bool gib = p->temp2 >= 1 && p->temp2 <= 9;
            gibs += gib ? 1 : 0;
            // The counter marks a particle that is included in particlecount, so that its landing
            // can take it out again.
            EXPECT_EQ(p->counter, gib ? COUNTEDGIB : 0);
            const int16_t chain = p->temp2 == 11 || p->temp2 == 12 ? c.chain : int16_t{S_PARTICLE};
            EXPECT_EQ(p->state, &states[chain]);
            // Looks up to 9 share one state and differ by an offset into the shapes: look 2 gives
            // 2 * PARTICLELOOKSTEP. Looks 11 and 12 have their own states and need no offset.
            EXPECT_EQ(p->shapedelta, p->temp2 <= 9 ? p->temp2 * PARTICLELOOKSTEP : 0);
            EXPECT_EQ(p->shapenum, p->state->shapenum + p->shapedelta);
            EXPECT_EQ(p->flags & (FL_PARTICLE | FL_ACTIVE | FL_NOTINMAP),
                      FL_PARTICLE | FL_ACTIVE | FL_NOTINMAP);
            EXPECT_EQ(p->obclass, inerttype);
            EXPECT_EQ(p->link, source);
            EXPECT_EQ(p->temp3, gravity);
            // Heights grow downwards, so a negative momz means upwards.
            EXPECT_LE(p->momz, 0) << "from the floor everything flies up";
            if (c.kind == 11)
            {
                EXPECT_EQ(p->momz, 0) << "bone pieces fly level";
            }
            if (c.kind == 15)
            {
                // temp1 + a/8 - a/16 of a random a: within an eighth of a turn past temp1.
                int32_t heading = ApproxAngle(p->momx, -p->momy);
                // The heading is worked back from the two momenta with an approximate angle, so
                // the bounds leave some slack on both sides. The y momentum is negated because y
                // grows southwards on the map.
                EXPECT_GE(heading, 500);
                EXPECT_LE(heading, 512 + 140);
            }
        }
        EXPECT_EQ(looks, c.looks);
        EXPECT_EQ(actorvars->particlecount, gibs);
        // Only the first gib of a gib burst may splat the screen.
        EXPECT_EQ((made[0]->flags & FL_MAYSPLAT) != 0, c.kind == 13 && c.violence >= 2);
        for (size_t i = 1; i < made.size(); i++)
        {
            EXPECT_FALSE(made[i]->flags & FL_MAYSPLAT);
        }
    }
}

// The limit is reached by setting the counter one short of it, not by making hundreds of gibs. Of
// the five asked for, one fits.
TEST_F(EffectTest, TheSixHundredAndFirstGibIsNotMadeAndALandingOneFreesItsPlace)
{
    actor_t *source = Source();
    actorvars->particlecount = MAXFLYINGGIBS - 1;
    ScatterParticles(source, PARTICLE_GIBS, 5);
    std::vector<actor_t *> made = MadeAfter(source);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(actorvars->particlecount, MAXFLYINGGIBS);

    // At the limit a burst of any kind stops before its first particle.
    ScatterParticles(source, PARTICLE_DEBRIS, 5);
    EXPECT_EQ(MadeAfter(source).size(), 1u);

    actor_t *gib = made[0];
    // On the floor and without upward momentum, the gib lands in the single call that follows.
    gib->z = groundz;
    gib->momz = 0;
    T_Particle(gib);
    EXPECT_EQ(gib->state, &states[S_PARTICLESPLAT]);
    EXPECT_EQ(actorvars->particlecount, MAXFLYINGGIBS - 1);
    ScatterParticles(source, PARTICLE_GIBS, 5);
    // The landed gib is still in the list as a splat, so two actors are one splat and one new gib:
    // the place given back served exactly one more.
    EXPECT_EQ(MadeAfter(source).size(), 2u);
}

TEST_F(EffectTest, NoBurstEmptiesTheLevelZone)
{
    // Gibs and debris together beyond every limit, in bursts and in a stream, from the game's
    // own zone sizes: the ceiling holds and the zone never runs out.
    // An exhausted zone would end the test with a fatal error.
    actor_t *source = Source();
    // The gibs go first, while there is room for all 500. The 20 * 200 = 4000 pieces of debris
    // after them then run into the ceiling that gibs and debris share.
    ScatterParticles(source, PARTICLE_GIBS, 500);
    for (int32_t burst = 0; burst < 20; burst++)
    {
        ScatterParticles(source, PARTICLE_DEBRIS, 200);
    }
    // Still 500: debris takes room under the ceiling but not in the gib count.
    EXPECT_EQ(actorvars->particlecount, 500);
    EXPECT_EQ(Particles(), MAXPARTICLES);
    EXPECT_GT(RunOut(400), 0);
    EXPECT_EQ(Particles(), 0) << "every particle lands and goes";
    EXPECT_EQ(actorvars->particlecount, 0);
}

// Kind 3 makes six gibs and must give six landing sounds; six pieces of debris from the same
// height must give none.
TEST_F(EffectTest, ALandingGibPlaysItsSoundAndDebrisLandsSilently)
{
    SoundOn();
    struct
    {
        int32_t kind;
        int32_t sounds;
    } const cases[] = {{PARTICLE_DEBRIS, 0}, {3, 6}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.kind);
        // The log is emptied so that the sounds of the case before are not counted again.
        fakesound.plays.clear();
        actor_t *source = Source();
        source->z = groundz - 40; // in the air, so nothing lands at once
        ScatterParticles(source, c.kind, 6);
        std::vector<actor_t *> made = MadeAfter(source);
        ASSERT_EQ(made.size(), 6u);
        for (actor_t *p : made)
        {
            p->momx = p->momy = 0; // straight down, clear of the walls
        }
        RunOut(100);
        EXPECT_EQ(Plays(SND_GIBLAND), c.sounds);
        EXPECT_EQ(actorvars->particlecount, 0);
        EXPECT_EQ(Particles(), 0) << "the landing splat ends";
        // The particles link to their source, so it goes only after the last of them has gone.
        RemoveObj(source);
    }
}

TEST_F(EffectTest, NothingIsPlacedOrMovedOffTheMap)
{
    struct
    {
        // One coordinate at a time is off the map while the other, 0x40000, is tile 4. -1 is a
        // single unit short of the near edge, and 0x800000 is tile 128, the first beyond the far
        // one.
        int32_t x, y;
    } const off[] = {{-1, 0x40000}, {0x800000, 0x40000}, {0x40000, -0x10000}, {0x40000, 0x800000}};
    for (const auto &p : off)
    {
        SCOPED_TRACE(p.x);
        // The burst returns nothing to check, so the number of actors shows whether it made
        // something.
        int32_t before = actorcount;
        SpawnDebrisBurst(PARTICLE_GIBS, 8, p.x, p.y, groundz);
        EXPECT_EQ(SpawnInertAtPoint(p.x, p.y, groundz), nullptr);
        EXPECT_EQ(SpawnExplosionAt(p.x, p.y, groundz), nullptr);
        EXPECT_EQ(actorcount, before);
    }

    // A burst on the edge tiles of an open map: its particles stop at the edge.
    ResetGameGlobals();
    BuildTestLevel(CompileTestMap(MapText("", "P..\n...\n", "border 0")), ProgramTempDir().path);
    // Gravity and violence are set after the reset of the globals, so that the reset cannot undo
    // them.
    gravity = 30000;
    gamestate.violence = 3;
    // Opens the whole column x = 0 by clearing its tiles and actors, so that no wall stops a
    // particle before it gets to the edge.
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        tilegrid[0][y] = 0;
        actorat[0][y] = nullptr;
    }
    // The three points lie in tile 0, in the middle of tile 2 and in tile 127, all with x only
    // 0x100 units, 1/256 of a tile, from the edge.
    for (int32_t y : {0x100, 0x28000, 0x7FFF00})
    {
        SpawnDebrisBurst(PARTICLE_HALFGIBS, 40, 0x100, y, groundz);
    }
    // The speed stays in force for later bursts until it is reset, so the reset follows directly
    // on the one burst it is meant for.
    SetParticleSpeed(0x20000); // thrown hard
    SpawnDebrisBurst(PARTICLE_DEBRIS, 40, 0x7FFF00, 0x7FFF00, groundz);
    ResetParticleSpeed();
    // 3 * 40 + 40 = 160 were asked for. The check makes sure that the loop below has plenty of
    // particles to watch.
    ASSERT_GT(Particles(), 100);
    for (int32_t t = 0; t < 80; t++)
    {
        TickActiveActors();
        for (const actor_t *a = activehead; a != nullptr; a = a->activenext)
        {
            // ASSERT and not EXPECT: the first particle outside the map ends the test, before
            // another tic works with its bad position.
            ASSERT_GE(a->x, 0);
            ASSERT_LT(a->x, MAPSIZE << 16);
            ASSERT_GE(a->y, 0);
            ASSERT_LT(a->y, MAPSIZE << 16);
            ASSERT_EQ(a->tilex, a->x >> 16);
        }
    }
}

// Sets up four statics and three actors that point at them, then breaks one tile. Only blocking
// statics on that tile may go, and pointers to them must be cleared in both link and target, while
// a pointer to a static next door must survive.
TEST_F(EffectTest, StaticsBrokenOnATileLeaveNoActorLinkedToThem)
{
    SoundOn();
    auto corpse = [](int32_t tilex, int32_t tiley, uint32_t flags)
    {
        static_t *stat = NewStaticRecord("test");
        stat->which = WHICH_STATIC;
        stat->tilex = static_cast<uint8_t>(tilex);
        stat->tiley = static_cast<uint8_t>(tiley);
        stat->x = (tilex << 16) + 0x8000;
        stat->y = (tiley << 16) + 0x8000;
        stat->z = groundz;
        stat->itemnumber = -1;
        // -1 stands for no place in the corpses table; the ringed one is given a place below.
        stat->linked = -1;
        stat->flags = flags | SF_ACTIVE;
        AddToStaticList(stat);
        AddToActiveStatics(stat);
        return stat;
    };
    static_t *ringed = corpse(MIDX, MIDY, SF_BLOCKING);
    static_t *plain = corpse(MIDX, MIDY, SF_BLOCKING);
    static_t *item = corpse(MIDX, MIDY, 0);
    static_t *elsewhere = corpse(MIDX + 1, MIDY, SF_BLOCKING);
    // The static and the table refer to each other by this index, so the deletion has to empty the
    // table's entry too.
    ringed->linked = 5;
    corpses[5] = ringed;
    actor_t *rider = Source();
    rider->link = plain;
    actor_t *seeker = Source();
    seeker->target = ringed;
    actor_t *other = Source();
    other->link = elsewhere;
    int32_t statics = staticcount;

    DestroyStaticsOnTile(MIDX, MIDY);
    EXPECT_EQ(corpses[5], nullptr);
    EXPECT_EQ(rider->link, nullptr);
    EXPECT_EQ(seeker->target, nullptr);
    EXPECT_EQ(other->link, elsewhere);
    // Two went: the ringed and the plain one. The item stays because it does not block, the other
    // because it is on the next tile.
    EXPECT_EQ(staticcount, statics - 2);
    std::set<const static_t *> left;
    for (const static_t *s = staticlisthead; s != nullptr; s = s->statnext)
    {
        left.insert(s);
    }
    EXPECT_EQ(left, (std::set<const static_t *>{item, elsewhere}));
    EXPECT_EQ(Plays(SND_SQUISH), 2);
    EXPECT_EQ(Particles(), 16) << "eight gibs from each";

    // Any deletion forgets the static: its record comes back as the next new one.
    seeker->target = elsewhere;
    DeleteStatic(elsewhere);
    // A pointer kept past the deletion would from here on name an unrelated static.
    EXPECT_EQ(NewStaticRecord("test"), elsewhere);
    EXPECT_EQ(seeker->target, nullptr);
    EXPECT_EQ(other->link, nullptr);
}

// Each refusing case changes one condition of the last, accepted one: the distance, a battle, or
// the weapon in hand.
TEST_F(EffectTest, AScreenSplatComesNearThePlayerAndFallsOffTheScreen)
{
    actor_t *viewer = playerobjects[0];
    ASSERT_NE(viewer, nullptr);
    struct
    {
        const char *what;
        uint8_t battle;
        int32_t weapon;
        int32_t away; // tiles east of the player
        bool splats;
    } const cases[] = {
        {"two tiles off", 0, 0, 2, false},
        {"in a battle", 1, 0, 1, false},
        {"with the dog weapon", 0, 12, 1, false},
        {"near", 0, 0, 1, true}, // last: the splat then falls
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared so that a splat found after the call can only come from this case.
        screensplat = nullptr;
        battleactive = c.battle;
        PlayerStateOf(viewer)->weapon = c.weapon;
        actor_t *gib = Source(viewer->tilex, viewer->tiley);
        gib->x = viewer->x + (c.away << 16);
        gib->z = viewer->z - 20;
        gib->momz = -0x10000;
        gib->flags |= FL_MAYSPLAT;
        // Sets the random index so that the next byte is below 15 and the draw favours a splat. A
        // case without one was then refused by its condition and not by chance.
        SetGameRandomIndex(IndexBeforeByte([](int32_t byte) { return byte < 15; }));
        T_Particle(gib);
        EXPECT_EQ(screensplat != nullptr, c.splats);
        RemoveObj(gib);
    }
    battleactive = 0;

    ASSERT_NE(screensplat, nullptr);
    actor_t *splat = screensplat;
    EXPECT_EQ(splat->state, &states[S_SCREENSPLAT]);
    EXPECT_GE(splat->destx, 20);
    EXPECT_LE(splat->destx, 275);
    int32_t tics = 0;
    // The splat sinks 12 a tic. The first 25 tics are checked, 25 * 12 = 300, and the 26th removes
    // it; the limit of 100 only keeps a stuck splat from hanging the test.
    while (screensplat != nullptr && tics < 100)
    {
        int32_t before = splat->desty;
        ActorTick(splat);
        tics++;
        // The last tic clears the pointer, and the height is no longer compared then.
        if (screensplat != nullptr)
        {
            EXPECT_EQ(splat->desty, before + 12);
        }
    }
    EXPECT_EQ(tics, 26);
    EXPECT_EQ(splat->state, nullptr) << "removed in its last tic";
}

TEST_F(EffectTest, AWallGibSlidesDownToTheFloorAndLeavesTheCount)
{
    actor_t *gib = Source();
    gib->counter = COUNTEDGIB;
    actorvars->particlecount = 1;
    gib->z = levelmaxz - 20;
    // The slide keeps the height as a fraction in temp1, shifted up by 16 bits like the speed in
    // temp2. From 20 above the floor, four tics leave 16, 12, 8 and 4, and the fifth lands.
    gib->temp1 = gib->z << 16;
    gib->temp2 = 0x40000; // four units a tic
    SetActorState(gib, &states[S_WALLGIB]);
    for (int32_t t = 0; t < 4; t++)
    {
        T_WallGibSlide(gib);
        EXPECT_EQ(gib->state->think, TH_WallGibSlide);
    }
    T_WallGibSlide(gib);
    EXPECT_EQ(gib->state, &states[S_PARTICLESPLAT]);
    EXPECT_EQ(gib->shapedelta, PARTICLELOOKSTEP);
    EXPECT_EQ(gib->z, groundz);
    // The gib was entered in the count by hand above; landing takes it out as it does for a flying
    // one.
    EXPECT_EQ(actorvars->particlecount, 0);
}

TEST_F(EffectTest, GeneratorsAndTheDeathBurst)
{
    // The fountain throws 7 to 16 pieces of debris every 5 or 10 tics and keeps the speed.
    actor_t *fountain = SpawnInertAtPoint(Centre(MIDX), Centre(MIDY), groundz - 30);
    ASSERT_NE(fountain, nullptr);
    SetActorState(fountain, &states[S_GIBFOUNTAIN]);
    // A new fountain has no wait left, so the first call throws at once and then sets the wait
    // that holds back the second call.
    T_GibFountain(fountain);
    std::vector<actor_t *> made = MadeAfter(fountain);
    EXPECT_GE(made.size(), 7u);
    EXPECT_LE(made.size(), 16u);
    EXPECT_TRUE(fountain->counter == 5 || fountain->counter == 10);
    EXPECT_EQ(actorvars->particlespeed, DEFAULTPARTICLESPEED);
    T_GibFountain(fountain);
    EXPECT_EQ(MadeAfter(fountain).size(), made.size()) << "it waits";

    // The blast generator spends its count, one blast each 5 or 10 tics.
    actor_t *generator = SpawnInertAtPoint(Centre(MIDX), Centre(MIDY), groundz);
    SetActorState(generator, &states[S_BLASTGENERATOR]);
    generator->temp1 = 2;
    int32_t tics = 0;
    // Two blasts: the first comes in tic 1, then 5 or 10 tics of waiting, then the second. That is
    // 1 + 5 + 1 = 7 tics at least and 1 + 10 + 1 = 12 at most.
    while (generator->temp1 > 0 && tics < 40)
    {
        T_BlastGenerator(generator);
        tics++;
    }
    EXPECT_EQ(generator->temp1, 0);
    EXPECT_GE(tics, 7);
    EXPECT_LE(tics, 12);
    int32_t counter = generator->counter;
    T_BlastGenerator(generator);
    // Even the wait no longer counts down once temp1 is 0.
    EXPECT_EQ(generator->counter, counter) << "a spent generator does nothing";

    // The death burst: a piece thrown up that falls back and goes, and six bone pieces.
    actor_t *body = Source();
    body->z = groundz - 10;
    SpawnDeathBurst(body);
    made = MadeAfter(body);
    ASSERT_EQ(made.size(), 7u);
    actor_t *piece = made[0];
    EXPECT_EQ(piece->state, &states[S_DEATHBURSTPIECE]);
    EXPECT_EQ(piece->momz, -4000);
    for (size_t i = 1; i < made.size(); i++)
    {
        EXPECT_EQ(made[i]->state, &states[S_BONEPIECE]);
    }
    int32_t t = 0;
    // Stepped by ActorTick, so that the state's own think and timing bring the piece down.
    while (piece->state == &states[S_DEATHBURSTPIECE] && t < 50)
    {
        ActorTick(piece);
        t++;
    }
    EXPECT_EQ(piece->state, &states[S_PARTICLESPLAT]) << "it lands";
}

TEST_F(EffectTest, LoopingSoundsStopAndTheHumFollowsThePlayer)
{
    SoundOn();
    actor_t *viewer = playerobjects[0];
    actor_t *hum = SpawnInertAtPoint(viewer->x + 0x20000, viewer->y, groundz);
    SetActorState(hum, &states[S_AMBIENTEMITTER]);
    // The emitter plays only while its area is active, so the area is switched on by hand here and
    // off again further down.
    activeareas[hum->areanumber] = 1;
    T_AmbientEmitter(hum);
    ASSERT_EQ(Plays(SND_AMBIENCE), 1) << "two tiles off: heard";
    oldpolltime++;
    T_AmbientEmitter(hum);
    EXPECT_EQ(Plays(SND_AMBIENCE), 1) << "still playing: only its pitch and volume change";

    actor_t *looper = Source();
    looper->voicehandle = SD_PlayAtSpot(SND_EXPLOSION, looper->x, looper->y);
    ASSERT_GT(looper->voicehandle, 0);
    // An actor without a voice: stopping must pass it by and add no stop to the log.
    actor_t *quiet = Source();
    FX_SetReverbLevel(40);
    // The number of stops so far, so that only those made by StopActorSounds are compared below.
    size_t stops = fakesound.stops.size();
    // The hum was the first sound played in this test, so its handle is at the front of the log.
    int32_t humhandle = fakesound.plays.front().handle;
    int32_t loophandle = looper->voicehandle;

    StopActorSounds();
    EXPECT_EQ(FX_GetReverbLevel(), 0);
    std::set<int32_t> stopped(fakesound.stops.begin() + static_cast<long>(stops),
                              fakesound.stops.end());
    // Compared as sets, since the order in which the two are stopped does not matter.
    EXPECT_EQ(stopped, (std::set<int32_t>{humhandle, loophandle}));
    EXPECT_EQ(looper->voicehandle, -1);
    EXPECT_EQ(quiet->voicehandle, -1);

    // The hum starts again on its next tic, and fades out once the player is far.
    oldpolltime++;
    T_AmbientEmitter(hum);
    EXPECT_EQ(Plays(SND_AMBIENCE), 2);
    // An inactive area stands in for a distant player. The loop gives the fade ample time, after
    // which the last stop must belong to the second hum, with no third one started.
    activeareas[hum->areanumber] = 0;
    for (int32_t t = 0; t < 200; t++)
    {
        oldpolltime++;
        T_AmbientEmitter(hum);
    }
    EXPECT_EQ(fakesound.stops.back(), fakesound.plays.back().handle);
    EXPECT_EQ(Plays(SND_AMBIENCE), 2);
}

TEST_F(EffectTest, AGibDeathThrowsBrightGibs)
{
    actor_t *guard = Enemy(lowguard, MIDX, MIDY);
    guard->hitpoints = 0;
    guard->flags |= FL_GIBDEATH | FL_ATTACKMODE;
    // The tail of the list before the death; whatever comes after it was made by the death.
    actor_t *mark = actorlisttail;
    Collision(guard, nullptr, 0, 0);
    std::vector<actor_t *> made = MadeAfter(mark);
    ASSERT_GE(made.size(), 4u);
    int32_t gibs = 0;
    for (const actor_t *p : made)
    {
        // The death may make actors that are no particles, and the checks for gibs do not apply to
        // those.
        if (p->flags & FL_PARTICLE)
        {
            gibs++;
            EXPECT_TRUE(p->flags & FL_BRIGHT);
            EXPECT_EQ(p->link, guard);
        }
    }
    EXPECT_GE(gibs, 4);
    EXPECT_EQ(actorvars->gibflying, 0);
}

} // namespace
