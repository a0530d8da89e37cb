/*
 * Paints the screen that stays up while a level is cached and holds a battle at it until the
 * players are ready. InstallLoadScreen hands the routines to the loading code as callbacks.
 * DrawLoadingScreen lays down a backdrop, then the bar and texts over it, shows the page and fades
 * the palette in. It leaves the small font in activefont, which PromptBattleStart measures and
 * draws with, so the prompt has to come after it.
 */
#include "frontend/kv_loadscreen.h"

#include <cinttypes>
#include <cstring>

#include "core/kv_clock.h"
#include "core/kv_draw.h"
#include "core/kv_drawn.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_rand.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_battlemenu.h"
#include "frontend/kv_savegame.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "view/kv_hud.h"
#include "view/kv_hudstat.h"
#include "view/kv_scale.h"
#include "world/kv_cache.h"
#include "world/kv_mapfile.h"
#include "world/kv_setup.h"

// Line breaks are set by hand, because the drawing code splits at newlines and does not wrap. The
// index is made with a bit mask, so the count must stay a power of two.
const char loadingquips[NUMLOADINGQUIPS][80] = {
    "Ready yourself\nfor destruction!",
    "Here comes the enemy!",
    "Hope you wrote\nyour will!",
    "Did you bring your\nextra bullets?",
    "Try not to bleed\non the rug.",
    "Let's see...bandages,\ntape, splints,...",
    "Couldn't we just\ntalk this over?",
    "Cache as cache can...",
    "You are smart.\nMake us strong.",
    "Bleh!",
    "I am as far\nabove you...",
    "Just keep thinkin':\nBut it's loadin' COOL\nstuff...",
    "Guess which line\nwill win!",
    "Oh, no. Not again.",
    "Wait! I'm not ready!\nToo late.",
    "Hope this doesn't\ncrash.",
    "Have a sandwich.",
    "Smoke 'em if\nya got 'em...and\nif ya like cancer.",
    "Ummmmm...",
    "Bang! Bang! Bang!\nFreeze!",
    "You have the right\nto...DIE.",
    "Insert funny phrase\nhere.",
    "Blood, bullets,\nnicely decorated\nhallways.",
    "You are to be killed,\nnot hurt.",
    "It's time for you to\ngo down the stairs!",
    "This game, like,\nrules and stuff.",
    "We get money for this!\nHa ha ha ha!",
    "Let's not start any\nreligious wars...",
    "I don't wanna start\nno ting...",
    "Ah, another sacrifice!",
    "If you were dead,\nyou'd be the\nsame thing.",
    "This Game isn't\nhuman; it can't\nbe reasoned with!",
};

namespace
{
// The bar goes down first, two pixels larger than the text on each side: a text 40 by 10 at 16, 8
// gets a bar 44 by 14 at 14, 6.
void DrawTextWithBar(int32_t x, int32_t y, const char *text)
{
    int32_t w, h;
    MeasureFormattedText(&w, &h, "%s", text);
    DrawShadedBar(x - 2, y - 2, w + 4, h + 4);
    DrawClippedPropText(x, y, text);
}

void DrawCentredLinesWithBar(int32_t y, const char *text)
{
    int32_t w, h;
    MeasureFormattedText(&w, &h, "%s", text);
    DrawShadedBar((320 - w) / 2 - 2, y - 2, w + 4, h + 4);
    // The split writes a terminator over each newline, so it works on a copy and leaves the
    // constant quips alone.
    char lines[TEXTWORKBUFFERSIZE];
    UL_CopyString(lines, text);
    char *line = lines;
    while (line != nullptr)
    {
        char *end = strchr(line, '\n');
        if (end != nullptr)
        {
            *end = 0;
        }
        int32_t lw, lh;
        MeasurePropString(line, &lw, &lh);
        DrawClippedPropString((320 - lw) / 2, y, line);
        y += activefont->height;
        // end still points at the overwritten newline, so the next line starts one past it. Null
        // means the last line is drawn.
        line = end != nullptr ? end + 1 : nullptr;
    }
}

// A battle shows the level number plus one, so level 3 reads AREA 4; otherwise the area is counted
// within its episode.
void DrawLoadingTexts()
{
    char text[64];
    if (battleactive)
    {
        DrawTextWithBar(16, 8, "FRAYLINK");
        UL_FormatString(text, sizeof(text), "AREA %" PRId32, gamestate.level + 1);
    }
    else
    {
        UL_FormatString(text, sizeof(text), "EPISODE %" PRId32, gamestate.episode);
        DrawTextWithBar(16, 8, text);
        UL_FormatString(text, sizeof(text), "AREA %" PRId32,
                        GetLevelInEpisode(gamestate.episode, gamestate.level));
    }
    // Measured so that the text ends at column 300 whatever its length.
    int32_t w, h;
    MeasurePropString(text, &w, &h);
    DrawTextWithBar(300 - w, 8, text);
    if (glumfinnmode)
    {
        // The mask keeps the index within 0 to 31: a byte of 71 gives 7.
        int32_t quip = LocalRandomByte() & (NUMLOADINGQUIPS - 1);
        DrawCentredLinesWithBar(144, loadingquips[quip]);
    }
    else
    {
        DrawCentredLinesWithBar(144, levelname);
    }
}

void WaitForBattleStart()
{
    // Every node of a network game waits in the clock sync that follows, and a headless one has
    // nobody at its keys.
    if (networkgame)
    {
        return;
    }
    IN_ArmButtonWait();
    while (!IN_AnyNewPress())
    {
        IdleBetweenPolls();
    }
}
} // namespace

// Called without a null test, so a replacement must be a real function.
void (*battlestartwait)() = WaitForBattleStart;

// Players get slots 32 pixels wide, centred as a row: three start at column 112, ten fill the
// screen from column 0. The outer loop goes by team, so team mates stand side by side.
void DrawBattlePlayerList()
{
    constexpr int32_t MAXLISTED = 10;
    constexpr int32_t SLOT = 32;
    const int32_t players = numplayers < MAXPLAYERS ? numplayers : MAXPLAYERS;
    const int32_t listed = players < MAXLISTED ? players : MAXLISTED;
    const int32_t y = gamestate.teamplay ? 107 : 111;
    // -1 matches no team in the loop, so without a valid console player the notices all read as
    // enemy.
    const int32_t localteam =
        consoleplayer >= 0 && consoleplayer < MAXPLAYERS ? playerteam[consoleplayer] : -1;
    const planarpic_t *digits[10];
    CacheHudPicRun("kilnum0", digits, 10);
    const int32_t firstpicture = W_GetNumForName("botpic1");
    const font_t *savedfont = activefont;
    if (tinyfontdata != nullptr)
    {
        activefont = tinyfontdata;
    }
    int32_t x = (320 - SLOT * listed) / 2;
    const int32_t teams = numteams < MAXBATTLETEAMS ? numteams : MAXBATTLETEAMS;
    for (int32_t team = 0; team < teams && x < 320; team++)
    {
        for (int32_t p = 0; p < players && x < 320; p++)
        {
            // Eleven players leave no room for the one who sees the list.
            if (playerteam[p] != team || (players > MAXLISTED && p == consoleplayer))
            {
                continue;
            }
            const playerstate_t &ps = playerstates[p];
            // An unknown character falls back to the first, which keeps the lump number within the
            // run of pictures.
            const int32_t character = ps.character < NUMCHARACTERS ? ps.character : 0;
            const int32_t colour = ps.uniformcolor;
            DrawHudPicRemapped(CachePlanarPicNum(firstpicture + character, PU_CACHE), x, y, 1,
                               PlayerColourMap(colour));
            if (gamestate.teamplay)
            {
                const char *notice = team == localteam ? "t_friend" : "t_enemy";
                DrawHudPicMasked(CachePlanarPic(notice, PU_CACHE), x, y + 24, 1);
            }
            DrawHudDigit(x + 14, y, 0, digits, 1);
            DrawHudDigit(x + 22, y, 0, digits, 1);
            if (activefont != nullptr)
            {
                // One byte longer than the field, since the codename may fill it without a
                // terminator.
                char code[sizeof(ps.codename) + 1];
                memcpy(code, ps.codename, sizeof(ps.codename));
                code[sizeof(code) - 1] = 0;
                char name[sizeof(code)];
                FitTextToWidth(name, sizeof(name), code, SLOT);
                DrawHudText(x, y + 16, name, 1);
            }
            x += SLOT;
        }
    }
    activefont = savedfont;
}

void PromptBattleStart()
{
    if (!networkgame)
    {
        const char *prompt = "Press Any Key";
        int32_t w, h;
        MeasurePropString(prompt, &w, &h);
        DrawShadedBar((320 - w) / 2 - 2, 160, w + 4, h + 4);
        DrawClippedPropString((320 - w) / 2, 162, prompt);
        // The wait that follows does not draw, so the prompt must reach the screen here.
        RefreshScreen();
    }
    battlestartwait();
}

void DrawLoadingScreen()
{
    if (restoringgame)
    {
        return;
    }
    // The font is loaded once and kept with PU_STATIC, because the global pointer is used long
    // after this call.
    if (smallfontdata == nullptr)
    {
        smallfontdata = US_CacheFont("smallfont", PU_STATIC);
    }
    activefont = smallfontdata;
    VL_SetScreenMode(SCREEN_LAYOUT);
    if (battleactive)
    {
        DrawScreenLump(W_GetNumForName("vxllogo"));
        // The bar ends at row 105, just above the player list, which starts at row 107 or 111.
        DrawShadedBar(30, 23, 260, 82);
        CP_DrawBattleOptionsSummary(false, 56, 26);
        DrawBattlePlayerList();
    }
    else
    {
        const planarpic_t *picture = CachePlanarPic("mmbk", PU_CACHE);
        PutPlanarPic(PlanarPicPixels(picture), picture->width, picture->height, 0, 0);
        DrawHolidayHat();
    }
    DrawNormalSprite(28, 178, W_GetNumForName("cachebar"));
    DrawLoadingTexts();
    RefreshScreen();
    // The fade comes after the refresh, so the finished page is what appears. Without a base
    // palette it is left out.
    if (basepalette != nullptr)
    {
        VL_FadeToPalette(0, 255, basepalette, 10);
    }
}

// The light of the loading bar needs no code of its own: the plain sprite drawer serves as its
// callback.
void InstallLoadScreen()
{
    loadscreencalls.draw = DrawLoadingScreen;
    loadscreencalls.drawlight = DrawNormalSprite;
    loadscreencalls.blinkloadindicator = BlinkLoadIndicator;
    loadscreencalls.promptbattlestart = PromptBattleStart;
}
