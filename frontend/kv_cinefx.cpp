/*
 * Keeps the actors of a running cinematic: builds their effect records, moves them each tic, draws
 * them in layers and frees them. The Spawn functions for effects turn script arguments into
 * records with 16.16 fixed-point positions and a step per tic; SpawnCinematicActor later takes
 * over such a record. UpdateCinematicActors applies the steps and removes actors whose duration
 * has run out, while DrawCinematicActors paints the rest into drawbuffer and removes those that
 * act once. Lumps are cached as purgeable and asked for again at each use, so records hold lump
 * numbers or names and not pointers into the cache.
 */
#include "frontend/kv_cinefx.h"

#include <cinttypes>
#include <cstring>

#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_draw.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_sqrt.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_cine.h"
#include "view/kv_frame.h"
#include "view/kv_scale.h"

// Actors stand in the order they were spawned, and within one layer a later actor is drawn over an
// earlier one.
cinematicactor_t *cinematicactors = nullptr;
cinematicactor_t *lastcinematicactor = nullptr;
// Counts actors spawned since StartCinematicActors. Removing one does not lower it, so
// MAXCINEMATICACTORS limits the whole cinematic.
int32_t numcinematicactors = 0;

namespace
{
constexpr int32_t FADESTEPS = 20;
constexpr int32_t PROFILECOLUMN = 200;

// The palette last set, in 6-bit form. Fades start from this copy, so palette changes during a
// cinematic have to go through CinematicSetPalette to be seen by them.
uint8_t cinematicpalette[PALETTEBYTES];

// Sums, differences and shifts wrap in 32 bits, as the design's arithmetic did.
int32_t Wrap(int64_t value)
{
    // Going through unsigned types drops the high bits: 0x7FFFFFFF + 1 becomes -0x80000000, where
    // plain int32_t addition would be undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// Makes a 16.16 value, so 3 becomes 0x30000. Only the low 16 bits of the argument survive; whole
// numbers outside -32768 to 32767 wrap round.
int32_t ToFixed(int32_t value)
{
    return Wrap(static_cast<int64_t>(static_cast<uint32_t>(value) << 16));
}

// Going from 0 to 320 in 70 tics gives 20971520 / 70 = 299593. The division drops the fraction, so
// 70 steps add up to just under 320, and the final whole column is 319. The duration must not be
// 0; callers pass it through CheckedDuration.
int32_t StepPerTic(uint32_t start, uint32_t end, int32_t duration)
{
    return Wrap(static_cast<int64_t>(ToFixed(static_cast<int32_t>(end - start))) / duration);
}

// A duration of 0 would divide the motion by 0: it counts as one tic.
int32_t CheckedDuration(int32_t duration)
{
    return duration == 0 ? 1 : duration;
}

int32_t LumpOf(const char *name)
{
    return W_GetNumForName(name);
}

// A linear picture lump whose pixels its length holds; height and width from its header.
const uint8_t *CacheLinearPicture(int32_t lump, int32_t *width, int32_t *height)
{
    const uint8_t *picture =
        static_cast<const uint8_t *>(W_CacheLumpNum(lump, PU_CACHE, LinearPicEndianConverter, 1));
    int32_t length = W_LumpLength(lump);
    // A lump too short for its header yields -1 for both sizes, so the test below refuses it
    // without reading past its end.
    int32_t w = length >= LINEARPIC_HEADER ? ReadLES16(picture) : -1;
    int32_t h = length >= LINEARPIC_HEADER ? ReadLES16(picture + 2) : -1;
    if (w < 0 || h < 0 || static_cast<int64_t>(w) * h > length - LINEARPIC_HEADER)
    {
        // A lump name may fill all eight characters with no terminator; the ninth zero byte
        // supplies it.
        char name[9] = {};
        memcpy(name, W_GetNameForNum(lump), 8);
        FatalError("Cinematic picture %s is not a whole linear picture\n", name);
    }
    *width = w;
    *height = h;
    // The pointer leads into a purgeable cache block, so it should not be kept across the caching
    // of another lump.
    return picture + LINEARPIC_HEADER;
}

// Zeroing matters for fields that only some kinds fill in, such as the pixels and height of a
// background.
void *NewRecord(int32_t size)
{
    void *record = SafeMalloc(size);
    memset(record, 0, size);
    return record;
}

// Frees the effect and the actor as well as unlinking, so a loop over the list must fetch the next
// pointer beforehand.
void RemoveActor(cinematicactor_t *actor)
{
    if (actor->prev != nullptr)
    {
        actor->prev->next = actor->next;
    }
    else
    {
        cinematicactors = actor->next;
    }
    if (actor->next != nullptr)
    {
        actor->next->prev = actor->prev;
    }
    else
    {
        lastcinematicactor = actor->prev;
    }
    FreeCinematicEffect(actor->type, actor->effect);
    SafeFree(actor);
}

// Does no clipping: callers must keep the column and row within the screen.
void PutPixel(int32_t column, int32_t row, uint8_t colour)
{
    drawbuffer[rowoffsets[row] + column] = colour;
}

// Columns from c of the picture, height bytes each; rows clipped to the screen.
void DrawBackgroundColumns(const cinematicback_t *back, const uint8_t *columns,
                           int32_t picturewidth, int32_t height)
{
    // Clips the rows: a y offset of -20 and a height of 100 give first 0, last 80 and, further
    // down, skip 20, so the picture's top 20 rows are passed over.
    int64_t first = back->yoffset < 0 ? 0 : back->yoffset;
    int64_t last = static_cast<int64_t>(back->yoffset) + height;
    last = last > SCREENHEIGHT ? SCREENHEIGHT : last;
    int32_t rows = last > first ? static_cast<int32_t>(last - first) : 0;
    // A picture covering every row overwrites the old frame by itself. Otherwise the whole buffer
    // is cleared first, which also wipes a background drawn earlier in the same pass.
    if (rows != SCREENHEIGHT)
    {
        VL_ClearBuffer(drawbuffer, 0);
    }
    if (rows == 0 || back->width <= 0)
    {
        return;
    }
    int32_t skip = static_cast<int32_t>(first - back->yoffset);
    int32_t base = back->x >> 16;
    for (int32_t c = 0; c < SCREENWIDTH; c++)
    {
        // The picture repeats sideways. The remainder takes the sign of the left side, so with a
        // width of 320, column -1 stays -1 and the next line turns it into 319.
        int32_t column = (base + c) % back->width;
        column = column < 0 ? column + back->width : column;
        if (column >= picturewidth)
        {
            continue;
        }
        // Pixels are stored column by column, so a column starts at its index times the full
        // height, even when only some rows are shown.
        const uint8_t *source = columns + static_cast<int64_t>(column) * height + skip;
        for (int32_t r = 0; r < rows; r++)
        {
            PutPixel(c, static_cast<int32_t>(first) + r, source[r]);
        }
    }
}

void DrawBackground(int32_t type, const cinematicback_t *back)
{
    // The joined picture lives in the record's own memory; a single picture is fetched from the
    // cache again for each frame.
    if (type == CIN_BACKGROUND_MULTISCROLL)
    {
        DrawBackgroundColumns(back, back->pixels, back->width, back->height);
        return;
    }
    int32_t width, height;
    const uint8_t *columns = CacheLinearPicture(back->lump, &width, &height);
    DrawBackgroundColumns(back, columns, width, height);
}

void DrawBackdrop(const cinematicback_t *back)
{
    const shape_t *shape = CacheScriptShape(back->lump, PU_CACHE);
    if (back->width <= 0)
    {
        return;
    }
    int32_t base = back->x >> 16;
    for (int32_t c = 0; c < SCREENWIDTH; c++)
    {
        int32_t column = (base + c) % back->width;
        column = column < 0 ? column + back->width : column;
        if (column >= shape->width)
        {
            continue;
        }
        // A column is a run of posts: a starting row, a pixel count, then that many pixels, up to
        // the POSTEND mark. Rows between posts are not touched, so the layers behind show through.
        const uint8_t *post = ShapeColumnPosts(shape, SHAPEHEADERBYTES, column);
        while (post[0] != POSTEND)
        {
            int32_t start = post[0] + back->yoffset - shape->topoffset;
            for (int32_t k = 0; k < post[1]; k++)
            {
                int64_t row = static_cast<int64_t>(start) + k;
                // Each row is tested by itself, as a post may begin above the screen or run off
                // its bottom.
                if (row >= 0 && row < SCREENHEIGHT)
                {
                    PutPixel(c, static_cast<int32_t>(row), post[2 + k]);
                }
            }
            post += 2 + post[1];
        }
    }
}

// The sprite's size in pixels is its scale; x is its centre column and y the screen row of its
// middle texel row. 64-bit products: a large scale would overflow the design's 32 bits.
void DrawSprite(const cinematicsprite_t *sprite)
{
    int64_t size = sprite->scale;
    // Sprites under two pixels in size are not drawn. This also keeps zero and negative scales
    // away from the division by pixels below.
    if (size <= 0x1FFFF)
    {
        return;
    }
    const shape_t *shape = CacheScriptShape(sprite->lump + sprite->frame, PU_CACHE);
    int64_t o = shape->origsize;
    int64_t pixels = size >> 16;
    // Pixels per texel in 16.16; t below is the inverse, texels per pixel. With an original size
    // of 64 drawn at 128 pixels, p is 2.0 and t is 0.5.
    int64_t p = (pixels << 16) / o;
    int64_t cy = sprite->y >> 16;
    // Left edge of the scaled square: the centre minus half its size, plus half a pixel for
    // rounding. For x 160 and 128 pixels it is 96.5; a shape 64 wide with no left offset then
    // covers columns 96 to 223.
    int64_t left = (static_cast<int64_t>(sprite->x >> 16) << 16) - pixels * 0x8000 + 0x8000;
    int64_t first = (left - shape->leftoffset * p) >> 16;
    if (first >= SCREENWIDTH)
    {
        return;
    }
    int64_t last = ((left + (shape->width - shape->leftoffset) * p) >> 16) - 1;
    if (last < 0)
    {
        return;
    }
    last = last > SCREENWIDTH - 1 ? SCREENWIDTH - 1 : last;
    int64_t t = o * 0x10000 / pixels;
    int64_t position = 0;
    if (first < 0)
    {
        // Columns lost off the left edge still use up texels: starting at -10 with t at 0.5,
        // drawing begins at texel column 5.
        position = t * -first;
        first = 0;
    }
    // The texel position belonging to row cy, taken at the middle of a texel. With size 64 and no
    // top offset, v is 32.5; for cy 100 and p 2.0, the top of the square is then 100 - 65 = 35.
    int64_t v = (((o >> 1) + shape->topoffset) << 16) | 0x8000;
    int64_t top = (cy << 16) - ((v * p + 0x8000) >> 16);
    for (int64_t c = first; c <= last; c++, position += t)
    {
        int64_t column = position >> 16;
        // Rounding in t may carry the position past the last column of the shape, so the loop
        // stops there.
        if (column >= shape->width)
        {
            break;
        }
        const uint8_t *post =
            ShapeColumnPosts(shape, SHAPEHEADERBYTES, static_cast<int32_t>(column));
        while (post[0] != POSTEND)
        {
            int64_t s = post[0];
            int64_t n = post[1];
            // The first row is rounded up and the last down, so neighbouring posts do not overlap.
            // A post of 64 texels from 0, with top 35 and p 2.0, fills rows 35 to 162.
            int64_t r0 = (s * p + top + 0xFFFF) >> 16;
            int64_t r1 = (s * p + top + n * p - 0x10000) >> 16;
            r1 = r1 > SCREENHEIGHT - 1 ? SCREENHEIGHT - 1 : r1;
            r0 = r0 < 0 ? 0 : r0;
            for (int64_t r = r0; r <= r1; r++)
            {
                // Rounding may reach a texel row beside the post: take its nearest pixel.
                int64_t texel = ((t * (r - cy) + v) >> 16) - s;
                texel = texel < 0 ? 0 : (texel >= n ? n - 1 : texel);
                PutPixel(static_cast<int32_t>(c), static_cast<int32_t>(r), post[2 + texel]);
            }
            post += 2 + n;
        }
    }
}

void ShowCinematicPalette(const cinematicpalette_t *record)
{
    int32_t lump = LumpOf(record->name);
    const uint8_t *colours =
        static_cast<const uint8_t *>(W_CacheLumpNum(lump, PU_CACHE, NoOpEndianConverter, 1));
    // The size is checked before the copy, which takes PALETTEBYTES bytes whatever the lump's
    // length.
    if (W_LumpLength(lump) < PALETTEBYTES)
    {
        FatalError("Cinematic palette %s is %" PRId32 " bytes, not %" PRId32 "\n", record->name,
                   W_LumpLength(lump), PALETTEBYTES);
    }
    uint8_t palette[PALETTEBYTES];
    // The conversion works in place, so it is done on a copy and the cached lump keeps its own
    // values for the next use.
    memcpy(palette, colours, sizeof(palette));
    VL_PaletteTo6Bit(palette);
    // The palette pass comes last, so the buffer is complete by now. Showing it before the change
    // keeps the previous picture from appearing in the new colours.
    VL_PresentScreen();
    CinematicSetPalette(palette);
}

// Runs to its end inside one draw call, during which cinematictime stands still. Afterwards the
// stored palette is all black until another one is set.
void FadeOutCinematic()
{
    uint8_t saved[PALETTEBYTES];
    uint8_t faded[PALETTEBYTES];
    CinematicGetPalette(saved);
    for (int32_t i = 0; i < FADESTEPS; i++)
    {
        for (int32_t k = 0; k < PALETTEBYTES; k++)
        {
            // Each step is worked out from the saved colours, so rounding does not build up. A
            // value of 63 becomes 63 * 19 / 20 = 59 at first and 0 at step 20.
            faded[k] = static_cast<uint8_t>(saved[k] * (FADESTEPS - 1 - i) / FADESTEPS);
        }
        CinematicSetPalette(faded);
        VL_DelayFrame();
        WaitForTics();
    }
    VL_ClearScreen(0);
    WaitForNextClockTic();
    WaitForNextClockTic();
}

// No flic is decoded: the event fades out and leaves a cleared screen in its palette.
void PlayCinematicFlic(const cinematicflic_t *flic)
{
    // The palette has to be saved first because the fade leaves black in the stored copy; it is
    // put back once the screen is cleared.
    uint8_t *saved = static_cast<uint8_t *>(SafeMalloc(PALETTEBYTES));
    CinematicGetPalette(saved);
    FadeOutCinematic();
    if (!flic->fromfile)
    {
        W_CacheLumpNum(LumpOf(flic->name), PU_CACHE, NoOpEndianConverter, 1);
    }
    if (flic->loop)
    {
        IN_ArmButtonWait();
    }
    FadeOutCinematic();
    VL_ClearScreen(0);
    // Nothing changed the video mode: only the page and its rows are set up again.
    VL_SetupPage();
    CinematicSetPalette(saved);
    SafeFree(saved);
    WaitForNextClockTic();
    WaitForNextClockTic();
}

// Draws one actor of a pass; true when the actor acted once and is done.
bool DrawActor(cinematicactor_t *actor)
{
    switch (actor->type)
    {
    case CIN_BACKGROUND_NOSCROLL:
    case CIN_BACKGROUND_SCROLL:
    case CIN_BACKGROUND_MULTISCROLL:
        DrawBackground(actor->type, static_cast<const cinematicback_t *>(actor->effect));
        return false;
    case CIN_BACKDROP_SCROLL:
    case CIN_BACKDROP_NOSCROLL:
        DrawBackdrop(static_cast<const cinematicback_t *>(actor->effect));
        return false;
    case CIN_BACKGROUNDSPRITE:
    case CIN_FOREGROUNDSPRITE:
        DrawSprite(static_cast<const cinematicsprite_t *>(actor->effect));
        return false;
    case CIN_PALETTE:
        ShowCinematicPalette(static_cast<const cinematicpalette_t *>(actor->effect));
        return true;
    case CIN_FLIC:
        PlayCinematicFlic(static_cast<const cinematicflic_t *>(actor->effect));
        return true;
    case CIN_FADEOUT:
        FadeOutCinematic();
        return true;
    case CIN_MOVIEEND:
        // An end mark takes effect in UpdateCinematicActors. It stays listed and is freed with the
        // remaining actors.
        return false;
    case CIN_BLANKSCREEN:
        // Clears the screen through VL_ClearScreen, whereas the case below wipes only the buffer
        // being drawn.
        VL_ClearScreen(0);
        return true;
    case CIN_CLEARBUFFER:
        memset(drawbuffer, 0, SCREENBYTES);
        return true;
    default:
        return true;
    }
}

// The layers from the back: the screen events, backgrounds, background sprites, backdrops,
// foreground sprites, and the palette last.
bool InPass(int32_t pass, int32_t type)
{
    switch (pass)
    {
    case 0:
        // These ranges rely on the order of cinematictype_t: the screen events follow CIN_PALETTE
        // without a gap, and the three backgrounds come first. A new type must be placed with this
        // in mind.
        return type >= CIN_FLIC && type <= CIN_CLEARBUFFER;
    case 1:
        return type <= CIN_BACKGROUND_MULTISCROLL;
    case 2:
        return type == CIN_BACKGROUNDSPRITE;
    case 3:
        return type == CIN_BACKDROP_SCROLL || type == CIN_BACKDROP_NOSCROLL;
    case 4:
        return type == CIN_FOREGROUNDSPRITE;
    default:
        return type == CIN_PALETTE;
    }
}
// Pass 5 is the default branch of InPass, so this count and the cases there must change together.
constexpr int32_t NUMPASSES = 6;
} // namespace

cinematicback_t *SpawnCinematicBack(const char *name, int32_t duration, int32_t width,
                                    int32_t startx, int32_t endx, int32_t yoffset)
{
    // The drawing takes columns modulo this width, so an empty picture is refused here.
    if (width <= 0)
    {
        FatalError("SpawnCinematicBack: %s has no columns\n", name);
    }
    duration = CheckedDuration(duration);
    cinematicback_t *back = static_cast<cinematicback_t *>(NewRecord(sizeof(cinematicback_t)));
    UL_CopyString(back->name, name);
    back->lump = LumpOf(name);
    back->duration = duration;
    back->width = width;
    back->x = ToFixed(startx);
    back->xstep = StepPerTic(static_cast<uint32_t>(startx), static_cast<uint32_t>(endx), duration);
    back->yoffset = yoffset;
    return back;
}

cinematicback_t *SpawnCinematicMultiBack(const char *name1, const char *name2, int32_t duration,
                                         int32_t startx, int32_t endx, int32_t yoffset)
{
    int32_t lump1 = LumpOf(name1);
    int32_t lump2 = LumpOf(name2);
    int32_t w1, h1, w2, h2;
    CacheLinearPicture(lump1, &w1, &h1);
    CacheLinearPicture(lump2, &w2, &h2);
    // Columns are stored one after another, each of the full height, so two pictures can be joined
    // end to end only when their heights match.
    if (h1 != h2)
    {
        FatalError("SpawnCinematicMultiBack: heights are not the same\n"
                   "                         name1=%s name2=%s\n",
                   name1, name2);
    }
    if (w1 + w2 <= 0)
    {
        FatalError("SpawnCinematicMultiBack: %s and %s have no columns\n", name1, name2);
    }
    duration = CheckedDuration(duration);
    cinematicback_t *back = static_cast<cinematicback_t *>(NewRecord(sizeof(cinematicback_t)));
    UL_CopyString(back->name, name1);
    back->lump = lump1;
    back->duration = duration;
    // With two pictures 320 wide the joined width is 640, and column 400 is column 80 of the
    // second.
    back->width = w1 + w2;
    back->height = h1;
    back->x = ToFixed(startx);
    // The 16-bit casts do not alter the step, as ToFixed keeps only the low 16 bits of the
    // difference: from -1 to 10 is still 11.
    back->xstep = StepPerTic(static_cast<uint16_t>(startx), static_cast<uint16_t>(endx), duration);
    back->yoffset = yoffset;
    int32_t bytes1 = w1 * h1;
    int32_t bytes2 = w2 * h2;
    // Pictures without rows need no bytes, so at least one is requested to avoid an allocation of
    // size 0.
    back->pixels = static_cast<uint8_t *>(SafeMalloc(bytes1 + bytes2 > 0 ? bytes1 + bytes2 : 1));
    // Caching the second picture may have purged the first: take each again before copying.
    memcpy(back->pixels, CacheLinearPicture(lump1, &w1, &h1), bytes1);
    memcpy(back->pixels + bytes1, CacheLinearPicture(lump2, &w2, &h2), bytes2);
    return back;
}

cinematicsprite_t *SpawnCinematicSprite(const char *name, int32_t duration, int32_t numframes,
                                        int32_t framedelay, int32_t x, int32_t y, int32_t scale,
                                        int32_t endx, int32_t endy, int32_t endscale)
{
    int32_t lump = LumpOf(name);
    numframes = numframes < 1 ? 1 : numframes;
    // The frames are consecutive lumps starting at the named one. Subtracting, instead of adding
    // numframes to lump, keeps a huge count from overflowing.
    if (numframes > numlumps - lump)
    {
        FatalError("SpawnCinematicSprite: %s has no %" PRId32 " frames\n", name, numframes);
    }
    // Checks the shape, its size above all: the drawing divides by it.
    CacheScriptShape(lump, PU_CACHE);
    duration = CheckedDuration(duration);
    cinematicsprite_t *sprite =
        static_cast<cinematicsprite_t *>(NewRecord(sizeof(cinematicsprite_t)));
    UL_CopyString(sprite->name, name);
    sprite->lump = lump;
    sprite->duration = duration;
    sprite->frame = 0;
    sprite->framedelay = framedelay;
    sprite->numframes = numframes;
    sprite->framecount = framedelay;
    sprite->x = ToFixed(x);
    sprite->y = ToFixed(y);
    sprite->scale = ToFixed(scale);
    sprite->xstep = StepPerTic(static_cast<uint32_t>(x), static_cast<uint32_t>(endx), duration);
    sprite->ystep = StepPerTic(static_cast<uint32_t>(y), static_cast<uint32_t>(endy), duration);
    sprite->scalestep =
        StepPerTic(static_cast<uint32_t>(scale), static_cast<uint32_t>(endscale), duration);
    return sprite;
}

cinematicflic_t *SpawnCinematicFlic(const char *name, bool loop, bool fromfile)
{
    cinematicflic_t *flic = static_cast<cinematicflic_t *>(NewRecord(sizeof(cinematicflic_t)));
    UL_CopyString(flic->name, name);
    flic->loop = loop ? 1 : 0;
    flic->fromfile = fromfile ? 1 : 0;
    return flic;
}

cinematicpalette_t *SpawnCinematicPalette(const char *name)
{
    cinematicpalette_t *palette =
        static_cast<cinematicpalette_t *>(NewRecord(sizeof(cinematicpalette_t)));
    UL_CopyString(palette->name, name);
    return palette;
}

// The type decides how the record is read, so it must be the one the record was made for. Only a
// multi-picture background owns a second block, which has to go before the record.
void FreeCinematicEffect(int32_t type, void *effect)
{
    if (effect == nullptr)
    {
        return;
    }
    if (type == CIN_BACKGROUND_MULTISCROLL)
    {
        SafeFree(static_cast<cinematicback_t *>(effect)->pixels);
    }
    SafeFree(effect);
}

// Forgets the list without freeing it; EndCinematicActors must have emptied any earlier one.
void StartCinematicActors()
{
    cinematicactors = nullptr;
    lastcinematicactor = nullptr;
    numcinematicactors = 0;
}

// Takes ownership of the effect, which RemoveActor later frees; the caller must not free it too.
void SpawnCinematicActor(int32_t type, void *effect)
{
    if (numcinematicactors >= MAXCINEMATICACTORS)
    {
        FatalError("Too many Cinematic actors\n");
    }
    numcinematicactors++;
    cinematicactor_t *actor = static_cast<cinematicactor_t *>(NewRecord(sizeof(cinematicactor_t)));
    actor->type = type;
    actor->effect = effect;
    actor->prev = lastcinematicactor;
    if (lastcinematicactor != nullptr)
    {
        lastcinematicactor->next = actor;
    }
    else
    {
        cinematicactors = actor;
    }
    lastcinematicactor = actor;
}

void UpdateCinematicActors()
{
    cinematicactor_t *next;
    for (cinematicactor_t *actor = cinematicactors; actor != nullptr; actor = next)
    {
        // Fetched first because RemoveActor may free the current actor.
        next = actor->next;
        switch (actor->type)
        {
        case CIN_BACKGROUND_NOSCROLL:
        case CIN_BACKGROUND_SCROLL:
        case CIN_BACKGROUND_MULTISCROLL:
        case CIN_BACKDROP_SCROLL:
        case CIN_BACKDROP_NOSCROLL:
        {
            cinematicback_t *back = static_cast<cinematicback_t *>(actor->effect);
            // A duration of 1 survives one update and is removed at the second. The step is
            // applied before drawing, so an actor is first seen one step past its start, and may
            // come and go unseen when a frame spans several tics.
            back->duration--;
            if (back->duration < 0)
            {
                RemoveActor(actor);
                break;
            }
            back->x = Wrap(static_cast<int64_t>(back->x) + back->xstep);
            break;
        }
        case CIN_BACKGROUNDSPRITE:
        case CIN_FOREGROUNDSPRITE:
        {
            cinematicsprite_t *sprite = static_cast<cinematicsprite_t *>(actor->effect);
            sprite->duration--;
            if (sprite->duration < 0)
            {
                RemoveActor(actor);
                break;
            }
            // With a delay of 3 the frame changes at every third update, going back to 0 after the
            // last. A delay of 0 drops the count straight to -1, so it misses the test and the
            // first frame stays.
            sprite->framecount--;
            if (sprite->framecount == 0)
            {
                sprite->frame = sprite->frame + 1 >= sprite->numframes ? 0 : sprite->frame + 1;
                sprite->framecount = sprite->framedelay;
            }
            sprite->x = Wrap(static_cast<int64_t>(sprite->x) + sprite->xstep);
            sprite->y = Wrap(static_cast<int64_t>(sprite->y) + sprite->ystep);
            sprite->scale = Wrap(static_cast<int64_t>(sprite->scale) + sprite->scalestep);
            break;
        }
        case CIN_MOVIEEND:
            // Only raises the flag: the remaining actors are still updated and the frame is still
            // drawn before the loop in PlayCinematic ends.
            cinematicdone = 1;
            break;
        default:
            break;
        }
    }
}

void DrawCinematicActors()
{
    bool present = true;
    for (int32_t pass = 0; pass < NUMPASSES; pass++)
    {
        cinematicactor_t *next;
        for (cinematicactor_t *actor = cinematicactors; actor != nullptr; actor = next)
        {
            next = actor->next;
            // Looks at every actor and not just those of this pass, so one-shot actors are noticed
            // before they are removed. From CIN_PALETTE on, the types deal with the screen
            // themselves or end the show, and the shared presentation is left out for that frame.
            if (actor->type >= CIN_PALETTE)
            {
                present = false;
            }
            if (InPass(pass, actor->type) && DrawActor(actor))
            {
                RemoveActor(actor);
            }
        }
    }
    if (present)
    {
        VL_PresentScreen();
    }
}

void PrecacheCinematicEffect(int32_t type, const void *effect)
{
    switch (type)
    {
    case CIN_BACKGROUND_NOSCROLL:
    case CIN_BACKGROUND_SCROLL:
    {
        int32_t w, h;
        // The sizes are not needed; the call loads the picture and checks it. A multi-picture
        // background is not listed, as its pixels were already copied when it was spawned.
        CacheLinearPicture(static_cast<const cinematicback_t *>(effect)->lump, &w, &h);
        break;
    }
    case CIN_BACKDROP_SCROLL:
    case CIN_BACKDROP_NOSCROLL:
        CacheScriptShape(static_cast<const cinematicback_t *>(effect)->lump, PU_CACHE);
        break;
    case CIN_BACKGROUNDSPRITE:
    case CIN_FOREGROUNDSPRITE:
    {
        const cinematicsprite_t *sprite = static_cast<const cinematicsprite_t *>(effect);
        for (int32_t i = 0; i < sprite->numframes; i++)
        {
            CacheScriptShape(sprite->lump + i, PU_CACHE);
        }
        break;
    }
    case CIN_PALETTE:
        W_CacheLumpNum(LumpOf(static_cast<const cinematicpalette_t *>(effect)->name), PU_CACHE,
                       NoOpEndianConverter, 1);
        break;
    case CIN_FLIC:
    {
        const cinematicflic_t *flic = static_cast<const cinematicflic_t *>(effect);
        if (!flic->fromfile)
        {
            W_CacheLumpNum(LumpOf(flic->name), PU_CACHE, NoOpEndianConverter, 1);
        }
        break;
    }
    default:
        break;
    }
}

void EndCinematicActors()
{
    while (cinematicactors != nullptr)
    {
        // Taking away the head moves cinematicactors to the next actor, which is what ends the
        // loop.
        RemoveActor(cinematicactors);
    }
    numcinematicactors = 0;
}

// The sample workload PlayCinematic times to set cinematicstep. It clears the buffer and writes
// column by column through PutPixel, as the backgrounds do, and leaves the buffer black.
void ProfileDrawScreen()
{
    uint8_t column[PROFILECOLUMN] = {};
    VL_ClearBuffer(drawbuffer, 0);
    for (int32_t c = 0; c < SCREENWIDTH; c++)
    {
        for (int32_t r = 0; r < PROFILECOLUMN; r++)
        {
            PutPixel(c, r, column[r]);
        }
    }
}

void CinematicGetPalette(uint8_t *palette)
{
    memcpy(palette, cinematicpalette, PALETTEBYTES);
}

void CinematicSetPalette(const uint8_t *palette)
{
    memcpy(cinematicpalette, palette, PALETTEBYTES);
    VL_UsePalette(cinematicpalette);
}

// Takes in the palette in use when the cinematic starts, so a fade that comes before any palette
// event has colours to start from.
void StartCinematicPalette()
{
    VL_ReadPalette6Bit(cinematicpalette);
}
