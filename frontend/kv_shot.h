#pragma once
// Screenshots: the whole screen as the player sees it, with the game's palette, as an IFF PBM
// file ("korv0000.lbm") or a PCX file ("korv0000.pcx") under the first free number.
#include <cstddef>
#include <cstdint>

#include "core/kv_screen.h"

constexpr int32_t SHOTWIDTH = SCREENWIDTH;
constexpr int32_t SHOTHEIGHT = SCREENHEIGHT;
constexpr int32_t SHOTNAMES = 9999;
constexpr int32_t LBMFILEBYTES = 48 + 768 + 8 + SHOTWIDTH * SHOTHEIGHT;

// Set by the menus and the automap around their calls: the picture is the page on display as
// it is, without drawing the view again.
extern uint8_t shotdisplayedpage;

// lbm true writes the IFF PBM file, false the PCX file. In play the view is drawn again at
// full detail and without the position readout first.
void TakeScreenshot(bool lbm);
// The page on display, as the menus' and the automap's keys take it.
void TakeDisplayedScreenshot(bool lbm);
// The writers; false when the file could not be written.
bool LbmScreenshot(const char *path, const uint8_t *pixels, int32_t width, int32_t height);
bool PcxScreenshot(const char *path, const uint8_t *pixels, int32_t width, int32_t height);
// Run-length codes one row of a PCX picture into out, which holds 2 x width bytes (the worst
// row); returns the bytes written.
int32_t EncodePcxRow(const uint8_t *row, int32_t width, uint8_t *out);
// The first name of the format that no file of the data directory has; false when all 9,999
// are taken.
bool FindScreenshotName(bool lbm, char *path, size_t size);
