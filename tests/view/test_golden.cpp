// Whole frames of the sample data: golden page hashes per build, a random camera sweep that
// must never draw outside the window, and pictures to look at.
//
// KORV_BLESS_FRAMES=1 rewrites the golden file of this build from the frames drawn now, and fails
// saying so.
// KORV_VIEW_SHOTS=DIR writes the frames as pictures into DIR.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest-spi.h>

#include "actors/kv_actor.h"
#include "core/kv_config.h"
#include "core/kv_vid.h"
#include "kv_viewtest.h"
#include "play/kv_cmd.h"
#include "play/kv_playr.h"
#include "view/kv_bands.h"
#include "view/kv_cast.h"
#include "view/kv_frame.h"
#include "view/kv_viewtab.h"
#include "world/kv_door.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"

namespace
{
struct goldenview_t
{
    const char *name;
    const char *map;
    int32_t size;   // view size, -1 for the largest
    int32_t detail; // viewdetailshift
    int32_t turn;   // added to the start angle
    int32_t pitch;
};

const goldenview_t goldenviews[] = {
    {"ashen-gate", "episode/01-ashen-gate.map", -1, 0, 512, 0},
    {"ashen-gate-small", "episode/01-ashen-gate.map", 5, 0, 712, 0},
    {"cinder-hall", "episode/02-cinder-hall.map", -1, 0, 612, 60},
    {"doors", "scenes/doors.map", -1, 0, 0, 0},
    {"floors", "scenes/floors.map", -1, 0, 0, 0},
    {"floors-up", "scenes/floors.map", 8, 0, 150, 120},
    {"pillars-half-detail", "scenes/pillars.map", -1, 2, 77, 0},
};

std::string GoldenPath()
{
    return std::string(KORV_SOURCE_DIR) + "/tests/view/golden/frames-" +
           std::to_string(SCREENWIDTH) + "x" + std::to_string(SCREENHEIGHT) + ".txt";
}

std::map<std::string, std::string> ReadGolden()
{
    std::map<std::string, std::string> golden;
    std::ifstream in(GoldenPath());
    std::string name, hash;
    while (in >> name >> hash)
    {
        golden[name] = hash;
    }
    return golden;
}

std::string HashText(uint64_t hash)
{
    char text[24];
    snprintf(text, sizeof(text), "%016" PRIx64, hash);
    return text;
}

// Cameras anywhere on the floor (or in a doorway) of the loaded scene, at any angle and pitch,
// from a seed.
struct camerasweep_t
{
    uint32_t seed;
    uint32_t Next(uint32_t range)
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    }
    void PlaceAnywhere()
    {
        int32_t tx, ty;
        do
        {
            tx = static_cast<int32_t>(Next(MAPSIZE));
            ty = static_cast<int32_t>(Next(MAPSIZE));
        } while (levelplanes[PLANE_WALLS][ty * MAPSIZE + tx] != 108);
        int32_t x = (tx << 16) + static_cast<int32_t>(Next(0x10000));
        int32_t y = (ty << 16) + static_cast<int32_t>(Next(0x10000));
        PlaceViewer(x, y, static_cast<int32_t>(Next(FINEANGLES)));
        localplayer->yzangle = static_cast<int16_t>(static_cast<int32_t>(Next(341)) - 170);
    }
};

struct GoldenFrames : ViewTest
{
    void DrawView(const goldenview_t &v)
    {
        std::string error;
        UseSampleShading();
        ASSERT_TRUE(LoadViewSceneFile(v.map, &error)) << error;
        sceneviewer_t start = ViewSceneStart();
        PlaceViewer(start.x, start.y, (start.angle + v.turn) & FINEANGLEMASK);
        localplayer->yzangle = static_cast<int16_t>(v.pitch);
        viewsize = v.size < 0 ? LARGESTVIEWSIZE : v.size;
        viewdetailshift = v.detail;
        controlsstarted = 1;
        FillPage(0);
        DrawPlayScreen(1);
        controlsstarted = 0;
    }
};

TEST_F(GoldenFrames, FramesOfTheSampleDataMatchTheirHashes)
{
    bool bless = BlessingGoldenFrames();
    const char *shots = getenv("KORV_VIEW_SHOTS");
    std::map<std::string, std::string> golden = ReadGolden();
    std::ostringstream blessed;
    for (const goldenview_t &v : goldenviews)
    {
        DrawView(v);
        std::string hash = HashText(PageHash());
        blessed << v.name << " " << hash << "\n";
        if (shots != nullptr)
        {
            DumpPageImage(std::string(shots) + "/" + v.name);
        }
        if (bless)
        {
            continue;
        }
        if (golden[v.name] != hash)
        {
            std::string image = DumpPageImage(std::string("frame-") + v.name);
            ADD_FAILURE() << v.name << ": hash " << hash << ", golden "
                          << (golden.count(v.name) ? golden[v.name] : "none")
                          << "; the frame is in " << image
                          << " (KORV_BLESS_FRAMES=1 takes the frames drawn now)";
        }
    }
    if (bless)
    {
        BlessGoldenFile(GoldenPath(), blessed.str());
    }
    viewsize = LARGESTVIEWSIZE;
}

// Mid-move doors and push walls stay where the scene put them: the sweep draws frames only.
// A blessing run writes the golden file and fails, saying so: with KORV_BLESS_FRAMES left set in a
// shell, a run of the tests that compared nothing never looks like one that passed.
TEST(GoldenBlessing, ABlessedGoldenIsWrittenAndTheTestFails)
{
    TempDir dir;
    const std::string path = dir.File("golden.txt");
    EXPECT_NONFATAL_FAILURE(BlessGoldenFile(path, "frame 0123456789abcdef\n"),
                            "KORV_BLESS_FRAMES is set: " + path + " was written");
    EXPECT_EQ(ReadTextFile(path), "frame 0123456789abcdef\n");
}

TEST_F(GoldenFrames, ARandomCameraSweepNeverDrawsOutsideTheWindow)
{
    camerasweep_t sweep{12345};
    for (const char *map : {"scenes/floors.map", "scenes/doors.map"})
    {
        std::string error;
        ASSERT_TRUE(LoadViewSceneFile(map, &error)) << error;
        bool movingdoor = false, movingwall = false;
        for (int32_t i = 0; i < doornum; i++)
        {
            movingdoor |= doors[i]->action == DOOR_OPENING;
        }
        for (int32_t i = 0; i < pwallnum; i++)
        {
            movingwall |= pushwalls[i]->state == PW_PUSHED;
        }
        ASSERT_TRUE(movingdoor && movingwall) << map;
        // The in-view health and ammo icons go to screen places, not into the window.
        playerstates[0].health = 0;
        for (int32_t frame = 0; frame < 150; frame++)
        {
            // Anywhere on the floor (or in a doorway), any angle, pitch, size and detail.
            sweep.PlaceAnywhere();
            localplayer->z =
                groundz - static_cast<int32_t>(sweep.Next(static_cast<uint32_t>(levelmaxz)));
            SetViewSize(static_cast<int32_t>(sweep.Next(NUMVIEWSIZES)));
            viewdetailshift = static_cast<int32_t>(sweep.Next(3));
            FillPage(SENTINEL);
            controlsstarted = 1;
            RenderFrame();
            controlsstarted = 0;
            ASSERT_EQ(WrittenOutsideView(), "") << map << " frame " << frame;
            for (int32_t c = 0; c < viewwidth; c++)
            {
                const wallpost_t &p = wallposts[c];
                ASSERT_GE(p.top, 0) << frame << " " << c;
                ASSERT_LE(p.top, viewheight) << frame << " " << c;
                ASSERT_GE(p.bottom, -1) << frame << " " << c;
                ASSERT_LT(p.bottom, viewheight) << frame << " " << c;
            }
        }
    }
}
// The view's rows are drawn by several threads: the page is the one a single thread draws,
// frame for frame, walls, floors, ceilings and sky alike.
TEST_F(GoldenFrames, ManyDrawingThreadsDrawTheSamePagesAsOne)
{
    camerasweep_t sweep{777};
    UseSampleShading();
    for (const char *map : {"scenes/floors.map", "scenes/courtyard.map", "scenes/pillars.map"})
    {
        std::string error;
        ASSERT_TRUE(LoadViewSceneFile(map, &error)) << error;
        playerstates[0].health = 0;
        for (int32_t frame = 0; frame < 40; frame++)
        {
            sweep.PlaceAnywhere();
            SetViewSize(frame % 2 == 0 ? LARGESTVIEWSIZE
                                       : static_cast<int32_t>(sweep.Next(NUMVIEWSIZES)));
            viewdetailshift = static_cast<int32_t>(sweep.Next(3));
            uint64_t hashes[2];
            for (int32_t threads : {1, 4})
            {
                SetDrawingThreads(threads);
                // Every pass split, however small.
                SetDrawingWorkPerThread(threads == 1 ? 0 : 1);
                FillPage(SENTINEL);
                controlsstarted = 1;
                RenderFrame();
                controlsstarted = 0;
                hashes[threads == 1 ? 0 : 1] = PageHash();
            }
            ASSERT_EQ(hashes[0], hashes[1]) << map << " frame " << frame;
        }
    }
    SetDrawingThreads(0);
    SetDrawingWorkPerThread(0);
    viewsize = LARGESTVIEWSIZE;
    viewdetailshift = 0;
}
} // namespace
