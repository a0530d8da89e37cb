/*
 * Decides which shade row, a 256-byte colour translation table, each wall post, plane row, sprite
 * and the weapon is drawn through. LoadColorMap reads the tables from the archive.
 * SetupLightLevels then turns icons in the map's first row into fog and light-source flags, a row
 * range (minshade to maxshade) and fadeshift, which the pickers combine with a thing's size on
 * screen and the light map to get a row. The pickers leave their result in currentshade or in the
 * sprite's own record, so a picker has to run before the drawing that uses it. StepLightEffects
 * runs the periodic light and the lightning with its delayed thunder.
 */
#include "view/kv_shade.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "actors/kv_actor.h"
#include "core/kv_config.h"
#include "core/kv_draw.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "view/kv_cast.h"
#include "view/kv_floor.h"
#include "view/kv_scale.h"
#include "view/kv_viewtab.h"
#include "view/kv_vis.h"
#include "world/kv_area.h"
#include "world/kv_light.h"
#include "world/kv_mapfile.h"

// These point at the aligned starts inside the blocks kept below, so they must not be freed
// themselves; specialmaps2 lies in the same block as specialmaps.
uint8_t *shademaps = nullptr;
uint8_t *specialmaps = nullptr;
uint8_t *specialmaps2 = nullptr;
uint8_t *playercolormaps[NUMPLAYERCOLORMAPS];
int32_t shademaprows = 0;
int32_t specialmaprows = 0, specialmap2rows = 0;
int32_t playercolormaprows[NUMPLAYERCOLORMAPS];

// Right shift that turns a height or scale into a number of shade rows: at 10, a height of 8192
// counts as 8 rows. A smaller shift makes the shade change faster with distance.
int32_t fadeshift = 10;
int32_t periodiclight = 0, periodicphase = 0;
// Counters of StepLightEffects: the flash runs down first, by lightningfade a step, and only then
// does lightningwait count towards the next strike.
int32_t lightningflash = 0, lightningfade = 0, lightningwait = 0;
int32_t thunderdistance = 0, thunderdelay = 0;

namespace
{
bool colormapsloaded = false;
// The blocks the aligned tables lie in, for freeing them.
uint8_t *shademapblock = nullptr;
uint8_t *specialmapblock = nullptr;
uint8_t *playercolormapblocks[NUMPLAYERCOLORMAPS];

// Header icons of the light settings (map row 0).
constexpr int32_t FOGWORD = 2;         // sprite plane
constexpr int32_t LIGHTSOURCEWORD = 3; // sprite plane
constexpr int32_t DARKNESSWORD = 2;    // wall plane
constexpr int32_t FADEWORD = 3;        // wall plane
constexpr uint16_t FOGOFFICON = 104;
constexpr uint16_t FOGONICON = 105;
constexpr uint16_t LIGHTSOURCEICON = 139;
constexpr uint16_t DARKNESSICON = 216;
constexpr uint16_t FADEICON = 252;
constexpr int32_t NUMDARKNESS = 8;
constexpr int32_t NUMFADERATES = 16;

// Light colours keep their brightness four times longer in the dark rows.
constexpr int32_t FIRSTGLOWCOLOUR = 234;
constexpr int32_t LASTGLOWCOLOUR = 248;

// The weapon takes the shade of a post of this height, about a tile away.
constexpr int32_t WEAPONDISTANCE = 16640;

// Returns a reference because SetLightingMode overwrites these words before SetupLightLevels reads
// them again. The level's planes must be loaded.
uint16_t &HeaderWord(int32_t plane, int32_t word)
{
    return levelplanes[plane][word];
}

// A shade table read whole from its lump into a block whose start is a multiple of 256. A lump
// shorter than minimum is fatal with its name.
uint8_t *LoadAlignedTable(int32_t lump, int32_t minimum, int32_t *rows, uint8_t **block)
{
    int32_t length = W_LumpLength(lump);
    if (length < minimum)
    {
        FatalError("LoadColorMap: lump %.8s holds %" PRId32 " bytes, fewer than %" PRId32 "\n",
                   W_GetNameForNum(lump), length, minimum);
    }
    // The extra SHADEROWBYTES - 1 bytes leave room for the whole lump however far the start has to
    // move up.
    auto *raw = static_cast<uint8_t *>(SafeMalloc(length + SHADEROWBYTES - 1));
    *block = raw;
    uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    // Rounds up to a row boundary, which works because the row size is a power of two: 0x1001
    // becomes 0x1100, while 0x1100 stays put.
    start = (start + SHADEROWBYTES - 1) & ~static_cast<uintptr_t>(SHADEROWBYTES - 1);
    auto *table = reinterpret_cast<uint8_t *>(start);
    // The whole lump is read, but the row count rounds down, so a partial row at the end is never
    // selected.
    W_ReadLump(lump, table);
    *rows = length / SHADEROWBYTES;
    return table;
}

// The nth lump after a marker, where 1 is the one directly behind it. Lumps are found by position
// here, so their order in the archive matters.
int32_t LumpAfter(const char *marker, int32_t n)
{
    int32_t lump = W_GetNumForName(marker) + n;
    if (lump >= numlumps)
    {
        FatalError("LoadColorMap: the archive ends before lump %" PRId32 " after %s\n", n, marker);
    }
    return lump;
}

int32_t Clamp(int32_t v, int32_t low, int32_t high)
{
    return v < low ? low : (v > high ? high : v);
}

// While the gas trap works the whole view takes one tint row.
const uint8_t *ViewTint()
{
    // Null means no tint. The pickers ask this first, so the gas overrides full brightness,
    // dimming and distance alike.
    if (actorvars == nullptr || actorvars->gasactive != 1 || specialmaps2 == nullptr)
    {
        return nullptr;
    }
    return ShadeRowOf(specialmaps2, specialmap2rows, actorvars->gaslevel);
}

// Light value 0..7 of a light-map cell at a fine position across the tile.
int32_t LightMapValue(int32_t tile, int32_t position)
{
    // The unsigned cast makes a negative tile index fail the same test as one past the end.
    if (!lightsourcing || lightmap == nullptr || static_cast<uint32_t>(tile) >= LIGHTMAPCELLS)
    {
        return 0;
    }
    // Each cell packs eight 4-bit lights, one per eighth of the tile (8192 units). Position
    // 0x1A000 is 40960 units into its tile, the sixth eighth, giving a shift of 20.
    int32_t shift = (position >> 11) & 0x1C;
    // Halving the nibble drops its lowest bit: a stored 13 gives 6.
    return static_cast<int32_t>((lightmap[tile] >> shift) & 15) >> 1;
}

int32_t LightMapTile(int32_t x, int32_t y)
{
    // Cells run by x first: tile (3, 5) is cell 3 * 128 + 5 = 389.
    return (x >> 16) * 128 + (y >> 16);
}

// The distance rule of posts, plane rows and sprites: v grows as the thing comes nearer.
int32_t DistanceShadeRow(int32_t v)
{
    // Fog counts up from minshade as things come nearer, normal light counts down from maxshade.
    // With fadeshift 10, maxshade 20 and v 8192, the normal row is 12, unless minshade is higher.
    if (fogmode)
    {
        int32_t r = minshade + (v >> fadeshift);
        return r < maxshade ? r : maxshade;
    }
    int32_t r = maxshade - (v >> fadeshift);
    return r > minshade ? r : minshade;
}

int32_t SpriteShadeRow(int32_t x, int32_t y, int32_t scale, int32_t direction)
{
    if (fogmode)
    {
        return DistanceShadeRow(scale);
    }
    // The direction tells which coordinate runs along the tile, and so which eighth of the light
    // cell applies.
    int32_t position = (direction == 0 || direction == 4) ? x : y;
    int32_t r = maxshade - (scale >> fadeshift) - LightMapValue(LightMapTile(x, y), position);
    return r > minshade ? r : minshade;
}
} // namespace

// Clamping here lets callers pass a computed row that falls outside the table. Without a table the
// identity row leaves colours unchanged, so shading also works before LoadColorMap and after
// FreeColorMaps.
const uint8_t *ShadeRowOf(const uint8_t *table, int32_t rows, int32_t r)
{
    if (table == nullptr || rows <= 0)
    {
        return identityshade;
    }
    return table + Clamp(r, 0, rows - 1) * SHADEROWBYTES;
}

void LoadColorMap()
{
    if (colormapsloaded)
    {
        FatalError("Called LoadColorMap twice\n");
    }
    colormapsloaded = true;

    shademaps = LoadAlignedTable(W_GetNumForName("colormap"), MINSHADEROWS * SHADEROWBYTES,
                                 &shademaprows, &shademapblock);
    // From the darkest row up, so each row copies a source row that is still unchanged.
    for (int32_t row = DARKESTROW; row > FULLBRIGHTROW; row--)
    {
        // A glow colour darkens at a quarter of the pace: 20 rows below full bright it uses the
        // entry from 5 rows below, and the first 3 rows take the full-bright entry itself.
        int32_t source = FULLBRIGHTROW + (row - FULLBRIGHTROW) / 4;
        for (int32_t c = FIRSTGLOWCOLOUR; c <= LASTGLOWCOLOUR; c++)
        {
            shademaps[row * SHADEROWBYTES + c] = shademaps[source * SHADEROWBYTES + c];
        }
    }
    VL_SetShadeMap(shademaps);

    int32_t rows = 0;
    // One lump holds two tables: the first has the fixed size SPECIALMAPBYTES and the second takes
    // all remaining rows, hence the minimum of two such sizes.
    specialmaps =
        LoadAlignedTable(LumpAfter("specmaps", 1), 2 * SPECIALMAPBYTES, &rows, &specialmapblock);
    specialmaps2 = specialmaps + SPECIALMAPBYTES;
    specialmaprows = SPECIALMAPBYTES / SHADEROWBYTES;
    specialmap2rows = rows - specialmaprows;

    for (int32_t i = 0; i < NUMPLAYERCOLORMAPS; i++)
    {
        playercolormaps[i] =
            LoadAlignedTable(LumpAfter("playmaps", i + 1), MINSHADEROWS * SHADEROWBYTES,
                             &playercolormaprows[i], &playercolormapblocks[i]);
    }
    if (!quietstartup)
    {
        printf("KV_VIEW: Colormaps Initialized\n");
    }
}

void FreeColorMaps()
{
    // Released zones took the blocks with them.
    const bool free = zonesstarted != 0;
    // Comes first, so the pointer handed over by LoadColorMap is withdrawn before its block is
    // freed.
    VL_SetShadeMap(nullptr);
    for (uint8_t **block : {&shademapblock, &specialmapblock})
    {
        if (free && *block != nullptr)
        {
            Z_Free(*block);
        }
        *block = nullptr;
    }
    shademaps = specialmaps = specialmaps2 = nullptr;
    shademaprows = specialmaprows = specialmap2rows = 0;
    for (int32_t i = 0; i < NUMPLAYERCOLORMAPS; i++)
    {
        if (free && playercolormapblocks[i] != nullptr)
        {
            Z_Free(playercolormapblocks[i]);
        }
        // Cleared even when nothing was freed, so that a second call cannot free a block twice.
        playercolormapblocks[i] = playercolormaps[i] = nullptr;
        playercolormaprows[i] = 0;
    }
    // Lets LoadColorMap run again; without this it would stop with its fatal error.
    colormapsloaded = false;
}

bool ColorMapsLoaded()
{
    return colormapsloaded;
}

// Takes darkness 0 to 7 and depends on fogmode, which must be set beforehand.
void SetShadeRange(int32_t darkness)
{
    if (fogmode)
    {
        baseminshade = darkness;
        basemaxshade = FULLBRIGHTROW;
    }
    else
    {
        // A higher value is brighter here: 0 gives the range FULLBRIGHTROW + 3 to DARKESTROW, and
        // 7 gives FULLBRIGHTROW to DARKESTROW - 3.
        baseminshade = FULLBRIGHTROW + (7 - darkness) / 2;
        basemaxshade = DARKESTROW - darkness / 2;
    }
    minshade = baseminshade;
    maxshade = basemaxshade;
}

void SetFadeRate(int32_t rate)
{
    // A higher rate means a smaller shift: rate 0 gives 14, 4 gives 10, and 11 or more gives 3.
    fadeshift = Clamp(14 - rate, 3, 14);
}

// The order counts: fog is settled first, because both the light-source check and SetShadeRange
// depend on it.
void SetupLightLevels()
{
    periodiclight = 0;
    fogmode = 0;
    lightsourcing = 0;

    uint16_t fog = HeaderWord(PLANE_SPRITES, FOGWORD);
    if (fog == FOGONICON)
    {
        fogmode = 1;
    }
    else if (fog != FOGOFFICON)
    {
        FatalError("There is no Fog icon on map %" PRId32 "\n", gamestate.level);
    }

    uint16_t source = HeaderWord(PLANE_SPRITES, LIGHTSOURCEWORD);
    if (source == LIGHTSOURCEICON)
    {
        if (fogmode)
        {
            FatalError("You cannot use light sourcing on a level with fog on map %" PRId32 "\n",
                       gamestate.level);
        }
        lightsourcing = 1;
        // A second call on the same level (a lighting-mode change) keeps the lights already
        // written; the level's end frees the block and clears the pointer.
        if (lightmap == nullptr)
        {
            Z_LevelMalloc(LIGHTMAPCELLS * static_cast<int32_t>(sizeof(uint32_t)), PU_LEVELSTRUCT,
                          &lightmap);
            if (lightmap == nullptr)
            {
                FatalError("SetupLightLevels: no memory for the light map\n");
            }
            memset(lightmap, 0, LIGHTMAPCELLS * sizeof(uint32_t));
        }
    }
    else if (source != 0)
    {
        FatalError("You must use the lightsource icon or nothing at all at (3,0) in plane 1 on "
                   "map %" PRId32 "\n",
                   gamestate.level);
    }

    // Icons 216 to 223 stand for darkness 0 to 7; the subtraction is done in int, so a smaller
    // icon goes negative and is caught.
    int32_t darkness = HeaderWord(PLANE_WALLS, DARKNESSWORD) - DARKNESSICON;
    if (darkness < 0 || darkness >= NUMDARKNESS)
    {
        FatalError("You must specify a valid darkness level icon at (2,0) on map %" PRId32 "\n",
                   gamestate.level);
    }
    SetShadeRange(darkness);

    int32_t rate = HeaderWord(PLANE_WALLS, FADEWORD) - FADEICON;
    // Unlike the darkness icon, a bad fade icon is not fatal: it falls back to rate 4, a shift of
    // 10.
    SetFadeRate(rate >= 0 && rate < NUMFADERATES ? rate : 4);

    // With the wait at zero, a lightning level draws a new strike on its next step.
    lightningflash = 0;
    lightningfade = 0;
    lightningwait = 0;
    thunderdistance = 0;
    thunderdelay = 0;
}

void SetLightingMode(int32_t mode)
{
    periodiclight = 0;
    lightdim = 0;

    struct modewords_t
    {
        int32_t darkness, fade, fog, source; // -1 keeps the level's word
    };
    // Indexed by the mode itself, so the entries must stay in the order of the LIGHT_ constants.
    // The numbers are icons: 223 and 267 mean darkness 7 and rate 15, which SetFadeRate limits to
    // a shift of 3.
    static constexpr modewords_t modes[] = {
        {216, 255, FOGOFFICON, LIGHTSOURCEICON}, // LIGHT_DARK
        {-1, -1, -1, -1},                        // LIGHT_NORMAL: not used
        {223, 267, FOGOFFICON, 0},               // LIGHT_BRIGHT
        {219, 259, FOGONICON, 0},                // LIGHT_FOG
        {-1, -1, FOGOFFICON, LIGHTSOURCEICON},   // LIGHT_PERIODIC
        {222, 255, FOGOFFICON, LIGHTSOURCEICON}, // LIGHT_LIGHTNING
    };
    if (mode < LIGHT_DARK || mode > LIGHT_LIGHTNING || mode == LIGHT_NORMAL)
    {
        return;
    }
    if (mode == LIGHT_LIGHTNING && skynum == 0)
    {
        return;
    }
    const modewords_t &m = modes[mode];
    if (m.darkness >= 0)
    {
        HeaderWord(PLANE_WALLS, DARKNESSWORD) = static_cast<uint16_t>(m.darkness);
        HeaderWord(PLANE_WALLS, FADEWORD) = static_cast<uint16_t>(m.fade);
    }
    HeaderWord(PLANE_SPRITES, FOGWORD) = static_cast<uint16_t>(m.fog);
    HeaderWord(PLANE_SPRITES, LIGHTSOURCEWORD) = static_cast<uint16_t>(m.source);
    // Running the normal setup on the changed words keeps every derived value in step with them.
    SetupLightLevels();
    // Has to follow SetupLightLevels, which clears periodiclight.
    if (mode == LIGHT_PERIODIC)
    {
        periodiclight = 1;
    }
    else if (mode == LIGHT_LIGHTNING)
    {
        lightning = 1;
    }
}

// Moves both ends of the current range towards full bright, or towards dark for a negative amount.
// The base range is untouched, so the level's own values remain available.
void FlashLighting(int32_t amount)
{
    if (fogmode)
    {
        return;
    }
    maxshade = Clamp(maxshade - amount, FULLBRIGHTROW, DARKESTROW);
    minshade = Clamp(minshade - amount, FULLBRIGHTROW, DARKESTROW);
}

void StepLightEffects()
{
    if (periodiclight)
    {
        // The sine swings the dark end around row 21 by up to 6 rows, and the bright end follows 6
        // rows below it.
        basemaxshade = FixedMulRound(6, sintable[periodicphase]) + 21;
        // The mask wraps the phase within the sine table, which relies on FINEANGLES being a power
        // of two.
        periodicphase = (periodicphase + 20) & (FINEANGLES - 1);
        baseminshade = basemaxshade - 6;
        return;
    }
    if (fogmode || !lightning)
    {
        return;
    }
    if (lightningwait > 0)
    {
        if (lightningflash > 0)
        {
            lightningflash -= lightningfade;
            if (lightningflash < 0)
            {
                lightningflash = 0;
            }
        }
        else
        {
            lightningwait--;
        }
    }
    else
    {
        // Thunder still pending from the last strike is played now, because its delay is about to
        // be overwritten.
        if (thunderdelay > 0)
        {
            SD_PlayAtAngle(SND_THUNDER, 0, thunderdistance);
        }
        // The wait is drawn before the distance; swapping the two would give different strikes
        // from the same random sequence.
        int32_t wait = GameRandomByte();
        lightningwait = 2 * wait;
        int32_t distance = GameRandomByte();
        thunderdistance = distance;
        // Nearer strikes flash harder: distance 0 gives 15, cut to 10, distance 100 gives 9, and
        // 255 gives 0, raised to 2.
        lightningflash = Clamp((255 - thunderdistance) >> 4, 2, 10);
        lightningfade = lightningflash >> 1;
        thunderdelay = thunderdistance >> 1;
        // Only near strikes light up the view; the thunder of farther ones is still scheduled.
        if (thunderdistance < 100)
        {
            FlashLighting(lightningflash);
        }
    }
    // This also runs in the step that drew the strike, so a distance of 100 sets a delay of 50 and
    // leaves 49 at once.
    if (thunderdelay != 0)
    {
        thunderdelay--;
        if (thunderdelay == 0)
        {
            // Distance lowers both volume and pitch: at 100 the volume is 155 and the pitch -400.
            // Up to 85 the volume stays at its cap of 170.
            int32_t volume = 255 - thunderdistance;
            SD_PlayAtVolumePitch(SND_THUNDER, volume < 170 ? volume : 170, -4 * thunderdistance);
        }
    }
}

// Sets currentshade for one wall post from its height, its kind and the light on its tile. Kinds 1
// to 3 add an offset, which outside fog means a darker row; for kinds 2 and 3 it shrinks as
// difficulty rises.
void PickColumnShade(const wallpost_t *post)
{
    if (const uint8_t *tint = ViewTint())
    {
        currentshade = tint;
        return;
    }
    int32_t difficulty = gamestate.difficulty;
    int32_t a = 0;
    switch (post->kind)
    {
    case 1:
        a = 4;
        break;
    case 2:
        a = 4 - difficulty;
        break;
    case 3:
        a = 7 - difficulty;
        break;
    default:
        break;
    }
    int32_t b = LightMapValue(post->tile, post->texture);
    // A dimmed view replaces the height with one that always comes to 16 rows, whatever fadeshift
    // is, so distance no longer matters.
    int32_t h = lightdim ? 16 << fadeshift : post->height;
    int32_t r;
    if (fogmode)
    {
        // There is no lower limit here; ShadeRowOf raises a negative row to 0.
        r = (h >> fadeshift) + minshade - b + a;
        if (r > maxshade + a)
        {
            r = maxshade + a;
        }
    }
    else
    {
        // With maxshade 27, offset 4, height 8192, fadeshift 10 and light 3 this gives 27 + 4 - 8
        // - 3 = 20. The offset also raises the lower limit, so such a post stays darker even close
        // up, but never goes past maxshade from the first limit.
        r = maxshade + a - (h >> fadeshift) - b;
        if (r >= maxshade)
        {
            r = maxshade;
        }
        if (r < minshade + a)
        {
            r = minshade + a;
        }
    }
    currentshade = ShadeRowOf(shademaps, shademaprows, r);
}

// Returns the row without touching currentshade, for callers that keep it themselves;
// PickPostShade stores it. Height must grow with nearness.
const uint8_t *PlaneShade(int32_t height)
{
    if (const uint8_t *tint = ViewTint())
    {
        return tint;
    }
    int32_t r = lightdim ? FULLBRIGHTROW : DistanceShadeRow(height);
    return ShadeRowOf(shademaps, shademaprows, r);
}

void PickPostShade(int32_t height)
{
    currentshade = PlaneShade(height);
}

// The argument is used exactly like a post height, so a larger value means a nearer row.
void PickPlaneShade(int32_t distance)
{
    PickPostShade(distance);
}

// The result goes into the visible object, so each sprite keeps its own row until it is drawn. The
// scale must be set before the call.
void PickSpriteShade(int32_t x, int32_t y, visobj_t *v, int32_t direction, int32_t bright)
{
    if (const uint8_t *tint = ViewTint())
    {
        v->shade = tint;
        return;
    }
    int32_t r = (lightdim || bright) ? FULLBRIGHTROW : SpriteShadeRow(x, y, v->scale, direction);
    v->shade = ShadeRowOf(shademaps, shademaprows, r);
}

void PickRemappedSpriteShade(int32_t x, int32_t y, visobj_t *v, int32_t direction, int32_t colormap,
                             int32_t bright)
{
    if (const uint8_t *tint = ViewTint())
    {
        v->shade = tint;
        return;
    }
    // The index comes from a player record or a corpse's saved hit points.
    int32_t map = (colormap >= 0 && colormap < NUMPLAYERCOLORMAPS) ? colormap : 0;
    // The scale counts double here: with fadeshift 10, a scale of 4096 brightens by 8 rows, where
    // PickSpriteShade would give 4.
    int32_t r =
        (lightdim || bright) ? FULLBRIGHTROW : SpriteShadeRow(x, y, 2 * v->scale, direction);
    v->shade = ShadeRowOf(playercolormaps[map], playercolormaprows[map], r);
}

// The weapon has no distance of its own, so a fixed height stands in: with fadeshift 10 it takes
// 16 rows off maxshade before the light of the player's tile is subtracted.
void PickWeaponShade()
{
    if (const uint8_t *tint = ViewTint())
    {
        currentshade = tint;
        return;
    }
    if (lightdim || fogmode)
    {
        currentshade = ShadeRowOf(shademaps, shademaprows, FULLBRIGHTROW);
        return;
    }
    int32_t light = 0;
    if (localplayer != nullptr)
    {
        int32_t angle = localplayer->angle;
        // Angles count 2048 to a turn, so this is true within about an eighth of a turn of 0 or
        // 1024, when the player looks along x; otherwise y picks the part of the light cell.
        bool alongx = angle < 256 || angle > 1792 || (angle >= 768 && angle <= 1279);
        int32_t position = alongx ? localplayer->x : localplayer->y;
        light = LightMapValue(LightMapTile(localplayer->x, localplayer->y), position);
    }
    int32_t r = maxshade - (WEAPONDISTANCE >> fadeshift) - light;
    currentshade = ShadeRowOf(shademaps, shademaprows, r > minshade ? r : minshade);
}
