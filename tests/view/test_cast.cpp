// The ray caster and the merge of doors and push walls into its posts, on small rooms with
// coded textures (texel = first + texture column).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kv_viewtest.h"
#include "view/kv_cast.h"
#include "view/kv_frame.h"
#include "view/kv_viewtab.h"
#include "view/kv_vis.h"
#include "view/kv_wall.h"
#include "world/kv_door.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"

namespace
{
// The first floor tile of the grid holds the player start the map format asks for.
std::string Room(const std::string &legend, std::string grid, int32_t border = 1)
{
    grid[grid.find('.')] = 'P';
    return "name Room\nslot 0\nfloor 3\nceiling 2\nheight 1\ndarkness 0\nborder " +
           std::to_string(border) + "\nlegend\n.  wall 108\n#  wall 1\nP  wall 108 sprite 19\n" +
           legend + "end\ngrid\n" + grid + "end\n";
}

struct CastTest : ViewTest
{
    void Load(const std::string &text)
    {
        std::string error;
        ASSERT_TRUE(LoadViewScene(text, &error)) << error;
    }
    void Render(int32_t x, int32_t y, int32_t angle)
    {
        visnext = vislist;
        FillPage(SENTINEL);
        RenderWallsFrom(x, y, angle);
    }
    std::vector<wallpost_t> Posts() const
    {
        return std::vector<wallpost_t>(wallposts, wallposts + viewwidth + 1);
    }
};

// Seven by five tiles of floor with a pillar in the middle of the third row: symmetric about
// the line x = 4.5 tiles. The grid starts at tile (1, 2).
const char *const mirrorgrid = ".......\n"
                               ".......\n"
                               "...#...\n"
                               ".......\n"
                               ".......\n";
// x -> MIRROR - x maps the room onto itself, the frame's rays included: a fraction f of a tile
// seen towards +x is 0xFFFF - f towards -x.
constexpr int32_t MIRROR = (9 << 16) - 1;

TEST_F(CastTest, MirroredViewpointsGiveMirroredPosts)
{
    Load(Room("", mirrorgrid));
    CodeTexture(WallTextureLump(1), 0);
    const int32_t viewpoints[][2] = {{0x25000, 0x3B000}, {0x1C000, 0x58000}, {0x3F123, 0x4A456}};
    int32_t tested = 0;
    for (int32_t a = 0; a < FINEANGLES; a += 37)
    {
        int32_t m = (1024 - a) & FINEANGLEMASK;
        // Only angles whose sine and cosine mirror exactly make the frames mirror exactly.
        if (sintable[m] != sintable[a] || costable[m] != -costable[a])
        {
            continue;
        }
        for (const auto &v : viewpoints)
        {
            Render(v[0], v[1], a);
            std::vector<wallpost_t> left = Posts();
            Render(MIRROR - v[0], v[1], m);
            std::vector<wallpost_t> right = Posts();
            for (int32_t c = 0; c <= viewwidth; c++)
            {
                const wallpost_t &p = left[c];
                const wallpost_t &q = right[viewwidth - c];
                SCOPED_TRACE("angle " + std::to_string(a) + " column " + std::to_string(c));
                ASSERT_EQ(q.tile, (8 - p.tile / MAPSIZE) * MAPSIZE + p.tile % MAPSIZE);
                ASSERT_EQ(q.kind, p.kind);
                ASSERT_EQ(q.lump, p.lump);
                // Coarse columns are always cast and mirror exactly; the ones between may be
                // interpolated from the other end and differ by the rounding.
                int32_t slack = c % 4 == 0 ? 0 : 2;
                ASSERT_NEAR(q.height, p.height, slack);
                ASSERT_NEAR(q.texture, p.texture ^ 0xFFFF, 2 * slack);
            }
        }
        tested++;
    }
    EXPECT_GE(tested, 4);
}

TEST_F(CastTest, HeightsFollowTheProjectionOfTheFaceDepth)
{
    Load(Room("", mirrorgrid));
    // Facing the east wall (x = 8 tiles) along the second row; a face square to the view has
    // the same depth, and so the same height, in every column that shows it.
    const int32_t distances[] = {0x8000, 0x10000, 0x28000, 0x50000, 100};
    for (int32_t d : distances)
    {
        Render((8 << 16) - d, 0x28000, 0);
        int32_t depth = d < 4096 ? 4096 : d;
        int32_t expected = static_cast<int32_t>(wallheightscale / static_cast<uint32_t>(depth));
        int32_t shown = 0;
        for (int32_t c = 0; c <= viewwidth; c++)
        {
            const wallpost_t &p = wallposts[c];
            if (p.tile / MAPSIZE == 8 && p.kind == 1)
            {
                ASSERT_EQ(p.height, expected) << d << " column " << c;
                shown++;
            }
        }
        EXPECT_GT(shown, 0) << d;
        EXPECT_EQ(wallposts[viewcenterx].tile / MAPSIZE, 8) << d;
    }
    // Facing west the hit point lies one unit inside the wall's tile, so one unit further.
    Render((1 << 16) + 0x20000, 0x28000, 1024);
    EXPECT_EQ(wallposts[viewcenterx].height,
              static_cast<int32_t>(wallheightscale / static_cast<uint32_t>(0x20000 + 1)));
}

TEST_F(CastTest, AClosedDoorHidesWhatIsBehindIt)
{
    // A corridor east from the viewer: a door at tile 6, a coded wall at the far end.
    Load(Room("D  wall 90\nX  wall 2\n", ".....D....X\n", 1));
    int32_t door = CodeTexture(ViewSceneDoorLump(), 64);
    int32_t far = CodeTexture(WallTextureLump(2), 128);
    ASSERT_EQ(doornum, 1);
    int32_t y = TileCentre(2);
    Render(TileCentre(2), y, 0);
    for (int32_t c = viewcenterx - 8; c <= viewcenterx + 8; c++)
    {
        EXPECT_EQ(wallposts[c].lump, door) << c;
        EXPECT_EQ(wallposts[c].tile, 6 * MAPSIZE + 2) << c;
        uint8_t texel = ViewPixel(c, viewcentery);
        EXPECT_GE(texel, 64) << c;
        EXPECT_LT(texel, 128) << c;
    }
    EXPECT_EQ(tilevisible[6][2], 1);
    for (int32_t x = 7; x <= 11; x++)
    {
        EXPECT_EQ(tilevisible[x][2], 0) << x;
    }
    EXPECT_EQ(mapseen[6][2], 1);
    EXPECT_EQ(mapseen[11][2], 0);

    // Open or on its way, the wall behind shows and the door is left to the sprite pass.
    const struct
    {
        int32_t action;
        int32_t frame;
        int32_t vislist;
    } cases[] = {{DOOR_OPEN, 8, 1}, {DOOR_OPENING, 3, 1}};
    for (const auto &k : cases)
    {
        door_t *d = doors[0];
        d->action = k.action;
        d->texture = static_cast<int16_t>(d->basetexture + k.frame);
        Render(TileCentre(2), y, 0);
        EXPECT_EQ(wallposts[viewcenterx].lump, far) << k.action;
        EXPECT_GE(ViewPixel(viewcenterx, viewcentery), 128) << k.action;
        EXPECT_EQ(tilevisible[9][2], 1) << k.action;
        ASSERT_EQ(visnext - vislist, k.vislist) << k.action;
        if (k.vislist == 1)
        {
            EXPECT_EQ(vislist[0].kind, VIS_TALLDOOR);
            EXPECT_EQ(vislist[0].lump, d->texture);
        }
    }
}

// Texture columns run left to right across every face the viewer looks at squarely.
void ExpectFacesReadLeftToRight(const char *what)
{
    for (int32_t c = 1; c < viewwidth; c++)
    {
        const wallpost_t &a = wallposts[c - 1];
        const wallpost_t &b = wallposts[c];
        if (a.tile == b.tile && a.kind == b.kind && a.lump == b.lump)
        {
            ASSERT_LE(a.texture, b.texture) << what << " column " << c;
        }
    }
}

TEST_F(CastTest, WallFacesAreNotMirroredFromAnySide)
{
    Load(Room("", ".........\n.........\n.........\n.........\n.........\n"));
    for (int32_t angle : {0, 512, 1024, 1536, 200, 1300})
    {
        Render(0x58000, 0x48000, angle);
        ExpectFacesReadLeftToRight(("wall, angle " + std::to_string(angle)).c_str());
    }
}

TEST_F(CastTest, MovingPushWallFacesAreNotMirroredFromAnySide)
{
    // A push wall sliding east, seen from each side of it.
    Load(Room("W  wall 24 sprite 72 info 64\n", ".........\n.........\n....W....\n.........\n"
                                                ".........\n"));
    ASSERT_EQ(pwallnum, 1);
    ASSERT_EQ(pushwalls[0]->state, PW_PUSHED);
    int32_t wx = pushwalls[0]->x;
    int32_t wy = pushwalls[0]->y;
    const struct
    {
        int32_t dx, dy, angle;
    } sides[] = {{-0x20000, 0, 0}, {0x20000, 0, 1024}, {0, -0x18000, 1536}, {0, 0x18000, 512}};
    for (const auto &s : sides)
    {
        Render(wx + s.dx, wy + s.dy, s.angle);
        const wallpost_t &centre = wallposts[viewcenterx];
        EXPECT_GE(centre.kind, 2) << s.angle;
        EXPECT_EQ(centre.tile, (wx >> 16) * MAPSIZE + (wy >> 16)) << s.angle;
        ExpectFacesReadLeftToRight(("push wall, angle " + std::to_string(s.angle)).c_str());
    }
}

TEST_F(CastTest, RaysStopAtTheMapEdgeThroughAHoleInTheBorder)
{
    // No ring: the row of the viewer runs out of the grid and on to the edge of the map.
    Load(Room("", "#####\n.....\n#####\n", 0));
    for (int32_t angle : {0, 30, 2020})
    {
        Render(TileCentre(2), TileCentre(3), angle);
        const wallpost_t &p = wallposts[viewcenterx];
        EXPECT_EQ(p.lump, 0) << angle;
        EXPECT_EQ(p.upper, -1) << angle;
        int32_t tx = p.tile / MAPSIZE;
        int32_t ty = p.tile % MAPSIZE;
        EXPECT_TRUE(tx == 0 || tx == MAPSIZE - 1 || ty == 0 || ty == MAPSIZE - 1) << angle;
        EXPECT_GT(p.height, 0) << angle;
        EXPECT_EQ(WrittenOutsideView(), "") << angle;
    }
}

TEST_F(CastTest, AViewpointOnAGridLineLookingAlongItDividesByNothing)
{
    Load(Room("", mirrorgrid));
    for (int32_t angle : {0, 512, 1024, 1536})
    {
        for (int32_t x : {3 << 16, 0x30000 + 0x8000})
        {
            Render(x, 5 << 16, angle);
            for (int32_t c = 0; c <= viewwidth; c++)
            {
                ASSERT_GT(wallposts[c].height, 0) << angle << " " << c;
                ASSERT_GE(wallposts[c].texture, 0);
                ASSERT_LE(wallposts[c].texture, 0xFFFF);
            }
        }
    }
}

TEST_F(CastTest, ThirtyClosedDoorsAreMoreThanAFrameMerges)
{
    // A wall of 40 shut doors side by side, seen from far enough to show all of them.
    std::string doorsrow(40, 'D');
    std::string floor(40, '.');
    std::string grid = doorsrow + "\n";
    for (int32_t i = 0; i < 22; i++)
    {
        grid += floor + "\n";
    }
    Load(Room("D  wall 90\n", grid));
    ASSERT_EQ(doornum, 40);
    Render(TileCentre(21), TileCentre(24), 512);
    std::vector<int32_t> shown;
    for (int32_t c = 0; c < viewwidth; c++)
    {
        const wallpost_t &p = wallposts[c];
        if (p.lump == ViewSceneDoorLump() && (shown.empty() || shown.back() != p.tile))
        {
            shown.push_back(p.tile);
        }
    }
    int32_t visible = 0;
    for (int32_t i = 0; i < doornum; i++)
    {
        visible += tilevisible[doors[i]->tilex][doors[i]->tiley];
    }
    ASSERT_GT(visible, MAXMERGEDDOORS);
    EXPECT_EQ(static_cast<int32_t>(shown.size()), MAXMERGEDDOORS);
}
} // namespace
