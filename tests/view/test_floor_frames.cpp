// Whole frames with floors, ceilings and skies: nothing of the view is left undrawn, the shade
// rows follow the distance, and pictures of the sample sky, fog and dark levels to look at.
//
// KORV_VIEW_SHOTS=DIR writes the pictures into DIR.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "core/kv_config.h"
#include "core/kv_vid.h"
#include "kv_viewtest.h"
#include "play/kv_cmd.h"
#include "play/kv_playr.h"
#include "view/kv_cast.h"
#include "view/kv_floor.h"
#include "view/kv_frame.h"
#include "view/kv_hud.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"
#include "view_fixture.h"
#include "world/kv_setup.h"

namespace
{
struct FloorFrames : ViewTest
{
    uint32_t seed = 2024;
    uint32_t Next(uint32_t range)
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    }

    void Load(const char *map)
    {
        std::string error;
        ASSERT_TRUE(LoadViewSceneFile(map, &error)) << error;
    }

    // A viewer somewhere on the floor, its eye anywhere between the floor and the ceiling.
    void PlaceAnywhere()
    {
        int32_t tx, ty;
        do
        {
            tx = static_cast<int32_t>(Next(MAPSIZE));
            ty = static_cast<int32_t>(Next(MAPSIZE));
        } while (levelplanes[PLANE_WALLS][ty * MAPSIZE + tx] < 108 ||
                 levelplanes[PLANE_WALLS][ty * MAPSIZE + tx] > 153);
        PlaceViewer((tx << 16) + static_cast<int32_t>(Next(0x10000)),
                    (ty << 16) + static_cast<int32_t>(Next(0x10000)),
                    static_cast<int32_t>(Next(FINEANGLES)));
        localplayer->yzangle = static_cast<int16_t>(static_cast<int32_t>(Next(341)) - 170);
        localplayer->z = groundz - static_cast<int32_t>(Next(static_cast<uint32_t>(levelmaxz - 8)));
    }

    void DrawFrame()
    {
        FillPage(SENTINEL);
        // Not the "wait" picture of a game whose controls have not started.
        controlsstarted = 1;
        RenderFrame();
        controlsstarted = 0;
    }

    int32_t SentinelsInView() const
    {
        int32_t n = 0;
        for (int32_t y = 0; y < viewheight; y++)
        {
            for (int32_t x = 0; x < viewwidth; x++)
            {
                n += ViewPixel(x, y) == SENTINEL;
            }
        }
        return n;
    }

    void StartPlaying(const char *map)
    {
        UseSampleShading();
        Load(map);
        sceneviewer_t start = ViewSceneStart();
        PlaceViewer(start.x, start.y, start.angle);
        for (int32_t i = 0; i < 100; i++)
        {
            AdjustLightForArea(localplayer->areanumber);
        }
    }

    void Shot(const std::string &name)
    {
        const char *dir = getenv("KORV_VIEW_SHOTS");
        if (dir != nullptr)
        {
            viewsize = LARGESTVIEWSIZE;
            controlsstarted = 1;
            FillPage(0);
            DrawPlayScreen(1);
            controlsstarted = 0;
            DumpPageImage(std::string(dir) + "/" + name);
        }
    }
};
} // namespace

TEST_F(FloorFrames, NothingOfTheViewIsLeftInEverySizeWithSkyOnAndOff)
{
    floorceiling = 1;
    for (const char *map : {"scenes/hall.map", "scenes/courtyard.map", "episode/04-storm-court.map",
                            "episode/05-ash-fog.map"})
    {
        Load(map);
        // The in-view health and ammo icons go to screen places, not into the window.
        playerstates[0].health = 0;
        for (int32_t size = 0; size < NUMVIEWSIZES; size++)
        {
            for (int32_t view = 0; view < 3; view++)
            {
                PlaceAnywhere();
                SetViewSize(size);
                viewdetailshift = static_cast<int32_t>(Next(3));
                DrawFrame();
                ASSERT_EQ(SentinelsInView(), 0) << map << " size " << size << " view " << view;
                ASSERT_EQ(WrittenOutsideView(), "") << map << " size " << size;
            }
        }
    }
}

TEST_F(FloorFrames, WithFloorsOffTheWindowTakesTwoFlatColours)
{
    Load("scenes/hall.map");
    floorceiling = 0;
    // Empty-handed, so that the bottom row of the window shows the floor.
    playerstates[0].weapon = -1;
    for (int32_t size : {0, 5, LARGESTVIEWSIZE})
    {
        sceneviewer_t start = ViewSceneStart();
        PlaceViewer(start.x, start.y, start.angle);
        SetViewSize(size);
        DrawFrame();
        EXPECT_EQ(SentinelsInView(), 0) << size;
        EXPECT_EQ(WrittenOutsideView(), "") << size;
        // Above the walls the ceiling colour, below them the floor colour.
        EXPECT_EQ(ViewPixel(viewwidth / 2, 0), FLATCEILINGCOLOUR);
        EXPECT_EQ(ViewPixel(viewwidth / 2, viewheight - 1), FLATFLOORCOLOUR);
    }
    floorceiling = 1;
}

// With a map whose row r turns every colour into r, a frame shows the shade row of every
// pixel: without fog the rows grow darker with distance, with fog they fade toward the fog.
TEST_F(FloorFrames, RowRevealingMapShowsTheShadeRowOfEveryPixel)
{
    for (bool fog : {false, true})
    {
        Load(fog ? "episode/05-ash-fog.map" : "scenes/pillars.map");
        shademaps = const_cast<uint8_t *>(RowRevealingMap());
        shademaprows = MINSHADEROWS;
        sceneviewer_t start = ViewSceneStart();
        PlaceViewer(start.x, start.y, start.angle);
        // Empty-handed: the weapon would stand in front of the floor's rows.
        playerstates[0].weapon = -1;
        SetViewSize(LARGESTVIEWSIZE);
        // The floor alone: no health and ammunition drawn over it.
        hudflags &= ~HUD_INVIEW;
        DrawFrame();
        ASSERT_EQ(SentinelsInView(), 0);
        // Floor and ceiling: from the view's edge (nearest) toward the horizon.
        std::vector<int32_t> planerows;
        for (int32_t x = 0; x < viewwidth; x += 17)
        {
            int32_t bottom = wallposts[x].bottom, top = wallposts[x].top;
            for (int32_t y = viewheight - 2; y > bottom; y--)
            {
                int32_t nearer = ViewPixel(x, y + 1), farther = ViewPixel(x, y);
                ASSERT_TRUE(fog ? farther <= nearer : farther >= nearer) << x << " " << y;
            }
            for (int32_t y = 1; y < top; y++)
            {
                int32_t nearer = ViewPixel(x, y - 1), farther = ViewPixel(x, y);
                ASSERT_TRUE(fog ? farther <= nearer : farther >= nearer) << x << " " << y;
            }
            if (bottom < viewheight - 1)
            {
                planerows.push_back(ViewPixel(x, viewheight - 1));
                planerows.push_back(ViewPixel(x, bottom + 1));
            }
        }
        std::sort(planerows.begin(), planerows.end());
        ASSERT_FALSE(planerows.empty());
        EXPECT_GT(planerows.back() - planerows.front(), 2) << "fog " << fog;
        // Walls: of two posts of one side, the nearer (higher) never takes the farther row.
        struct seen_t
        {
            int32_t height, kind, row;
        };
        std::vector<seen_t> posts;
        for (int32_t x = 0; x < viewwidth; x++)
        {
            const wallpost_t &p = wallposts[x];
            if (p.top <= viewcentery && p.bottom >= viewcentery)
            {
                posts.push_back({p.height, p.kind, ViewPixel(x, viewcentery)});
            }
        }
        std::sort(posts.begin(), posts.end(),
                  [](const seen_t &a, const seen_t &b) { return a.height < b.height; });
        std::vector<int32_t> rows;
        for (size_t i = 0; i < posts.size(); i++)
        {
            rows.push_back(posts[i].row);
            for (size_t j = i + 1; j < posts.size(); j++)
            {
                if (posts[j].kind == posts[i].kind && posts[j].height > posts[i].height)
                {
                    ASSERT_TRUE(fog ? posts[j].row >= posts[i].row : posts[j].row <= posts[i].row)
                        << posts[i].height << " " << posts[j].height;
                    break;
                }
            }
        }
        std::sort(rows.begin(), rows.end());
        EXPECT_GT(rows.back() - rows.front(), 2) << "fog " << fog;
        UseSampleShading();
    }
}

TEST_F(FloorFrames, LightningBrightensTheSkyAndThenFades)
{
    StartPlaying("episode/04-storm-court.map");
    ASSERT_EQ(skynum, 4);
    ASSERT_EQ(lightning, 1);
    SetViewSize(LARGESTVIEWSIZE);
    localplayer->yzangle = 120; // look up into the sky
    DrawFrame();
    uint8_t calm = ViewPixel(viewwidth / 2, 0);
    uint64_t calmhash = PageHash();
    Shot("storm-court");
    lightningflash = 10;
    FlashLighting(10);
    DrawFrame();
    EXPECT_NE(PageHash(), calmhash);
    EXPECT_NE(ViewPixel(viewwidth / 2, 0), calm);
    Shot("storm-court-flash");
    lightningflash = 0;
    for (int32_t i = 0; i < 20; i++)
    {
        AdjustLightForArea(localplayer->areanumber);
    }
    DrawFrame();
    EXPECT_EQ(PageHash(), calmhash);
}

TEST_F(FloorFrames, SampleSkyFogAndDarkLevelsForALook)
{
    const struct
    {
        const char *name, *map;
        int32_t turn, pitch;
    } shots[] = {
        {"smoke-yard", "episode/03-smoke-yard.map", 1024, 60},
        {"ember-pit", "battle/01-ember-pit.map", 256, 40},
        {"ash-fog", "episode/05-ash-fog.map", 0, 0},
        {"cinder-vault", "episode/06-cinder-vault.map", 256, 0},
        {"courtyard", "scenes/courtyard.map", 0, 30},
    };
    for (const auto &s : shots)
    {
        StartPlaying(s.map);
        localplayer->angle = static_cast<int16_t>((localplayer->angle + s.turn) & FINEANGLEMASK);
        localplayer->yzangle = static_cast<int16_t>(s.pitch);
        SetViewSize(LARGESTVIEWSIZE);
        DrawFrame();
        EXPECT_EQ(SentinelsInView(), 0) << s.name;
        Shot(s.name);
    }
}
