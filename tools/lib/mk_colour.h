#pragma once
// The sample palette's shading ramps and nearest-colour search, shared by every art recipe.
//
// Palette layout (each ramp runs from its darkest entry to its brightest):
//     0..31     greys, 0 black .. 31 white (7, 13, 21 and 24 are the menu and window greys)
//    32..47     browns: wood, earth, leather (32 is the plain floor colour)
//    48..63     reds: brick, blood (51 is the menu's blood red)
//    64..79     tans: sandstone, plaster, bone
//    80..95     slate: cool blue-grey stone
//    96..111    steel blues: metal, machinery
//   112..127    greens: moss, slime, circuit boards
//   128..143    skin
//   144..159    olive and khaki: uniforms, camouflage, old brass
//   160..175    purples
//   176..191    teals: tech panels, screens, water
//   192..207    oranges and rust
//   208..223    deep blues: cloth, sky, lamps
//   224..233    golds and yellows
//   234..248    fire and lamp light, dull red .. white-hot; the light tables darken these four
//               times more slowly, so they glow in the dark (241 is the menu highlight)
//   249..254    single signal colours: red, green, blue and amber lamps, magenta, cyan
//   255         a copy of black, never chosen by a search: the status-bar pictures'
//               transparent colour
#include <cstdint>
#include <vector>

enum mkramp_t
{
    RAMP_GREY,
    RAMP_BROWN,
    RAMP_RED,
    RAMP_TAN,
    RAMP_SLATE,
    RAMP_STEEL,
    RAMP_GREEN,
    RAMP_SKIN,
    RAMP_OLIVE,
    RAMP_PURPLE,
    RAMP_TEAL,
    RAMP_ORANGE,
    RAMP_BLUE,
    RAMP_GOLD,
    RAMP_FIRE,
    RAMP_LAMPRED,
    RAMP_LAMPGREEN,
    RAMP_LAMPBLUE,
    RAMP_LAMPAMBER,
    RAMP_MAGENTA,
    RAMP_CYAN,
    NUMRAMPS
};

struct mkramp_info_t
{
    int32_t first;
    int32_t count;
};

extern const mkramp_info_t mkramps[NUMRAMPS];

// The palette of the ramps above: 256 entries of 8-bit red, green, blue.
std::vector<uint8_t> MkBuildPalette();

constexpr int32_t MK_FIRSTGLOW = 234; // the slowly darkening light colours
constexpr int32_t MK_LASTGLOW = 248;
constexpr uint8_t MK_TRANSPARENT = 255;

// The ramp an entry belongs to; -1 for the transparent colour.
int32_t RampOfColour(int32_t index);

// Entry of a ramp at brightness value 0..255, rounded to the nearest step.
uint8_t RampColour(int32_t ramp, int32_t value);

// Nearest palette entry by the game's weighted distance (3, 5, 2 on red, green, blue);
// entry 255 is never returned. Ties keep the lower index.
uint8_t BestColour(const std::vector<uint8_t> &palette, int32_t r, int32_t g, int32_t b);
// The same restricted to entries first..last.
uint8_t BestColourIn(const std::vector<uint8_t> &palette, int32_t r, int32_t g, int32_t b,
                     int32_t first, int32_t last);
