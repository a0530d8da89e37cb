#pragma once
// The palette: 6-bit components, gamma ramps, fades and the basic text colours.
#include <cstdint>

constexpr int32_t NUMGAMMARAMPS = 8;

constexpr int32_t PALETTEBYTES = 768;

// The game's palette, 768 bytes of 6-bit components.
extern uint8_t *basepalette;
// Ramp n maps a 6-bit component to the 6-bit value shown; filled from the "tables" lump.
extern uint8_t gammatable[NUMGAMMARAMPS * 64];
// The GammaIndex setting, kept by the settings files.
extern int32_t gammaindex;
extern uint8_t palettefaded;
extern const uint8_t basiccolours[16][3];
extern int32_t basiccolourmap[16];
// The column of the menu colour map used by the intensity fonts.
extern int32_t intensitycolour;

void VL_SetGammaPalette(const uint8_t *palette);
void VL_UsePalette(const uint8_t *palette);
void VL_SolidPalette(int32_t r, int32_t g, int32_t b);
void VL_ReadPalette6Bit(uint8_t *palette);
void VL_PaletteTo6Bit(uint8_t *palette);
// The PALETTEBYTES of the palette lump name, as it stands in the file; a shorter lump ends the
// game with a line that names the caller.
void ReadPaletteLump(const char *caller, const char *name, uint8_t *palette);
void VL_FadeToColour(int32_t start, int32_t end, int32_t r, int32_t g, int32_t b, int32_t steps);
void VL_FadeToPalette(int32_t start, int32_t end, const uint8_t *palette, int32_t steps);
void VL_FadeThroughBlack(const uint8_t *palette, int32_t steps);
// A fade in play goes on drawing the 3-D view, its light dimming with the palette. Set by the
// program at start-up; without them the fade steps only the palette, a tic a step.
struct playfadecalls_t
{
    // Before the first step, with the fade's length in tics.
    void (*begin)(int32_t tics);
    // Dims the light to what is left at tic t, draws the play frame and waits for the next
    // tic; returns the tics that passed.
    int32_t (*drawstep)(int32_t tics, int32_t t);
};
extern playfadecalls_t playfadecalls;

void VL_FadeToColourInPlay(int32_t tics, int32_t r, int32_t g, int32_t b);
void VL_BlankScreen();
void MatchTextColours();
uint8_t BestPaletteColour(int32_t r, int32_t g, int32_t b, const uint8_t *palette);
