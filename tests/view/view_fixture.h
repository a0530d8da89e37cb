#pragma once
// Shared set-up of the view tests: the sample archive (with lumps of a test put in front),
// the shade tables, a level of three planes whose header icons a test writes, and a view
// window on the page.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/mk_art.h"

// Opens the sample archive; a non-empty `front` is written to a temporary archive searched
// first, so its lumps take the place of the sample's.
void OpenSampleArchive(const std::vector<MkLump> &front = {});
// The sample archive, view tables and shade tables, once per process (tests that put lumps in
// front call this first).
void LoadSampleColourMaps();

// A level of empty planes with the header icons of a plain lit level: floor 3, ceiling 2,
// darkness 2, fade 4, no fog, no light sourcing.
void MakeTestLevel();
struct levelicons_t
{
    uint16_t floor = 179 + 3;
    uint16_t ceiling = 197 + 2; // 233 + n for sky n
    uint16_t darkness = 216 + 2;
    uint16_t fade = 252 + 4;
    uint16_t horizon = 0;
    uint16_t fog = 104;
    uint16_t lightsource = 0;
    uint16_t lightning = 0;
};
void SetLevelIcons(const levelicons_t &icons);

// Every distinct view window of this build, as width and height.
struct viewwindow_t
{
    int32_t width, height;
};
std::vector<viewwindow_t> BuildViewWindows();
// Sets the view globals for a window centred on the screen, the draw buffer at its top left.
void SetTestView(int32_t width, int32_t height);
// Looking along x from the middle of tile (8, 8) at eye height 32 on a one-floor level.
void SetTestEye(int32_t angle);

// Fills the page with colour.
void FillPage(uint8_t colour);
uint8_t ViewPixel(int32_t x, int32_t y);
// Pixels of colour inside the view window, and outside it.
int32_t CountInView(uint8_t colour);
int32_t CountOutsideView(uint8_t colour);

// Bytes of the main zone in blocks that are not purgeable.
int32_t LockedMainBytes();

// A shade table of 32 rows where row r maps every colour to r.
const uint8_t *RowRevealingMap();
