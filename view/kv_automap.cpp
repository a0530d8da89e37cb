/*
 * Draws the automap and runs its screen until Tab or Escape closes it. RunAutomap keeps the map's
 * upper left corner as x and y in 16.16 fixed-point tiles, moves it by keys and controls, and
 * hands it to DrawMapTiles, which picks a picture for each tile from tilegrid, actorat and
 * staticat. Tile size and the number of tiles across and down are shared state that SetAutomapZoom
 * sets together, so it must run before a corner is worked out. The last zoom step is a still
 * picture with one dot a tile, drawn when that zoom is chosen. Walls show by mapseen, actors and
 * statics by their own seen flags.
 */
#include "view/kv_automap.h"

#include <cinttypes>
#include <cstring>

#include "actors/kv_actor.h"
#include "core/kv_draw.h"
#include "core/kv_font.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_rand.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "play/kv_cmd.h"
#include "play/kv_playr.h"
#include "view/kv_cast.h"
#include "view/kv_floor.h"
#include "view/kv_frame.h"
#include "view/kv_scale.h"
#include "view/kv_viewtab.h"
#include "world/kv_door.h"
#include "world/kv_light.h"
#include "world/kv_mapfile.h"
#include "world/kv_mwall.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

// A higher number means smaller tiles and more map: 0 gives 64 layout pixels a tile, 2 gives 16.
// The value outlives a visit, so the map reopens at the zoom it was left at.
int32_t automapzoom = 2;
int32_t automapcolour = 8;
int32_t automaptilesize = 16;
int32_t automapacross = 20;
int32_t automapdown = 12;
// Optional hooks, null until other code sets them; each use below tests its pointer first.
automapcalls_t automapcalls = {nullptr, nullptr};

namespace
{
// The highest zoom. It selects DrawFullMap instead of DrawMapTiles, and the scrolling and arrow
// code must not compute with it.
constexpr int32_t FULLMAPZOOM = 5;
constexpr uint8_t ARROWCOLOUR = 244;
constexpr int32_t WALLTILEBYTES = 64 * 64;
constexpr int32_t FULLMAPX = 96;
constexpr int32_t FULLMAPY = 37;

// Allocated by EnterAutomap on sky levels and freed by LeaveAutomap; null at other times.
uint8_t *skythumbnail = nullptr;
int32_t savedviewwidth = 320, savedviewheight = 200;

// The player arrow: 7 outline points (0..4) for each of 8 directions, east first and
// counter-clockwise on the screen.
constexpr int32_t arrowpoints[8][7][2] = {
    {{0, 1}, {2, 1}, {2, 0}, {4, 2}, {2, 4}, {2, 3}, {0, 3}},
    {{0, 3}, {2, 1}, {1, 0}, {4, 0}, {4, 3}, {3, 2}, {1, 4}},
    {{1, 4}, {1, 2}, {0, 2}, {2, 0}, {4, 2}, {3, 2}, {3, 4}},
    {{3, 4}, {1, 2}, {0, 3}, {0, 0}, {3, 0}, {2, 1}, {4, 3}},
    {{4, 3}, {2, 3}, {2, 4}, {0, 2}, {2, 0}, {2, 1}, {4, 1}},
    {{4, 1}, {2, 3}, {3, 4}, {0, 4}, {0, 1}, {1, 2}, {3, 0}},
    {{3, 0}, {3, 2}, {4, 2}, {2, 4}, {0, 2}, {1, 2}, {1, 0}},
    {{1, 0}, {3, 2}, {4, 1}, {4, 4}, {1, 4}, {2, 3}, {0, 1}},
};

bool IsPlatformTile(int32_t tx, int32_t ty)
{
    uint16_t info = MapWord(PLANE_INFO, tx, ty);
    return info == 1 || (info >= 4 && info <= 9);
}

bool IsSkyLevel()
{
    return skynum != 0;
}

uint8_t BasicColour(int32_t index)
{
    return static_cast<uint8_t>(basiccolourmap[index & 15]);
}

// Depends on drawbuffer having rows SCREENWIDTH bytes apart, and on the tile size of the current
// zoom.
uint8_t *TileOrigin(int32_t col, int32_t row)
{
    return drawbuffer + row * automaptilesize * SCREENWIDTH + col * automaptilesize;
}

// The s by s picture of a 64 by 64 column-ordered block: every (1 << zoom)-th column in the
// layout, each repeated where the tiles are scaled with the screen.
void DrawScaledBlock(int32_t col, int32_t row, const uint8_t *block)
{
    uint8_t *dest = TileOrigin(col, row);
    for (int32_t i = 0; i < automaptilesize; i++)
    {
        // Picks the source column by proportion, then steps 64 bytes a column: with 16-pixel
        // tiles, i = 5 gives column 20, at byte 1280. The rows are stepped by stretchstep, which
        // SetAutomapZoom keeps in line with the tile size.
        StretchColumnFromTop(automaptilesize, block + (i * 64 / automaptilesize) * 64, dest + i);
    }
}

// Lump 0 counts as no wall. The length test keeps DrawScaledBlock from reading past the end of a
// lump shorter than 64 columns of 64 texels.
bool IsWallBlock(int32_t lump)
{
    return lump > 0 && lump < numlumps && W_LumpLength(lump) >= WALLTILEBYTES;
}

// Turns a shape number, counted from SHAPSTRT, into a lump number. Returns -1 for a negative
// number or one that reaches SHAPSTOP, and callers then draw nothing.
int32_t ShapeLump(int32_t shapenum)
{
    int32_t first = W_GetNumForName("SHAPSTRT");
    int32_t last = W_GetNumForName("SHAPSTOP");
    int32_t lump = first + shapenum;
    return shapenum >= 0 && lump < last ? lump : -1;
}

// Logs and returns, so a tile with an occupant of unknown kind stays background and the rest of
// the map is still drawn.
void DropUnresolved(int32_t tx, int32_t ty, int32_t which)
{
    LogSoftError("Unable to resolve actorat at x=%" PRId32 " y=%" PRId32 " which=%" PRId32 "\n", tx,
                 ty, which);
}
} // namespace

void SetAutomapZoom(int32_t zoom)
{
    automapzoom = zoom;
    // The map fills the screen, its tiles as large as the 2-D screens are scaled.
    automaptilesize = (64 >> zoom) * LAYOUTSCALE;
    automapacross = SCREENWIDTH / automaptilesize;
    // Both divisions round down: 200 lines at 16 a tile give 12 rows, and the 8 lines left over
    // keep the background colour.
    automapdown = SCREENHEIGHT / automaptilesize;
    // Rounded up, so that the rows take the texels the columns take.
    stretchstep = ((64 << 16) + automaptilesize - 1) / automaptilesize;
}

// Zooms about the middle of the screen. Half the old width in tiles is added to the corner to
// reach the centre, and half the new width is taken off again; 0x8000 is half a tile. Going from
// 20 tiles across to 40 moves x by +10 - 20 = -10 tiles.
void ChangeAutomapZoom(int32_t *x, int32_t *y, int32_t zoom)
{
    // A step past either end is ignored, so callers may pass automapzoom + 1 or - 1 unchecked.
    if (zoom < 0 || zoom > FULLMAPZOOM)
    {
        return;
    }
    if (zoom == FULLMAPZOOM)
    {
        // The loop in RunAutomap does not redraw at this zoom, so the picture has to be made here.
        DrawFullMap();
    }
    *x += automapacross * 0x8000;
    *y += automapdown * 0x8000;
    SetAutomapZoom(zoom);
    *x -= automapacross * 0x8000;
    *y -= automapdown * 0x8000;
}

void DrawMapWallTile(int32_t col, int32_t row, int32_t lump)
{
    // A wall word that names no wall block leaves the tile as background.
    if (!IsWallBlock(lump))
    {
        return;
    }
    DrawScaledBlock(col, row,
                    static_cast<const uint8_t *>(W_CacheLumpNum(lump, PU_CACHE, nullptr, 1)));
}

void DrawMapAnimatedWall(int32_t col, int32_t row, int32_t slot)
{
    // A slot outside the table, or a texture there that is no wall block, leaves the tile as
    // background.
    if (slot >= 0 && slot < NUMANIMWALLS)
    {
        DrawMapWallTile(col, row, animwallslots[slot].texture);
    }
}

void DrawMapSkyTile(int32_t col, int32_t row)
{
    if (skythumbnail != nullptr)
    {
        DrawScaledBlock(col, row, skythumbnail);
    }
}

void DrawMapShape(int32_t col, int32_t row, int32_t lump, bool translucent)
{
    int32_t s = automaptilesize;
    // The shape is placed by the tile's centre and sized to one tile, whatever its size in the
    // world.
    DrawScaledScreenShape(col * s + s / 2, row * s + s / 2, lump, s, translucent);
}

void DrawMapDoor(int32_t col, int32_t row, const door_t *door)
{
    if (door->lock >= 1 && door->lock <= 4)
    {
        // The lock pictures must be four lumps in a row from lock1: lock 3 draws the lump two
        // after it.
        DrawMapWallTile(col, row, W_GetNumForName("lock1") + door->lock - 1);
        return;
    }
    // Door frames are wall blocks here, so a moving door shows its frame as a wall tile.
    DrawMapWallTile(col, row, door->texture);
}

// Chooses one of the wall's three pictures. Off platform tiles it is the bottom one, translucent.
// On a platform tile, flag 0x10 clear gives the above picture and 0x10 with 0x80 gives the middle
// one, both opaque; 0x10 alone keeps the translucent bottom. So flags 0x90 draw middle, while 0x80
// draws above.
void DrawMapMaskedWall(int32_t col, int32_t row, const maskedwall_t *wall)
{
    int32_t lump = wall->bottom;
    bool translucent = true;
    if (IsPlatformTile(wall->tilex, wall->tiley))
    {
        if (!(wall->flags & 0x10))
        {
            lump = wall->above;
            translucent = false;
        }
        else if (wall->flags & 0x80)
        {
            lump = wall->middle;
            translucent = false;
        }
    }
    if (lump > 0 && lump < W_FindLump("SHAPSTOP") + 1)
    {
        DrawMapShape(col, row, lump, translucent);
    }
}

void DrawMapPushWall(int32_t col, int32_t row, const pushwall_t *wall)
{
    // With the animated bit set, the low bits are a slot in animwallslots; otherwise the texture
    // is itself a lump number.
    if (wall->texture & TILE_ANIMATED)
    {
        DrawMapAnimatedWall(col, row, wall->texture & TILE_INDEXMASK);
        return;
    }
    DrawMapWallTile(col, row, wall->texture);
}

void DrawMapActor(int32_t col, int32_t row, const actor_t *actor)
{
    int32_t lump = ShapeLump(actor->shapenum);
    if ((actor->flags & FL_SEEN) && lump >= 0)
    {
        DrawMapShape(col, row, lump, (actor->flags & FL_TRANSLUCENT) != 0);
    }
}

void DrawMapStatic(int32_t col, int32_t row, const static_t *stat)
{
    int32_t lump = ShapeLump(stat->shapenum);
    if ((stat->flags & SF_SEEN) && lump >= 0)
    {
        DrawMapShape(col, row, lump, (stat->flags & SF_TRANSLUCENT) != 0);
    }
}

void DrawMapArrow(int32_t col, int32_t row, int32_t direction)
{
    // At the last zoom the shift below would be 4 - 5 = -1, which is not a valid shift count.
    if (automapzoom >= FULLMAPZOOM)
    {
        return;
    }
    int32_t s = automaptilesize;
    // Scales the 0..4 outline to the tile: at zoom 2 the shift is 2, so 4 becomes 16 layout
    // pixels, the full tile; at zoom 4 the points are used as they are.
    int32_t shift = 4 - automapzoom;
    const int32_t(*points)[2] = arrowpoints[direction & 7];
    for (int32_t i = 0; i < 7; i++)
    {
        const int32_t *a = points[i];
        // The modulo joins the seventh point back to the first and closes the outline.
        const int32_t *b = points[(i + 1) % 7];
        PlotLine(col * s + (a[0] << shift) * LAYOUTSCALE, row * s + (a[1] << shift) * LAYOUTSCALE,
                 col * s + (b[0] << shift) * LAYOUTSCALE, row * s + (b[1] << shift) * LAYOUTSCALE,
                 ARROWCOLOUR);
    }
}

void DrawMapPlayer(int32_t col, int32_t row)
{
    if (localplayer == nullptr)
    {
        return;
    }
    int32_t direction;
    if (localplayer->flags & FL_SHROOMS)
    {
        // The top three bits of a random byte give 0..7, so the arrow points a new random way at
        // each drawing while this flag is set.
        direction = LocalRandomByte() >> 5;
    }
    else
    {
        // Rounds the angle to the nearest eighth, with 256 units an eighth and 2048 a turn. Angle
        // 300 gives 428 >> 8 = 1; angle 2000 gives 8, which the mask wraps to 0, east.
        direction = ((localplayer->angle + 128) >> 8) & 7;
    }
    // The arrow goes first so that the player's shape lies over it.
    DrawMapArrow(col, row, direction);
    int32_t lump = ShapeLump(localplayer->shapenum);
    if (lump >= 0)
    {
        DrawMapShape(col, row, lump, false);
    }
}

void DrawMapTiles(int32_t x, int32_t y)
{
    VL_ClearBuffer(drawbuffer, BasicColour(automapcolour));
    // Without a player, -1 matches no tile, since the loops skip negative coordinates.
    int32_t playerx = localplayer != nullptr ? localplayer->tilex : -1;
    int32_t playery = localplayer != nullptr ? localplayer->tiley : -1;
    for (int32_t r = 0; r < automapdown; r++)
    {
        // Drops the fraction, so the map scrolls by whole tiles. The shift rounds down: a corner
        // at -0.5 starts at tile -1, which is skipped and leaves a background row.
        int32_t ty = (y >> 16) + r;
        if (ty < 0)
        {
            continue;
        }
        if (ty >= MAPSIZE)
        {
            break;
        }
        for (int32_t c = 0; c < automapacross; c++)
        {
            int32_t tx = (x >> 16) + c;
            if (tx < 0)
            {
                continue;
            }
            if (tx >= MAPSIZE)
            {
                break;
            }
            // The player comes before all other contents, so nothing else on that tile is drawn.
            if (tx == playerx && ty == playery)
            {
                DrawMapPlayer(c, r);
                continue;
            }
            uint16_t w = tilegrid[tx][ty];
            void *occupant = actorat[tx][ty];
            // No wall word: look for an occupant, and for a static in staticat only when actorat
            // is empty.
            if (w == 0)
            {
                if (occupant != nullptr)
                {
                    int32_t which = OccupantKind(occupant);
                    if (which == WHICH_ACTOR)
                    {
                        DrawMapActor(c, r, static_cast<const actor_t *>(occupant));
                    }
                    else if (which == WHICH_STATIC)
                    {
                        // A static is a static_t, not an actor.
                        DrawMapStatic(c, r, static_cast<const static_t *>(occupant));
                    }
                    else if (which == WHICH_PUSHWALL)
                    {
                        // A push wall has a zero wall word but counts as a wall here, so it needs
                        // mapseen and not a flag of its own.
                        if (mapseen[tx][ty])
                        {
                            DrawMapPushWall(c, r, static_cast<const pushwall_t *>(occupant));
                        }
                    }
                    else
                    {
                        DropUnresolved(tx, ty, which);
                    }
                }
                else if (staticat[tx][ty] != nullptr)
                {
                    DrawMapStatic(c, r, staticat[tx][ty]);
                }
                continue;
            }
            if (!mapseen[tx][ty])
            {
                continue;
            }
            int32_t index = w & TILE_INDEXMASK;
            // Both bits together mean a masked wall, so this test must come before the one for a
            // door alone.
            if ((w & TILE_DOOR) && (w & TILE_MASKED))
            {
                if (index < MAXMASKEDWALLS && maskedwalls[index] != nullptr)
                {
                    DrawMapMaskedWall(c, r, maskedwalls[index]);
                }
            }
            else if (w & TILE_DOOR)
            {
                if (index < MAXDOORS && doors[index] != nullptr)
                {
                    DrawMapDoor(c, r, doors[index]);
                }
            }
            else if (w & TILE_ANIMATED)
            {
                DrawMapAnimatedWall(c, r, index);
            }
            else if (MapWord(PLANE_INFO, tx, ty) == INFO_SEETHROUGH)
            {
                if (!IsSkyLevel())
                {
                    FatalError("Trying to draw a sky on a level without sky\n");
                }
                DrawMapSkyTile(c, r);
            }
            else
            {
                DrawMapWallTile(c, r, w & 0x3FF);
            }
        }
    }
}

void DrawAutomapTitle()
{
    const font_t *saved = activefont;
    activefont = tinyfontdata;
    // Without the tiny font there is no title; the old font is put back before leaving.
    if (activefont == nullptr)
    {
        activefont = saved;
        return;
    }
    int32_t w, h;
    // An empty name is measured as a space so that the bar still gets the height of a line of
    // text.
    MeasurePropString(levelname[0] != 0 ? levelname : " ", &w, &h);
    DrawShadedBar(0, 0, SCREENWIDTH, h + 4);
    penx = 2;
    peny = 2;
    DrawPropString(levelname);
    static const char exittext[] = "TAB=EXIT";
    MeasurePropString(exittext, &w, &h);
    penx = SCREENWIDTH - 4 - w;
    peny = 2;
    DrawPropString(exittext);
    static const char colourtext[] = "< > CHANGE BACKGROUND COLOR";
    MeasurePropString(colourtext, &w, &h);
    penx = SCREENWIDTH / 2 - w / 2;
    peny = 2;
    DrawPropString(colourtext);
    activefont = saved;
}

void DrawFullMapBackground()
{
    DrawPlanarPic(0, 0, CachePlanarPic("mmbk", PU_CACHE));
    DrawHolidayHat();
    // All 128 rows of tiles, from row 37 to row 164.
    DrawSolidBar(FULLMAPX, FULLMAPY, MAPSIZE, MAPSIZE, 0);
}

// Plots each tile as one dot in the black square: tile 10, 5 lands at column 106, row 42. A colour
// of -1, or an unseen wall, leaves the dot black. The order of the tests matches DrawMapTiles,
// with the player first.
void DrawFullMap()
{
    DrawFullMapBackground();
    for (int32_t tx = 0; tx < MAPSIZE; tx++)
    {
        for (int32_t ty = 0; ty < MAPSIZE; ty++)
        {
            int32_t colour = -1;
            uint16_t w = tilegrid[tx][ty];
            void *occupant = actorat[tx][ty];
            if (localplayer != nullptr && tx == localplayer->tilex && ty == localplayer->tiley)
            {
                colour = 4;
            }
            else if (w != 0)
            {
                if (!mapseen[tx][ty])
                {
                    continue;
                }
                if ((w & TILE_DOOR) && (w & TILE_MASKED))
                {
                    colour = 13;
                }
                else if (w & TILE_DOOR)
                {
                    colour = 3;
                }
                else if (w & TILE_ANIMATED)
                {
                    colour = 9;
                }
                else if (MapWord(PLANE_INFO, tx, ty) == INFO_SEETHROUGH)
                {
                    if (!IsSkyLevel())
                    {
                        FatalError("Trying to draw a sky on a level without sky\n");
                    }
                    colour = 11;
                }
                else
                {
                    colour = 7;
                }
            }
            else if (occupant != nullptr)
            {
                int32_t which = OccupantKind(occupant);
                if (which == WHICH_PUSHWALL)
                {
                    colour = mapseen[tx][ty] ? 8 : -1;
                }
                else if (which == WHICH_ACTOR)
                {
                    const actor_t *actor = static_cast<const actor_t *>(occupant);
                    if (actor->flags & FL_SEEN)
                    {
                        // Actors of obclass 0 share colour 2 with the statics; other classes get
                        // 15.
                        colour = actor->obclass == 0 ? 2 : 15;
                    }
                }
                else if (which == WHICH_STATIC)
                {
                    colour = (static_cast<const static_t *>(occupant)->flags & SF_SEEN) ? 2 : -1;
                }
                else
                {
                    DropUnresolved(tx, ty, which);
                }
            }
            else if (staticat[tx][ty] != nullptr && (staticat[tx][ty]->flags & SF_SEEN))
            {
                colour = 2;
            }
            if (colour >= 0)
            {
                drawbuffer[(FULLMAPY + ty) * SCREENWIDTH + FULLMAPX + tx] = BasicColour(colour);
            }
        }
    }
    // A picture of the layout: shown scaled like the other 2-D screens.
    VL_SetScreenMode(SCREEN_LAYOUT);
    PresentFrame();
}

// Marks wall tiles that the view can miss though their neighbours were seen, mainly the corners of
// rooms. It works in place, so a tile filled early in the scan can help to fill a later one.
void FixMapSeenEdges()
{
    const int32_t last = MAPSIZE - 1;
    // The bounds test matters on the border, where the neighbours along the edge can lie off the
    // map.
    auto seen = [](int32_t x, int32_t y) { return IsInsideMap(x, y) && mapseen[x][y] != 0; };
    for (int32_t x = 0; x < MAPSIZE; x++)
    {
        for (int32_t y = 0; y < MAPSIZE; y++)
        {
            if (mapseen[x][y])
            {
                continue;
            }
            bool fill = false;
            if (x == 0 || x == last)
            {
                // A border tile needs its inward neighbour seen and at least one neighbour along
                // the edge.
                int32_t side = x == 0 ? 1 : -1;
                fill = seen(x + side, y) && (seen(x, y - 1) || seen(x, y + 1));
            }
            else if (y == 0 || y == last)
            {
                int32_t side = y == 0 ? 1 : -1;
                fill = seen(x, y + side) && (seen(x - 1, y) || seen(x + 1, y));
            }
            else if (tilegrid[x][y] != 0)
            {
                for (int32_t dx = -1; dx <= 1 && !fill; dx += 2)
                {
                    for (int32_t dy = -1; dy <= 1 && !fill; dy += 2)
                    {
                        // A corner is filled if two neighbours at right angles are seen and the
                        // tile diagonally between them is open. With open floor at 6, 6 and walls
                        // seen at 6, 5 and 5, 6, the corner at 5, 5 is filled.
                        fill = seen(x + dx, y) && seen(x, y + dy) && tilegrid[x + dx][y + dy] == 0;
                    }
                }
            }
            if (fill)
            {
                mapseen[x][y] = 1;
            }
        }
    }
}

// All three marks are needed, since the drawing code tests statics and actors by their flags and
// walls by mapseen.
void RevealWholeMap()
{
    for (static_t *s = staticlisthead; s != nullptr; s = s->statnext)
    {
        s->flags |= SF_SEEN;
    }
    for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        a->flags |= FL_SEEN;
    }
    memset(mapseen, 1, sizeof(mapseen));
}

// Must be paired with LeaveAutomap: a second call in between would overwrite the saved view size
// with the full-screen one and lose the sky buffer.
void EnterAutomap()
{
    FixMapSeenEdges();
    elapsedtics = 0;
    savedviewwidth = viewwidth;
    savedviewheight = viewheight;
    viewwidth = SCREENWIDTH;
    viewheight = SCREENHEIGHT;
    if (IsSkyLevel())
    {
        skythumbnail = static_cast<uint8_t *>(SafeMalloc(WALLTILEBYTES));
        MakeSkyThumbnail(skythumbnail);
    }
}

void LeaveAutomap()
{
    VL_ClearBuffer(drawpagestart, 0);
    viewwidth = savedviewwidth;
    viewheight = savedviewheight;
    // The view size has to be restored before this redraw, or it would run with the map's
    // full-screen size.
    DrawPlayScreen(1);
    if (skythumbnail != nullptr)
    {
        SafeFree(skythumbnail);
        skythumbnail = nullptr;
    }
    if (mousepresent)
    {
        int32_t dx, dy;
        // The motion is read and thrown away, so that moving the mouse in the map does not carry
        // over into play.
        IN_TakeMouseMotion(&dx, &dy);
    }
}

namespace
{
// The menu controls: the keyboard's from the keys the loop took, the mouse's or the
// joystick's from the floor above. One zoom step a press of the first or second button;
// held tells which were down at the last reading. Returns the direction.
int32_t ReadAutomapControls(int32_t *x, int32_t *y, bool held[2])
{
    inputsample_t sample;
    IN_SampleControl(0, &sample);
    if (automapcalls.mergecontrols != nullptr)
    {
        automapcalls.mergecontrols(&sample);
    }
    const bool out = sample.button[0] != 0;
    const bool in = sample.button[1] != 0;
    // The second button raises the zoom number, giving smaller tiles. If both go down at once it
    // wins, and the first is then marked as held, so it does nothing until it is pressed again.
    if (in && !held[1])
    {
        ChangeAutomapZoom(x, y, automapzoom + 1);
    }
    else if (out && !held[0])
    {
        ChangeAutomapZoom(x, y, automapzoom - 1);
    }
    held[0] = out;
    held[1] = in;
    return sample.dir;
}

// The parts of a direction (0 north, clockwise in eighths, 8 none) east and south: -1, 0, 1.
int32_t DirectionEast(int32_t dir)
{
    return dir >= 1 && dir <= 3 ? 1 : (dir >= 5 && dir <= 7 ? -1 : 0);
}

// Diagonals count in both functions: direction 3 is 1 east and 1 south, while 8 gives 0 in both.
int32_t DirectionSouth(int32_t dir)
{
    return dir >= 3 && dir <= 5 ? 1 : (dir == 7 || dir == 0 || dir == 1 ? -1 : 0);
}
} // namespace

void RunAutomap(int32_t tilex, int32_t tiley)
{
    StopControlClock();
    // keystate follows the queue only as it is read: a wait that only pumped would never end.
    while (keystate[sc_Tab])
    {
        IN_DrainKeyQueue();
        VL_DelayFrame();
    }
    uint8_t *saved = drawbuffer;
    drawbuffer = drawpagestart;
    // Needed before the corner is worked out, because automapacross and automapdown come from it.
    SetAutomapZoom(automapzoom);
    int32_t x = (tilex - automapacross / 2) << 16;
    int32_t y = (tiley - automapdown / 2) << 16;
    EnterAutomap();
    flickerlevel = 25;
    // The zoom is unchanged, so the corner stays put; the call is for the last zoom, whose picture
    // would otherwise not be drawn on entry.
    ChangeAutomapZoom(&x, &y, automapzoom);

    // A button already down (the fire button, say) zooms only at its next press.
    bool held[2] = {true, true};
    int32_t quitkey = 0;
    while (quitkey == 0)
    {
        IN_PumpEvents();
        // Takes all waiting presses before drawing, so several zoom steps or colour changes can
        // fall in one frame.
        for (int32_t key = IN_NextPressedKey(); key != 0; key = IN_NextPressedKey())
        {
            if (key == sc_Tab || key == sc_Escape)
            {
                quitkey = key;
            }
            else if (key == sc_Home)
            {
                x = (tilex - automapacross / 2) << 16;
                y = (tiley - automapdown / 2) << 16;
            }
            else if (key == sc_PgUp || key == sc_Equals)
            {
                ChangeAutomapZoom(&x, &y, automapzoom + 1);
            }
            else if (key == sc_PgDn || key == sc_Minus)
            {
                ChangeAutomapZoom(&x, &y, automapzoom - 1);
            }
            else if ((key == sc_C || key == sc_X) && keystate[sc_CapsLock] &&
                     automapcalls.screenshot != nullptr)
            {
                automapcalls.screenshot(key == sc_C);
            }
            else if (key == sc_Comma && automapcolour > 0)
            {
                // The colour stops at 0 and 15 rather than wrapping round.
                automapcolour--;
            }
            else if (key == sc_Period && automapcolour < 15)
            {
                automapcolour++;
            }
        }
        if (quitkey != 0)
        {
            break;
        }
        if (automapzoom == FULLMAPZOOM)
        {
            // The full picture stays on the screen; this pass just waits and reads the buttons,
            // and a lower zoom brings the tile drawing back on the next pass.
            WaitForTics();
            ReadAutomapControls(&x, &y, held);
            continue;
        }
        VL_SetScreenMode(SCREEN_WHOLE);
        DrawMapTiles(x, y);
        DrawAutomapTitle();
        PresentFrame();
        WaitForTics();
        AnimateStatics();
        AnimateWalls();
        const int32_t dir = ReadAutomapControls(&x, &y, held);
        // The controls may just have reached the last zoom, where the division below would be by
        // zero.
        if (automapzoom == FULLMAPZOOM)
        {
            continue;
        }
        // Two tiles a tic divided by the steps left to the last zoom, so small tiles scroll by
        // more tiles: at zoom 2 a tic moves 0x20000 / 3, about two thirds of a tile, and at zoom 4
        // two whole tiles.
        int32_t step = elapsedtics * 0x20000 / (FULLMAPZOOM - automapzoom);
        x += DirectionEast(dir) * step;
        y += DirectionSouth(dir) * step;
        // Keeps part of the map in sight. The corner may go half a screen before tile 0, and at
        // the far end stops just short of 127, so the first column shown is at most tile 126.
        int32_t minx = -(automapacross * 0x8000), miny = -(automapdown * 0x8000);
        x = x < minx ? minx : (x > 0x7EFFFF ? 0x7EFFFF : x);
        y = y < miny ? miny : (y > 0x7EFFFF ? 0x7EFFFF : y);
    }
    // Waits for the closing key to come up, then clears the key state below, so that the same
    // press is not taken again after the map closes.
    while (keystate[quitkey])
    {
        IN_DrainKeyQueue();
        VL_DelayFrame();
    }
    lastkeycode = 0;
    keystate[sc_Escape] = 0;
    keystate[sc_Tab] = 0;
    // The caller's draw buffer goes back before LeaveAutomap redraws the play screen.
    drawbuffer = saved;
    LeaveAutomap();
    StartControlClock();
}
