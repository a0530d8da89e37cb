// Times the 3-D view on fixed scenes of the sample data: from each scene's start, 64 view
// angles a full turn apart, at the largest view size of the build, full detail and a clock
// that stands still, into the page without a display. Prints per scene the median
// milliseconds per frame of the cast (rays and merges), the wall columns, the floor and
// ceiling or sky, the three together and a whole RenderFrame, and the nanoseconds per drawn
// pixel of the walls and of the planes.
//
// Then the sprite pass on the open hall with 200 statics and 50 standing enemies of the sample
// sprite range, spread over it and crowded round the viewer: the median milliseconds of the
// walls-only frame and of the sprite pass, the sprite nanoseconds per sprite pixel shown, and how
// much slower the whole frame is than the walls.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_effect.h"
#include "actors/kv_sight.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_screen.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "kv_fakeclock.h"
#include "kv_gamerun.h"
#include "kv_testlevel.h"
#include "kv_viewscene.h"
#include "play/kv_battle.h"
#include "play/kv_cheat.h"
#include "play/kv_playr.h"
#include "view/kv_bands.h"
#include "view/kv_cast.h"
#include "view/kv_floor.h"
#include "view/kv_frame.h"
#include "view/kv_sprite.h"
#include "view/kv_viewtab.h"
#include "view/kv_vis.h"
#include "view/kv_wall.h"
#include "world/kv_area.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

namespace
{
constexpr int32_t ANGLES = 64;
constexpr int32_t ROUNDS = 15;

struct scene_t
{
    const char *name;
    const char *map;
};

const scene_t scenes[] = {
    {"wall at one tile", "scenes/closet.map"}, {"open hall", "scenes/hall.map"},
    {"pillar forest", "scenes/pillars.map"},   {"doors and moving push walls", "scenes/doors.map"},
    {"four floors", "scenes/floors.map"},      {"sky courtyard", "scenes/courtyard.map"},
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

constexpr int32_t SPRITESTATICS = 200;
constexpr int32_t SPRITEACTORS = 50;
// Kinds of the statics spread over the scene: lights, treasure, keys, health, weapons,
// furniture and decorations of the sample sprite range.
constexpr int32_t benchkinds[] = {0,  1,  6,  7,  13, 14, 16, 23, 25, 27, 34, 35,
                                  38, 51, 52, 53, 54, 57, 58, 59, 63, 64, 65, 69};

std::vector<static_t> benchstatics;
std::vector<actor_t> benchactors;

// Statics and actors on free floor tiles of the square of side `spread` around (cx, cy), from
// a fixed sequence.
void PlaceSpriteScene(int32_t cx, int32_t cy, int32_t spread)
{
    uint32_t seed = 12345;
    auto next = [&seed](int32_t n)
    {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
    };
    benchstatics.assign(SPRITESTATICS, static_t{});
    benchactors.assign(SPRITEACTORS, actor_t{});
    for (int32_t i = 0; i < SPRITESTATICS + SPRITEACTORS; i++)
    {
        int32_t tx, ty;
        do
        {
            tx = cx - spread / 2 + next(spread);
            ty = cy - spread / 2 + next(spread);
        } while (tilegrid[tx][ty] != 0 || (tx == cx && ty == cy));
        int32_t x = (tx << 16) + 0x8000, y = (ty << 16) + 0x8000;
        if (i < SPRITESTATICS)
        {
            static_t &s = benchstatics[static_cast<size_t>(i)];
            s.x = x;
            s.y = y;
            s.tilex = static_cast<uint8_t>(tx);
            s.tiley = static_cast<uint8_t>(ty);
            s.z = groundz;
            s.shapenum =
                statictypes[benchkinds[next(static_cast<int32_t>(std::size(benchkinds)))]].shape;
            s.itemnumber = -1;
            s.nextactive =
                i + 1 < SPRITESTATICS ? &benchstatics[static_cast<size_t>(i + 1)] : nullptr;
        }
        else
        {
            actor_t &a = benchactors[static_cast<size_t>(i - SPRITESTATICS)];
            a.which = WHICH_ACTOR;
            a.obclass = lowguard;
            a.x = x;
            a.y = y;
            a.tilex = static_cast<uint8_t>(tx);
            a.tiley = static_cast<uint8_t>(ty);
            a.z = groundz;
            a.state = &states[S_LOWGUARD_STAND];
            a.shapenum = a.state->shapenum;
            a.movedir = next(8);
            size_t k = static_cast<size_t>(i - SPRITESTATICS);
            a.activenext = k + 1 < benchactors.size() ? &benchactors[k + 1] : nullptr;
        }
    }
    activestatichead = &benchstatics[0];
    activehead = &benchactors[0];
}

int32_t ChangedPixels(const std::vector<uint8_t> &before)
{
    int32_t changed = 0;
    for (int32_t i = 0; i < SCREENBYTES; i++)
    {
        changed += before[static_cast<size_t>(i)] != drawpagestart[i] ? 1 : 0;
    }
    return changed;
}

// The sprite scene: walls-only frame and sprite pass timed apart over the same angles, from
// (x, y); one line of results.
void BenchSprites(const char *name, int32_t x, int32_t y)
{
    sceneviewer_t start = {x, y, 0};
    std::vector<double> walls, sprites;
    int64_t pixels = 0, objects = 0;
    std::vector<uint8_t> before(static_cast<size_t>(SCREENBYTES));
    for (int32_t round = 0; round < ROUNDS; round++)
    {
        double walltime = 0, spritetime = 0;
        int64_t roundpixels = 0, roundobjects = 0;
        for (int32_t k = 0; k < ANGLES; k++)
        {
            PlaceViewer(start.x, start.y, k * (FINEANGLES / ANGLES));
            memset(tilevisible, 0, sizeof(tilevisible));
            visnext = vislist;
            drawbuffer = drawpagestart + viewoffset;
            // Open as a frame opens it, so the drawing threads look for the next pass as there.
            StartDrawingFrame();
            auto t0 = std::chrono::steady_clock::now();
            RenderWalls();
            auto t1 = std::chrono::steady_clock::now();
            memcpy(before.data(), drawpagestart, static_cast<size_t>(SCREENBYTES));
            auto t2 = std::chrono::steady_clock::now();
            CollectAndDrawSprites();
            auto t3 = std::chrono::steady_clock::now();
            EndDrawingFrame();
            drawbuffer = drawpagestart;
            walltime += Seconds(t0, t1);
            spritetime += Seconds(t2, t3);
            roundpixels += ChangedPixels(before);
            roundobjects += visnext - vislist;
        }
        walls.push_back(walltime * 1e3 / ANGLES);
        sprites.push_back(spritetime * 1e3 / ANGLES);
        pixels = roundpixels / ANGLES;
        objects = roundobjects / ANGLES;
    }
    double wallms = Median(walls);
    double spritems = Median(sprites);
    double pix = static_cast<double>(pixels > 0 ? pixels : 1);
    printf("%-30s %9.4f %10.4f %12.3f %13" PRId64 " %8" PRId64 " %9.2f\n", name, wallms, spritems,
           spritems * 1e6 / pix, pixels, objects, (wallms + spritems) / wallms);
}

int64_t DrawnPixels()
{
    int64_t pixels = 0;
    for (int32_t c = 0; c < viewwidth; c++)
    {
        int32_t rows = wallposts[c].bottom - wallposts[c].top + 1;
        pixels += rows > 0 ? rows : 0;
    }
    return pixels;
}
} // namespace

// A demo recorded from a scripted walk on the first sample level, played back as fast as the
// world tics and the whole frames (view and status bar) go: no waits, nothing presented. The
// walk is long and the replay repeated, so that the median holds still on a quiet machine.
constexpr int32_t GAMERUNTICS = 2800;
constexpr int32_t GAMERUNREPLAYS = 7;

void BenchGameRun()
{
    gamerun_t run;
    run.tics = GAMERUNTICS;
    run.woundless = true;
    for (int32_t t = 20; t < GAMERUNTICS + 20; t += 140)
    {
        run.keys.push_back({t, t + 80, sc_UpArrow});
        run.keys.push_back({t + 60, t + 100, sc_LeftArrow});
        run.keys.push_back({t + 100, t + 140, sc_DownArrow});
    }
    run.mode = GAMERUN_RECORD;
    RunSampleGame(run);
    run.mode = GAMERUN_REPLAY;
    std::vector<double> fps;
    size_t tics = 0;
    int32_t frames = 0;
    for (int32_t replay = 0; replay < GAMERUNREPLAYS; replay++)
    {
        auto a = std::chrono::steady_clock::now();
        tics = RunSampleGame(run).size();
        auto b = std::chrono::steady_clock::now();
        frames = gamerunframes;
        fps.push_back(frames / Seconds(a, b));
    }
    std::sort(fps.begin(), fps.end());
    printf("\ngame run: demo replay of %zu tics on the first sample level, %d frames, %d replays\n",
           tics, frames, GAMERUNREPLAYS);
    printf("%-30s %10.0f frames/s (median; slowest %.0f, fastest %.0f)\n", "replay with frames",
           Median(fps), fps.front(), fps.back());
}

// One world tic of 200 guards awake and chasing the player across an open level: sight,
// direction choice, movement and collision, shooting. Median over many tics.
void BenchEnemyTics()
{
    std::string grid;
    for (int32_t y = 0; y < 62; y++)
    {
        for (int32_t x = 0; x < 62; x++)
        {
            bool edge = x == 0 || y == 0 || x == 61 || y == 61;
            grid += edge ? '#' : (x == 31 && y == 31 ? 'P' : '.');
        }
        grid += '\n';
    }
    std::string error;
    if (!LoadViewScene(MapText("", grid), &error))
    {
        fprintf(stderr, "%s\n", error.c_str());
        return;
    }
    woundless = 1; // the player outlives the whole run
    int32_t placed = 0;
    for (int32_t y = 4; y < 60 && placed < 200; y += 3)
    {
        for (int32_t x = 4; x < 60 && placed < 200; x += 4)
        {
            if (actorat[x][y] != nullptr || (x / 4 == 31 / 4 && y / 3 == 31 / 3))
            {
                continue;
            }
            SpawnStandingEnemy(highguard, x, y, 0, 0);
            if (newactor != nullptr)
            {
                FirstSighting(newactor);
                placed++;
            }
        }
    }
    RecomputeActiveAreas();
    std::vector<double> us;
    for (int32_t tic = 0; tic < 400; tic++)
    {
        auto a = std::chrono::steady_clock::now();
        TickActiveActors();
        auto b = std::chrono::steady_clock::now();
        if (actorvars != nullptr)
        {
            actorvars->weaponnoise = 0;
        }
        if (tic >= 50)
        {
            us.push_back(Seconds(a, b) * 1e6);
        }
    }
    printf("\nworld tic: %d guards awake and chasing on an open level\n", placed);
    printf("%-30s %10.1f us (median), target at most 50\n", "one world tic", Median(us));
    woundless = 0;
    ClearViewScene();
}

// The world tic in the middle of a burst: 600 gibs and a 200-piece debris burst in flight over
// an open level, thrown up from one point at a quarter of the gravity so they stay in the air.
// Median microseconds of the first tics after each burst, and the most the level zone held.
void BenchBurstTics()
{
    std::string grid;
    for (int32_t y = 0; y < 62; y++)
    {
        for (int32_t x = 0; x < 62; x++)
        {
            bool edge = x == 0 || y == 0 || x == 61 || y == 61;
            grid += edge ? '#' : (x == 31 && y == 31 ? 'P' : '.');
        }
        grid += '\n';
    }
    std::string error;
    if (!LoadViewScene(MapText("", grid), &error))
    {
        fprintf(stderr, "%s\n", error.c_str());
        return;
    }
    gamestate.violence = 3;
    actor_t *source = SpawnInertAtPoint((31 << 16) + 0x8000, (20 << 16) + 0x8000, groundz - 20);
    if (source == nullptr)
    {
        return;
    }
    source->state = &states[S_GIBFOUNTAIN]; // kept alive; its think never runs here
    RemoveFromActiveList(source);
    std::vector<double> us;
    int32_t highwater = Z_UsedLevelBytes();
    int32_t gibs = 0, debris = 0;
    for (int32_t round = 0; round < 20; round++)
    {
        const int32_t resting = actorcount;
        actorvars->particlegravity = gravity / 4;
        // The debris first: no burst of any kind starts while 600 gibs fly.
        ScatterParticles(source, PARTICLE_DEBRIS, 200);
        debris = actorcount - resting;
        ScatterParticles(source, PARTICLE_GIBS, MAXFLYINGGIBS);
        gibs = actorvars->particlecount;
        actorvars->particlegravity = -1;
        for (int32_t tic = 0; tic < 400 && actorcount > resting; tic++)
        {
            auto a = std::chrono::steady_clock::now();
            TickActiveActors();
            auto b = std::chrono::steady_clock::now();
            highwater = std::max(highwater, Z_UsedLevelBytes());
            if (tic < 20)
            {
                us.push_back(Seconds(a, b) * 1e6);
            }
        }
    }
    printf("\nburst: %d gibs and %d pieces of debris in flight, 20 bursts\n", gibs, debris);
    printf("%-30s %10.1f us (median of the first 20 tics of each)\n", "one world tic", Median(us));
    printf("%-30s %10d of %d bytes\n", "level zone high-water", highwater, levelzonesize);
    ClearViewScene();
}

int main(int argc, char **argv)
{
    // "gamerun" times the game run alone.
    const bool gamerunonly = argc > 1 && strcmp(argv[1], "gamerun") == 0;
    StartViewSceneData();
    StartFakeClock();
    fakeclock.frozen = true;
    bobbingon = 0;
    viewdetailshift = 0;
    // The level set-up draws the play screen at viewsize.
    viewsize = LARGESTVIEWSIZE;
    SetViewSize(viewsize);
    if (gamerunonly)
    {
        printf("screen %d x %d\n", SCREENWIDTH, SCREENHEIGHT);
        BenchGameRun();
        return 0;
    }
    printf("view %" PRId32 " x %" PRId32 ", %d angles, median of %d rounds\n", viewwidth,
           viewheight, ANGLES, ROUNDS);
    printf("%-28s %8s %8s %9s %8s %8s %11s %12s %7s\n", "scene", "cast ms", "walls ms", "planes ms",
           "sum ms", "frame ms", "walls ns/px", "planes ns/px", "pixels");
    for (const scene_t &s : scenes)
    {
        std::string error;
        if (!LoadViewSceneFile(s.map, &error))
        {
            fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        sceneviewer_t start = ViewSceneStart();
        std::vector<double> cast, walls, planes, frames, whole;
        int64_t pixels = 0;
        for (int32_t round = 0; round < ROUNDS; round++)
        {
            double casttime = 0, walltime = 0, planetime = 0, wholetime = 0;
            int64_t roundpixels = 0;
            for (int32_t k = 0; k < ANGLES; k++)
            {
                PlaceViewer(start.x, start.y, k * (FINEANGLES / ANGLES));
                memset(tilevisible, 0, sizeof(tilevisible));
                visnext = vislist;
                drawbuffer = drawpagestart + viewoffset;
                // The view set-up of the frame, then its two halves timed on their own, in a
                // frame as RenderFrame opens one.
                StartDrawingFrame();
                RenderWalls();
                visnext = vislist;
                auto t0 = std::chrono::steady_clock::now();
                CastWallRays();
                MergePushWallsIntoPosts();
                MergeDoorsIntoPosts();
                auto t1 = std::chrono::steady_clock::now();
                DrawWallColumns();
                auto t2 = std::chrono::steady_clock::now();
                DrawFloorAndCeiling();
                auto t3 = std::chrono::steady_clock::now();
                EndDrawingFrame();
                drawbuffer = drawpagestart;
                casttime += Seconds(t0, t1);
                walltime += Seconds(t1, t2);
                planetime += Seconds(t2, t3);
                auto t4 = std::chrono::steady_clock::now();
                RenderFrame();
                wholetime += Seconds(t4, std::chrono::steady_clock::now());
                roundpixels += DrawnPixels();
            }
            cast.push_back(casttime * 1e3 / ANGLES);
            walls.push_back(walltime * 1e3 / ANGLES);
            planes.push_back(planetime * 1e3 / ANGLES);
            frames.push_back((casttime + walltime + planetime) * 1e3 / ANGLES);
            whole.push_back(wholetime * 1e3 / ANGLES);
            pixels = roundpixels / ANGLES;
        }
        double castms = Median(cast);
        double wallms = Median(walls);
        double planems = Median(planes);
        double pix = static_cast<double>(pixels > 0 ? pixels : 1);
        // Everything the walls leave is floor, ceiling or sky.
        double planepix = static_cast<double>(viewwidth) * viewheight - pix;
        printf("%-28s %8.4f %8.4f %9.4f %8.4f %8.4f %11.3f %12.3f %7" PRId64 "\n", s.name, castms,
               wallms, planems, Median(frames), Median(whole), wallms * 1e6 / pix,
               planems * 1e6 / (planepix > 0 ? planepix : 1), pixels);
    }
    std::string error;
    if (!LoadViewSceneFile("scenes/hall.map", &error))
    {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    printf("\n%d statics and %d actors in the open hall\n", SPRITESTATICS, SPRITEACTORS);
    printf("%-30s %9s %10s %12s %13s %8s %9s\n", "scene", "walls ms", "sprites ms", "ns/px shown",
           "sprite pixels", "objects", "frame x");
    sceneviewer_t start = ViewSceneStart();
    int32_t cx = start.x >> 16, cy = start.y >> 16;
    firstshapelump = W_GetNumForName("SHAPSTRT");
    lastshapelump = W_GetNumForName("SHAPSTOP");
    PlaceSpriteScene(cx, cy, 80);
    BenchSprites("spread over the hall", start.x, start.y);
    PlaceSpriteScene(cx, cy, 24);
    BenchSprites("crowded round the viewer", start.x, start.y);
    activestatichead = nullptr;
    activehead = nullptr;
    BenchEnemyTics();
    BenchBurstTics();
    BenchGameRun();
    return 0;
}
