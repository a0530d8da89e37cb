/*
 * Draws menu pages into memory and shows them as the broad faces of a thin textured slab standing
 * in a small 3-D scene. OpenMenuBuf must run first: it takes over the view globals and allocates
 * two pages, and CloseMenuBuf frees them. The drawing calls write through menubuf, and
 * PositionMenuBuf projects the slab, textures it from that same pointer and presents the frame. To
 * change pages, a menu calls SetAlternateMenuBuf, clears and draws the hidden page, then calls
 * FlipMenuBuf, which turns the slab. Between those two calls RefreshMenuBuf does nothing, so a
 * half-drawn page is not shown by it.
 */
#include "frontend/kv_menubuf.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/kv_angle.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_draw.h"
#include "core/kv_drawn.h"
#include "core/kv_font.h"
#include "core/kv_sqrt.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_menu.h"
#include "play/kv_sound.h"
#include "view/kv_frame.h"
#include "view/kv_scale.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"
#include "world/kv_setup.h"

uint8_t menubufstarted = 0;
// Points at one of the two pages, or is null while closed. It is both the target of the drawing
// calls and the texture of the slab's broad faces, so changing it changes what the next frame
// shows.
uint8_t *menubuf = nullptr;
// The title drawn on screen, kept apart from pagetitles so that a hidden page can get its title
// before it is shown.
char menutitle[MENUTITLEBYTES];
// The shade row DrawTMenuBufPropString uses. MenuBufShadeLine overwrites it, and the value stays
// for later calls.
int32_t menutextshade = FULLBRIGHTROW;

namespace
{
// The 3-D scene is the top-left 320 by 200 of the screen at every build size.
constexpr int32_t SCENEWIDTH = 320;
constexpr int32_t SCENEHEIGHT = 200;
constexpr int32_t MAXSLABSEGMENTS = 9;
// The slab's length in world units, 0x24000 + 0x23FFF. Dropping ten bits gives a page column:
// 0x47FFF >> 10 is 287.
constexpr int32_t SLABTEXTURELENGTH = 0x47FFF;
// Nearer points are treated as this deep, which avoids a division by zero and caps a projected
// height at 156000000 / 9984 = 15625.
constexpr int32_t MINSLABDEPTH = 9984;
constexpr int32_t SLABHEIGHTSCALE = 156000000;
constexpr int32_t SLABFOCAL = 241;
constexpr int32_t TEXTTABWIDTH = 20;
// Includes the terminator, so a text of 127 characters is the longest that PrintLines accepts.
constexpr int32_t PRINTTEXTBYTES = 128;

struct slabsegment_t
{
    int32_t x1, y1, x2, y2;
    int32_t length;
    int32_t lump; // -1 the drawing page
    int32_t texheight;
};

// One projected segment of a frame.
struct slabface_t
{
    // The larger of the two end heights, so the nearest face has the highest key. DrawSlabFaces
    // sets it to 0 once the face is merged.
    int32_t key;
    int32_t texheight;
    int32_t lump;
    int32_t x1, x2;
    // Heights in quarters of a screen row, at the left and right edge.
    int32_t h1, h2;
    // Places along the slab in world units, 1024 to a texture column. texstart is the larger one
    // when the texture runs backwards across the screen.
    int32_t texstart, texend;
};

struct slabpost_t
{
    int32_t texheight;
    int32_t height; // -1 empty
    int32_t offset; // byte offset of the texture column
    int32_t lump;
};

uint8_t *pages[2] = {nullptr, nullptr};
// The index of the page menubuf points at, except during the first half of a flip, when the old
// page is still being shown.
int32_t currentpage = 0;
char pagetitles[2][MENUTITLEBYTES];
// How many rows the title is pushed up while the page turns; 0 at rest.
int32_t titleoffset = 0;
// Set from SetAlternateMenuBuf to FlipMenuBuf, while menubuf is the hidden page.
uint8_t alternateselected = 0;
// Cleared to make the next PositionMenuBuf draw the backdrop again, which also wipes an old title.
uint8_t backdropdrawn = 0;

slabsegment_t segments[MAXSLABSEGMENTS];
int32_t numsegments = 0;
slabface_t faces[MAXSLABSEGMENTS];
slabpost_t slabposts[SCENEWIDTH];

// The callers go on to use menubuf without a test of their own, so they depend on FatalError not
// returning.
void CheckStarted(const char *what)
{
    if (!menubufstarted)
    {
        FatalError("Called %s without menubuf started\n", what);
    }
}

void OutOfRange(const char *what, const char *axis)
{
    FatalError("%s: %s is out of range\n", what, axis);
}

// Both edges of a span inside 0 .. limit: the primitives' own rules are stricter at the far
// edge, and these stop a negative place or size from reaching past the page.
bool SpanInside(int32_t start, int32_t size, int32_t limit)
{
    return start >= 0 && size >= 0 && static_cast<int64_t>(start) + size <= limit;
}

// Pages are stored column by column, so the next byte is the pixel below and a vertical run can be
// copied with one memcpy.
uint8_t *PagePixel(int32_t x, int32_t y)
{
    return menubuf + x * MENUBUFHEIGHT + y;
}

bool OnPage(int32_t x, int32_t y)
{
    return x >= 0 && x < MENUBUFWIDTH && y >= 0 && y < MENUBUFHEIGHT;
}

static_assert(MENUPLANEBYTES == MENUPLANEHEADER + MENUBUFBYTES);

// The lump is a header followed by pixels in the page's own column order, which lets the callers
// copy at equal offsets. It is cached as PU_CACHE, so they fetch the pointer anew for each use
// instead of keeping it.
const uint8_t *PlanePixels()
{
    int32_t lump = W_GetNumForName("plane");
    NoteDrawnLump(lump, DRAWN_MENUPLANE);
    if (W_LumpLength(lump) < MENUPLANEHEADER + MENUBUFBYTES)
    {
        FatalError("The menu page lump plane is %" PRId32 " bytes, not %" PRId32 "\n",
                   W_LumpLength(lump), MENUPLANEHEADER + MENUBUFBYTES);
    }
    return static_cast<const uint8_t *>(W_CacheLumpNum(lump, PU_CACHE, ShapeEndianConverter, 1)) +
           MENUPLANEHEADER;
}

// A shade row, or null without shade tables (nothing is then shaded).
const uint8_t *ShadeRow(int32_t row)
{
    if (shademaps == nullptr || shademaprows <= 0)
    {
        return nullptr;
    }
    return ShadeRowOf(shademaps, shademaprows, row);
}

// The table has one row of 256 colours per intensity level. Level 3 in colour 21 reads entry 3 *
// 256 + 21 = 789; a level past the last row uses the last row.
uint8_t MenuColour(int32_t level, int32_t colour)
{
    if (menucolourmap == nullptr || menucolourmaprows <= 0)
    {
        return 0;
    }
    level = level >= menucolourmaprows ? menucolourmaprows - 1 : level;
    return menucolourmap[level * 256 + colour];
}

// Maps the pixels already on the page through a shade row, in place, so shading the same area
// twice shades it twice. It does no bounds checks; the callers check the rectangle first.
void ShadeRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t row)
{
    const uint8_t *shade = ShadeRow(row);
    if (shade == nullptr)
    {
        return;
    }
    for (int32_t c = 0; c < width; c++)
    {
        uint8_t *p = PagePixel(x + c, y);
        for (int32_t r = 0; r < height; r++)
        {
            p[r] = shade[p[r]];
        }
    }
}

// How a shape's texels land on the page.
enum shapemode_t
{
    SHAPE_PLAIN,
    SHAPE_INTENSITY,
    SHAPE_REMAPPED,
    SHAPE_TRANSLUCENT
};

// The place is the shape's origin, so its offsets are subtracted before the checks. The map is
// read only for SHAPE_REMAPPED and must not be null there; the colour counts only for
// SHAPE_INTENSITY. SHAPE_TRANSLUCENT ignores the texel values and darkens the page wherever the
// shape has a post.
void DrawShapeOnPage(const char *what, int32_t x, int32_t y, int32_t lump, shapemode_t mode,
                     const uint8_t *map, int32_t colour)
{
    const shape_t *shape = CacheShape(lump, PU_CACHE);
    int32_t left = x - shape->leftoffset;
    int32_t top = y - shape->topoffset;
    if (left < 0 || left + shape->width >= MENUBUFWIDTH)
    {
        OutOfRange(what, "x");
    }
    if (top < 0 || top + shape->height > MENUBUFHEIGHT - 1)
    {
        OutOfRange(what, "y");
    }
    const uint8_t *shade = mode == SHAPE_TRANSLUCENT ? ShadeRow(MENUSHADEDARK) : nullptr;
    if (mode == SHAPE_TRANSLUCENT && shade == nullptr)
    {
        return;
    }
    for (int32_t i = 0; i < shape->width; i++)
    {
        int32_t column = left + i;
        // A post is its start row, its length and then its texels, so the next one lies 2 + length
        // bytes on. Rows between posts are left untouched.
        for (const uint8_t *post = ShapeColumnPosts(shape, SHAPEHEADERBYTES, i); *post != POSTEND;
             post += 2 + post[1])
        {
            const uint8_t *texels = post + 2;
            for (int32_t r = 0; r < post[1]; r++)
            {
                // A post may claim rows past the shape's height; those stay off the page.
                int32_t row = top + post[0] + r;
                if (!OnPage(column, row))
                {
                    continue;
                }
                uint8_t *p = PagePixel(column, row);
                switch (mode)
                {
                case SHAPE_PLAIN:
                    *p = texels[r];
                    break;
                case SHAPE_INTENSITY:
                    *p = MenuColour(texels[r], colour);
                    break;
                case SHAPE_REMAPPED:
                    *p = map[texels[r]];
                    break;
                case SHAPE_TRANSLUCENT:
                    *p = shade[*p];
                    break;
                }
            }
        }
    }
}

// Font glyphs onto the page, each pixel clipped to it. The pen advances one per column.
enum glyphmode_t
{
    GLYPH_PLAIN,
    GLYPH_TRANSLUCENT
};

// Draws from printcursorx and leaves it after the last glyph. A character without a glyph takes no
// room. Pixels of value 0 are holes, and in translucent mode the others only mark where the page
// is shaded. The pen moves on even for columns off the page.
void DrawGlyphsOnPage(const char *text, int32_t y, glyphmode_t mode)
{
    const font_t *font = activefont;
    if (font == nullptr)
    {
        return;
    }
    const uint8_t *shade = mode == GLYPH_TRANSLUCENT ? ShadeRow(menutextshade) : nullptr;
    if (mode == GLYPH_TRANSLUCENT && shade == nullptr)
    {
        return;
    }
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; c++)
    {
        int32_t width;
        const uint8_t *pixels;
        if (!FontGlyph(font, *c, &width, &pixels))
        {
            continue;
        }
        for (int32_t k = 0; k < width; k++, printcursorx++, pixels += font->height)
        {
            for (int32_t r = 0; r < font->height; r++)
            {
                if (pixels[r] == 0 || !OnPage(printcursorx, y + r))
                {
                    continue;
                }
                uint8_t *p = PagePixel(printcursorx, y + r);
                *p = mode == GLYPH_TRANSLUCENT ? shade[*p] : pixels[r];
            }
        }
    }
}

// The two long faces take the drawing page as texture (lump -1) and the two narrow ends take the
// plane lump. The lump number is looked up here, at each opening.
void BuildSlab()
{
    const slabsegment_t slab[4] = {
        {0x4000, -0x24000, 0x4000, 0x23FFF, SLABTEXTURELENGTH, -1, MENUBUFHEIGHT},
        {-0x4000, -0x24000, -0x4000, 0x23FFF, SLABTEXTURELENGTH, -1, MENUBUFHEIGHT},
        {0x4000, -0x24000, -0x4000, -0x24000, SLABTEXTURELENGTH, W_GetNumForName("plane"),
         MENUBUFHEIGHT},
        {0x4000, 0x23FFF, -0x4000, 0x23FFF, SLABTEXTURELENGTH, W_GetNumForName("plane"),
         MENUBUFHEIGHT},
    };
    numsegments = 4;
    memcpy(segments, slab, sizeof(slab));
}

struct slabend_t
{
    int32_t x, height;
};

// Turns the point into depth along the view and distance across it, then divides by depth. The x
// is relative to the scene's centre column 160 and is kept at 0 or above because it later indexes
// slabposts.
slabend_t ProjectSlabEnd(int32_t px, int32_t py, int32_t vx, int32_t vy, int32_t viewangle)
{
    int32_t cosa = costable[viewangle];
    int32_t sina = sintable[viewangle];
    int32_t dx = px - vx;
    int32_t dy = py - vy;
    int32_t depth = FixedMulRound(dx, cosa) - FixedMulRound(dy, sina);
    depth = depth < MINSLABDEPTH ? MINSLABDEPTH : depth;
    int64_t across = static_cast<int64_t>(FixedMulRound(dx, sina)) + FixedMulRound(dy, cosa);
    int64_t x = across * SLABFOCAL / depth + SCENEWIDTH / 2;
    slabend_t end;
    end.x = x < 0 ? 0 : (x > INT32_MAX ? INT32_MAX : static_cast<int32_t>(x));
    end.height = SLABHEIGHTSCALE / depth;
    return end;
}

void ProjectSlab(int32_t vx, int32_t vy, int32_t viewangle)
{
    for (int32_t i = 0; i < numsegments; i++)
    {
        const slabsegment_t &s = segments[i];
        slabface_t &f = faces[i];
        slabend_t left, right;
        // The viewer's side of the segment decides which end is on the left. Texture column 0
        // falls on the second end in both cases, so a face seen from behind shows its texture
        // mirrored.
        if (PointSideOfLine(s.x1, s.y1, s.x2, s.y2, vx, vy) >= 0)
        {
            left = ProjectSlabEnd(s.x2, s.y2, vx, vy, viewangle);
            right = ProjectSlabEnd(s.x1, s.y1, vx, vy, viewangle);
            f.texstart = 0;
            f.texend = s.length;
        }
        else
        {
            left = ProjectSlabEnd(s.x1, s.y1, vx, vy, viewangle);
            right = ProjectSlabEnd(s.x2, s.y2, vx, vy, viewangle);
            f.texstart = s.length;
            f.texend = 0;
        }
        f.x1 = left.x;
        f.h1 = left.height;
        f.x2 = right.x;
        f.h2 = right.height;
        f.key = f.h1 > f.h2 ? f.h1 : f.h2;
        f.texheight = s.texheight;
        f.lump = s.lump;
    }
}

// The columns of one face into the posts, the nearer face winning each column.
void MergeSlabFace(const slabface_t &f)
{
    int64_t n = static_cast<int64_t>(f.x2) - f.x1 + 1;
    if (f.h1 <= 0 || f.h2 <= 0 || n <= 0 || f.x1 >= viewwidth)
    {
        return;
    }
    // In 1/256 of a height unit per column, so that a small slope over a wide face is not lost to
    // rounding.
    int64_t heightstep = (static_cast<int64_t>(f.h2) - f.h1) * 256 / n;
    // The inverse heights stand for the depths of the two ends and correct the texture for
    // perspective. With heights 200 and 100 they are 327 and 655, and halfway across the face the
    // column is 327 / (655 + 327), about a third of the texture, because the nearer part fills
    // more of the screen. The height cap of 15625 keeps both at 4 or more, so the divisor is never
    // 0.
    int64_t g = 0x10000 / f.h1;
    int64_t b = 0x10000 / f.h2;
    int64_t span = (static_cast<int64_t>(f.texend) - f.texstart) >> 4;
    for (int64_t k = 0; k < n; k++)
    {
        int64_t x = f.x1 + k;
        if (x >= viewwidth || x >= SCENEWIDTH)
        {
            break;
        }
        int32_t height = static_cast<int32_t>(f.h1 + k * heightstep / 256);
        // 64 bits: the product outgrows 32 bits on a near, wide face.
        int64_t column = ((k * g * span) / ((n - k) * b + k * g) + (f.texstart >> 4)) >> 6;
        column = column < 0 ? 0 : (column >= MENUBUFWIDTH ? MENUBUFWIDTH - 1 : column);
        slabpost_t &post = slabposts[x];
        // Only a taller, that is nearer, face replaces a column; on equal heights the face merged
        // first stays.
        if (post.height < height)
        {
            post.texheight = f.texheight;
            post.height = height;
            post.offset = static_cast<int32_t>(column) * f.texheight;
            post.lump = f.lump;
        }
    }
}

// Merges the faces from the highest key down by picking the best one left each time, which leaves
// the keys at 0 until ProjectSlab fills them again.
void DrawSlabFaces()
{
    for (int32_t drawn = 0; drawn < numsegments; drawn++)
    {
        int32_t best = -1;
        for (int32_t i = 0; i < numsegments; i++)
        {
            if (faces[i].key > 0 && (best < 0 || faces[i].key > faces[best].key))
            {
                best = i;
            }
        }
        if (best < 0)
        {
            return;
        }
        MergeSlabFace(faces[best]);
        faces[best].key = 0;
    }
}

void DrawSlabPost(int32_t x, const slabpost_t &post, const uint8_t *texels)
{
    int32_t h = post.height;
    // The post covers h / 4 rows, so texheight * 4 / h texels pass per row, here with 16 fraction
    // bits.
    int32_t step = static_cast<int32_t>((static_cast<int64_t>(post.texheight) << 18) / h);
    // Centres the post ten rows below the middle of the view, with 8 fraction bits. For h = 640
    // and a centre of 100, top is 25600 - 20480 + 2560 = 7680, row 30, and bottom is row 190,
    // which is not drawn.
    int32_t top = viewcentery * 256 - h * 32 + 2560;
    int32_t bottom = (h * 64 + top) >> 8;
    if ((top >> 8) >= SCENEHEIGHT || bottom < 0)
    {
        return;
    }
    int32_t frac, first;
    // A post that starts above the screen begins at row 0 with the texels of the hidden rows
    // skipped.
    if (top < 0)
    {
        frac = FixedProductShift(-top, step, 8);
        first = 0;
    }
    else
    {
        frac = FixedProductShift(255 - (top & 255), step, 8);
        first = top >> 8;
    }
    int32_t count = (bottom < SCENEHEIGHT ? bottom : SCENEHEIGHT) - first;
    // The last rows may step past the column's last texel; they are left out.
    while (count > 0 && ((static_cast<int64_t>(frac) + static_cast<int64_t>(count - 1) * step) >>
                         16) >= post.texheight)
    {
        count--;
    }
    if (count <= 0)
    {
        return;
    }
    stretchstart = frac;
    stretchstep = step;
    StretchColumn(count, texels + post.offset, drawbuffer + rowoffsets[first] + x);
}

void DrawSlabPosts()
{
    currentshade = ShadeRowOf(shademaps, shademaprows, FULLBRIGHTROW);
    for (int32_t x = 0; x < SCENEWIDTH; x++)
    {
        const slabpost_t &post = slabposts[x];
        // Empty columns hold -1, and a height of 4 is a single row. The test also keeps
        // DrawSlabPost from dividing by zero.
        if (post.height <= 4 || post.texheight <= 0)
        {
            continue;
        }
        const uint8_t *texels = menubuf;
        if (post.lump >= 0)
        {
            // The sides' texture is the page lump itself, header and all.
            if (W_LumpLength(post.lump) < post.offset + post.texheight)
            {
                continue;
            }
            texels = static_cast<const uint8_t *>(
                W_CacheLumpNum(post.lump, PU_CACHE, ShapeEndianConverter, 1));
        }
        DrawSlabPost(x, post, texels);
    }
}

// The font must be switched before the title is measured, since the width is needed to centre it;
// the caller's font is put back afterwards.
void DrawSlabTitle()
{
    const font_t *saved = activefont;
    activefont = US_CacheFont("newfnt1", PU_CACHE);
    int32_t w, h;
    MeasurePropString(menutitle, &w, &h);
    DrawClippedPropText((SCENEWIDTH - w) / 2, 10 - titleoffset, menutitle);
    activefont = saved;
}

void ShowPage(int32_t index)
{
    menubuf = pages[index];
    UL_CopyString(menutitle, pagetitles[index]);
}

// Splits a local copy, so the caller's text stays unchanged and the print function must not keep
// its pointer. Empty lines are printed too: "a\n\nb" makes three calls. A text of 128 characters
// or more is not printed at all, not even in part.
void PrintLines(const char *text, void (*print)(const char *), bool complain)
{
    if (strlen(text) >= PRINTTEXTBYTES)
    {
        if (complain)
        {
            fprintf(stderr, "buffer overflow!\n");
        }
        return;
    }
    char buffer[PRINTTEXTBYTES];
    UL_CopyString(buffer, text);
    char *line = buffer;
    while (line != nullptr)
    {
        char *next = strchr(line, '\n');
        if (next != nullptr)
        {
            *next++ = 0;
        }
        print(line);
        line = next;
    }
}

// Measures with activefont, so the font must be set before any of the window print functions is
// called.
int32_t WindowLineWidth(const char *text)
{
    int32_t w, h;
    MeasurePropString(text, &w, &h);
    if (w > textwindoww)
    {
        FatalError("MenuBufCPrintLine() - String exceeds width");
    }
    return w;
}

int32_t LineHeight(const char *text)
{
    int32_t w, h;
    MeasurePropString(text, &w, &h);
    return h;
}
} // namespace

void OpenMenuBuf()
{
    if (menubufstarted)
    {
        return;
    }
    // Set before ClearMenuBuf below, which would otherwise stop with a fatal error.
    menubufstarted = 1;
    viewwidth = SCENEWIDTH;
    viewheight = SCENEHEIGHT;
    viewoffset = 0;
    viewleft = 0;
    viewtop = 0;
    viewcenterx = SCENEWIDTH / 2;
    viewcentery = SCENEHEIGHT / 2;
    viewcenteryfrac = viewcentery << 16;
    UL_CopyString(menutitle, pagetitles[0]);
    currentpage = 0;
    BuildSlab();
    pages[0] = static_cast<uint8_t *>(SafeMalloc(MENUBUFBYTES));
    pages[1] = static_cast<uint8_t *>(SafeMalloc(MENUBUFBYTES));
    menubuf = pages[0];
    alternateselected = 0;
    titleoffset = 0;
    // Only the first page gets the background here. The second holds whatever the allocation left
    // in it until the caller runs ClearMenuBuf after SetAlternateMenuBuf.
    ClearMenuBuf();
    backdropdrawn = 0;
}

void CloseMenuBuf()
{
    if (!menubufstarted)
    {
        return;
    }
    menubufstarted = 0;
    SafeFree(pages[0]);
    SafeFree(pages[1]);
    pages[0] = pages[1] = nullptr;
    menubuf = nullptr;
    alternateselected = 0;
    // OpenMenuBuf overwrote the view size and centre, so they are set up again from viewsize,
    // except while a game is being restored.
    if (!restoringgame)
    {
        SetViewSize(ClampViewSize(viewsize));
    }
}

void ClearMenuBuf()
{
    CheckStarted("ClearMenuBuf");
    memcpy(menubuf, PlanePixels(), MENUBUFBYTES);
}

// The hidden page is not cleared and still holds its earlier drawing. A second call before
// FlipMenuBuf would return to the page on screen.
void SetAlternateMenuBuf()
{
    CheckStarted("SetAlternateMenuBuf");
    currentpage ^= 1;
    alternateselected = 1;
    menubuf = pages[currentpage];
}

void SetMenuTitle(const char *text)
{
    CheckStarted("SetMenuTitle");
    UL_CopyString(pagetitles[currentpage], text);
    if (!alternateselected)
    {
        // The title stands on the backdrop, which a refresh draws only once: drawn again, it
        // takes the old title away.
        if (strcmp(menutitle, text) != 0)
        {
            backdropdrawn = 0;
        }
        UL_CopyString(menutitle, text);
    }
}

void FlipMenuBuf()
{
    CheckStarted("FlipMenuBuf");
    if (!alternateselected)
    {
        FatalError("FlipMenuBuf called without SetAlternateMenuBuf beforehand");
    }
    // Cleared before the refresh below, since RefreshMenuBuf returns at once while it is set.
    alternateselected = 0;
    if (menuflipspeed <= 5)
    {
        ShowPage(currentpage);
        RefreshMenuBuf(0);
    }
    else
    {
        // The length of the turn in tics. With menuflipspeed 37 it is 32: the angle grows by 8192
        // and the title by 480 per tic, so after 16 tics the slab is edge-on at 0x20000 and the
        // title is 7680 >> 8 = 30 rows up.
        int32_t d = menuflipspeed - 5;
        ShowPage(currentpage ^ 1);
        int32_t anglestep = 0x40000 / d;
        int32_t titlestep = 0x3C00 / d;
        int32_t angle = 0;
        int32_t titlevalue = 0;
        bool turned = false;
        titleoffset = 0;
        for (int32_t tics = 0; tics < d;)
        {
            PositionMenuBuf(angle >> 8, MENUBUFDISTANCE, 1);
            // Steps follow the time elapsed, so slow frames turn the slab further instead of
            // making the flip last longer.
            tics += elapsedtics;
            angle += anglestep * elapsedtics;
            titlevalue += titlestep * elapsedtics;
            titleoffset = titlevalue >> 8;
            if (!turned && angle >= 0x20000)
            {
                // Edge-on: the new page turns in from here.
                CP_PlayMenuSound(SND_MENUFLIP);
                // Jumps over the half turn in which the slab would be seen from behind with its
                // page mirrored. The title step changes sign with it, so the new title slides back
                // down.
                angle = 0x60000;
                titlestep = -titlestep;
                ShowPage(currentpage);
                turned = true;
            }
        }
        // The angle step rounds down and is 0 when d is above 0x40000; the loop then ends without
        // reaching the edge, and the new page still has to be shown.
        if (!turned)
        {
            ShowPage(currentpage);
        }
    }
    titleoffset = 0;
    backdropdrawn = 0;
}

void PositionMenuBuf(int32_t angle, int32_t distance, int32_t redraw)
{
    CheckStarted("PositionMenuBuf");
    WaitForTics();
    // The menu page is a 2-D screen, over play as well.
    VL_SetScreenMode(SCREEN_LAYOUT);
    // Every column starts at -1, below any projected height, so nothing of the previous frame can
    // win a column.
    for (slabpost_t &post : slabposts)
    {
        post.height = -1;
    }
    if (redraw == 1 || !backdropdrawn)
    {
        DrawScreenLump(W_GetNumForName("vxllogo"));
    }
    // Places the viewer on a circle around the slab, and viewangle, half a turn on, looks back at
    // its centre. The centre therefore stays at the given distance whatever the angle, and the
    // mask wraps angles past a full turn.
    int32_t vx = FixedProductShift(distance, costable[angle & FINEANGLEMASK], 16);
    int32_t vy = FixedProductShift(-distance, sintable[angle & FINEANGLEMASK], 16);
    int32_t viewangle = (angle + FINEANGLES / 2) & FINEANGLEMASK;
    ProjectSlab(vx, vy, viewangle);
    DrawSlabFaces();
    DrawSlabPosts();
    DrawSlabTitle();
    PresentFrame();
    if (!backdropdrawn)
    {
        VL_ShowDisplayPage();
        backdropdrawn = 1;
    }
}

void RefreshMenuBuf(int32_t tics)
{
    CheckStarted("RefreshMenuBuf");
    if (alternateselected)
    {
        return;
    }
    // Shows one frame even for 0 tics. With 10 tics and 3 elapsed per frame it draws at 0, 3, 6
    // and 9, four frames.
    for (int32_t sum = 0; sum <= tics; sum += elapsedtics)
    {
        PositionMenuBuf(0, MENUBUFDISTANCE, 0);
    }
}

// The pixels are column by column like the page, without holes. The checks also keep the picture
// off the page's last column and last row.
void DrawMenuBufPicture(int32_t x, int32_t y, const uint8_t *pixels, int32_t width, int32_t height)
{
    CheckStarted("DrawMenuBufPictoure");
    if (x < 0 || width < 0 || x + width >= MENUBUFWIDTH)
    {
        OutOfRange("DrawMenuBufPicture", "x");
    }
    if (y < 0 || height < 0 || y + height > MENUBUFHEIGHT - 1)
    {
        OutOfRange("DrawMenuBufPicture", "y");
    }
    for (int32_t c = 0; c < width; c++)
    {
        memcpy(PagePixel(x + c, y), pixels + c * height, height);
    }
}

void DrawMenuBufItem(int32_t x, int32_t y, int32_t lump)
{
    CheckStarted("DrawMenuBufItem");
    DrawShapeOnPage("DrawMenuBufItem", x, y, lump, SHAPE_PLAIN, nullptr, 0);
}

void DrawIMenuBufItem(int32_t x, int32_t y, int32_t lump, int32_t colour)
{
    CheckStarted("DrawIMenuBufItem");
    if (colour < 0 || colour > 255)
    {
        FatalError("Intensity Color out of range\n");
    }
    DrawShapeOnPage("DrawIMenuBufItem", x, y, lump, SHAPE_INTENSITY, nullptr, colour);
}

void DrawColoredMenuBufItem(int32_t x, int32_t y, int32_t lump, int32_t colour)
{
    CheckStarted("DrawColoredMenuBufItem");
    // A colour outside the table, or one without a map, draws the shape through identityshade.
    const uint8_t *map = identityshade;
    if (colour >= 0 && colour < NUMPLAYERCOLORMAPS && playercolormaps[colour] != nullptr)
    {
        map = ShadeRowOf(playercolormaps[colour], playercolormaprows[colour], FULLBRIGHTROW);
    }
    DrawShapeOnPage("DrawColoredMenuBufItem", x, y, lump, SHAPE_REMAPPED, map, 0);
}

void DrawTMenuBufItem(int32_t x, int32_t y, int32_t lump)
{
    CheckStarted("DrawTMenuBufItem");
    DrawShapeOnPage("DrawTMenuBufItem", x, y, lump, SHAPE_TRANSLUCENT, nullptr, 0);
}

namespace
{
// The picture's width counts groups of four pixels, hence the factor 4 in the check.
const planarpic_t *CheckedPlanarPic(const char *what, int32_t x, int32_t y, int32_t lump)
{
    const planarpic_t *picture = CachePlanarPicNum(lump, PU_CACHE);
    if (x < 0 || x + 4 * picture->width >= MENUBUFWIDTH)
    {
        OutOfRange(what, "x");
    }
    if (y < 0 || y + picture->height > MENUBUFHEIGHT - 1)
    {
        OutOfRange(what, "y");
    }
    return picture;
}
} // namespace

void DrawMenuBufPic(int32_t x, int32_t y, int32_t lump)
{
    CheckStarted("DrawMenuBufPic");
    const planarpic_t *picture = CheckedPlanarPic("DrawMenuBufPic", x, y, lump);
    const uint8_t *data = PlanarPicPixels(picture);
    int32_t w = picture->width, h = picture->height;
    // The data holds four planes one after another, each row by row with every fourth column. With
    // w = 2, plane 1 fills columns x + 1 and x + 5.
    for (int32_t plane = 0; plane < 4; plane++)
    {
        for (int32_t r = 0; r < h; r++)
        {
            for (int32_t k = 0; k < w; k++)
            {
                *PagePixel(x + 4 * k + plane, y + r) = *data++;
            }
        }
    }
}

// Uses only the picture's size: its whole rectangle is darkened and its pixels are not read.
void DrawTMenuBufPic(int32_t x, int32_t y, int32_t lump)
{
    CheckStarted("DrawTMenuBufPic");
    const planarpic_t *picture = CheckedPlanarPic("DrawTMenuBufPic", x, y, lump);
    ShadeRect(x, y, 4 * picture->width, picture->height, MENUSHADEDARK);
}

// Copies the same area back from the plane lump, which removes text or shading without redrawing
// the rest of the page.
void EraseMenuBufRegion(int32_t x, int32_t y, int32_t width, int32_t height)
{
    CheckStarted("EraseMenuBufRegion");
    if (!SpanInside(x, width, MENUBUFWIDTH - 1))
    {
        OutOfRange("EraseMenuBufRegion", "x");
    }
    if (!SpanInside(y, height, MENUBUFHEIGHT - 1))
    {
        OutOfRange("EraseMenuBufRegion", "y");
    }
    const uint8_t *plane = PlanePixels();
    for (int32_t c = 0; c < width; c++)
    {
        int32_t at = (x + c) * MENUBUFHEIGHT + y;
        memcpy(menubuf + at, plane + at, height);
    }
}

void DrawTMenuBar(int32_t x, int32_t y, int32_t width, int32_t height)
{
    CheckStarted("DrawTMenuBufBox");
    if (!SpanInside(x, width, MENUBUFWIDTH - 1))
    {
        OutOfRange("DrawTMenuBar ", "x");
    }
    if (!SpanInside(y, height, MENUBUFHEIGHT - 1))
    {
        OutOfRange("DrawTMenuBar ", "y");
    }
    ShadeRect(x, y, width, height, MENUSHADEDARK);
}

void DrawTMenuBufHorizontal(int32_t x, int32_t y, int32_t length, int32_t bright)
{
    CheckStarted("DrawTMenuBufHorizontal");
    if (!SpanInside(x, length, MENUBUFWIDTH - 1))
    {
        OutOfRange("DrawTMenuBufBox", "x");
    }
    if (y < 0 || y >= MENUBUFHEIGHT)
    {
        OutOfRange("DrawTMenuBufBox", "y");
    }
    // Only the low byte of bright counts, so 256 selects the dark row.
    const uint8_t *shade = ShadeRow((bright & 0xFF) != 0 ? MENUSHADEBRIGHT : MENUSHADEDARK);
    if (shade == nullptr)
    {
        return;
    }
    for (int32_t c = 0; c < length; c++)
    {
        uint8_t *p = PagePixel(x + c, y);
        *p = shade[*p];
    }
}

void DrawTMenuBufVertical(int32_t x, int32_t y, int32_t length, int32_t bright)
{
    CheckStarted("DrawTMenuBufVertical");
    if (x < 0 || x >= MENUBUFWIDTH)
    {
        OutOfRange("DrawTMenuBufBox", "x");
    }
    if (!SpanInside(y, length, MENUBUFHEIGHT - 1))
    {
        OutOfRange("DrawTMenuBufBox", "y");
    }
    ShadeRect(x, y, 1, length, (bright & 0xFF) != 0 ? MENUSHADEBRIGHT : MENUSHADEDARK);
}

void DrawMenuBufPropString(int32_t x, int32_t y, const char *text)
{
    CheckStarted("DrawMenuBufPropString");
    printcursorx = x;
    DrawGlyphsOnPage(text, y, GLYPH_PLAIN);
}

void DrawMenuBufIntensityString(int32_t x, int32_t y, const char *text, int32_t colour)
{
    CheckStarted("DrawMenuBufPropString");
    if (colour < 0 || colour > 255)
    {
        FatalError("Intensity Color out of range\n");
    }
    printcursorx = x;
    printcursory = y;
    const intensityfont_t *font = activeintensityfont;
    if (font == nullptr)
    {
        return;
    }
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; c++)
    {
        if (*c == '\t')
        {
            // Tab stops lie every 20 pixels from the start of the string, not of the page. From x
            // = 30, a pen at 47 goes to 50, and one already at 50 goes to 70.
            printcursorx = x + ((printcursorx - x) / TEXTTABWIDTH + 1) * TEXTTABWIDTH;
            continue;
        }
        int32_t width;
        const uint8_t *pixels;
        if (!IntensityGlyph(font, *c, &width, &pixels))
        {
            continue;
        }
        for (int32_t k = 0; k < width; k++, printcursorx++, pixels += font->height)
        {
            for (int32_t r = 0; r < font->height; r++)
            {
                if (pixels[r] != INTENSITYTRANSPARENT && OnPage(printcursorx, y + r))
                {
                    *PagePixel(printcursorx, y + r) = MenuColour(pixels[r], colour);
                }
            }
        }
    }
}

void DrawTMenuBufPropString(int32_t x, int32_t y, const char *text)
{
    CheckStarted("DrawTMenuBufPropString");
    printcursorx = x;
    DrawGlyphsOnPage(text, y, GLYPH_TRANSLUCENT);
}

void MenuBufCPrintLine(const char *text)
{
    int32_t w = WindowLineWidth(text);
    DrawMenuBufPropString(textwindowx + (textwindoww - w) / 2, printcursory, text);
    printcursory += LineHeight(text);
}

void MenuBufLeftLine(const char *text)
{
    // Called only for its check, which stops the program when the line is wider than the window.
    WindowLineWidth(text);
    DrawMenuBufPropString(textwindowx, printcursory, text);
    printcursory += LineHeight(text);
}

void MenuBufShadeLine(const char *text, int32_t shaderow)
{
    WindowLineWidth(text);
    menutextshade = shaderow;
    DrawTMenuBufPropString(textwindowx, printcursory, text);
    printcursory += LineHeight(text);
}

// Reports an overlong text on stderr, where MenuBufLeftText drops it silently.
void MenuBufCPrintText(const char *text)
{
    PrintLines(text, MenuBufCPrintLine, true);
}

void MenuBufLeftText(const char *text)
{
    PrintLines(text, MenuBufLeftLine, false);
}
