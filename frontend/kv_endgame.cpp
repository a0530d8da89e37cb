/*
 * Plays the closing sequence of the game as a fixed run of full-screen scenes, then takes one of
 * two endings depending on whether any larva is left in the level; the rolling credits and the
 * story pages are here too. A scene draws its background on the page and saves it; the animation
 * loops then restore that copy, draw over it, present the frame and wait for tics. The saved copy,
 * the scene palette, the active font and the last key are shared state, so a scene sets them up
 * before it fades in or scrolls text.
 */
#include "frontend/kv_endgame.h"

#include <cinttypes>
#include <cstring>
#include <initializer_list>

#include "core/kv_clock.h"
#include "core/kv_draw.h"
#include "core/kv_drawn.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_rand.h"
#include "core/kv_screen.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_loadscreen.h"
#include "frontend/kv_titles.h"
#include "play/kv_sound.h"
#include "view/kv_bosslevel.h"
#include "view/kv_frame.h"
#include "view/kv_scale.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"
#include "world/kv_elev.h"
#include "world/kv_static.h"

// Allocated by the first save and reused by later ones. Both the end sequence and the rolling
// credits free it when they finish.
uint8_t *screencopy = nullptr;
// A fixed set of slots: an explosion that has burnt out is restarted in its own slot, so the
// number on the screen stays the same.
endexplosion_t endexplosions[NUMENDEXPLOSIONS];

// Each entry is the text, its font (1 tiny, 0 small) and its resting row. Lines come in one after
// another in table order, with the earlier ones already at rest. The empty last line still takes
// its scroll time, 35 tics for row 0, which leaves the full page standing for a moment.
const creditline_t creditlines1[CREDITLINES1] = {
    {"Korvane Credits", 0, 0},
    {"a game of the Ashfall workshop", 1, 10},
    {"built in a cold cellar", 1, 20},
    {"Design", 0, 30},
    {"Orla Penhallow", 1, 40},
    {"Programming", 0, 50},
    {"Tamsin Vey", 1, 60},
    {"Idris Calloway", 1, 66},
    {"Art", 0, 76},
    {"Bertil Ossander", 1, 86},
    {"Mireille Danto", 1, 92},
    {"Quill Haverstock", 1, 98},
    {"Levels", 0, 108},
    {"Sefa Mornington", 1, 118},
    {"Jory Ballantrae", 1, 124},
    {"Music", 0, 134},
    {"Lucan Thrippe", 1, 144},
    {"Sound", 0, 154},
    {"Wenna Coldridge", 1, 164},
    {"Producer", 0, 174},
    {"Hollis Farrant", 1, 184},
    {"", 0, 0},
};

// Laid out like the first table but run at the faster rate of CreditLineTics, so its empty last
// line takes only 17 tics.
const creditline_t creditlines2[CREDITLINES2] = {
    {"Korvane Credits", 0, 0},
    {"the people behind the people", 1, 10},
    {"Manual", 0, 20},
    {"Petra Lisle", 1, 30},
    {"Box Art", 0, 40},
    {"Caedmon Roche", 1, 50},
    {"Play Testers", 0, 60},
    {"Anwen Hardacre", 1, 70},
    {"Rufus Kettleby", 1, 76},
    {"Ines Marchbank", 1, 82},
    {"Tobiah Wrenfield", 1, 88},
    {"Greer Alnwick", 1, 94},
    {"Otto Saltmarsh", 1, 100},
    {"Delphine Crake", 1, 106},
    {"Emrys Tallow", 1, 112},
    {"Sunniva Brack", 1, 118},
    {"Casimir Fenn", 1, 124},
    {"Maud Pellinore", 1, 130},
    {"Leif Harrowgate", 1, 136},
    {"Noor Ashcombe", 1, 142},
    {"Bram Goodliffe", 1, 148},
    {"Hester Quayle", 1, 154},
    {"Special Thanks", 0, 162},
    {"our families, for the nights", 1, 172},
    {"the cellar cat", 1, 178},
    {"everyone who sent a map", 1, 184},
    {"and you, for playing", 1, 190},
    {"", 0, 0},
};

namespace
{
// The whole screen: texts rise from below the layout's last row, and in the larger builds
// those rows are on the screen, so they are restored with the rest.
constexpr int32_t COPYROWS = SCREENHEIGHT < 800 ? SCREENHEIGHT : 800;
// The row a credit line starts from. CreditLineTics has this distance built into its numbers (7700
// is 35 * 220, 3740 is 17 * 220), so the two must change together.
constexpr int32_t CREDITSTART = 220;
// The modulus for the random sound numbers, which therefore run from 0 to 273.
constexpr int32_t NUMRANDOMSOUNDS = 274;
// A sound layer that refuses every sound is asked no more often than this in one frame.
constexpr int32_t MAXSOUNDTRIES = 32;

// The pictures of one kind are consecutive lumps, reached by adding the frame to the number of the
// first.
struct explosionkind_t
{
    const char *firstlump;
    // Number of pictures, not tics: each picture stands for two tics, so a kind with 20 of them
    // burns for 40.
    int32_t frames;
};
// The kind is picked with a mask of 3, so the table must keep exactly four entries unless the mask
// changes too.
constexpr explosionkind_t explosionkinds[4] = {
    {"EXPLOS1", 20},
    {"EXP1", 20},
    {"GREXP1", 25},
    {"PART1", 12},
};

// One line of a text, cut to the buffer.
void CopyLine(char *line, size_t size, const char *text, size_t length)
{
    // One byte is kept for the closing zero, so a 128-byte buffer holds at most 127 characters.
    // The size must be at least 1, or the unsigned subtraction would wrap.
    length = length < size - 1 ? length : size - 1;
    memcpy(line, text, length);
    line[length] = 0;
}

int32_t ElapsedTics()
{
    // Never less than one, so the loops that count tics down or up move forward on every pass and
    // come to an end.
    return elapsedtics > 0 ? elapsedtics : 1;
}

bool KeyPressed()
{
    // The key is only looked at, not used up: lastkeycode stays set until someone clears it. Loops
    // that want a fresh key must zero it before they start.
    IN_DrainKeyQueue();
    return lastkeycode != 0 || IN_ReadMouseButtons() != 0;
}

void FadeToBlack(int32_t steps)
{
    VL_FadeToColour(0, 255, 0, 0, 0, steps);
}

void FadeToWhite(int32_t steps)
{
    VL_FadeToColour(0, 255, 63, 63, 63, steps);
}

// The game palette, or the scene's own where one was loaded.
uint8_t scenepalette[PALETTEBYTES];
// Stays set from scene to scene until UseGamePalette clears it, so a scene that wants the game
// colours has to ask for them.
bool scenepaletteset = false;

void FadeIn(int32_t steps)
{
    // With no scene palette set and no base palette loaded there is nothing to fade to, and the
    // screen keeps the colours it has.
    const uint8_t *palette = scenepaletteset ? scenepalette : basepalette;
    if (palette != nullptr)
    {
        VL_FadeToPalette(0, 255, palette, steps);
    }
}

void UseScenePalette(const char *name)
{
    // Changes nothing on the screen by itself; it only decides what the next FadeIn fades to, so
    // it has to come first. The palette is converted in place to the 6-bit range, the same range
    // in which FadeToWhite uses 63 as full brightness.
    ReadPaletteLump("PlayEndGameSequence", name, scenepalette);
    VL_PaletteTo6Bit(scenepalette);
    scenepaletteset = true;
}

void UseGamePalette()
{
    scenepaletteset = false;
}

// Each scene starts on a cleared page: from here on the page is a 2-D screen. Marked with the
// clear, not before it, so a fade of what was on the screen shows it as it was drawn.
void ClearPage()
{
    VL_ClearBuffer(drawpagestart, 0);
    VL_SetScreenMode(SCREEN_LAYOUT);
}

void DrawShape(int32_t x, int32_t y, const char *name)
{
    DrawNormalSprite(x, y, W_GetNumForName(name));
}

void DrawLogo()
{
    DrawScreenLump(W_GetNumForName("vxllogo"));
}

void DrawPlanar(int32_t x, int32_t y, const char *name)
{
    DrawPlanarPic(x, y, CachePlanarPic(name, PU_CACHE));
}

void PlaySound(int32_t sound)
{
    SD_PlayFlat(static_cast<soundid_t>(sound));
}

void PlayerSound(int32_t sound)
{
    SD_PlayFlat(static_cast<soundid_t>(sound));
}

void UseStoryFont()
{
    activefont = US_CacheFont("newfnt1", PU_CACHE);
}

const font_t *CreditFont(uint8_t font)
{
    if (font == 1)
    {
        // Loaded on first use and then kept through a global pointer, hence the static tag: the
        // memory must stay put between calls. Any font number other than 1 gives the small font.
        if (tinyfontdata == nullptr)
        {
            tinyfontdata = US_CacheFont("tinyfont", PU_STATIC);
        }
        return tinyfontdata;
    }
    if (smallfontdata == nullptr)
    {
        smallfontdata = US_CacheFont("smallfont", PU_STATIC);
    }
    return smallfontdata;
}

int32_t CreditLineX(const creditline_t &line)
{
    int32_t w, h;
    // Measured in the active font, not in the font named by the line, so callers must select the
    // line's font first or the centring is off.
    MeasurePropStringWith(line.text, &w, &h, activefont);
    return (LAYOUTWIDTH - w) / 2;
}

// Width of the widest line and the height of all lines, one font height a line.
void MeasureStoryText(const char *text, int32_t *w, int32_t *h)
{
    *w = 0;
    *h = 0;
    char line[128];
    const char *p = text;
    for (;;)
    {
        const char *end = strchr(p, '\n');
        const size_t length = end != nullptr ? static_cast<size_t>(end - p) : strlen(p);
        // A closing newline adds no row: "a\nb\n" and "a\nb" both measure two rows. A blank line
        // in the middle does count.
        if (end == nullptr && length == 0)
        {
            break;
        }
        // Cut in the same way as when drawn, so the measured width fits what appears.
        CopyLine(line, sizeof(line), p, length);
        int32_t lw, lh;
        MeasurePropString(line, &lw, &lh);
        *w = lw > *w ? lw : *w;
        *h += activefont->height;
        if (end == nullptr)
        {
            break;
        }
        p = end + 1;
    }
}

void StartExplosion(endexplosion_t *e, bool earth)
{
    // The low two bits choose among the four kinds.
    const int32_t kind = LocalRandomByte();
    e->kind = static_cast<uint8_t>(kind & 3);
    e->frame = 0;
    if (earth)
    {
        const int32_t x = LocalRandomByte();
        e->x = static_cast<uint8_t>(x + 64);
        const int32_t y = LocalRandomByte();
        e->y = static_cast<uint8_t>(y % 180);
    }
    else
    {
        // Half a random byte plus 96 keeps x between 96 and 223, and the halved y lies between 0
        // and 127. A byte of 200 gives x = 196.
        const int32_t x = LocalRandomByte();
        e->x = static_cast<uint8_t>((x >> 1) + 96);
        const int32_t y = LocalRandomByte();
        e->y = static_cast<uint8_t>(y >> 1);
    }
}

void StartExplosions(bool earth)
{
    for (endexplosion_t &e : endexplosions)
    {
        StartExplosion(&e, earth);
    }
    // Every picture of each kind is loaded here, ahead of the animation, so the loading does not
    // start in the middle of the first explosions.
    for (const explosionkind_t &kind : explosionkinds)
    {
        const int32_t first = W_GetNumForName(kind.firstlump);
        for (int32_t f = 0; f < kind.frames; f++)
        {
            W_CacheLumpNum(first + f, PU_CACHE, NoOpEndianConverter, 1);
        }
    }
}

void DrawExplosions()
{
    for (const endexplosion_t &e : endexplosions)
    {
        const explosionkind_t &kind = explosionkinds[e.kind & 3];
        // The counter runs in tics, two to a picture: at 39 a kind of 20 pictures shows the last
        // one, number 19. The clamp keeps the lump number inside the kind's own run.
        const int32_t frame = e.frame / 2 < kind.frames ? e.frame / 2 : kind.frames - 1;
        // Row 16 of the shade table is wanted; a table with fewer rows gives its last one instead
        // of being read past its end.
        DrawShadedScreenShape(e.x, e.y, W_GetNumForName(kind.firstlump) + frame,
                              16 < shademaprows ? 16 : shademaprows - 1);
    }
}

void StepExplosions(bool earth)
{
    for (endexplosion_t &e : endexplosions)
    {
        const int32_t frame = e.frame + ElapsedTics();
        // Held at 255 because the counter is a byte: after a long frame it would otherwise wrap to
        // a small value and the explosion would seem to start over. The longest kind ends at 50,
        // so 255 leads straight to a restart.
        e.frame = static_cast<uint8_t>(frame > 255 ? 255 : frame);
        if (e.frame >= 2 * explosionkinds[e.kind & 3].frames)
        {
            StartExplosion(&e, earth);
            const int32_t which = LocalRandomByte();
            // The top bit of the random byte picks one of two neighbouring sounds: 0 to 127 the
            // first, 128 to 255 the second.
            PlaySound((which >> 7) + SND_MINEEXPLOSION);
        }
    }
}

// The picture shakes and burns for the given tics over the saved background.
void RunExplosions(int32_t tics, bool earth)
{
    // Needs a saved background and started explosions. No key is looked at in the loop, so the
    // scene runs its full time; the shake is switched off explicitly afterwards.
    shaketime = tics;
    for (int32_t passed = 0; passed < tics;)
    {
        RestoreScreenCopy();
        DrawExplosions();
        PresentFrame();
        WaitForTics();
        StepExplosions(earth);
        passed += ElapsedTics();
    }
    shaketime = SHAKE_NONE;
}

// Sounds, then a wait of tenths (the fire scene's rhythm).
void SoundsAndWait(std::initializer_list<int32_t> soundlist, int32_t tenths)
{
    // Sounds given in one call start together, with no wait between them; only the pause after
    // them sets the rhythm.
    for (int32_t s : soundlist)
    {
        PlaySound(s);
    }
    WaitTenthsOrKey(tenths);
}

void DoorScene()
{
    FadeToBlack(10);
    ClearPage();
    DrawShape(0, 40, "finldoor");
    // Presented while the colours are still black. The picture becomes visible only as FadeIn
    // brings the palette up, so the scene palette can be chosen after this.
    PresentFrame();
    UseScenePalette("findrpal");
    PlaySound(SND_DOOROPEN);
    FadeIn(30);
    WaitTenthsOrKey(30);
    FadeToBlack(30);
}

void TransmissionScene()
{
    FadeToBlack(10);
    ClearPage();
    DrawShape(0, 0, "transmit");
    PresentFrame();
    // Drops the door scene's palette, which FadeIn would otherwise still use.
    UseGamePalette();
    FadeIn(30);
    WaitTenthsOrKey(30);
    FadeToBlack(30);
}

void FireScene()
{
    FadeToBlack(10);
    ClearPage();
    DrawShape(0, 40, "finlfire");
    PresentFrame();
    UseScenePalette("finfrpal");
    PlaySound(SND_BAZOOKAFIRE);
    FadeIn(30);
    constexpr int32_t W = 2;
    // Without a key the shots take fifteen waits of 2 tenths and one of 4, or 3.4 seconds. A key
    // can shorten a wait, but the remaining sounds are still started.
    SoundsAndWait({55}, W);
    SoundsAndWait({56}, W);
    SoundsAndWait({57, 56}, W);
    SoundsAndWait({50, 50}, W);
    SoundsAndWait({56, 55}, W);
    SoundsAndWait({50, 56}, W);
    SoundsAndWait({57}, W);
    SoundsAndWait({55}, W);
    SoundsAndWait({56, 50}, W);
    SoundsAndWait({57, 56}, W);
    SoundsAndWait({55, 50}, W);
    SoundsAndWait({57}, W);
    SoundsAndWait({56, 55}, W);
    SoundsAndWait({50, 56}, W);
    SoundsAndWait({57, 55}, W);
    SoundsAndWait({56, 57, 54}, 4);
    FadeToBlack(30);
}

void ExplosionScene()
{
    UseGamePalette();
    ClearPage();
    WaitForTics();
    WaitForTics();
    DrawShape(0, 0, "transmit");
    // Saved before any explosion is drawn, so that each restore wipes the last frame's explosions
    // off the picture.
    SaveScreenCopy();
    StartExplosions(false);
    RestoreScreenCopy();
    PresentFrame();
    FadeIn(30);
    RunExplosions(525, false);
    FadeToWhite(150);
    palettefaded = 0;
    // There is no wait in this loop: the player voices are all started at once, over the white
    // screen.
    for (int32_t voice = SND_FIRSTPLAYERVOICE; voice <= SND_LASTPLAYERVOICE; voice++)
    {
        PlayerSound(voice);
    }
    FadeToBlack(30);
}

void FinaleText()
{
    MU_StartSongOfType(SONG_ENDGAME);
    lastkeycode = 0;
    ClearPage();
    DrawShape(0, 0, "finale");
    SaveScreenCopy();
    PresentFrame();
    FadeIn(30);
    UseStoryFont();
    // The text is measured in the active font, which is why the story font is chosen just before.
    // The result is ignored: a key ends this text and the sequence goes on.
    ScrollStoryText(150, "The monastery burns.\n\nEl Malvane is dead.\n\nThe world is safe.\n", 140,
                    80);
    FadeToBlack(80);
}

void Dedication()
{
    lastkeycode = 0;
    ClearPage();
    DrawShape(0, 16, "memoria");
    DrawShape(10, 142, "budgcut");
    PresentFrame();
    UseScenePalette("mempal");
    FadeIn(30);
    WaitTenthsOrKey(60);
    FadeToBlack(80);
    // Both endings open with a FadeIn without choosing a palette, so the game's own must be back
    // in force here.
    UseGamePalette();
}

struct speech_t
{
    const char *picture;
    int32_t sound;
    const char *text;
};
// Spoken in table order. Picture and sound belong together: player1 goes with 37, player2 with 38
// and so on up to player5 with 41. The texts carry their own line breaks, since nothing wraps
// them.
constexpr speech_t speeches[5] = {
    {"player2", 38, "Piece of cake.  The\nfood in that place was\nworse than the monks.\n"},
    {"player1", 37, "We went in, we did\nthe job, we came out.\nMostly in one piece.\n"},
    {"player4", 40, "I counted every\ncorner twice.  Next\ntime, bring a map.\n"},
    {"player3", 39, "Did anyone else hear\nthe walls humming?\nNo?  Just me, then.\n"},
    {"player5", 41, "Best holiday I have\nhad in years.  When\ndo we go back?\n"},
};

struct creditpage_t
{
    const char *picture; // drawn at (0, 36) over the logo first, or null
    uint8_t planar;      // a 2-D picture, else a shape
    // The layout row on which the middle of the text block comes to rest.
    int32_t centrey;
    // Only the pause at rest; the scrolling in and out takes its own 140 tics on top.
    int32_t holdtenths;
    const char *text;
};
constexpr creditpage_t creditpages[] = {
    {nullptr, 0, 100, 80, "KORVANE\n\nan Ashfall workshop game\n"},
    {nullptr, 0, 100, 50, "Design\n\nOrla Penhallow\n"},
    {nullptr, 0, 100, 50, "Programming\n\nTamsin Vey\nIdris Calloway\n"},
    {nullptr, 0, 100, 50, "Art\n\nBertil Ossander\nMireille Danto\nQuill Haverstock\n"},
    {nullptr, 0, 100, 50, "Levels\n\nSefa Mornington\nJory Ballantrae\n"},
    {nullptr, 0, 100, 50, "Music\n\nLucan Thrippe\n"},
    {nullptr, 0, 100, 50, "Sound\n\nWenna Coldridge\n"},
    {nullptr, 0, 100, 40, "Manual\n\nPetra Lisle\n"},
    {nullptr, 0, 100, 40, "Box Art\n\nCaedmon Roche\n"},
    {nullptr, 0, 100, 50, "Producer\n\nHollis Farrant\n"},
    {nullptr, 0, 100, 30, "and\n\nthe cast\n"},
    {"deadkolb", 0, 100, 50, "\"General\" Harl Corvel\n\nplayed by\nhimself\n"},
    {"deadruk", 0, 100, 50, "Evander \"Wedge\" Sabrel\n\nplayed by\nBram Goodliffe\n"},
    {"deadrobo", 0, 100, 50, "the ZEK\n\nplayed by\nan empty robe\n"},
    {"deadfen", 0, 100, 50, "El Malvane\n\nplayed by\nHester Quayle\n"},
    {"player1", 1, 100, 50, "Thorn Ashby\n\nplayed by\nOtto Saltmarsh\n"},
    {"player2", 1, 100, 50, "Mara Voss\n\nplayed by\nDelphine Crake\n"},
    {"player3", 1, 100, 50, "Doc Wendell\n\nplayed by\nEmrys Tallow\n"},
    {"player4", 1, 100, 50, "Ike Brannagh\n\nplayed by\nCasimir Fenn\n"},
    {"player5", 1, 100, 50, "Sal Rourke\n\nplayed by\nSunniva Brack\n"},
    {nullptr, 0, 100, 40, "Testing\n\nAnwen Hardacre\nRufus Kettleby\nInes Marchbank\n"},
    {nullptr, 0, 100, 40, "More Testing\n\nTobiah Wrenfield\nGreer Alnwick\nMaud Pellinore\n"},
    {nullptr, 0, 100, 40, "Even More Testing\n\nLeif Harrowgate\nNoor Ashcombe\n"},
    {nullptr, 0, 100, 40, "Special Thanks\n\nour families\nthe cellar cat\n"},
    {nullptr, 0, 100, 30, "No monks were harmed\nin the making\nof this game\n"},
    {nullptr, 0, 100, 40, "Cut from the game\n"},
    {nullptr, 0, 100, 40, "The Soup Monk\n\ntoo hot to handle\n"},
    {nullptr, 0, 100, 40, "The Door Salesman\n\nknocked, nobody\nanswered\n"},
    {nullptr, 0, 100, 40, "Sergeant Barrel\n\nrolled away\n"},
    {nullptr, 0, 100, 40, "The Twin Abbots\n\nonly one of them\ncould come\n"},
    {nullptr, 0, 100, 40, "The Larva Queen\n\nstill out there\n"},
    {nullptr, 0, 100, 30, "Catering\n\nthe soup, again\n"},
    {nullptr, 0, 100, 40, "Filmed on location\nin a cold cellar\n"},
    {nullptr, 0, 100, 140, "Thank you\nfor playing\n"},
};

void Debriefing()
{
    DrawLogo();
    SaveScreenCopy();
    PresentFrame();
    FadeIn(30);
    UseStoryFont();
    ScrollStoryText(100, "You have destroyed\nEl Malvane and all his\ndescendants.  Well done!\n",
                    140, 40);
    ScrollStoryText(100, "So, PACK Members, how\ndo you think the\nmission went?\n", 140, 50);
    for (const speech_t &s : speeches)
    {
        // Begins again from the logo and not from the saved copy, which still holds the last
        // speaker's portrait. The new page is first shown by the scrolling text.
        DrawLogo();
        DrawPlanar(8, 76, s.picture);
        SaveScreenCopy();
        PlayerSound(s.sound);
        ScrollStoryText(100, s.text, 140, 100);
    }
    FadeToBlack(80);
}

void EndCredits()
{
    for (const creditpage_t &page : creditpages)
    {
        DrawLogo();
        if (page.picture != nullptr)
        {
            if (page.planar)
            {
                DrawPlanar(0, 36, page.picture);
            }
            else
            {
                DrawShape(0, 36, page.picture);
            }
        }
        SaveScreenCopy();
        PresentFrame();
        FadeIn(10);
        // The result is dropped, so a key skips the current page and not the whole credits.
        ScrollStoryText(page.centrey, page.text, 140, page.holdtenths);
    }
    FadeToBlack(30);
    ClearPage();
    DrawShape(0, 0, "grouppic");
    SaveScreenCopy();
    PresentFrame();
    FadeIn(30);
    ScrollStoryText(175, "The whole crew\n", 140, 80);
    FadeToBlack(30);
}
} // namespace

namespace
{
// Returns false when a key pending after the victory text skips the real end.
bool VictoryText()
{
    ClearPage();
    DrawPlanar(0, 0, "mmbk");
    SaveScreenCopy();
    PresentFrame();
    FadeIn(30);
    // Lines of a block share one left edge, so the second line is moved towards the middle with
    // spaces. The text holds for up to 30 seconds.
    ScrollStoryText(100, "The PACK is victorious!\n\n         THE END\n", 140, 300);
    FadeToBlack(80);
    IN_PumpEvents();
    // The scroll clears lastkeycode when a slide begins but not when a key ends it, so the key
    // that cut the victory text short can also skip the real end. It is then flushed, so that it
    // does not act on whatever comes next.
    if (lastkeycode != 0 || IN_ReadMouseButtons() != 0)
    {
        IN_FlushKeyQueue();
        lastkeycode = 0;
        return false;
    }
    return true;
}

void RealEnd()
{
    ClearPage();
    DrawPlanar(0, 0, "mmbk");
    // Drawn in list order over the picture, a later hat covering an earlier one where they meet.
    for (const char *hat : {"sombrero", "amflag", "witchhat", "esterhat", "santahat"})
    {
        DrawShape(0, 0, hat);
    }
    SaveScreenCopy();
    PresentFrame();
    FadeIn(30);
    ScrollStoryText(100, "Now go and celebrate!\n\n      THE REAL END", 140, 100);
    FadeToBlack(80);
    ClearPage();
    PresentFrame();
}

void GoodEnding()
{
    Debriefing();
    EndCredits();
    if (VictoryText())
    {
        RealEnd();
    }
}

void BadEnding()
{
    MU_StartSongOfType(SONG_DEATH);
    DrawLogo();
    SaveScreenCopy();
    PresentFrame();
    FadeIn(30);
    UseStoryFont();
    ScrollStoryText(100,
                    "Unfortunately not all\nof El Malvane's larvae\nwere destroyed.\n\nThirty "
                    "years later,\na descendant of\nEl Malvane wiped out\nthe entire world,\nbut "
                    "nice job anyway.\n",
                    140, 100);
    FadeToBlack(80);

    ClearPage();
    DrawShape(0, 0, "ourearth");
    SaveScreenCopy();
    StartExplosions(true);
    // Takes the same steps as the explosion scene: save the clean picture, start the explosions,
    // restore, present, then fade in.
    RestoreScreenCopy();
    PresentFrame();
    FadeIn(30);
    RunExplosions(350, true);
    FadeToWhite(150);
    palettefaded = 0;
    if (gamestate.violence == 3)
    {
        PlaySound(SND_SELFKILL);
    }
    FadeToBlack(50);

    DrawLogo();
    SaveScreenCopy();
    PresentFrame();
    FadeIn(30);
    ScrollStoryText(100,
                    "Try Again.\n\nThe world will not be\nsafe until all of El\nMalvane's larvae "
                    "are\ndestroyed. Find them.\n",
                    140, 80);
    FadeToBlack(80);
    // The last level is played again, whichever level led here.
    gamestate.level = LASTBOSSLEVEL;
    // Only noted here: the sequence still returns to its caller, freeing the copy and flushing the
    // keys on the way. The good ending leaves the level and this state alone.
    RunState = RUN_WARPED;
}
} // namespace

void SaveScreenCopy()
{
    if (screencopy == nullptr)
    {
        // Sized for 800 rows, the most COPYROWS can be, so the copy below fits. The row length is
        // read only at this first save, so the copy must be freed before rowbytes may change.
        screencopy = static_cast<uint8_t *>(SafeMalloc(rowbytes * 800));
    }
    memcpy(screencopy, drawpagestart, static_cast<size_t>(rowbytes * COPYROWS));
}

void RestoreScreenCopy()
{
    // Without a saved copy the page is left as it is, and whatever was drawn last stays under the
    // new frame.
    if (screencopy != nullptr)
    {
        memcpy(drawpagestart, screencopy, static_cast<size_t>(rowbytes * COPYROWS));
    }
}

void FreeScreenCopy()
{
    if (screencopy != nullptr)
    {
        SafeFree(screencopy);
        // Cleared so that a second call does nothing and the next save allocates a new block.
        screencopy = nullptr;
    }
}

void DrawStoryText(int32_t x, int32_t y, const char *text)
{
    char line[128];
    const char *p = text;
    for (;;)
    {
        const char *end = strchr(p, '\n');
        const size_t length = end != nullptr ? static_cast<size_t>(end - p) : strlen(p);
        CopyLine(line, sizeof(line), p, length);
        // Clipped because a scrolling block is partly outside the layout: it enters from row 210
        // and leaves above row 0. All rows start at the same x; centring is up to the caller.
        DrawClippedPropString(x, y, line);
        if (end == nullptr)
        {
            return;
        }
        y += activefont->height;
        p = end + 1;
    }
}

bool SlideStoryText(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t tics, const char *text)
{
    lastkeycode = 0;
    // Zero or negative tics become one, which keeps the divisions valid and draws at least one
    // frame.
    int32_t n = tics > 0 ? tics : 1;
    // Steps per tic in 16.16 fixed point, shifted in 64 bits so a large distance does not
    // overflow. From row 210 to 75 in 75 tics is -135 rows, or -117964 a tic, about 1.8 rows
    // upwards.
    const int32_t xrate = static_cast<int32_t>((static_cast<int64_t>(x2 - x1) << 16) / n);
    const int32_t yrate = static_cast<int32_t>((static_cast<int64_t>(y2 - y1) << 16) / n);
    int32_t x = x1 << 16;
    int32_t y = y1 << 16;
    // The tics of this first wait are not counted, so time spent on drawing or fading before the
    // slide does not make the text jump.
    WaitForTics();
    while (n > 0)
    {
        RestoreScreenCopy();
        DrawStoryText(x >> 16, y >> 16, text);
        PresentFrame();
        WaitForTics();
        const int32_t e = ElapsedTics();
        // Moved by the time that passed, so slow frames give larger steps and not a longer slide.
        // The loop ends without drawing the end point: the last frame shown is one step short of
        // it.
        x += xrate * e;
        y += yrate * e;
        n -= e;
        if (KeyPressed())
        {
            return true;
        }
    }
    return false;
}

// True means a key cut the text short. The active font and the saved background must be set up
// beforehand.
bool ScrollStoryText(int32_t centrey, const char *text, int32_t tics, int32_t holdtenths)
{
    lastkeycode = 0;
    int32_t w, h;
    MeasureStoryText(text, &w, &h);
    const int32_t x = (LAYOUTWIDTH - w) / 2;
    const int32_t y = centrey - h / 2;
    // Divides the tics by distance so the text moves at nearly the same speed in and out. With h =
    // 50, a centre of 100 and 140 tics, y is 75: 145 * 140 / 270 gives 75 tics in and leaves 65
    // out.
    const int32_t in = (220 - y) * tics / (h + 220);
    const int32_t out = tics - in;
    if (SlideStoryText(x, 210, x, y, in, text))
    {
        return true;
    }
    WaitTenthsOrKey(holdtenths);
    // A key during the hold also drops the way out; the text stays on the screen until something
    // else is drawn.
    if (lastkeycode != 0)
    {
        return true;
    }
    // Ends ten rows beyond the height of the block, so its last line is clear of the top.
    return SlideStoryText(x, y, x, -h - 10, out, text);
}

int32_t CreditLineTics(int32_t table, int32_t y)
{
    // Time in proportion to the distance from row 220, so lines of one table move at about the
    // same speed. In the first table row 0 takes 35 tics, row 110 takes 17 and row 184 takes 5; in
    // the second row 0 takes 17 and row 190 takes 2.
    return table == 0 ? (7700 - y * 35) / 220 : (3740 - y * 17) / 220;
}

void DrawCreditLines(int32_t count, const creditline_t *table)
{
    for (int32_t i = 0; i < count; i++)
    {
        // Leaves the active font at that of the last line drawn, so callers must select their own
        // again afterwards.
        activefont = CreditFont(table[i].font);
        DrawClippedPropString(CreditLineX(table[i]), table[i].y + 4, table[i].text);
    }
}

bool ScrollCreditLine(int32_t tics, int32_t index, const creditline_t *table)
{
    lastkeycode = 0;
    const creditline_t &line = table[index];
    int32_t n = tics > 0 ? tics : 1;
    // Negative, as lines rise. For row 110 in 17 tics it is -110 * 65536 / 17 = -424056, about 6.5
    // rows a tic.
    const int32_t rate = ((line.y - CREDITSTART) << 16) / n;
    int32_t y = CREDITSTART << 16;
    bool played = false;
    while (n > 0)
    {
        RestoreScreenCopy();
        // Only the lines before this one, already at rest. The moving line is drawn with the same
        // offset of 4, so it does not jump when it joins them.
        DrawCreditLines(index, table);
        activefont = CreditFont(line.font);
        DrawClippedPropString(CreditLineX(line), (y >> 16) + 4, line.text);
        PresentFrame();
        // No sound until the line is drawn above row 200. A line may finish before that: one
        // resting at 190 has 2 tics, and in one-tic frames it is drawn at 220 and 205 and stays
        // silent.
        if ((y >> 16) < 196)
        {
            if (glumfinnmode && soundstarted)
            {
                // In this mode a sound is looked for in every frame, at most one being started.
                // Two random bytes are added because one alone could not reach the numbers above
                // 255.
                for (int32_t tries = 0; tries < MAXSOUNDTRIES; tries++)
                {
                    const int32_t r1 = LocalRandomByte();
                    const int32_t r2 = LocalRandomByte();
                    const soundid_t sound = static_cast<soundid_t>((r1 + r2) % NUMRANDOMSOUNDS);
                    if (SD_SoundCanStart(sound))
                    {
                        SD_PlayFlat(sound);
                        break;
                    }
                }
            }
            else if (!played)
            {
                // Otherwise each line makes one sound at most, picked from thirteen consecutive
                // numbers.
                const int32_t r = LocalRandomByte();
                PlaySound(SND_BAZOOKAFIRE + r % 13);
                played = true;
            }
        }
        WaitForTics();
        const int32_t e = ElapsedTics();
        y += rate * e;
        n -= e;
        if (KeyPressed())
        {
            return true;
        }
    }
    return false;
}

void ScrollingCredits()
{
    VL_SetScreenMode(SCREEN_LAYOUT);
    // The view size stays at the full screen on return; only the font is put back.
    viewwidth = SCREENWIDTH;
    viewheight = SCREENHEIGHT;
    DrawLogo();
    SaveScreenCopy();
    const font_t *savedfont = activefont;
    const creditline_t *tables[2] = {creditlines1, creditlines2};
    const int32_t counts[2] = {CREDITLINES1, CREDITLINES2};
    // A key ends the credits where they are and is left for the titles, which open the main
    // menu at it: the wait of a page would forget it.
    bool key = false;
    for (int32_t t = 0; t < 2 && !key; t++)
    {
        for (int32_t i = 0; i < counts[t] && !key; i++)
        {
            key = ScrollCreditLine(CreditLineTics(t, tables[t][i].y), i, tables[t]);
            IN_PumpEvents();
        }
        // Draws the finished page once more with each line at its resting row, since the last
        // line's slide stops a step short. After a key this also fills in the lines that had not
        // come up yet.
        RestoreScreenCopy();
        DrawCreditLines(counts[t], tables[t]);
        PresentFrame();
        if (!key)
        {
            WaitTenthsOrKey(40);
            key = KeyPressed();
        }
    }
    FadeToBlack(10);
    ClearPage();
    PresentFrame();
    FreeScreenCopy();
    activefont = savedfont;
}

void ShowStoryPage()
{
    static const char *const lines[16] = {
        "Korvane Island, off the northern coast.",
        "A monastery that was quiet for three",
        "hundred years has started to hum.",
        "",
        "The monks of El Malvane keep strange",
        "hours, stranger pets and a cellar full",
        "of something that moves in its sleep.",
        "",
        "The fishing boats no longer come back.",
        "The lighthouse keeper has stopped",
        "writing home.",
        "",
        "Five members of the PACK land at dawn",
        "with what they could carry in one boat.",
        "",
        "Bring them home.",
    };
    FadeToBlack(20);
    VL_SetScreenMode(SCREEN_LAYOUT);
    ClearPage();
    DrawPlanar(0, 0, "mmbk");
    DrawHolidayHat();
    activeintensityfont = US_CacheIntensityFont("sifont", PU_CACHE);
    for (int32_t i = 0; i < 16; i++)
    {
        // Sixteen rows, 9 apart, from 30 down to 165; the empty strings keep their row as a gap
        // between paragraphs.
        DrawIntensityString(15, 30 + 9 * i, lines[i], 241);
    }
    PresentFrame();
    // Goes to the base palette directly, whatever scene palette may still be set.
    if (basepalette != nullptr)
    {
        VL_FadeToPalette(0, 255, basepalette, 10);
    }
    WaitTenthsOrKey(280);
    FadeToBlack(20);
}

void ShowStoryCaption(int32_t y, const char *lump, int32_t tenths, const char *text)
{
    FadeToBlack(20);
    VL_SetScreenMode(SCREEN_LAYOUT);
    ClearPage();
    DrawShape(0, y, lump);
    activefont = CreditFont(0);
    int32_t w, h;
    MeasureStoryText(text, &w, &h);
    // Fixes the bottom of the text at row 190 however many lines it has: a height of 24 starts it
    // at row 166.
    const int32_t top = 190 - h;
    // Each line centred on its own.
    char line[128];
    const char *p = text;
    for (int32_t row = top;; row += activefont->height)
    {
        const char *end = strchr(p, '\n');
        const size_t length = end != nullptr ? static_cast<size_t>(end - p) : strlen(p);
        CopyLine(line, sizeof(line), p, length);
        int32_t lw, lh;
        MeasurePropString(line, &lw, &lh);
        DrawClippedPropString((LAYOUTWIDTH - lw) / 2, row, line);
        if (end == nullptr)
        {
            break;
        }
        p = end + 1;
    }
    PresentFrame();
    UseGamePalette();
    FadeIn(20);
    WaitTenthsOrKey(tenths);
    FadeToBlack(20);
}

int32_t CountLarvae()
{
    int32_t count = 0;
    for (const static_t *s = staticlisthead; s != nullptr; s = s->statnext)
    {
        // Walks the live list of statics, so it must run while the played level's list still
        // stands. An empty list counts as zero and leads to the good ending.
        count += s->itemnumber == LARVAITEM ? 1 : 0;
    }
    return count;
}

void PlayEndGameSequence()
{
    viewwidth = SCREENWIDTH;
    viewheight = SCREENHEIGHT;
    MU_FadeAway(1000);
    MU_HaltSong();
    // A scene palette left from an earlier run would otherwise colour the first fade that does not
    // choose its own.
    UseGamePalette();
    DoorScene();
    TransmissionScene();
    FireScene();
    ExplosionScene();
    FinaleText();
    Dedication();
    // A single larva left over is enough for the bad ending.
    if (CountLarvae() == 0)
    {
        GoodEnding();
    }
    else
    {
        BadEnding();
    }
    FreeScreenCopy();
    IN_FlushKeyQueue();
    lastkeycode = 0;
}
