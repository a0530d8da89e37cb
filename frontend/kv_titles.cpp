/*
 * Draws full-screen effects on the current page: two title sequences, the zoom into a level's
 * view, a rotation steered with the mouse, and the screen saver. The rotations share one heap copy
 * of the screen: a save function fills it, DrawRotatedScreen samples it for each frame, and
 * FreeRotationScreen releases it. A save while a copy is active keeps the old picture, so an
 * effect must free its copy before another can take a new one. Most movement is scaled by
 * elapsedtics, so a slow frame moves the picture further instead of making the effect longer.
 */
#include "frontend/kv_titles.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "core/kv_angle.h"
#include "core/kv_clock.h"
#include "core/kv_draw.h"
#include "core/kv_drawn.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_rand.h"
#include "core/kv_screen.h"
#include "core/kv_sqrt.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "play/kv_cmd.h"
#include "play/kv_sound.h"
#include "view/kv_frame.h"
#include "view/kv_hud.h"
#include "view/kv_scale.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"

// Owned by the save functions and FreeRotationScreen, and null while no copy is held. It has one
// of two formats, told apart by rotationwhole: the padded 512 by 256 layout copy or a packed copy
// of the whole screen.
uint8_t *rotationscreen = nullptr;
uint8_t rotationscreenactive = 0;
int32_t rotationlastangle, rotationlastscale;
screensaver_t *screensaver = nullptr;
uint8_t screensaveractive = 0;

namespace
{

void WaitTics(int32_t n)
{
    for (int32_t i = 0; i < n; i++)
    {
        WaitForTics();
    }
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

int32_t Magnitude(int32_t v)
{
    return v < 0 ? -v : v;
}

// Bounces add nudges to the screen saver's speed again and again; this keeps it within 8 layout
// pixels per tic either way.
int32_t CapSpeed(int32_t v)
{
    return v > 8 ? 8 : (v < -8 ? -8 : v);
}

bool TitleKey()
{
    IN_PumpEvents();
    return lastkeycode != 0 || IN_ReadMouseButtons() != 0;
}

// At least 1, so a loop that counts with it ends even when elapsedtics stays 0.
int32_t TitleTics()
{
    return elapsedtics > 0 ? elapsedtics : 1;
}
} // namespace

bool SongPlaying()
{
    return musicstarted && sounddriver != nullptr && sounddriver->MusicIsPlaying();
}

// The time cap is tested first and the key last, so a maxtics of 0 or less returns without reading
// input.
void WaitForSongOrKey(int32_t maxtics)
{
    for (int32_t passed = 0; passed < maxtics && SongPlaying() && !TitleKey();)
    {
        WaitForTics();
        passed += TitleTics();
    }
}

void PublisherTitle()
{
    WaitTics(2);
    IN_ResetKeyStates();
    viewwidth = LAYOUTWIDTH;
    viewheight = LAYOUTHEIGHT;
    uint8_t palette[PALETTEBYTES];
    ReadPaletteLump("PublisherTitle", "vl_pal", palette);
    VL_PaletteTo6Bit(palette);
    if (shademaps != nullptr)
    {
        currentshade = ShadeRowOf(shademaps, shademaprows, 16);
    }
    VL_FadeThroughBlack(palette, 35);

    VL_SetScreenMode(SCREEN_LAYOUT);
    // The same 255 that SaveScreenForRotation(1) puts in the copy's margin, so the title's
    // surroundings and the margin are one colour.
    VL_ClearBuffer(drawpagestart, 255);
    DrawNormalSprite(0, 0, W_GetNumForName("vl_titl"));
    // Taken now because the loop draws the world picture over this page; from here on the title
    // exists only in the copy.
    SaveScreenForRotation(1);
    MU_StartSongOfType(SONG_PUBLISHER);
    WaitForTics();

    const int32_t world = W_GetNumForName("vl_wrld");
    int32_t timer = PUBLISHERTITLETICS;
    // All 16.16; the scale starts at the bottom of the signed range and wraps past it on purpose,
    // so it runs in unsigned 32 bits and is read as signed.
    uint32_t phase = 0;
    uint32_t y = 0;
    uint32_t angle = 0;
    uint32_t scale = 0x80000000u;
    // The rates are chosen for 123 tics. By then y has reached 99 (53281 * 123 >> 16) and the
    // scale is 2048, full size: 2^31 - 123 * 16367503 = 134280779, and that >> 16 is 2048.
    constexpr uint32_t phaserate = 486458;
    constexpr uint32_t yrate = 53281;
    constexpr uint32_t anglerate = 2182402;
    constexpr uint32_t scalerate = static_cast<uint32_t>(-16367503);
    int32_t x = 100;
    while (timer >= 0)
    {
        // Repaints the background each frame, since the turned title of the frame before still
        // covers part of it.
        DrawScreenLump(world);
        x = 100 + FixedMulRound(180, sintable[(phase >> 16) & FINEANGLEMASK]);
        DrawRotatedScreen(x, static_cast<int32_t>(y >> 16), drawpagestart,
                          static_cast<int32_t>(angle >> 16) & FINEANGLEMASK, TitleScale(scale), 1);
        PresentFrame();
        if (TitleKey())
        {
            FreeRotationScreen();
            return;
        }
        WaitForTics();
        // Read once, so that position, angle, scale and timer all advance by the same number of
        // tics.
        const uint32_t e = static_cast<uint32_t>(TitleTics());
        phase += phaserate * e;
        y += yrate * e;
        angle += anglerate * e;
        scale += scalerate * e;
        timer -= static_cast<int32_t>(e);
    }
    WaitTics(2);
    DrawScreenLump(world);
    // Angle 0 and scale 2048 set the title upright at full size, even if a long last frame carried
    // the sums past their ends.
    DrawRotatedScreen(x, static_cast<int32_t>(y >> 16), drawpagestart, 0, 2048, 1);
    PresentFrame();
    WaitForSongOrKey(MAXTITLEWAITTICS);
    FreeRotationScreen();
}

int32_t TitleScale(uint32_t scale)
{
    // The shift keeps the sign: the start value 0x80000000 gives -32768, and one tic later the
    // wrapped value 2131116145 gives 32518.
    return static_cast<int32_t>(scale) >> 16;
}

void HeadTitle()
{
    WaitTics(2);
    IN_ResetKeyStates();
    MU_StartSongOfType(SONG_HEADTITLE);
    viewwidth = LAYOUTWIDTH;
    viewheight = LAYOUTHEIGHT;
    // The fade out shows the screen as it was drawn; the head is drawn on a 2-D screen.
    if (basepalette != nullptr)
    {
        VL_FadeThroughBlack(basepalette, 35);
    }
    VL_SetScreenMode(SCREEN_LAYOUT);
    const int32_t head = W_GetNumForName(HEADTITLESHAPE);
    frametic = ReadGameClock();
    PresentFrame();
    bool key = false;
    // Grows the head by 4 per tic from 1 to 197, about 50 frames at one tic each.
    for (int32_t b = 1; b < 200 && !key; b += 4 * TitleTics())
    {
        DrawScaledScreenShape(160, 100, head, b, false);
        PresentFrame();
        WaitForTics();
        key = TitleKey();
    }
    SD_PlayFlat(SND_LOADINGLIGHT);
    frametic = ReadGameClock();
    // Cleared so that a key which ended the growth still lets at least one frame of the circle be
    // drawn.
    key = false;
    // Carries the head round (160, 100) at a radius of 60, 32 angle steps per tic, so 128 frames
    // at one tic each. The angle is masked before it indexes the tables.
    for (int32_t t = 0; t < 4096 && !key; t += 32 * TitleTics())
    {
        const int32_t a = t & FINEANGLEMASK;
        DrawScaledScreenShape(160 + FixedMulRound(60, costable[a]),
                              100 + FixedMulRound(60, sintable[a]), head, 200, false);
        // One page: what was shown is already what the next frame draws over.
        PresentFrame();
        WaitForTics();
        key = TitleKey();
    }
    SD_PlayFlat(SND_LOADINGLIGHT);
    PresentFrame();
}

namespace
{
// The screen-wide effects of the larger builds copy the whole screen, pixel for pixel, and turn
// it about the screen's centre; the layout's points are scaled to the screen. In the 320 by 200
// build the layout copy is the whole screen already.
constexpr bool LARGERSCREEN = SCREENWIDTH != LAYOUTWIDTH || SCREENHEIGHT != LAYOUTHEIGHT;
// Must match the copy held in rotationscreen: DrawRotatedScreen picks its row width, its sampler
// and the screen mode by it.
bool rotationwhole = false;

int32_t ScreenX(int32_t layoutx)
{
    // Multiplies before dividing, so only the final fraction is lost: on a screen 640 wide, layout
    // x 100 becomes 200.
    return layoutx * SCREENWIDTH / LAYOUTWIDTH;
}

int32_t ScreenY(int32_t layouty)
{
    return layouty * SCREENHEIGHT / LAYOUTHEIGHT;
}

void SaveWholeScreenForRotation()
{
    if (!LARGERSCREEN)
    {
        SaveScreenForRotation(0);
        return;
    }
    if (rotationscreenactive)
    {
        return;
    }
    rotationscreen = static_cast<uint8_t *>(SafeMalloc(SCREENBYTES));
    rotationscreenactive = 1;
    rotationwhole = true;
    for (int32_t row = 0; row < SCREENHEIGHT; row++)
    {
        // The copy is packed at SCREENWIDTH per row while the page's rows lie rowbytes apart, so
        // it can't be one single memcpy.
        memcpy(rotationscreen + row * SCREENWIDTH, drawpagestart + row * rowbytes, SCREENWIDTH);
    }
}

// The copy's own pixels where the turned screen lands on it, colour 0 everywhere else.
void DrawRotatedWholeScreen(int32_t x, int32_t y, uint8_t *dest, int64_t c, int64_t d)
{
    const int64_t sx = ScreenX(x);
    const int64_t sy = ScreenY(y);
    // Works backwards from screen to copy: this is the 16.16 copy position under the screen's top
    // left pixel, found by turning the offset from (sx, sy) and adding the copy's centre. A pixel
    // to the right adds (c, d) and a row down adds (-d, c), so the pixel at (sx, sy) shows the
    // centre.
    int64_t column = -sx * c + sy * d + (static_cast<int64_t>(SCREENWIDTH / 2) << 16);
    int64_t row = -sx * d - sy * c + (static_cast<int64_t>(SCREENHEIGHT / 2) << 16);
    for (int32_t r = 0; r < SCREENHEIGHT; r++)
    {
        uint8_t *line = dest + r * rowbytes;
        int64_t u = column;
        int64_t v = row;
        for (int32_t p = 0; p < SCREENWIDTH; p++, u += c, v += d)
        {
            // The shift rounds down, so a position just left of column 0 becomes -1 and is drawn
            // as colour 0 instead of repeating the edge.
            const int64_t cu = u >> 16;
            const int64_t cv = v >> 16;
            line[p] = cu >= 0 && cu < SCREENWIDTH && cv >= 0 && cv < SCREENHEIGHT
                          ? rotationscreen[cv * SCREENWIDTH + cu]
                          : 0;
        }
        row += c;
        column -= d;
    }
}
} // namespace

void SaveScreenForRotation(int32_t masked)
{
    // The first save wins: a second call keeps the picture already held and neither leaks nor
    // replaces it.
    if (rotationscreenactive)
    {
        return;
    }
    rotationwhole = false;
    rotationscreen = static_cast<uint8_t *>(SafeMalloc(ROTATIONCOPYWIDTH * ROTATIONCOPYHEIGHT));
    rotationscreenactive = 1;
    memset(rotationscreen, masked ? 255 : 0, ROTATIONCOPYWIDTH * ROTATIONCOPYHEIGHT);
    for (int32_t row = 0; row < LAYOUTHEIGHT; row++)
    {
        // The offsets put the layout's centre (160, 100) at (259, 128) in the copy, the point
        // DrawRotatedScreen turns about. Changing them means changing the constants there.
        memcpy(rotationscreen + (row + 28) * ROTATIONCOPYWIDTH + 99, drawpagestart + row * rowbytes,
               LAYOUTWIDTH);
    }
}

void FreeRotationScreen()
{
    // Does nothing when no copy is held, so it may be called twice. The pointer must become null,
    // because DrawRotatedScreen tests it to decide whether there is anything to draw.
    if (rotationscreenactive)
    {
        SafeFree(rotationscreen);
        rotationscreen = nullptr;
        rotationscreenactive = 0;
        rotationwhole = false;
    }
}

void DrawRotatedScreen(int32_t x, int32_t y, uint8_t *dest, int32_t angle, int32_t scale,
                       int32_t masked)
{
    if (rotationscreen == nullptr)
    {
        return;
    }
    // Keeps the table index in range; a negative angle wraps to its equal turn.
    angle &= FINEANGLEMASK;
    rotationlastangle = angle;
    rotationlastscale = scale;
    // The turned copy is what the page now holds: a whole screen, or the layout's corner.
    VL_SetScreenMode(rotationwhole ? SCREEN_WHOLE : SCREEN_LAYOUT);
    // 64 bits: a scale of 32767 times a sine of 65536 passes 2^31.
    const int32_t c = static_cast<int32_t>((static_cast<int64_t>(scale) * costable[angle]) >> 11);
    // Steps through the copy per screen pixel, in 16.16. Scale 2048 at angle 0 gives c = 2048 *
    // 65536 >> 11 = 65536, one copy pixel per screen pixel; scale 4096 gives two, so a larger
    // scale draws a smaller picture.
    const int32_t d = static_cast<int32_t>((static_cast<int64_t>(scale) * sintable[angle]) >> 11);
    if (rotationwhole)
    {
        DrawRotatedWholeScreen(x, y, dest, c, d);
        return;
    }
    // With x 160, y 100, full size and angle 0 this starts at column 259 - 160 = 99 and row 128 -
    // 100 = 28, the first saved pixel.
    int32_t column = -x * c + y * d + (259 << 16);
    int32_t row = -x * d - y * c + (128 << 16);
    for (int32_t r = 0; r < LAYOUTHEIGHT; r++)
    {
        // The row drawers take their start and step through these globals, so they are set afresh
        // for each row.
        rotx = static_cast<uint32_t>(column);
        roty = static_cast<uint32_t>(row);
        rotxstep = static_cast<uint32_t>(c);
        rotystep = static_cast<uint32_t>(d);
        uint8_t *line = dest + r * rowbytes;
        if (masked)
        {
            DrawRotatedRowMasked(LAYOUTWIDTH, line, rotationscreen);
        }
        else
        {
            DrawRotatedRow(LAYOUTWIDTH, line, rotationscreen);
        }
        row += c;
        column -= d;
    }
}

// Needs a saved copy, since without one DrawRotatedScreen draws nothing, and leaves that copy for
// the caller to free.
void RotateScreenEffect(int32_t a1, int32_t a2, int32_t s1, int32_t s2, int32_t n)
{
    if (n < 1)
    {
        n = 1;
    }
    // 16.16 angle steps per tic: from 0 to 1024 over 32 tics is 32 << 16. The scale below carries
    // 6 fraction bits instead. The division is why n is raised to at least 1.
    const int32_t anglerate =
        static_cast<int32_t>(static_cast<uint32_t>(static_cast<int16_t>(a2 - a1)) << 16) / n;
    const int32_t scalerate = ((s2 - s1) << 6) / n;
    WaitTics(2);
    int32_t scale = s1 << 6;
    uint32_t angle = static_cast<uint32_t>(a1) << 16;
    int32_t passed = 0;
    while (passed < n)
    {
        DrawRotatedScreen(160, 100, drawpagestart, static_cast<int32_t>(angle >> 16) & 2047,
                          scale >> 6, 0);
        PresentFrame();
        // Taken before the wait, so the picture moves by the previous frame's tics while passed
        // counts the new ones. The sums need not land on a2 and s2, which is why the end is drawn
        // separately.
        const int32_t e = elapsedtics;
        WaitForTics();
        passed += elapsedtics > 0 ? elapsedtics : 1;
        scale += scalerate * e;
        angle += static_cast<uint32_t>(anglerate * e);
    }
    // The last picture is the exact end, however the frames fell.
    DrawRotatedScreen(160, 100, drawpagestart, a2 & 2047, s2, 0);
    PresentFrame();
    DrawRotatedScreen(160, 100, drawpagestart, a2 & 2047, s2, 0);
    PresentFrame();
    DrawRotatedScreen(160, 100, drawpagestart, a2 & 2047, s2, 0);
    WaitTics(2);
}

void RotateZoomEffect(int32_t a1, int32_t a2, int32_t s1, int32_t s2, int32_t n)
{
    SaveWholeScreenForRotation();
    RotateScreenEffect(a1, a2, s1, s2, n);
    FreeRotationScreen();
}

void DrawZoomedScreen(int32_t left, int32_t top, int32_t step, const uint8_t *copy)
{
    // A step of 0 would divide by zero below, and a negative one would read before the copy.
    if (step < 1)
    {
        step = 1;
    }
    VL_SetScreenMode(SCREEN_LAYOUT);
    // The shrunken size, cut to the room left below top: step 0x20000 gives 100 rows and 160
    // columns.
    const int32_t rows = Clamp((LAYOUTHEIGHT << 16) / step, 0, LAYOUTHEIGHT - top);
    const int32_t columns = Clamp((LAYOUTWIDTH << 16) / step, 0, LAYOUTWIDTH - left);
    int32_t rowpos = 0;
    for (int32_t r = 0; r < rows; r++, rowpos += step)
    {
        uint8_t *line = drawpagestart + (top + r) * rowbytes + left;
        const uint8_t *source = copy + (rowpos >> 16) * LAYOUTWIDTH;
        int32_t colpos = 0;
        for (int32_t c = 0; c < columns; c++, colpos += step)
        {
            line[c] = source[colpos >> 16];
        }
    }
}

namespace
{
// The zoom-in over the whole screen: (left, top) in the layout, scaled; step as the layout's.
void DrawZoomedWholeScreen(int32_t left, int32_t top, int32_t step, const uint8_t *copy)
{
    if (step < 1)
    {
        step = 1;
    }
    VL_SetScreenMode(SCREEN_WHOLE);
    const int32_t sx = ScreenX(left);
    const int32_t sy = ScreenY(top);
    const int32_t rows =
        Clamp(static_cast<int32_t>((static_cast<int64_t>(SCREENHEIGHT) << 16) / step), 0,
              SCREENHEIGHT - sy);
    const int32_t columns =
        Clamp(static_cast<int32_t>((static_cast<int64_t>(SCREENWIDTH) << 16) / step), 0,
              SCREENWIDTH - sx);
    // What the shrunken picture does not cover is cleared, not left from the frame before.
    for (int32_t r = 0; r < SCREENHEIGHT; r++)
    {
        uint8_t *line = drawpagestart + r * rowbytes;
        if (r < sy || r >= sy + rows)
        {
            memset(line, 0, SCREENWIDTH);
            continue;
        }
        // Clears both sides of the picture; sx and columns are bounded above so that the two
        // margins and the picture add up to SCREENWIDTH.
        memset(line, 0, sx);
        memset(line + sx + columns, 0, SCREENWIDTH - sx - columns);
        const uint8_t *source = copy + ((static_cast<int64_t>(r - sy) * step) >> 16) * SCREENWIDTH;
        int64_t colpos = 0;
        for (int32_t c = 0; c < columns; c++, colpos += step)
        {
            line[sx + c] = source[colpos >> 16];
        }
    }
}
} // namespace

void ZoomInView()
{
    // The zoom's time is no world time: the frame loop starts the clock again after it.
    StopControlClock();
    levelfirstframe = 0;
    // The larger builds zoom the whole screen, the 320 by 200 build its layout (the same).
    const int32_t width = LARGERSCREEN ? SCREENWIDTH : LAYOUTWIDTH;
    const int32_t height = LARGERSCREEN ? SCREENHEIGHT : LAYOUTHEIGHT;
    auto draw = LARGERSCREEN ? DrawZoomedWholeScreen : DrawZoomedScreen;
    uint8_t *copy = static_cast<uint8_t *>(SafeMalloc(width * height));
    // The view the zoom grows is drawn, not shown: the zoom's first step is the first frame seen.
    DrawPlayScreen(0);
    DrawFrameOnPage();
    // Row by row: at the larger sizes the page's rows may be longer than the picture's.
    for (int32_t row = 0; row < height; row++)
    {
        memcpy(copy + row * width, drawpagestart + row * rowbytes, width);
    }
    VL_ShowDisplayPage();
    WaitForTics();
    // The step has 24 fraction bits and is shifted to 16.16 for drawing: 2 << 24 becomes 0x20000,
    // half size. Over 35 tics it loses 35 * 479349 = 16777215, which brings it to full size, while
    // top and left run from 48 and 36 down to 0.
    int32_t step = 2 << 24;
    int32_t top = 48 << 16;
    int32_t left = 36 << 16;
    int32_t passed = 0;
    while (passed < 35)
    {
        WaitForTics();
        passed += elapsedtics > 0 ? elapsedtics : 1;
        draw(left >> 16, top >> 16, step >> 8, copy);
        PresentFrame();
        const int32_t e = elapsedtics;
        // Each value stops at its end, so a long frame can't push the picture off the page or
        // enlarge it past full size.
        top = top - e * 89877 > 0 ? top - e * 89877 : 0;
        left = left - e * 67408 > 0 ? left - e * 67408 : 0;
        step -= e * 479349;
        step = step < (1 << 24) ? (1 << 24) : step;
    }
    // Full size at the corner, whatever the loop's last step was.
    draw(0, 0, 0x10000, copy);
    PresentFrame();
    VL_ShowDisplayPage();
    SafeFree(copy);
    WaitTics(2);
}

void FreeRotateView()
{
    int32_t angle = 0;
    int32_t scale = 2048;
    // Taken once; every frame is drawn from this copy, so repeated turns don't blur the picture.
    SaveWholeScreenForRotation();
    WaitTics(2);
    // The wait is capped so a run with no keyboard never stays here.
    for (int32_t passed = 0; !keystate[sc_Escape] && passed < 35 * 600;)
    {
        IN_DrainKeyQueue();
        DrawRotatedScreen(160, 100, drawpagestart, angle, scale, 0);
        PresentFrame();
        WaitForTics();
        passed += elapsedtics > 0 ? elapsedtics : 1;
        int32_t dx = 0;
        int32_t dy = 0;
        IN_TakeMouseMotion(&dx, &dy);
        const uint16_t buttons = IN_ReadMouseButtons();
        // Sideways mouse motion turns the picture, and the mask keeps the angle within one turn of
        // 2048.
        angle = (angle - dx) & 2047;
        // The first button lowers the scale and so enlarges the picture, the second shrinks it.
        // The change is 30 per frame, not per tic.
        if (buttons & 1)
        {
            if (scale > 0)
            {
                scale -= 30;
            }
        }
        else if (buttons & 2)
        {
            scale += 30;
        }
    }
    WaitTics(2);
    // Clears the press that ended the loop, so that the caller doesn't act on the same Escape.
    keystate[sc_Escape] = 0;
    FreeRotationScreen();
}

void SetScreenSaverPhase()
{
    screensaver_t *s = screensaver;
    if (s == nullptr)
    {
        return;
    }
    s->x = 160;
    s->y = 100;
    s->angle = 0;
    s->dangle = 58;
    // Phase 0 shrinks the picture in place: 175 per tic for 35 tics takes the scale from 2048 to
    // 8173, just short of the 8192 the next phase sets.
    if (s->phase == 0)
    {
        s->scale = 2048;
        s->dx = 0;
        s->dy = 0;
        s->dscale = 175;
        s->timer = 35;
        return;
    }
    s->scale = 8192;
    // Speeds of 0 to 7 from a random byte. The draws are separate statements so that their order
    // is fixed.
    const int32_t dx = LocalRandomByte();
    s->dx = dx >> 5;
    const int32_t dy = LocalRandomByte();
    s->dy = dy >> 5;
    s->dscale = 0;
    // -1 means no time limit, so the drifting phase lasts until StopScreenSaver.
    s->timer = -1;
}

void StartScreenSaver()
{
    if (screensaveractive)
    {
        return;
    }
    screensaveractive = 1;
    // The copy is held from here to StopScreenSaver, so a rotation started in between would draw
    // this picture and then free it.
    SaveWholeScreenForRotation();
    screensaver = static_cast<screensaver_t *>(SafeMalloc(sizeof(screensaver_t)));
    memset(screensaver, 0, sizeof(screensaver_t));
    screensaver->phase = 0;
    screensaver->waittimer = 70;
    screensaver->waitx = 120;
    screensaver->waity = 84;
    SetScreenSaverPhase();
}

void StepScreenSaver()
{
    screensaver_t *s = screensaver;
    if (!screensaveractive || s == nullptr)
    {
        return;
    }
    const int32_t e = elapsedtics;
    if (s->timer != -1)
    {
        s->timer -= e;
        if (s->timer < 0)
        {
            s->phase++;
            SetScreenSaverPhase();
        }
    }
    s->x += s->dx * e;
    s->y += s->dy * e;
    s->angle = (s->angle + s->dangle * e) & 2047;
    s->scale += s->dscale * e;
    // At scale 8192 the picture is 80 wide, so 40 and 280 are where its upright edge meets the
    // screen's. The speed is pointed inward by its size rather than just negated, so the picture
    // can't stick at the border, and the other axis gets a nudge of -2 to 1.
    if (s->x < 40 || s->x > 280)
    {
        s->dx = s->x < 40 ? Magnitude(s->dx) : -Magnitude(s->dx);
        s->x = s->x < 40 ? 40 : 280;
        const int32_t nudge = LocalRandomByte();
        s->dy += (nudge >> 6) - 2;
    }
    if (s->y < 40 || s->y > 160)
    {
        s->dy = s->y < 40 ? Magnitude(s->dy) : -Magnitude(s->dy);
        s->y = s->y < 40 ? 40 : 160;
        const int32_t nudge = LocalRandomByte();
        s->dx += (nudge >> 6) - 2;
    }
    s->dx = CapSpeed(s->dx);
    s->dy = CapSpeed(s->dy);
    DrawRotatedScreen(s->x, s->y, drawpagestart, s->angle, s->scale, 0);
    s->waittimer -= e;
    // Moves the picture drawn below to a new random place every 70 tics or so.
    if (s->waittimer < 1)
    {
        s->waittimer = 70;
        const int32_t wx = LocalRandomByte();
        s->waitx = wx % 240;
        const int32_t wy = LocalRandomByte();
        s->waity = wy % 168;
    }
    // Drawn after the turned copy, which repaints the page and would cover it.
    DrawPauseOrWaitPic(ScreenX(s->waitx), ScreenY(s->waity));
    PresentFrame();
}

void StopScreenSaver()
{
    if (!screensaveractive)
    {
        return;
    }
    screensaveractive = 0;
    FreeRotationScreen();
    SafeFree(screensaver);
    screensaver = nullptr;
}

// Kept for the game-state loop and the end sequences, which call it between their pictures.
void EndScreenEffects()
{
}
