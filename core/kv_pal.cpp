/*
 * Sends 6-bit palettes through a gamma ramp to the display, fades between colours and palettes,
 * and finds the palette entry nearest to a colour. A fade reads the shown colours into oldpalette,
 * builds each step in workpalette from that fixed start and shows it after a frame wait. The fades
 * are linked by palettefaded: a fade to a colour sets it and does nothing while it is set, and a
 * fade to a palette clears it.
 */
#include "core/kv_pal.h"

#include <cinttypes>
#include <cstring>

#include "core/kv_draw.h"
#include "core/kv_drawn.h"
#include "core/kv_sqrt.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"

uint8_t *basepalette = nullptr;
uint8_t palettefaded = 0;
int32_t basiccolourmap[16];
int32_t intensitycolour = 0;
playfadecalls_t playfadecalls = {nullptr, nullptr};

const uint8_t basiccolours[16][3] = {
    {0, 0, 0},     {0, 0, 171},     {0, 171, 0},    {0, 171, 171},   {171, 0, 0},   {171, 0, 171},
    {171, 87, 0},  {171, 171, 171}, {87, 87, 87},   {87, 87, 255},   {87, 255, 87}, {87, 255, 255},
    {255, 87, 87}, {255, 87, 255},  {255, 255, 87}, {255, 255, 255},
};

namespace
{
uint8_t oldpalette[PALETTEBYTES];
uint8_t workpalette[PALETTEBYTES];

// The setting comes from files and saved games; only the ramps that exist can be used.
const uint8_t *CurrentGammaRamp()
{
    // The clamp is written back to gammaindex, so its other readers see a usable value too: 9
    // becomes 7, whose ramp starts at byte 448.
    if (gammaindex < 0)
    {
        gammaindex = 0;
    }
    else if (gammaindex >= NUMGAMMARAMPS)
    {
        gammaindex = NUMGAMMARAMPS - 1;
    }
    return gammatable + gammaindex * 64;
}

int32_t ClampEntry(int32_t entry)
{
    return entry < 0 ? 0 : (entry > 255 ? 255 : entry);
}

// The work palette i steps of the way from the old palette toward the target.
void StepEntries(int32_t start, int32_t end, const uint8_t *target, int32_t i, int32_t steps)
{
    start = ClampEntry(start);
    end = ClampEntry(end);
    // An entry has three bytes and end is included: entries 16 to 31 are bytes 48 to 95. Bytes
    // outside the range keep the old palette the fade copied in.
    for (int32_t k = start * 3; k < end * 3 + 3; k++)
    {
        int32_t old = oldpalette[k];
        // Counting from the old palette and not from the last step keeps rounding from piling up.
        // From 10 to 40 in 8 steps, i = 3 gives 10 + 90 / 8 = 21.
        workpalette[k] = static_cast<uint8_t>(old + i * (target[k] - old) / steps);
    }
}
} // namespace

uint8_t gammatable[NUMGAMMARAMPS * 64];

namespace
{
// Identity ramps until the view tables load the real ones.
bool FillIdentityRamps()
{
    // The mask starts again at 0 for each ramp: byte 130 is component 2 of ramp 2 and holds 2.
    for (int32_t i = 0; i < NUMGAMMARAMPS * 64; i++)
    {
        gammatable[i] = static_cast<uint8_t>(i & 63);
    }
    return true;
}
// Exists only so that its initialiser runs the fill during start-up; the value itself is never
// read.
[[maybe_unused]] const bool gammaready = FillIdentityRamps();
} // namespace

void VL_SetGammaPalette(const uint8_t *palette)
{
    const uint8_t *ramp = CurrentGammaRamp();
    uint8_t colours[PALETTEBYTES];
    for (int32_t k = 0; k < PALETTEBYTES; k++)
    {
        // A larger component would index into the next ramp, or past the table on the last one.
        // With an identity ramp the brightest value, 63, goes out as 252.
        uint8_t component = palette[k] > 63 ? 63 : palette[k];
        colours[k] = static_cast<uint8_t>(ramp[component] * 4);
    }
    VL_SetHardwareColours(colours);
}

void VL_UsePalette(const uint8_t *palette)
{
    VL_SetGammaPalette(palette);
}

// Takes 6-bit components and bypasses the gamma ramp, unlike VL_SetGammaPalette.
void VL_SolidPalette(int32_t r, int32_t g, int32_t b)
{
    uint8_t colours[PALETTEBYTES];
    for (int32_t i = 0; i < 256; i++)
    {
        colours[i * 3] = static_cast<uint8_t>(r * 4);
        colours[i * 3 + 1] = static_cast<uint8_t>(g * 4);
        colours[i * 3 + 2] = static_cast<uint8_t>(b * 4);
    }
    VL_SetHardwareColours(colours);
}

// Undoes the setters' factor of 4 but not the gamma, so the result is the palette as shown, not as
// it was passed in.
void VL_ReadPalette6Bit(uint8_t *palette)
{
    VL_GetHardwareColours(palette);
    for (int32_t k = 0; k < PALETTEBYTES; k++)
    {
        palette[k] = static_cast<uint8_t>(palette[k] / 4);
    }
}

void VL_PaletteTo6Bit(uint8_t *palette)
{
    for (int32_t k = 0; k < PALETTEBYTES; k++)
    {
        palette[k] = static_cast<uint8_t>(palette[k] >> 2);
    }
}

void VL_FadeToColour(int32_t start, int32_t end, int32_t r, int32_t g, int32_t b, int32_t steps)
{
    // Applies even when the new colour differs from the one on screen: nothing is waited for or
    // changed.
    if (palettefaded)
    {
        return;
    }
    VL_DelayFrame();
    VL_ReadPalette6Bit(oldpalette);
    memcpy(workpalette, oldpalette, sizeof(workpalette));
    uint8_t target[PALETTEBYTES];
    for (int32_t i = 0; i < 256; i++)
    {
        target[i * 3] = static_cast<uint8_t>(r);
        target[i * 3 + 1] = static_cast<uint8_t>(g);
        target[i * 3 + 2] = static_cast<uint8_t>(b);
    }
    for (int32_t i = 0; i < steps; i++)
    {
        StepEntries(start, end, target, i, steps);
        VL_DelayFrame();
        VL_SetGammaPalette(workpalette);
    }
    // The loop ends one step short of the target, so this lands on it exactly. It also sets the
    // entries outside start to end, and with no steps it is the whole fade.
    VL_SolidPalette(r, g, b);
    palettefaded = 1;
}

// Runs whether or not the screen is faded. The last call shows the whole palette, including the
// entries outside start to end, and clearing the flag lets the next fade to a colour run.
void VL_FadeToPalette(int32_t start, int32_t end, const uint8_t *palette, int32_t steps)
{
    VL_DelayFrame();
    VL_ReadPalette6Bit(oldpalette);
    memcpy(workpalette, oldpalette, sizeof(workpalette));
    for (int32_t i = 0; i < steps; i++)
    {
        StepEntries(start, end, palette, i, steps);
        VL_DelayFrame();
        VL_SetGammaPalette(workpalette);
    }
    VL_SetGammaPalette(palette);
    palettefaded = 0;
}

// Each half gets steps / 2, so an odd count loses one: 31 gives 15 and 15. If the screen is
// already faded, the first half is skipped.
void VL_FadeThroughBlack(const uint8_t *palette, int32_t steps)
{
    VL_FadeToColour(0, 255, 0, 0, 0, steps >> 1);
    // The bar goes to drawbuffer, so that points at the shown page for a moment. Clearing while
    // the palette is black keeps the old picture from appearing in the new colours.
    uint8_t *saved = drawbuffer;
    drawbuffer = showbuffer;
    PutSolidBar(0, 0, 320, 200, 0);
    drawbuffer = saved;
    // The cleared layout is a black 2-D screen, whatever the page showed before the fade.
    VL_SetScreenMode(SCREEN_LAYOUT);
    VL_FadeToPalette(0, 255, palette, steps >> 1);
}

void VL_FadeToColourInPlay(int32_t tics, int32_t r, int32_t g, int32_t b)
{
    if (palettefaded)
    {
        return;
    }
    VL_DelayFrame();
    VL_ReadPalette6Bit(oldpalette);
    memcpy(workpalette, oldpalette, sizeof(workpalette));
    if (tics > 0)
    {
        // Here r, g and b are 8-bit, unlike in VL_FadeToColour: 255 becomes 63.
        int32_t target[3] = {r / 4, g / 4, b / 4};
        if (playfadecalls.begin != nullptr)
        {
            playfadecalls.begin(tics);
        }
        // The loop advances by the tics that drawstep reports, so a slow frame skips steps instead
        // of stretching the fade.
        for (int32_t t = 0; t < tics;)
        {
            for (int32_t k = 0; k < PALETTEBYTES; k++)
            {
                int32_t old = oldpalette[k];
                // The change per tic in 16.16 fixed point. From 0 to 32 in 64 tics it is 32768,
                // half a unit, so tic 10 shows 5.
                int32_t step = (target[k % 3] - old) * 0x10000 / tics;
                workpalette[k] = static_cast<uint8_t>(old + FixedMulRound(step, t));
            }
            VL_DelayFrame();
            VL_SetGammaPalette(workpalette);
            int32_t passed = 1;
            if (playfadecalls.drawstep != nullptr)
            {
                passed = playfadecalls.drawstep(tics, t);
            }
            // The frame wait reports at least one tic; never loop on a clock that stands still.
            t += passed > 0 ? passed : 1;
        }
    }
    VL_SolidPalette(r / 4, g / 4, b / 4);
    palettefaded = 1;
}

void VL_BlankScreen()
{
    VL_ClearScreen(0);
}

void MatchTextColours()
{
    // The map holds entry numbers, not colours, so it must be rebuilt whenever basepalette
    // changes.
    for (int32_t i = 0; i < 16; i++)
    {
        basiccolourmap[i] = BestPaletteColour(basiccolours[i][0], basiccolours[i][1],
                                              basiccolours[i][2], basepalette);
    }
}

uint8_t BestPaletteColour(int32_t r, int32_t g, int32_t b, const uint8_t *palette)
{
    int32_t best = 0;
    // The bound to beat is twice the colour's weighted distance from black, 2000 for (10, 10, 10).
    // If no entry is nearer, entry 0 is the answer; for black the bound is 0, so the result is 0
    // whatever that entry holds.
    int32_t bestdistance = 2 * (3 * r * r + 5 * g * g + 2 * b * b);
    for (int32_t i = 0; i < 256; i++)
    {
        int32_t dr = r - palette[i * 3];
        int32_t dg = g - palette[i * 3 + 1];
        int32_t db = b - palette[i * 3 + 2];
        int32_t distance = 3 * dr * dr + 5 * dg * dg + 2 * db * db;
        // Strictly less, so among equally near entries the lowest number wins.
        if (distance < bestdistance)
        {
            best = i;
            if (distance == 0)
            {
                return static_cast<uint8_t>(i);
            }
            bestdistance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

void ReadPaletteLump(const char *caller, const char *name, uint8_t *palette)
{
    const int32_t lump = W_GetNumForName(name);
    NoteDrawnLump(lump, DRAWN_PALETTE);
    // Checked before the copy, which reads PALETTEBYTES bytes regardless of the lump's size. A
    // longer lump passes and only its start is used.
    if (W_LumpLength(lump) < PALETTEBYTES)
    {
        FatalError("%s: %s is %" PRId32 " bytes, not %" PRId32 "\n", caller, name,
                   W_LumpLength(lump), PALETTEBYTES);
    }
    memcpy(palette, W_CacheLumpNum(lump, PU_CACHE, NoOpEndianConverter, 1), PALETTEBYTES);
}
