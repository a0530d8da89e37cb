/*
 * Draws the status bars, the icons inside the view, the pause picture and the battle bars.
 * Pictures are stored as four planes, and nearly all of them pass through PlotPlanes, which writes
 * one page; a drawpageonly of 0 repeats the drawing on the shown and spare pages so that they
 * agree. CacheHudPics must have filled hudpics before the bars use it, which DrawStatusBars and
 * DrawBattleHud check themselves. Both draw backgrounds before the parts on them. The last health
 * and clock values are remembered to save work, and are reset to -1 to force a refresh.
 */
#include "view/kv_hud.h"

#include <cinttypes>
#include <cstring>
#include <initializer_list>

#include "actors/kv_actor.h"
#include "core/kv_draw.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "play/kv_battle.h"
#include "play/kv_cmd.h"
#include "play/kv_demo.h"
#include "play/kv_playr.h"
#include "view/kv_bosslevel.h"
#include "view/kv_hudstat.h"
#include "view/kv_scale.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"

hudpics_t hudpics = {};

// Each row of a colour map has 256 entries, so the row returned starts 4096 bytes in. A colour out
// of range, a map not loaded or one with too few rows gives a map that changes nothing, so callers
// can index the result without a test.
const uint8_t *PlayerColourMap(int32_t colour)
{
    if (colour < 0 || colour >= NUMPLAYERCOLORMAPS || playercolormaps[colour] == nullptr ||
        playercolormaprows[colour] <= 16)
    {
        return identityshade;
    }
    return playercolormaps[colour] + 16 * 256;
}
// The first of each pair belongs to the power-up icon and the second to the protection icon beside
// it on the top bar.
int32_t powerbartime = 0, powerbartime2 = 0, powerbarshrink = 0, powerbarshrink2 = 0;
int32_t powerbarstep = DEFAULTPOWERBARSTEP;
int32_t powerbarstep2 = DEFAULTPOWERBARSTEP;
// Health and segment count as last worked out. They let DrawInViewHealthAmmo, which runs with each
// view frame, skip the division while the health stays the same.
int32_t hudlasthealth = -1, hudlastsegments = -1;
// Shared scratch text for DrawHudNumber: fill it directly before the call, since the next number
// overwrites it.
char hudnumbertext[12] = {};
// Seconds last drawn on the clock; -1 matches no shown time and so forces a redraw.
int32_t hudclockshown = -1;

namespace
{
constexpr int32_t HUDPICTAG = 50;
// Palette index left out by the masked and remapped modes; the opaque mode writes it like any
// other colour.
constexpr uint8_t HUDCLEAR = 255;
// 9:59:59 in seconds, the largest time with a single hour digit.
constexpr int32_t BIGGESTCLOCK = 35999;
constexpr int32_t MISSILEWEAPONS = 3;
constexpr int32_t NOAMMOWEAPON = 8;
constexpr int32_t WIDEMISSILEWEAPON = 12;
// The ammunition field has room for this many shot icons.
constexpr int32_t AMMOICONS = 10;

// Each character's first name and surname, as the top bar shows them.
const char *const characterfirstnames[NUMCHARACTERS] = {"Velmaro", "Kess", "Bram", "Ysolde",
                                                        "Oren"};
const char *const charactersurnames[NUMCHARACTERS] = {"Halvorn", "Dunmoor", "Pellis", "Vey",
                                                      "Tal Ostrand"};

enum plotmode_t
{
    // The opaque mode is for pictures that must replace what lies under them, such as bar
    // backgrounds. The other two let the page show through.
    PLOT_OPAQUE,
    PLOT_MASKED,
    PLOT_REMAPPED,
};

// The distinct pages a drawer writes: the draw page, and with drawpageonly 0 the shown and
// spare pages as well.
int32_t HudPages(int32_t drawpageonly, uint8_t *pages[3])
{
    int32_t n = 0;
    pages[n++] = drawpagestart;
    if (drawpageonly == 0)
    {
        for (uint8_t *page : {showpagestart, sparepagestart})
        {
            bool seen = false;
            for (int32_t i = 0; i < n; i++)
            {
                // The page pointers can coincide, and a page found twice would be drawn twice.
                // Null pages are left out, so between one and three pages come back, with the draw
                // page first.
                seen = seen || pages[i] == page;
            }
            if (!seen && page != nullptr)
            {
                pages[n++] = page;
            }
        }
    }
    return n;
}

// Writes `rows` rows of each of the four planes at screen (x, y), skipping `skip` rows of
// each plane after them; pixels off the page are left out.
void PlotPlanes(uint8_t *page, int32_t x, int32_t y, int32_t width, int32_t rows, int32_t skip,
                const uint8_t *planes, plotmode_t mode, const uint8_t *colourmap)
{
    for (int32_t p = 0; p < 4; p++)
    {
        for (int32_t r = 0; r < rows; r++)
        {
            int32_t sy = y + r;
            bool rowvisible = sy >= 0 && sy < SCREENHEIGHT;
            for (int32_t k = 0; k < width; k++, planes++)
            {
                // Plane p holds the columns p, p + 4, p + 8 and so on, so width counts bytes in a
                // plane and the picture is four times as wide on the screen. With x 10 and width
                // 2, plane 1 lands on columns 11 and 15.
                int32_t sx = x + 4 * k + p;
                uint8_t c = *planes;
                if (!rowvisible || sx < 0 || sx >= SCREENWIDTH)
                {
                    // The source pointer advances in the loop header, so clipped and clear pixels
                    // are still consumed and the following ones stay in step.
                    continue;
                }
                if (mode != PLOT_OPAQUE && c == HUDCLEAR)
                {
                    continue;
                }
                // The clear colour was tested before this mapping, so a colour that maps to 255 is
                // still written.
                page[sy * rowbytes + sx] = mode == PLOT_REMAPPED ? colourmap[c] : c;
            }
        }
        // Passes over the rows not drawn, to reach the next plane. For the top 10 rows of a
        // picture 16 high, rows is 10 and skip is 6.
        planes += skip * width;
    }
}

void PlotOnPages(int32_t drawpageonly, int32_t x, int32_t y, int32_t width, int32_t rows,
                 int32_t skip, const uint8_t *planes, plotmode_t mode, const uint8_t *colourmap)
{
    uint8_t *pages[3];
    int32_t n = HudPages(drawpageonly, pages);
    for (int32_t i = 0; i < n; i++)
    {
        PlotPlanes(pages[i], x, y, width, rows, skip, planes, mode, colourmap);
    }
}

void PlotPicture(const planarpic_t *picture, int32_t x, int32_t y, int32_t drawpageonly,
                 plotmode_t mode, const uint8_t *colourmap)
{
    // A battle's pictures have no portrait; one left from a battle draws nothing.
    if (picture == nullptr)
    {
        return;
    }
    PlotOnPages(drawpageonly, x, y, picture->width, picture->height, 0, PlanarPicPixels(picture),
                mode, colourmap);
}

// Looked up by name at each use and not stored, unlike the pictures held in hudpics.
const planarpic_t *HudPicture(const char *name)
{
    return CachePlanarPic(name, PU_CACHE);
}

// Row 16 of the local player's uniform colour map: the colours as that player wears them.
const uint8_t *LocalColourMap()
{
    return PlayerColourMap(localplayerstate != nullptr ? localplayerstate->uniformcolor : 0);
}

// Segments of the health bar for a health value: 1..10, 0 when dead.
int32_t HealthSegments(const playerstate_t *ps)
{
    if (ps->health <= 0)
    {
        return 0;
    }
    int32_t maximum = 0;
    if (ps->character < NUMCHARACTERS)
    {
        maximum = characters[ps->character].maxhitpoints;
    }
    // A damaged character number leaves no maximum; a full bar then.
    int32_t n = maximum > 0 ? ps->health * 10 / maximum + 1 : 10;
    // Adding one before the cap keeps a living player from showing an empty bar. With a maximum of
    // 100, health 5 gives 1 segment, 55 gives 6, and 100 gives 11, which is cut to 10.
    return n > 10 ? 10 : n;
}

// Picks the look of the whole bar by how full it is: one for up to 3 segments, one for exactly 4
// and one for 5 or more.
int32_t SegmentPicture(int32_t n)
{
    return n <= 3 ? 0 : (n == 4 ? 1 : 2);
}

// Without the kills bar, the bottom bar sits at row 184. The kills bar starts at row 176, so with
// it the bottom bar moves up to 160. The result is true in both cases.
bool BottomBarRow(int32_t *y)
{
    *y = (hudflags & HUD_KILLSBAR) ? 160 : 184;
    return true;
}

// The battle rules say the local player holds no weapon.
bool LocalDisarmed()
{
    // Outside a battle this is false, whatever the armed table holds.
    return battleactive && consoleplayer >= 0 && consoleplayer < MAXPLAYERS &&
           gamestate.armed[consoleplayer] == 0;
}

// More shots than the field holds show as a full field.
int32_t AmmoIcons(const playerstate_t *ps)
{
    return ps->ammo < AMMOICONS ? ps->ammo : AMMOICONS;
}

// Ammunition of the weapon in hand: the wide icon's index, or -1 and the per-shot icon.
int32_t WideAmmoIcon(const playerstate_t *ps, int32_t *shoticon)
{
    int32_t w = ps->newweapon;
    *shoticon = -1;
    // Weapons below 3, weapon 8, and all weapons under ammunition option 2 have no shots to count
    // and get wide icon 0. Weapon 12 has a wide icon of its own. The rest return -1 and are drawn
    // as one small icon a shot.
    bool missile =
        w >= MISSILEWEAPONS && w != NOAMMOWEAPON && gamestate.battleoptions[BO_AMMO] != 2;
    if (!missile)
    {
        return 0;
    }
    if (w == WIDEMISSILEWEAPON)
    {
        return WIDEMISSILEWEAPON;
    }
    *shoticon = w < 26 ? w : 0;
    return -1;
}
} // namespace

// Relies on the pictures lying in consecutive lumps: a count of 10 from "tmnum0" takes that lump
// and the nine after it, whatever they are called. The destination needs room for count pointers.
void CacheHudPicRun(const char *firstname, const planarpic_t **destination, int32_t count)
{
    int32_t first = W_GetNumForName(firstname);
    for (int32_t i = 0; i < count; i++)
    {
        destination[i] = CachePlanarPicNum(first + i, HUDPICTAG);
    }
}

void CacheHudPics()
{
    hudpics.erase = CachePlanarPic("erase", HUDPICTAG);
    hudpics.eraseb = CachePlanarPic("eraseb", HUDPICTAG);
    CacheHudPicRun("tmnum0", hudpics.timenumbers, 10);
    CacheHudPicRun("lfnum0", hudpics.lifenumbers, 10);
    CacheHudPicRun("lvnum0", hudpics.livesnumbers, 10);
    CacheHudPicRun("health1b", hudpics.healthpics, 6);
    CacheHudPicRun("key1", hudpics.keys, 4);
    if (battleactive)
    {
        CacheHudPicRun("kilnum0", hudpics.scorenumbers, 10);
        // These pointers are dropped. The runs are loaded now so that they are in memory when the
        // battle bars look the same pictures up by name.
        const planarpic_t *unused[NUMCHARACTERS];
        CacheHudPicRun("botpic0", unused, 1);
        for (const char *name : {"botpic1", "botopic1", "botnpic1", "negman1", "man1"})
        {
            CacheHudPicRun(name, unused, NUMCHARACTERS);
        }
        if (gamestate.teamplay)
        {
            CacheHudPicRun("teampic", unused, 1);
            CacheHudPicRun("teamnpic", unused, 1);
        }
        // Null makes the picture drawers draw nothing, so a portrait from an earlier game is not
        // used in a battle.
        hudpics.portrait = nullptr;
    }
    else
    {
        // The score digits differ between battle and normal play, so this function has to run
        // again after a change between them.
        CacheHudPicRun("scnum0", hudpics.scorenumbers, 10);
        int32_t character = localplayerstate != nullptr ? localplayerstate->character : 0;
        // A character number out of range shows the first character's portrait.
        character = character < NUMCHARACTERS ? character : 0;
        hudpics.portrait = CachePlanarPicNum(W_GetNumForName("MAN1") + character, HUDPICTAG);
    }
    hudpics.poweruplump = W_GetNumForName("GDMODEP");
    CacheHudPicRun("INF_B", hudpics.weaponicons, 26);
    powerbarstep = DEFAULTPOWERBARSTEP;
    powerbarstep2 = DEFAULTPOWERBARSTEP;
    hudlasthealth = -1;
    hudlastsegments = -1;
    // Set last, after all the pointers are filled, because other drawers test it before they use
    // them.
    hudpics.cached = 1;
}

void DrawHudPic(const planarpic_t *picture, int32_t x, int32_t y, int32_t drawpageonly)
{
    PlotPicture(picture, x, y, drawpageonly, PLOT_OPAQUE, nullptr);
}

// A drawpageonly of 0 is built in, so the picture goes on all distinct pages.
void DrawHudPicAllPages(const planarpic_t *picture, int32_t x, int32_t y)
{
    PlotPicture(picture, x, y, 0, PLOT_MASKED, nullptr);
}

void DrawHudPicMasked(const planarpic_t *picture, int32_t x, int32_t y, int32_t drawpageonly)
{
    PlotPicture(picture, x, y, drawpageonly, PLOT_MASKED, nullptr);
}

// For a picture shown in part from the top: rows are drawn, and skip is the number of rows left
// out below them in each plane.
void DrawHudPicRows(int32_t x, int32_t y, int32_t width, int32_t rows, int32_t skip,
                    const uint8_t *planes, int32_t drawpageonly)
{
    PlotOnPages(drawpageonly, x, y, width, rows, skip, planes, PLOT_MASKED, nullptr);
}

void DrawHudPicRemapped(const planarpic_t *picture, int32_t x, int32_t y, int32_t drawpageonly,
                        const uint8_t *colourmap)
{
    PlotPicture(picture, x, y, drawpageonly, PLOT_REMAPPED, colourmap);
}

// Copies stand 8 pixels apart, whatever the width of the picture. Going left from 300, three
// copies land at 300, 292 and 284. An n of zero draws nothing.
void DrawHudPicRepeated(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t *planes,
                        int32_t n, int32_t rightward, int32_t drawpageonly)
{
    for (int32_t i = 0; i < n; i++)
    {
        PlotOnPages(drawpageonly, x, y, width, height, 0, planes, PLOT_MASKED, nullptr);
        x += rightward ? 8 : -8;
    }
}

// Writes the draw page only, since the view is drawn afresh there in each frame. The position is
// still a screen position.
void DrawInViewPicRepeated(int32_t x, int32_t y, int32_t width, int32_t height,
                           const uint8_t *planes, int32_t n, int32_t rightward)
{
    DrawHudPicRepeated(x, y, width, height, planes, n, rightward, 1);
}

void DrawPicIntoView(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t *planes)
{
    PlotOnPages(1, x, y, width, height, 0, planes, PLOT_MASKED, nullptr);
}

// The digit is used as an index without a test, so it must lie in 0 to 9.
void DrawHudDigit(int32_t x, int32_t y, int32_t digit, const planarpic_t *const *set,
                  int32_t drawpageonly)
{
    DrawHudPicMasked(set[digit], x, y, drawpageonly);
}

void DrawHudDigitRemapped(int32_t x, int32_t y, int32_t digit, const planarpic_t *const *set,
                          int32_t drawpageonly, const uint8_t *colourmap)
{
    DrawHudPicRemapped(set[digit], x, y, drawpageonly, colourmap);
}

void DrawHudText(int32_t x, int32_t y, const char *text, int32_t drawpageonly)
{
    uint8_t *pages[3];
    int32_t n = HudPages(drawpageonly, pages);
    uint8_t *saved = drawbuffer;
    for (int32_t i = 0; i < n; i++)
    {
        // The text drawer writes through drawbuffer, so it is pointed at each page in turn. The
        // pen is set again for each page because drawing moves it.
        drawbuffer = pages[i];
        penx = x;
        peny = y;
        DrawPropString(text);
    }
    drawbuffer = saved;
}

// The kind chooses text, digit set and spacing together. Kinds 1 to 3 read the score, lives and
// life-point texts, while the others read hudnumbertext, which the caller must have filled. Kind 4
// also recolours the digits to the local player's uniform.
void DrawHudNumber(int32_t x, int32_t y, int32_t digits, int32_t kind, int32_t drawpageonly)
{
    const char *text = hudnumbertext;
    const planarpic_t *const *set = hudpics.scorenumbers;
    int32_t spacing = 8;
    const uint8_t *colourmap = nullptr;
    switch (kind)
    {
    case 1:
        text = scoretext;
        break;
    case 2:
        text = livestext;
        set = hudpics.livesnumbers;
        break;
    case 3:
        text = lifepointstext;
        set = hudpics.lifenumbers;
        spacing = 6;
        break;
    case 4:
        colourmap = LocalColourMap();
        break;
    case 5:
        set = hudpics.lifenumbers;
        spacing = 6;
        break;
    default:
        set = hudpics.livesnumbers;
        break;
    }
    // The length is limited to 12, the size of hudnumbertext.
    int32_t length = static_cast<int32_t>(strnlen(text, 12));
    // A text longer than its field shows its last digits rather than spilling to the left.
    if (length > digits)
    {
        text += length - digits;
        length = digits;
    }
    for (int32_t i = 0; i < digits; i++, x += spacing)
    {
        int32_t digit = 0;
        // Lines the text up on the right and fills with zeros: "42" in 4 digits has c run from -2
        // to 1 and shows 0042. A character that is not a digit also shows as 0.
        int32_t c = i - (digits - length);
        if (c >= 0 && text[c] >= '0' && text[c] <= '9')
        {
            digit = text[c] - '0';
        }
        if (colourmap != nullptr)
        {
            DrawHudDigitRemapped(x, y, digit, set, drawpageonly, colourmap);
        }
        else
        {
            DrawHudDigit(x, y, digit, set, drawpageonly);
        }
    }
}

void FitTextToWidth(char *destination, int32_t size, const char *text, int32_t width)
{
    // The copy is limited to the size of the destination, so a long text is cut there before the
    // width is looked at.
    UL_CopyString(destination, static_cast<size_t>(size), text);
    int32_t length = static_cast<int32_t>(strlen(destination));
    while (length > 0)
    {
        int32_t w, h;
        MeasurePropString(destination, &w, &h);
        if (w <= width)
        {
            break;
        }
        // Takes off one character at a time and measures again, because letters differ in width.
        // If not even one letter fits, the result is empty.
        destination[--length] = 0;
    }
}

void DrawClockDigit(int32_t x, int32_t y, int32_t digit, int32_t drawpageonly)
{
    DrawHudDigit(x, y, digit, hudpics.timenumbers, drawpageonly);
}

// Leading zeros are drawn in a field of two digits, so 5 shows as 05, with the second digit 8
// pixels to the right.
void DrawClockField(int32_t x, int32_t y, int32_t value, int32_t digits, int32_t drawpageonly)
{
    if (digits == 2)
    {
        DrawClockDigit(x, y, value / 10 % 10, drawpageonly);
        x += 8;
    }
    DrawClockDigit(x, y, value % 10, drawpageonly);
}

void DrawClock(int32_t x, int32_t y, int32_t seconds, int32_t drawpageonly)
{
    // Subtracting 35999 rather than a whole ten hours keeps the clock moving past 9:59:59.
    while (seconds > BIGGESTCLOCK)
    {
        seconds -= BIGGESTCLOCK;
    }
    seconds = seconds < 0 ? 0 : seconds;
    // The fields split the seconds by whole divisions: 3725 gives 1 hour, 2 minutes and 5 seconds,
    // shown as 1:02:05.
    int32_t hours = seconds / 3600;
    DrawClockField(x + 7, y, hours, hours > 9 ? 2 : 1, drawpageonly);
    DrawClockField(x + 26, y, seconds / 60 % 60, 2, drawpageonly);
    DrawClockField(x + 45, y, seconds % 60, 2, drawpageonly);
}

void UpdateHudClock(int32_t drawpageonly)
{
    if (!(hudflags & HUD_TOPBAR) || !hudpics.cached)
    {
        return;
    }
    // Level time counts 35 tics a second.
    int32_t seconds = gamestate.leveltime / 35;
    if (timelimitmode)
    {
        // Past the limit the count-down stays at zero.
        int32_t left = timelimit - gamestate.leveltime;
        seconds = left > 0 ? left / 35 : 0;
    }
    // Called often but drawn once a second, when the whole seconds change.
    if (seconds != hudclockshown)
    {
        hudclockshown = seconds;
        DrawClock(TOPBARX + 88, TOPBARY, seconds, drawpageonly);
    }
}

void DrawHealthBar(int32_t drawpageonly)
{
    if (!(hudflags & HUD_BOTTOMBAR) || localplayerstate == nullptr)
    {
        return;
    }
    int32_t y = BOTTOMBARY + ((hudflags & HUD_KILLSBAR) ? 161 : 185);
    int32_t n = HealthSegments(localplayerstate);
    // Stored even though this function draws afresh, so that the in-view icons work from the same
    // values.
    hudlastsegments = n;
    hudlasthealth = localplayerstate->health;
    int32_t x = BOTTOMBARX + 20;
    if (RunState == RUN_DIED)
    {
        for (int32_t i = 0; i < 10; i++, x += 8)
        {
            // A dead player gets ten empty segments, without looking at the health value.
            DrawHudPic(hudpics.healthpics[3], x, y, drawpageonly);
        }
        return;
    }
    int32_t full = SegmentPicture(n);
    for (int32_t i = 0; i < 10; i++, x += 8)
    {
        // Pictures 0 to 2 are filled segments and 3 to 5 their empty partners. With 4 segments
        // left, four copies of picture 1 are followed by six of picture 4.
        DrawHudPic(hudpics.healthpics[i < n ? full : full + 3], x, y, drawpageonly);
    }
}

// Needs the cached pictures, since it reads the sizes of the erase picture and the icons directly.
// A dead player's bar is left as it was.
void DrawAmmoBar(int32_t drawpageonly)
{
    if (!(hudflags & HUD_BOTTOMBAR) || RunState == RUN_DIED || localplayerstate == nullptr)
    {
        return;
    }
    int32_t y;
    BottomBarRow(&y);
    y += BOTTOMBARY;
    int32_t x = BOTTOMBARX;
    const planarpic_t *erase = hudpics.erase;
    // Clears all ten icon places from right to left before drawing, so icons of shots already
    // fired do not remain.
    DrawHudPicRepeated(x + 300, y + 1, erase->width, erase->height, PlanarPicPixels(erase), 10, 0,
                       drawpageonly);
    if (LocalDisarmed())
    {
        return;
    }
    int32_t shot;
    int32_t wide = WideAmmoIcon(localplayerstate, &shot);
    if (wide >= 0)
    {
        DrawHudPicMasked(hudpics.weaponicons[wide], x + 284, y, drawpageonly);
        DrawHudPicRepeated(x + 268, y + 1, erase->width, erase->height, PlanarPicPixels(erase), 2,
                           0, drawpageonly);
        return;
    }
    const planarpic_t *icon = hudpics.weaponicons[shot];
    // The icons run left from the right edge, so the leftmost one disappears when a shot is used.
    DrawHudPicRepeated(x + 300, y + 1, icon->width, icon->height, PlanarPicPixels(icon),
                       AmmoIcons(localplayerstate), 0, drawpageonly);
}

void DrawInViewHealthAmmo()
{
    // A player who is dead or without health gets no icons over the view at all.
    if (!(hudflags & HUD_INVIEW) || RunState == RUN_DIED || localplayerstate == nullptr ||
        localplayerstate->health <= 0 || !hudpics.cached)
    {
        return;
    }
    int32_t r;
    BottomBarRow(&r);
    r += BOTTOMBARY;
    int32_t x = BOTTOMBARX;
    if (localplayerstate->health != hudlasthealth)
    {
        hudlasthealth = localplayerstate->health;
        hudlastsegments = HealthSegments(localplayerstate);
    }
    // The icons go to screen places, not into the view the draw buffer points at now.
    uint8_t *saved = drawbuffer;
    drawbuffer = drawpagestart;
    // The view has no empty segments: only the filled ones are drawn, so the row itself gets
    // shorter with the health.
    const planarpic_t *segment = hudpics.healthpics[SegmentPicture(hudlastsegments)];
    DrawInViewPicRepeated(x + 4, r + 1, segment->width, segment->height, PlanarPicPixels(segment),
                          hudlastsegments, 1);
    if (!LocalDisarmed())
    {
        int32_t shot;
        int32_t wide = WideAmmoIcon(localplayerstate, &shot);
        if (wide >= 0)
        {
            const planarpic_t *icon = hudpics.weaponicons[wide];
            DrawPicIntoView(x + 284, r, icon->width, icon->height, PlanarPicPixels(icon));
        }
        else
        {
            const planarpic_t *icon = hudpics.weaponicons[shot];
            DrawInViewPicRepeated(x + 300, r + 1, icon->width, icon->height, PlanarPicPixels(icon),
                                  AmmoIcons(localplayerstate), 0);
        }
    }
    drawbuffer = saved;
}

// Repaints the bars in full. The background pictures are opaque and wipe what was there, so each
// must come before the parts drawn on it.
void DrawStatusBars(int32_t drawpageonly)
{
    if (!hudpics.cached)
    {
        CacheHudPics();
    }
    if (hudflags & HUD_TOPBAR)
    {
        DrawHudPic(HudPicture("stat_bar"), TOPBARX, TOPBARY, drawpageonly);
        if (battleactive)
        {
            DrawBattleHud(drawpageonly);
        }
    }
    if (hudflags & HUD_BOTTOMBAR)
    {
        int32_t y = (hudflags & HUD_KILLSBAR) ? 160 : 184;
        DrawHudPic(HudPicture("bottbar"), BOTTOMBARX, BOTTOMBARY + y, drawpageonly);
        DrawAmmoBar(drawpageonly);
        DrawHealthBar(drawpageonly);
        if (demoplayback)
        {
            DrawHudPicMasked(HudPicture("demo"), BOTTOMBARX + 148, BOTTOMBARY + 185, drawpageonly);
        }
    }
    if (!(hudflags & HUD_TOPBAR) || localplayerstate == nullptr)
    {
        return;
    }
    // The background has just covered the clock, so the remembered second must be dropped or the
    // clock would stay blank until the next one.
    hudclockshown = -1;
    UpdateHudClock(drawpageonly);
    if (!battleactive)
    {
        DrawHudPic(hudpics.portrait, TOPBARX + 216, TOPBARY, drawpageonly);
        int32_t character = localplayerstate->character;
        // Both name tables are indexed by the character, so a number outside them leaves the names
        // out.
        if (character < NUMCHARACTERS && tinyfontdata != nullptr)
        {
            const font_t *savedfont = activefont;
            activefont = tinyfontdata;
            DrawHudText(TOPBARX + 219, TOPBARY + 2, characterfirstnames[character], drawpageonly);
            int32_t w, h;
            MeasurePropString(charactersurnames[character], &w, &h);
            // The surname is measured first so that it ends at column 260, whatever its length.
            DrawHudText(TOPBARX + 260 - w, TOPBARY + 8, charactersurnames[character], drawpageonly);
            activefont = savedfont;
        }
        // These fill the texts that the number drawers below read, so they must come first.
        FormatLives(localplayerstate->lives);
        FormatScore(gamestate.score);
        DrawLifePoints(drawpageonly);
        DrawLives(drawpageonly);
        DrawScore(drawpageonly);
    }
    DrawKeys(drawpageonly);

    if (localplayerstate->poweruptime > 0 && localplayer != nullptr)
    {
        int32_t icon = PowerupIcon(localplayer->flags, 1);
        // A negative icon means the player's flags match no power-up, and nothing is drawn even
        // though time is left.
        if (icon >= 0)
        {
            DrawPowerupBarIcon(TOPBARX + 184, icon, powerbarshrink, drawpageonly);
        }
    }
    if (localplayerstate->protectiontime > 0 && localplayer != nullptr)
    {
        int32_t icon = PowerupIcon(localplayer->flags, 0);
        if (icon >= 0)
        {
            DrawPowerupBarIcon(TOPBARX + 200, icon, powerbarshrink2, drawpageonly);
        }
    }
}

void DrawPauseLevelNumber(int32_t x, int32_t y)
{
    int32_t number;
    if (battleactive)
    {
        DrawHudPicMasked(HudPicture("battp"), x + 16, y + 15, 1);
        number = gamestate.level + 1;
    }
    else
    {
        DrawClockDigit(x + 29, y + 16, gamestate.episode % 10, 1);
        number = GetLevelInEpisode(gamestate.episode, gamestate.level);
        // A boss level shows its own number, with another picture in front of it, in place of its
        // place in the episode.
        const bosslevel_t *boss = BossLevel(gamestate.level);
        if (boss != nullptr)
        {
            DrawHudPicMasked(HudPicture("tnumb"), x + 40, y + 16, 1);
            number = boss->number;
        }
    }
    // The picture has room for two digits, so 112 shows as 12, and a negative number as 0.
    number = number < 0 ? 0 : number % 100;
    if (number > 9)
    {
        DrawClockDigit(x + 49, y + 16, number / 10, 1);
        DrawClockDigit(x + 57, y + 16, number % 10, 1);
    }
    else
    {
        // A single digit takes the place of the tens digit, without a leading zero.
        DrawClockDigit(x + 49, y + 16, number, 1);
    }
}

void DrawPauseOrWaitPic(int32_t x, int32_t y)
{
    if (!gamepaused)
    {
        DrawHudPicMasked(HudPicture("wait"), x, y, 1);
        return;
    }
    DrawHudPicMasked(HudPicture("paused"), x, y, 1);
    // The level number needs the clock digits, so it is left out until the pictures are cached.
    if (hudpics.cached)
    {
        DrawPauseLevelNumber(x, y);
    }
}

void DrawPauseOverlay()
{
    uint8_t *saved = drawbuffer;
    drawbuffer = drawpagestart;
    // The screen's centre: in the larger builds the 320 by 200 layout's centre is off it.
    const planarpic_t *picture = HudPicture(gamepaused ? "paused" : "wait");
    // The stored width is a quarter of the width on the screen, so half the picture is twice that
    // value: with a width of 20 it covers 80 columns and starts 40 left of the centre.
    DrawPauseOrWaitPic(SCREENWIDTH / 2 - 2 * picture->width, (SCREENHEIGHT - picture->height) / 2);
    drawbuffer = saved;
}

namespace
{
constexpr int32_t BATTLESLOTWIDTH = 32;
constexpr int32_t KILLSBARY = 176;

enum battlepic_t
{
    BP_NORMAL,
    BP_OVER100,
    BP_NEGATIVE,
};

// This and the three lookups below replace a value out of range by 0, so the bars can use the
// results as indexes without further tests.
int32_t PlayerCharacter(int32_t player)
{
    int32_t c = playerstates[player].character;
    return c < NUMCHARACTERS ? c : 0;
}

int32_t PlayerColour(int32_t player)
{
    int32_t colour = playerstates[player].uniformcolor;
    return colour >= 0 && colour < NUMUNIFORMCOLOURS ? colour : 0;
}

// A team is represented by its first player, whose picture, colour and name stand for the whole
// team.
int32_t TeamPlayer(int32_t team)
{
    int32_t p = team >= 0 && team < MAXBATTLETEAMS ? teamfirstplayer[team] : 0;
    return p >= 0 && p < MAXPLAYERS ? p : 0;
}

int32_t TeamPoints(int32_t team)
{
    return team >= 0 && team < MAXBATTLETEAMS ? teampoints[team] : 0;
}

bool PointMode()
{
    return gamestate.showpoints != 0;
}

// A player's character by his team's points, or the team picture in team play.
const planarpic_t *PlayerPicture(int32_t player, int32_t points, bool killsbar)
{
    // Negative points win over the other looks. At 100 or more, the kills bar takes its own
    // picture and the top bar keeps the normal one: 150 points give "botopic1" below and "man1"
    // above.
    battlepic_t look = !PointMode()                ? BP_NORMAL
                       : points < 0                ? BP_NEGATIVE
                       : points >= 100 && killsbar ? BP_OVER100
                                                   : BP_NORMAL;
    // The team pictures are of the kills bar's size; the top bar keeps the characters.
    if (gamestate.teamplay && killsbar)
    {
        return HudPicture(look == BP_NEGATIVE ? "teamnpic" : "teampic");
    }
    const char *first;
    if (killsbar)
    {
        first = look == BP_NEGATIVE ? "botnpic1" : look == BP_OVER100 ? "botopic1" : "botpic1";
    }
    else
    {
        first = look == BP_NEGATIVE ? "negman1" : "man1";
    }
    // The named lump is the first character's, and the others follow in character order.
    return CachePlanarPicNum(W_GetNumForName(first) + PlayerCharacter(player), PU_CACHE);
}

void DrawTeamPicture(int32_t team, int32_t x, int32_t y, bool killsbar, int32_t drawpageonly)
{
    const int32_t p = TeamPlayer(team);
    DrawHudPicRemapped(PlayerPicture(p, TeamPoints(team), killsbar), x, y, drawpageonly,
                       PlayerColourMap(PlayerColour(p)));
}

// The team colour name in team play, else the first player's code name, fitted to the width.
void DrawTeamName(int32_t team, int32_t x, int32_t y, int32_t width, int32_t drawpageonly)
{
    const int32_t p = TeamPlayer(team);
    if (activefont == nullptr)
    {
        return;
    }
    char name[sizeof(playerstates[0].codename) + 1];
    if (gamestate.teamplay)
    {
        FitTextToWidth(name, sizeof(name), colornames[PlayerColour(p)], width);
    }
    else
    {
        char code[sizeof(playerstates[0].codename) + 1];
        // The code name may fill its field without an end mark, so the whole field is copied into
        // a buffer one byte longer and ended there.
        memcpy(code, playerstates[p].codename, sizeof(playerstates[p].codename));
        code[sizeof(code) - 1] = 0;
        FitTextToWidth(name, sizeof(name), code, width);
    }
    DrawHudText(x, y, name, drawpageonly);
}

// A number of 2 digits below 100, else 3 (modulo 1000), right-aligned ending at `right`.
void DrawBattleNumber(int32_t right, int32_t y, int32_t value, int32_t kind, int32_t spacing,
                      int32_t drawpageonly)
{
    // The sign is dropped; the picture beside the number shows that the points are negative. 7
    // shows as 07 and starts two digits left of the right edge, 150 starts three digits left, and
    // 1234 shows as 234.
    value = value < 0 ? -value : value;
    value %= 1000;
    int32_t digits = value < 100 ? 2 : 3;
    UL_FormatString(hudnumbertext, sizeof(hudnumbertext), "%" PRId32, value);
    DrawHudNumber(right - digits * spacing, y, digits, kind, drawpageonly);
}

bool HuntOrTag()
{
    return activebattlemode == BATTLE_TAG || activebattlemode == BATTLE_HUNTER;
}

int32_t PlayerKills(int32_t player)
{
    int32_t kills = 0;
    for (int32_t v = 0; v < MAXBATTLETEAMS; v++)
    {
        // Kills a player scored on himself are left out of the sum.
        kills += v != player ? killmatrix[player][v] : 0;
    }
    return kills;
}

// The right half of the bar shows the viewed player and the left half the leading team, which may
// be his own.
void DrawBattleTopBar(int32_t viewed, int32_t drawpageonly)
{
    const int32_t team = playerteam[viewed];
    const font_t *savedfont = activefont;
    if (tinyfontdata != nullptr)
    {
        activefont = tinyfontdata;
    }
    DrawHudPicRemapped(PlayerPicture(viewed, TeamPoints(team), false), TOPBARX + 216, TOPBARY,
                       drawpageonly, PlayerColourMap(PlayerColour(viewed)));
    if (activefont != nullptr)
    {
        char name[sizeof(playerstates[0].codename) + 1];
        if (gamestate.teamplay)
        {
            FitTextToWidth(name, sizeof(name), colornames[PlayerColour(viewed)], 42);
        }
        else
        {
            char code[sizeof(name)];
            memcpy(code, playerstates[viewed].codename, sizeof(playerstates[viewed].codename));
            code[sizeof(code) - 1] = 0;
            FitTextToWidth(name, sizeof(name), code, 42);
        }
        DrawHudText(TOPBARX + 218, TOPBARY + 2, name, drawpageonly);
        // The mark for being "It" goes by team, so a team mate of the special player carries it
        // too.
        if (HuntOrTag() && team == specialteam)
        {
            DrawHudText(TOPBARX + 238, TOPBARY + 8, "It", drawpageonly);
        }
    }
    const actor_t *body = playerobjects[viewed];
    // Carrying the vexil puts a triangle where the points would stand, so the two are not shown
    // together.
    if (activebattlemode == BATTLE_CAPTURE_THE_VEXIL && body != nullptr &&
        (body->flags & FL_TAGGED))
    {
        DrawHudPicMasked(HudPicture("smalltri"), TOPBARX + 307, TOPBARY + 4, drawpageonly);
    }
    else if (PointMode())
    {
        int32_t points = TeamPoints(team);
        points = (points < 0 ? -points : points) % 1000;
        UL_FormatString(hudnumbertext, sizeof(hudnumbertext), "%" PRId32, points);
        DrawHudNumber(TOPBARX + 302, TOPBARY + 6, 3, 5, drawpageonly);
    }
    // This number is the player's kills, while the one at the leader's picture further down is the
    // team's points.
    DrawBattleNumber(TOPBARX + 300, TOPBARY, PlayerKills(viewed), 4, 8, drawpageonly);

    const int32_t leader = teamranking[0];
    DrawTeamPicture(leader, TOPBARX, TOPBARY, false, drawpageonly);
    if (HuntOrTag() && activefont != nullptr)
    {
        DrawHudText(TOPBARX + 22, TOPBARY + 8, "It", drawpageonly);
    }
    DrawBattleNumber(TOPBARX + 85, TOPBARY, TeamPoints(leader), 4, 8, drawpageonly);
    if (gamestate.teamplay)
    {
        DrawTeamName(leader, TOPBARX + 3, TOPBARY + 1, 42, drawpageonly);
    }
    else
    {
        DrawTeamName(leader, TOPBARX + 2, TOPBARY + 2, 42, drawpageonly);
    }
    // The tiny font was set for these bars only; drawers after this one expect the font they had
    // chosen.
    activefont = savedfont;
}

void DrawKillsBar(int32_t viewed, int32_t drawpageonly)
{
    const font_t *savedfont = activefont;
    if (tinyfontdata != nullptr)
    {
        activefont = tinyfontdata;
    }
    const int32_t own = playerteam[viewed];
    const bool ownontop = (hudflags & HUD_TOPBAR) != 0;
    const int32_t y = BOTTOMBARY + KILLSBARY;
    int32_t x = 0;
    int32_t shown = 0;
    const int32_t teams = numteams < MAXBATTLETEAMS ? numteams : MAXBATTLETEAMS;
    // A slot is 32 columns wide, so ten fit into 320 and lower ranks are left out.
    for (int32_t r = 0; r < teams && x < 320; r++)
    {
        const int32_t team = teamranking[r];
        if (ownontop && team == own)
        {
            // The top bar already shows the viewed player's own team. Leaving it out here does not
            // move x, so the next team takes the place without a gap.
            continue;
        }
        DrawTeamPicture(team, BOTTOMBARX + x, y, true, drawpageonly);
        if (PointMode())
        {
            DrawBattleNumber(BOTTOMBARX + x + 30, y, TeamPoints(team), 4, 8, drawpageonly);
        }
        else
        {
            const planarpic_t *minus = HudPicture("minus");
            // With points hidden, two minus signs take the places of the two digits, which would
            // start at 14 and 22 as well.
            DrawHudPicMasked(minus, BOTTOMBARX + x + 14, y, drawpageonly);
            DrawHudPicMasked(minus, BOTTOMBARX + x + 22, y, drawpageonly);
        }
        DrawTeamName(team, BOTTOMBARX + x + 1, y + 16, 30, drawpageonly);
        x += BATTLESLOTWIDTH;
        shown++;
    }
    const planarpic_t *blank = HudPicture("botpic0");
    // Covers the unused slots, so that names and numbers from an earlier drawing do not remain.
    // With two teams drawn, the blanks begin at column 64.
    for (; shown < MAXBATTLETEAMS && x < 320; shown++, x += BATTLESLOTWIDTH)
    {
        DrawHudPic(blank, BOTTOMBARX + x, y, drawpageonly);
    }
    activefont = savedfont;
}
} // namespace

void DrawBattleHud(int32_t drawpageonly)
{
    if (!battleactive)
    {
        return;
    }
    if (!hudpics.cached)
    {
        CacheHudPics();
    }
    // Falls back to player 0 when the console player is out of range, since the number indexes the
    // player tables below.
    const int32_t viewed = consoleplayer >= 0 && consoleplayer < MAXPLAYERS ? consoleplayer : 0;
    if (hudflags & HUD_TOPBAR)
    {
        DrawBattleTopBar(viewed, drawpageonly);
    }
    if (hudflags & HUD_KILLSBAR)
    {
        DrawKillsBar(viewed, drawpageonly);
    }
}
