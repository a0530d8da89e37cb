#pragma once
// Sound set-up mode: a small menu program of its own, run instead of the game when SOUNDSETUP
// is given or starting the sound failed; it picks the cards, starts each one at once and ends
// the program.
#include <cstdint>

constexpr int32_t SOUNDMENUITEMS = 12;

// One of the mode's menus as the menu framework draws and runs it. Item states are the
// framework's: 0 disabled, 1 enabled, 2 highlighted.
struct soundmenu_t
{
    const char *title;
    int32_t kind;
    int32_t x, y, indent, fontsize;
    int32_t amount;
    const char *const *names;
    const char *letters;   // a hot key per item, 0 for none
    const int32_t *values; // the setting each item stands for; null in a menu of actions
    int32_t curpos;
    int32_t states[SOUNDMENUITEMS];
};

// A line of text on the page of a menu, in page coordinates.
struct soundline_t
{
    int32_t x, y;
    char text[48];
};

// The menu framework under the mode; the program fills in its exit. A null entry draws
// nothing, a missing menu run is an Escape, a missing dialog a No, so the mode always comes to
// its end.
struct soundsetupcalls_t
{
    // A new page with the menu's title, its items in their states, info line 0 and the lines
    // given; flipped.
    void (*drawmenu)(const soundmenu_t *menu, const soundline_t *lines, int32_t count);
    // Runs the menu on the page: the chosen item, or -1 for Escape.
    int32_t (*runmenu)(soundmenu_t *menu);
    // A titled page of centred text, flipped and shown once, while a card starts.
    void (*textscreen)(const char *title, const char *text);
    void (*messagescreen)(const char *title, const char *text, int32_t fontsize);
    // 1 for yes; Escape is told from No by the last key.
    int32_t (*confirmdialog)(const char *text, int32_t kind);
    // Returns 1 when confirmed; the value changes in place.
    int32_t (*slidermenu)(int32_t *value, int32_t maximum, int32_t minimum, int32_t x, int32_t y,
                          int32_t width, int32_t step, const char *block,
                          void (*onchange)(int32_t value), const char *title, const char *left,
                          const char *right);
    void (*exitprogram)();
};
extern soundsetupcalls_t soundsetupcalls;

// The limits of the effects card last set up.
extern int32_t fxmaxvoices, fxmaxbits, fxmaxchannels;

// Ends through soundsetupcalls.exitprogram, which never returns in the program.
void CP_SoundSetup();
