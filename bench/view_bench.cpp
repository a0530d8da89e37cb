// Times the wall pass of the 3-D view on fixed scenes of the sample data: from each scene's
// start, 64 view angles a full turn apart, at the largest view size of the build, full detail
// and a clock that stands still, into the page without a display. Prints per scene the median
// milliseconds per frame of the cast (rays and merges), the wall columns and both, and the
// nanoseconds per drawn pixel of each.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/kv_clock.h"
#include "core/kv_vid.h"
#include "frontend/kv_config.h"
#include "kv_viewscene.h"
#include "view/kv_cast.h"
#include "view/kv_frame.h"
#include "view/kv_viewtab.h"
#include "view/kv_vis.h"
#include "view/kv_wall.h"

namespace
{
constexpr int32_t ANGLES = 64;
constexpr int32_t ROUNDS = 15;

uint32_t StandingClock()
{
    return 0;
}

void NoSleep(uint32_t)
{
}

struct scene_t
{
    const char *name;
    const char *map;
};

const scene_t scenes[] = {
    {"wall at one tile", "scenes/closet.map"}, {"open hall", "scenes/hall.map"},
    {"pillar forest", "scenes/pillars.map"},   {"doors and moving push walls", "scenes/doors.map"},
    {"four floors", "scenes/floors.map"},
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

int main()
{
    StartViewSceneData();
    SetClockSource(StandingClock, NoSleep);
    bobbingon = 0;
    viewdetailshift = 0;
    SetViewSize(LARGESTVIEWSIZE);
    printf("view %" PRId32 " x %" PRId32 ", %d angles, median of %d rounds\n", viewwidth,
           viewheight, ANGLES, ROUNDS);
    printf("%-30s %9s %9s %9s %11s %11s %9s\n", "scene", "cast ms", "walls ms", "frame ms",
           "cast ns/px", "walls ns/px", "pixels");
    for (const scene_t &s : scenes)
    {
        std::string error;
        if (!LoadViewSceneFile(s.map, &error))
        {
            fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        sceneviewer_t start = ViewSceneStart();
        std::vector<double> cast, walls, frames;
        int64_t pixels = 0;
        for (int32_t round = 0; round < ROUNDS; round++)
        {
            double casttime = 0, walltime = 0;
            int64_t roundpixels = 0;
            for (int32_t k = 0; k < ANGLES; k++)
            {
                PlaceViewer(start.x, start.y, k * (FINEANGLES / ANGLES));
                memset(tilevisible, 0, sizeof(tilevisible));
                visnext = vislist;
                drawbuffer = drawpagestart + viewoffset;
                // The view set-up of the frame, then its two halves timed on their own.
                RenderWalls();
                visnext = vislist;
                auto t0 = std::chrono::steady_clock::now();
                CastWallRays();
                MergePushWallsIntoPosts();
                MergeDoorsIntoPosts();
                auto t1 = std::chrono::steady_clock::now();
                DrawWallColumns();
                auto t2 = std::chrono::steady_clock::now();
                drawbuffer = drawpagestart;
                casttime += Seconds(t0, t1);
                walltime += Seconds(t1, t2);
                roundpixels += DrawnPixels();
            }
            cast.push_back(casttime * 1e3 / ANGLES);
            walls.push_back(walltime * 1e3 / ANGLES);
            frames.push_back((casttime + walltime) * 1e3 / ANGLES);
            pixels = roundpixels / ANGLES;
        }
        double castms = Median(cast);
        double wallms = Median(walls);
        double pix = static_cast<double>(pixels > 0 ? pixels : 1);
        printf("%-30s %9.4f %9.4f %9.4f %11.3f %11.3f %9" PRId64 "\n", s.name, castms, wallms,
               Median(frames), castms * 1e6 / pix, wallms * 1e6 / pix, pixels);
    }
    return 0;
}
