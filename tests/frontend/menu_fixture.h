#pragma once
// The menu tests' fixture: the sample archive, fonts and colour maps, the fake clock, input and
// sounds, and the menu page open; a typist that presses keys as a player would, timed by the
// waits' sleeps.
#include <cstdint>
#include <string>
#include <vector>

#include <SDL/SDL.h>

#include "kv_testsupport.h"

struct keystep_t
{
    SDLKey key;
    // 0: held until the menu answers with a sound; else held for this many milliseconds after
    // the game first saw it.
    uint32_t hold;
    // The hold counts from the press, whether the game has seen the key or not: a player's
    // tap, shorter than a frame.
    bool frompress = false;
};

struct MenuTest : ::testing::Test
{
    void SetUp() override;
    void TearDown() override;

    // Starts the typist on these keys, pressed one after another.
    void Type(const std::vector<keystep_t> &keys);
    // The sounds played since the fixture started, by number.
    std::vector<int32_t> Sounds() const;
    // The pixel of the drawing page.
    uint8_t PagePixel(int32_t x, int32_t y) const;
    // The blank page's pixel.
    uint8_t PlanePixel(int32_t x, int32_t y) const;
};

// True when a wait never ended by the keys typed and the typist had to press Esc for it.
extern bool typisthung;

// Writes the screen page with the sample palette as a PNG (PPM without a converter) next to
// the test binary; returns the path.
std::string DumpScreen(const std::string &name);
uint64_t ScreenHash();
