/*
 * Shows the results page after a level and the ranked pages of a battle. For a level,
 * RunLevelTally takes a snapshot of the facts, has PlanTallyLines turn it into a list of lines
 * without drawing, and then pays out and draws the lines one at a time through ShowLine. The
 * drawing helpers share the state in tally (next row, last sound, skip flag, backdrop), so it must
 * be reset and the backdrop loaded before a line is drawn. The battle pages stand apart from that
 * state: ShowBattleStats polls the controls and redraws when the page or viewer changes, and
 * BattleStatsRows computes the rows without drawing.
 */
#include "frontend/kv_tally.h"

#include <cinttypes>
#include <cstring>

#include "actors/kv_actor.h"
#include "core/kv_clock.h"
#include "core/kv_draw.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_screen.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_loadscreen.h"
#include "frontend/kv_menu.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "view/kv_bosslevel.h"
#include "view/kv_hud.h"
#include "view/kv_hudstat.h"
#include "view/kv_scale.h"
#include "view/kv_shade.h"
#include "world/kv_light.h"
#include "world/kv_mapfile.h"

namespace
{
// Level statistics by slot: a total and the count that reaches it.
constexpr int32_t ST_SECRETWALLS = 0;
// Totals and counts are not side by side: slots 0 to 2 are reached by 3 to 5, 6 to 8 by 9 to 11,
// and 12 and 13 by 14 and 15.
constexpr int32_t ST_STATICS = 1;
constexpr int32_t ST_ENEMIES = 2;
constexpr int32_t ST_SECRETSFOUND = 3;
constexpr int32_t ST_STATICSDESTROYED = 4;
constexpr int32_t ST_KILLED = 5;
constexpr int32_t ST_POWERUPS = 6;
constexpr int32_t ST_HEALTH = 7;
constexpr int32_t ST_MISSILES = 8;
constexpr int32_t ST_POWERUPSTAKEN = 9;
constexpr int32_t ST_HEALTHTAKEN = 10;
constexpr int32_t ST_MISSILESTAKEN = 11;
constexpr int32_t ST_ITEMS = 12;
constexpr int32_t ST_OBJECTS = 13;
constexpr int32_t ST_ITEMSTAKEN = 14;
constexpr int32_t ST_OBJECTSCOUNTED = 15;

// Every bonus-item set of the game found.
constexpr int32_t ALLBONUSITEMS = 3;
// Row of shademaps used when backdrop is put back under a number. A row is 256 bytes, so this one
// starts at byte 6656 and the table must have at least 27 rows.
constexpr int32_t TALLYSHADEROW = 26;
// Lines step down by 10 from here, so an eleventh line sits at 190 on a page 200 rows high.
constexpr int32_t TALLYFIRSTROW = 90;
constexpr int32_t TALLYEXTRAROW = 110;
// Left edge of the header's values, and also the right edge of a bonus line's name.
constexpr int32_t VALUECOLUMN = 166;
constexpr int32_t LABELCOLUMN = 152;
constexpr int32_t SECONDCOLUMN = 310;
// The erased fields are 11 rows high but their text rows are 10 apart, so score (45 to 55) and
// health (55 to 65) share row 55.
constexpr int32_t FIELDWIDTH = 107;
constexpr int32_t FIELDHEIGHT = 11;
constexpr int32_t SCOREROW = 45;
constexpr int32_t HEALTHROW = 55;
// A sound that never ends, or a device that reports one forever, must not hold the screen.
constexpr int32_t TALLYSOUNDTICS = 10 * TICRATE;

// Progress of the tally on screen. RunLevelTally clears it at the start, so no sound handle or
// skip carries over from the level before.
struct tallystate_t
{
    // Text row of the next line; TallyLine moves it on after drawing.
    int32_t row;
    int32_t bonuslines;
    bool firstline;
    // Once set, WaitForTallySound returns at once, for the following lines too, until something
    // clears it.
    bool skip;
    int32_t sound;
    // Null when the picture is not 80 by 200; numbers are then drawn without restoring what lies
    // under them.
    const uint8_t *background; // the planes of "mmbk"
};
tallystate_t tally;

// Loads the font on first use and keeps the pointer, so later calls only select it.
void UseSmallFont()
{
    if (smallfontdata == nullptr)
    {
        smallfontdata = US_CacheFont("smallfont", PU_STATIC);
    }
    activefont = smallfontdata;
}

// Keeps the handle, because WaitForTallySound waits for the sound started last.
void PlayTallySound(int32_t sound)
{
    tally.sound = SD_PlayFlat(sound);
}

// Ends with the sound, at once without one (no device, no sound, a handle of nothing), on a
// new press, or after TALLYSOUNDTICS.
void WaitForTallySound()
{
    const int32_t start = ReadGameClock();
    while (!tally.skip && tally.sound > 0 && SD_VoicePlaying(tally.sound) &&
           ReadGameClock() - start < TALLYSOUNDTICS)
    {
        RefreshScreen();
        if (IN_AnyNewPress())
        {
            // The press counts for the rest of the lines as well, so one press runs the whole list
            // through without pauses.
            tally.skip = true;
            break;
        }
        IdleBetweenPolls();
    }
}

// The player reads at his own pace. A DEMOEXIT run has nobody at the keys (its titles leave
// the program rather than wait in the menu), so it does not wait.
void WaitForTallyPress()
{
    if (!demoexitoption)
    {
        IN_WaitForAnyPress();
    }
}

// Fades back over the full palette range. With no base palette loaded there is nothing to fade to,
// and the solid palette stays.
void FlashWhite()
{
    VL_SolidPalette(63, 63, 63);
    if (basepalette != nullptr)
    {
        VL_FadeToPalette(0, 255, basepalette, 10);
    }
}

// Loads the backdrop and, as a side effect, sets tally.background. The width of 80 is counted in
// bytes per plane: four planes of 80 by 200 make 320 by 200 pixels, the layout that
// RestoreTallyBackground indexes.
const planarpic_t *TallyBackground()
{
    const int32_t lump = W_GetNumForName("mmbk");
    const planarpic_t *picture = CachePlanarPicNum(lump, PU_CACHE);
    tally.background =
        picture->width == 80 && picture->height == 200 ? PlanarPicPixels(picture) : nullptr;
    return picture;
}

// Must run before the first TallyLine, since it is what fills tally.background.
void DrawTallyBackground()
{
    VL_SetScreenMode(SCREEN_LAYOUT);
    DrawPlanarPic(0, 0, TallyBackground());
    DrawHolidayHat();
}

void DrawTextAt(int32_t x, int32_t y, const char *text)
{
    penx = x;
    peny = y;
    DrawPropStringUpdate(text);
}

// The column is where the text ends: a text 40 wide at column 152 starts at 112.
void DrawRightAligned(int32_t column, int32_t y, const char *text)
{
    int32_t w, h;
    MeasurePropString(text, &w, &h);
    DrawTextAt(column - w, y, text);
}

// Multiplies before dividing, so the fraction is lost only at the end: 10 of 150 gives 6. Without
// a player, or with a maximum that is not positive, the result is 0.
int32_t HealthPercent()
{
    if (localplayerstate == nullptr)
    {
        return 0;
    }
    const int32_t most = MaxHitPoints(localplayerstate);
    return most > 0 ? localplayerstate->health * 100 / most : 0;
}

// Reads the live score and health, so any change must be made before the call in order to show.
void DrawScoreAndHealth()
{
    char text[32];
    UL_FormatString(text, sizeof(text), "%" PRId32, gamestate.score);
    DrawTextAt(VALUECOLUMN, SCOREROW, text);
    UL_FormatString(text, sizeof(text), "%" PRId32 "%%", HealthPercent());
    DrawTextAt(VALUECOLUMN, HEALTHROW, text);
}

// The harsher heading for a skipped level needs both violence of 2 or more and difficulty 3. Any
// run state not listed counts as a plain completed level.
const char *TallyHeading(int32_t runstate)
{
    switch (runstate)
    {
    case RUN_LEVEL_SKIPPED:
        return gamestate.violence >= 2 && gamestate.difficulty == 3 ? "LEVEL WUSSED OUT ON!"
                                                                    : "LEVEL SKIPPED.";
    case RUN_SECRET_EXIT:
        return "SECRET EXIT TAKEN!";
    case RUN_SECRET_LEVEL_DONE:
        return "SECRET LEVEL COMPLETED!";
    case RUN_BOSS_DEFEATED:
        return "BOSS DEFEATED!";
    case RUN_GAME_COMPLETED:
        return "GAME COMPLETED!";
    default:
        return "LEVEL COMPLETED!";
    }
}

} // namespace

// The run state is tested before the kind of map, so a finished secret level is a secret area even
// where the map itself is of kind 2.
const char *TallyAreaLabel(int32_t runstate, int32_t level)
{
    return runstate == RUN_SECRET_LEVEL_DONE    ? "SECRET AREA"
           : runstate == RUN_BOSS_DEFEATED      ? "BOSS AREA"
           : SpecialMapKindForLevel(level) == 2 ? "CHASE AREA"
                                                : "AREA";
}

bool TallyShowsAreaNumber(int32_t level)
{
    return level != LASTBOSSLEVEL;
}

namespace
{

// Measures its texts with the active font, so UseSmallFont must have been called first. It ends
// with a refresh, which puts the page on screen before any bonus line is worked out.
void DrawTallyHeader(int32_t runstate)
{
    DrawShadedBar(30, 5, 250, 75);
    const char *heading = TallyHeading(runstate);
    int32_t w, h;
    MeasurePropString(heading, &w, &h);
    DrawTextAt((320 - w) / 2, 10, heading);

    char text[48];
    DrawRightAligned(LABELCOLUMN, 25, "EPISODE");
    UL_FormatString(text, sizeof(text), "%" PRId32, gamestate.episode);
    DrawTextAt(VALUECOLUMN, 25, text);

    DrawRightAligned(LABELCOLUMN, 35, TallyAreaLabel(runstate, gamestate.level));
    if (TallyShowsAreaNumber(gamestate.level))
    {
        // The number shown is the level's place within its episode, not gamestate.level itself.
        UL_FormatString(text, sizeof(text), "%" PRId32,
                        GetLevelInEpisode(gamestate.episode, gamestate.level));
        DrawTextAt(VALUECOLUMN, 35, text);
    }
    DrawRightAligned(LABELCOLUMN, SCOREROW, "SCORE");
    DrawRightAligned(LABELCOLUMN, HEALTHROW, "HEALTH");
    DrawScoreAndHealth();
    DrawRightAligned(LABELCOLUMN, 65, "SECRET WALLS");
    UL_FormatString(text, sizeof(text), "%" PRId32 " / %" PRId32,
                    gamestate.levelstats[ST_SECRETSFOUND], gamestate.levelstats[ST_SECRETWALLS]);
    DrawTextAt(VALUECOLUMN, 65, text);
    RefreshScreen();
}

// Copies a rectangle of the backdrop back into the draw buffer, which erases the number drawn
// there. The source is planar and the target linear, so it goes pixel by pixel.
void RestoreTallyBackground(int32_t x, int32_t y, int32_t width, int32_t height, bool shade)
{
    if (tally.background == nullptr || !InUpdateArea(x, y, x + width - 1, y + height - 1))
    {
        return;
    }
    const drawclip_t clip = DrawClip();
    // With no shade table, or one too short to hold the row, the pixels are copied unshaded
    // instead of reading past the table.
    const uint8_t *shades = shade && shademaps != nullptr && shademaprows > TALLYSHADEROW
                                ? shademaps + TALLYSHADEROW * 256
                                : nullptr;
    for (int32_t r = y; r < y + height; r++)
    {
        // Two limits apply, here and for columns below: 0 to 199 keeps the read inside the
        // backdrop, and the clip keeps the write inside the drawing area.
        if (r < 0 || r >= 200 || r < clip.y0 || r >= clip.y1)
        {
            continue;
        }
        for (int32_t c = x; c < x + width; c++)
        {
            if (c < 0 || c >= 320 || c < clip.x0 || c >= clip.x1)
            {
                continue;
            }
            // The low two bits of the column choose a plane of 16000 bytes, and the rest choose
            // the byte in its row. Column 166 of row 45 is plane 2, byte 41 of the row: 32000 +
            // 3600 + 41 = 35641.
            uint8_t pixel = tally.background[(c & 3) * 16000 + r * 80 + c / 4];
            drawbuffer[r * rowbytes + c] = shades != nullptr ? shades[pixel] : pixel;
        }
    }
}

// Draws one line with its shading, brings score and health up to date, starts the line's sound and
// waits for it. The points must already be in gamestate.score; ShowLine sees to that.
void TallyLine(const tallyline_t &line)
{
    if (tally.firstline)
    {
        // The strip closes the gap above the first bar. At row 90 it covers 88 to 91 and the bar
        // below 92 to 101; the next line's bar starts at 102, so the bars join without shading a
        // row twice.
        DrawShadedBar(5, tally.row - 2, 310, 4);
        tally.firstline = false;
    }
    DrawShadedBar(5, tally.row + 2, 310, 10);
    if (line.kind == TALLY_BONUS)
    {
        DrawRightAligned(VALUECOLUMN, tally.row, line.text);
        DrawRightAligned(SECONDCOLUMN, tally.row, line.second);
        tally.bonuslines++;
    }
    else
    {
        int32_t w, h;
        MeasurePropString(line.text, &w, &h);
        DrawTextAt((320 - w) / 2, tally.row, line.text);
    }
    // Both fields are erased before either number is drawn, because they overlap by a row and
    // erasing the second later could cut into the first.
    RestoreTallyBackground(VALUECOLUMN, SCOREROW, FIELDWIDTH, FIELDHEIGHT, true);
    RestoreTallyBackground(VALUECOLUMN, HEALTHROW, FIELDWIDTH, FIELDHEIGHT, true);
    DrawScoreAndHealth();
    switch (line.kind)
    {
    case TALLY_BONUS:
        PlayTallySound(SND_MESSAGE);
        break;
    case TALLY_NOBONUS:
        PlayTallySound(SND_TALLYLINE);
        break;
    case TALLY_BIGBONUS:
        // The refresh comes while the palette is one solid colour, so the new line is already on
        // the page when the fade brings the colours back.
        VL_SolidPalette(63, 63, 63);
        RefreshScreen();
        if (basepalette != nullptr)
        {
            VL_FadeToPalette(0, 255, basepalette, 10);
        }
        PlayTallySound(SND_THUNDER);
        break;
    default:
        break;
    }
    // A line of another kind starts no sound, so the wait below is then for whatever sound was
    // started earlier, if it still plays.
    tally.row += 10;
    RefreshScreen();
    WaitForTallySound();
}

// Pays the points and the healing first, so the header redrawn by TallyLine already includes them.
void ShowLine(const tallyline_t &line)
{
    gamestate.score += line.points;
    if (line.heal && localplayerstate != nullptr)
    {
        localplayerstate->health = MaxHitPoints(localplayerstate);
    }
    TallyLine(line);
}

// The line starts zeroed, so heal is false unless the caller sets it afterwards. Texts too long
// for their fields are limited by the sizes passed.
tallyline_t MakeLine(const char *text, const char *second, int32_t kind, int32_t points)
{
    tallyline_t line = {};
    UL_CopyString(line.text, sizeof(line.text), text);
    UL_CopyString(line.second, sizeof(line.second), second);
    line.kind = kind;
    line.points = points;
    return line;
}

// Starts a fresh page once the player has read the last one. The backdrop is redrawn without bars,
// so the row and the first-line flag must be set again; the header shows the score with the
// earlier bonuses in it.
void ExtraScreen(int32_t runstate, const tallyline_t &line)
{
    WaitForTallyPress();
    DrawTallyBackground();
    DrawTallyHeader(runstate);
    tally.firstline = true;
    tally.row = TALLYEXTRAROW;
    ShowLine(line);
}
} // namespace

// Rounds towards zero, so 199 of 200 is 99 and a test for 100 needs the full count. A total of 0
// gives 0, so a level with none of a thing does not earn the bonus for it.
int32_t TallyPercent(int32_t found, int32_t total)
{
    // 64 bits: counts from a saved game may be anything.
    return total == 0 ? 0 : static_cast<int32_t>(static_cast<int64_t>(found) * 100 / total);
}

// True when no switch is left unused, no pillar lacks its moving flag and no secret wall remains.
// One miss is enough to end the search.
bool CuriosityConditionsMet()
{
    for (const switch_t *sw = switches; sw < nextswitch && sw < switches + MAXSWITCHES; sw++)
    {
        if ((sw->flags & SWF_USED) == 0)
        {
            return false;
        }
    }
    for (const actor_t *actor = actorlisthead; actor != nullptr; actor = actor->next)
    {
        if (actor->obclass == pillar && (actor->flags & FL_MOVINGPILLAR) == 0)
        {
            return false;
        }
    }
    const int32_t *stats = gamestate.levelstats;
    // A level without secret walls has to be let through here, as TallyPercent would give 0 for it
    // and fail the test.
    return stats[ST_SECRETWALLS] == 0 ||
           TallyPercent(stats[ST_SECRETSFOUND], stats[ST_SECRETWALLS]) == 100;
}

// Copies what the plan depends on into one record before any line is shown, since showing lines
// changes score and health. Fields about the player stay 0 when there is none.
tallyfacts_t GatherTallyFacts()
{
    tallyfacts_t facts = {};
    memcpy(facts.levelstats, gamestate.levelstats, sizeof(facts.levelstats));
    facts.bonusitems = gamestate.bonusitems;
    facts.pistolsunfired = gamestate.pistolsunfired;
    facts.groundzerohit = gamestate.groundzerohit;
    if (localplayerstate != nullptr)
    {
        facts.health = localplayerstate->health;
        facts.maxhealth = MaxHitPoints(localplayerstate);
        facts.lives = localplayerstate->lives;
    }
    int32_t tilex = 0;
    int32_t tiley = 0;
    if (localplayer != nullptr)
    {
        tilex = localplayer->tilex;
        tiley = localplayer->tiley;
    }
    // A next map of -1 means that the game ends here. Curiosity is then false whatever the level
    // looked like, which also rules out the closing page that depends on it.
    facts.gamecompleted = GetNextMap(tilex, tiley) == -1;
    facts.curiosity = !facts.gamecompleted && CuriosityConditionsMet();
    return facts;
}

// Fills lines in the order they are shown and returns their number; it changes no game state. The
// array needs room for the eleven level bonuses, while the end of the game uses at most four
// lines. The bonus count leaves out the line that says there was none.
int32_t PlanTallyLines(const tallyfacts_t *facts, tallyline_t *lines, int32_t *bonuslines)
{
    int32_t n = 0;
    if (facts->gamecompleted)
    {
        if (facts->bonusitems == ALLBONUSITEMS)
        {
            // This line must stay first and keep its points: RunLevelTally recognises it by 100000
            // in lines[0] to leave a gap after it.
            lines[n++] = MakeLine("QVN BONUS", "100000 POINTS", TALLY_BONUS, 100000);
        }
        if (facts->lives >= 1)
        {
            // Three lines make up one bonus, and only the last carries points, so it is paid once:
            // 3 lives give "3 X 10000 = 30000 POINTS".
            const int32_t points = facts->lives * 10000;
            char text[48];
            lines[n++] = MakeLine("EXTRA LIVES BONUS", "", TALLY_BONUS, 0);
            UL_FormatString(text, sizeof(text), "%" PRId32 " EXTRA LIVES =", facts->lives);
            lines[n++] = MakeLine("", text, TALLY_BONUS, 0);
            UL_FormatString(text, sizeof(text), "%" PRId32 " X 10000 = %" PRId32 " POINTS",
                            facts->lives, points);
            lines[n++] = MakeLine("", text, TALLY_BONUS, points);
        }
    }
    else
    {
        const int32_t *s = facts->levelstats;
        struct bonus_t
        {
            const char *text;
            const char *second;
            int32_t points;
            bool earned;
        };
        // The table's order is the order on screen. The first test compares raw hit points with
        // 11, not a percentage, and its entry pays in health instead of points.
        const bonus_t bonuses[NUMTALLYBONUSES] = {
            {"SKIN OF YOUR TEETH", "100% HEALTH", 0, facts->health < 11},
            {"BULL IN CHINA SHOP", "10000 POINTS", 10000,
             TallyPercent(s[ST_STATICSDESTROYED], s[ST_STATICS]) == 100},
            {"SUPERCHARGE BONUS", "10000 POINTS", 10000,
             TallyPercent(s[ST_POWERUPSTAKEN], s[ST_POWERUPS]) == 100},
            {"BLEEDER BONUS", "10000 POINTS", 10000,
             TallyPercent(s[ST_HEALTHTAKEN], s[ST_HEALTH]) == 100},
            {"ADRENALINE BONUS", "10000 POINTS", 10000,
             TallyPercent(s[ST_KILLED], s[ST_ENEMIES]) == 100},
            {"CURIOSITY BONUS", "10000 POINTS", 10000, facts->curiosity},
            {"GROUND ZERO BONUS", "10000 POINTS", 10000, facts->groundzerohit != 0},
            {"REPUBLICAN BONUS 1", " 5000 POINTS", 5000,
             TallyPercent(s[ST_MISSILESTAKEN], s[ST_MISSILES]) == 100},
            {"REPUBLICAN BONUS 2", " 5000 POINTS", 5000,
             TallyPercent(s[ST_OBJECTSCOUNTED], s[ST_OBJECTS]) == 100},
            {"DEMOCRATIC BONUS 1", " 5000 POINTS", 5000, facts->pistolsunfired != 0},
            {"DEMOCRATIC BONUS 2", " 5000 POINTS", 5000,
             TallyPercent(s[ST_ITEMSTAKEN], s[ST_ITEMS]) == 100},
        };
        for (const bonus_t &bonus : bonuses)
        {
            if (bonus.earned)
            {
                lines[n] = MakeLine(bonus.text, bonus.second, TALLY_BONUS, bonus.points);
                // Only the first table entry heals, and it is told by its position; moving another
                // entry to the front would hand the healing to that one.
                lines[n].heal = &bonus == &bonuses[0];
                n++;
            }
        }
    }
    *bonuslines = n;
    // Counted before the line for no bonus is added, so a level without bonuses reports 0 earned
    // but still has one line to show.
    if (n == 0)
    {
        lines[n++] = MakeLine("NO BONUS!", "", TALLY_NOBONUS, 0);
    }
    return n;
}

// Runs the whole page from the opening sound to the final key press. It changes the game as it
// goes: power-up flags are cleared, score and health are raised, and canquickload is set to 0.
void RunLevelTally(int32_t runstate)
{
    tally = {};
    tally.row = TALLYFIRSTROW;
    tally.firstline = true;
    IN_ArmButtonWait();
    // After a defeated boss no sound is started here, so the handle stays 0 and the first
    // WaitForTallySound returns at once.
    if (runstate != RUN_BOSS_DEFEATED)
    {
        PlayTallySound(SND_LEVELDONE);
        FlashWhite();
        // Must be read before the flags are cleared further down, or the song would never be the
        // one for dog mode.
        const bool dogmode = localplayer != nullptr && (localplayer->flags & FL_DOGMODE) != 0;
        MU_StartSongOfType(dogmode ? SONG_TALLYLOOP : SONG_TALLY);
    }
    DrawTallyBackground();
    UseSmallFont();
    if (localplayer != nullptr)
    {
        // The air flag is dropped only together with elasto, so this test has to come before
        // FL_ELASTO itself is cleared.
        if (localplayer->flags & FL_ELASTO)
        {
            localplayer->flags &= ~FL_ELASTOAIR;
        }
        localplayer->flags &= ~(FL_ATTACKMODE | FL_SHROOMS | FL_AMBUSH | FL_ELASTO | FL_MERCURY |
                                FL_GODMODE | FL_DOGMODE | FL_GASMASK);
    }
    canquickload = 0;

    const tallyfacts_t facts = GatherTallyFacts();
    DrawTallyHeader(runstate);
    WaitForTallySound();

    tallyline_t lines[MAXTALLYLINES];
    int32_t earned = 0;
    const int32_t count = PlanTallyLines(&facts, lines, &earned);
    for (int32_t i = 0; i < count; i++)
    {
        // Leaves an empty row below the first bonus when lives follow it: the lines then stand at
        // 90, 110, 120 and 130.
        if (facts.gamecompleted && i == 1 && lines[0].points == 100000)
        {
            tally.row += 10;
        }
        ShowLine(lines[i]);
    }

    if (earned > 0 || runstate == RUN_GAME_COMPLETED)
    {
        // The voices are numbered in a row by character, so a character past the end would pick
        // some other sound; such a one, or no player, falls back to the first.
        const int32_t character =
            localplayerstate != nullptr && localplayerstate->character < NUMCHARACTERS
                ? localplayerstate->character
                : 0;
        PlayTallySound(SND_FIRSTPLAYERVOICE + character);
    }
    // Needs all the level bonuses at once. The count at the end of the game is of other lines, so
    // that case is kept out.
    if (!facts.gamecompleted && earned == NUMTALLYBONUSES)
    {
        // With skip set, the big bonus does not hold for its sound; the press awaited at the end
        // keeps the page up.
        tally.skip = true;
        ExtraScreen(runstate,
                    MakeLine("BONUS BONUS!  1,000,000 POINTS!", "", TALLY_BIGBONUS, 1000000));
    }
    else if (TallyPercent(facts.levelstats[ST_KILLED], facts.levelstats[ST_ENEMIES]) == 100 &&
             facts.curiosity)
    {
        ExtraScreen(runstate, MakeLine("You have done well.", "", TALLY_QUIET, 0));
        // Started between the two lines so that the second, which has no sound of its own, appears
        // at once and then waits for this one. Skip is cleared because an earlier press would
        // otherwise cut that wait short.
        PlayTallySound(SND_TALLYDONE);
        tally.skip = false;
        ShowLine(MakeLine("This level is toast.", "", TALLY_QUIET, 0));
    }
    WaitForTallyPress();
    activefont = smallfontdata;
}

namespace
{
constexpr int32_t STATSFIRSTROW = 43;
// Places and numbers are right-aligned, so their columns are right edges; the name and team
// columns are left edges.
constexpr int32_t PLACECOLUMN = 23;
constexpr int32_t NAMECOLUMN = 30;
constexpr int32_t FIRSTCOLUMN = 169;
constexpr int32_t SECONDCOLUMN2 = 231;
constexpr int32_t POINTSCOLUMN = 306;
constexpr int32_t TEAMCOLUMN = 247;
constexpr int32_t OWNCOLOUR = 241;
constexpr int32_t OTHERCOLOUR = 21;
constexpr int32_t TITLECOLOUR = 20;
// Menu directions: eighths clockwise from north.
constexpr int32_t DIR_NORTH = 0;
constexpr int32_t DIR_EAST = 2;
constexpr int32_t DIR_SOUTH = 4;
constexpr int32_t DIR_WEST = 6;
// Outside the eight directions 0 to 7, so it cannot be taken for a push.
constexpr int32_t DIR_NONE = 8;

// The values index the titles in DrawStatsHeader, so the two must stay in the same order.
enum statskind_t : int32_t
{
    STATS_SCORES = 0,
    STATS_POINTS = 1,
    STATS_KILLS = 2,
    STATS_DEATHS = 3,
};

// Clamps the count so that loops over it stay inside arrays of MAXPLAYERS entries.
int32_t StatsPlayers()
{
    return battleplayers < 0 ? 0 : (battleplayers > MAXPLAYERS ? MAXPLAYERS : battleplayers);
}

// A seat the host started without: nobody played it, so it is not ranked.
bool NeverJoined(int32_t player)
{
    // An index outside the seat table answers false, so that player is still ranked.
    return player >= 0 && player < MAXBATTLETEAMS && seatplayed[player] == SEAT_NEVER_JOINED;
}

int32_t TeamOf(int32_t player)
{
    return player >= 0 && player < MAXPLAYERS ? playerteam[player] : -1;
}

const char *ColourName(int32_t player)
{
    const int32_t colour =
        player >= 0 && player < MAXPLAYERS ? playerstates[player].uniformcolor : 0;
    return colornames[colour >= 0 && colour < NUMUNIFORMCOLOURS ? colour : 0];
}

// The first index is the killer. Nothing is checked here: callers pass indices below StatsPlayers.
int32_t Kills(int32_t killer, int32_t victim)
{
    return killmatrix[killer][victim];
}

// Kills by a player of players of other teams (own false) or of its own team (own true).
int32_t KillsOfTeams(int32_t killer, bool own)
{
    int32_t sum = 0;
    for (int32_t victim = 0; victim < StatsPlayers(); victim++)
    {
        // The killer is on its own team, so its own cell of the matrix goes into the sum for own
        // true and never into the other.
        if ((TeamOf(victim) == TeamOf(killer)) == own)
        {
            sum += Kills(killer, victim);
        }
    }
    return sum;
}

// Sorts by total, highest first. Equal rows may change order: A 2, B 2, C 5 becomes C, B, A,
// because A trades places with C.
void SortRows(statsrow_t *rows, int32_t n)
{
    for (int32_t i = 0; i < n; i++)
    {
        for (int32_t j = i + 1; j < n; j++)
        {
            if (rows[j].total > rows[i].total)
            {
                const statsrow_t swap = rows[i];
                rows[i] = rows[j];
                rows[j] = swap;
            }
        }
    }
}

void DrawStatsPicture(int32_t x, int32_t y, const char *name)
{
    DrawPlanarPic(x, y, CachePlanarPic(name, PU_CACHE));
}

// Also selects the intensity font that the rows are measured and drawn with, so it has to run
// before them.
void DrawStatsHeader(int32_t kind)
{
    DrawStatsPicture(8, 8, "t_bar");
    activeintensityfont = US_CacheIntensityFont("sifont", PU_CACHE);
    static const char *const titles[] = {"FINAL SCORE", "FINAL SCORE", "YOUR KILLS", "YOUR DEATHS"};
    DrawIntensityString(12, 11, titles[kind], TITLECOLOUR);
    DrawStatsPicture(8, 24, "t_name");
    switch (kind)
    {
    case STATS_SCORES:
        DrawStatsPicture(136, 24, "t_kcount");
        DrawStatsPicture(184, 24, "t_suicid");
        DrawStatsPicture(272, 24, "t_score");
        break;
    case STATS_POINTS:
        DrawStatsPicture(136, 24, "t_blnk");
        DrawStatsPicture(272, 24, "t_score");
        break;
    case STATS_KILLS:
        DrawStatsPicture(136, 24, "t_kcount");
        DrawStatsPicture(184, 24, "t_kilper");
        break;
    default:
        DrawStatsPicture(136, 24, "t_perkil");
        break;
    }
    if (!hudpics.cached)
    {
        CacheHudPics();
    }
    // In the page's own bar: the status bar's offset of the larger builds would put the
    // clock out on the backdrop, away from the page drawn at the screen's top left.
    DrawClock(130, 8, gamestate.leveltime / TICRATE, 1);
}

void DrawStatsNumber(int32_t column, int32_t y, int32_t value, int32_t colour)
{
    char text[16];
    // A value of -1 marks a cell that has no meaning for its row and is drawn as a dash.
    if (value == -1)
    {
        UL_CopyString(text, sizeof(text), "-");
    }
    else
    {
        UL_FormatString(text, sizeof(text), "%" PRId32, value);
    }
    int32_t w, h;
    MeasureIntensityString(text, &w, &h);
    DrawIntensityString(column - w, y, text, colour);
}

// Draws one page from the rows of BattleStatsRows. Page 1 lists teams and the others list players,
// which decides how row.who must be read below.
void DrawStatsPage(int32_t page, int32_t viewer)
{
    // In the other modes page 1 shows points alone, without the kill and suicide columns.
    const bool scores = activebattlemode == BATTLE_NORMAL ||
                        activebattlemode == BATTLE_SCORE_MORE || activebattlemode == BATTLE_HUNTER;
    const int32_t kind = page == 1 ? (scores ? STATS_SCORES : STATS_POINTS)
                                   : (page == 2 ? STATS_KILLS : STATS_DEATHS);
    DrawStatsHeader(kind);
    statsrow_t rows[MAXPLAYERS];
    const int32_t n = BattleStatsRows(page, viewer, rows);
    const int32_t step = activeintensityfont->height > 0 ? activeintensityfont->height : 8;
    for (int32_t i = 0; i < n; i++)
    {
        const statsrow_t &row = rows[i];
        const int32_t y = STATSFIRSTROW + i * step;
        // On page 1 the highlighted row is the viewer's team, elsewhere the viewer himself.
        const bool own = page == 1 ? row.who == TeamOf(viewer) : row.who == viewer;
        const int32_t colour = own ? OWNCOLOUR : OTHERCOLOUR;
        // Right-aligned like the numbers: "Tie" from the column on would run into the name.
        int32_t placewidth, placeheight;
        MeasureIntensityString(row.place, &placewidth, &placeheight);
        DrawIntensityString(PLACECOLUMN - placewidth, y, row.place, colour);
        // Zeroed and 16 bytes longer than a code name, so a name that fills its whole field is
        // still terminated after the copy.
        char name[sizeof(playerstates[0].codename) + 16] = {};
        // A player without a code name has his seat's.
        int32_t seat = row.who;
        if (page == 1)
        {
            // A team is named after its first player: by colour in team play, otherwise by code
            // name.
            const int32_t first =
                row.who >= 0 && row.who < MAXBATTLETEAMS ? teamfirstplayer[row.who] : 0;
            seat = first;
            if (gamestate.teamplay)
            {
                UL_CopyString(name, sizeof(name), ColourName(first));
            }
            else if (first >= 0 && first < MAXPLAYERS)
            {
                memcpy(name, playerstates[first].codename, sizeof(playerstates[0].codename));
            }
        }
        else
        {
            memcpy(name, playerstates[row.who].codename, sizeof(playerstates[0].codename));
            if (gamestate.teamplay)
            {
                DrawIntensityString(TEAMCOLUMN, y, ColourName(row.who), colour);
            }
        }
        if (name[0] == '\0')
        {
            // Seats count from 0 but are shown from 1, so seat 0 without a name is "Player 1".
            UL_FormatString(name, sizeof(name), "Player %" PRId32, seat + 1);
        }
        DrawIntensityString(NAMECOLUMN, y, name, colour);
        if (page != 1 || kind == STATS_SCORES)
        {
            DrawStatsNumber(FIRSTCOLUMN, y, row.first, colour);
            DrawStatsNumber(SECONDCOLUMN2, y, row.second, colour);
        }
        if (page == 1)
        {
            DrawStatsNumber(POINTSCOLUMN, y, row.total, colour);
        }
    }
}

void DrawStatsScreen(int32_t page, int32_t viewer)
{
    VL_SetScreenMode(SCREEN_LAYOUT);
    DrawScreenLump(W_GetNumForName("vxllogo"));
    DrawStatsPage(page, viewer);
    // The footer borrows the tiny font when it is loaded; the caller's font is put back
    // afterwards.
    const font_t *savedfont = activefont;
    if (tinyfontdata != nullptr)
    {
        activefont = tinyfontdata;
    }
    char text[80];
    UL_FormatString(text, sizeof(text),
                    "Page %" PRId32 " of 3.  Use arrows to switch stats.  Press Esc to quit.",
                    page);
    int32_t w, h;
    MeasurePropString(text, &w, &h);
    DrawClippedPropString((320 - w) / 2, 192, text);
    activefont = savedfont;
    RefreshScreen();
}
} // namespace

// Fills rows and returns their number, at most one per team or player. On page 1 the columns are
// kills of other teams and of the own team; on page 2 total kills and the viewer's kills of that
// player; on page 3 total deaths and those by that player at the viewer's expense.
int32_t BattleStatsRows(int32_t page, int32_t viewer, statsrow_t *rows)
{
    int32_t n = 0;
    const int32_t players = StatsPlayers();
    if (page == 1)
    {
        const int32_t teams =
            numteams < 0 ? 0 : (numteams > MAXBATTLETEAMS ? MAXBATTLETEAMS : numteams);
        // Teams keep the order of teamranking and are not sorted again here, so equal totals are
        // called a tie only when they are neighbours in it.
        for (int32_t rank = 0; rank < teams; rank++)
        {
            const int32_t team = teamranking[rank];
            if (team < 0 || team >= MAXBATTLETEAMS)
            {
                continue;
            }
            statsrow_t row = {};
            row.who = team;
            row.total = teampoints[team];
            bool joined = false;
            for (int32_t p = 0; p < players; p++)
            {
                if (TeamOf(p) == team)
                {
                    row.first += KillsOfTeams(p, false);
                    row.second += KillsOfTeams(p, true);
                    // One member who joined is enough to list the team. A team of empty seats, or
                    // without players, is left out.
                    joined = joined || !NeverJoined(p);
                }
            }
            if (joined)
            {
                rows[n++] = row;
            }
        }
    }
    else
    {
        for (int32_t p = 0; p < players; p++)
        {
            if (NeverJoined(p))
            {
                continue;
            }
            statsrow_t row = {};
            row.who = p;
            if (page == 2)
            {
                row.total = KillsOfTeams(p, false);
            }
            else
            {
                for (int32_t killer = 0; killer < players; killer++)
                {
                    // Runs over all players, the victim included, so deaths by his own hand count
                    // too.
                    row.total += Kills(killer, p);
                }
            }
            // The total is kept for sorting and places, while these pages draw only the first and
            // second columns.
            row.first = row.total;
            rows[n++] = row;
        }
        SortRows(rows, n);
        for (int32_t i = 0; i < n; i++)
        {
            const int32_t p = rows[i].who;
            const bool viewerknown = viewer >= 0 && viewer < players;
            if (page == 2)
            {
                // The viewer's own row gets the dash, as does each row when the viewer is unknown.
                // On the page of deaths the own row keeps its number, which is the viewer's kills
                // of himself.
                rows[i].second = p == viewer || !viewerknown ? -1 : Kills(viewer, p);
            }
            else
            {
                rows[i].second = viewerknown ? Kills(p, viewer) : 0;
            }
        }
    }
    for (int32_t i = 0; i < n; i++)
    {
        // Each row is compared with the one above, and the numbering runs on over ties: totals 5,
        // 3, 3, 1 are placed 1, 2, Tie, 4.
        if (i > 0 && rows[i].total == rows[i - 1].total)
        {
            UL_CopyString(rows[i].place, sizeof(rows[i].place), "Tie");
        }
        else
        {
            UL_FormatString(rows[i].place, sizeof(rows[i].place), "%" PRId32, i + 1);
        }
    }
    return n;
}

// Lets the player leaf through the three pages with left and right, and change the viewer with
// right shift and up or down, until Escape.
void ShowBattleStats(int32_t viewer)
{
    int32_t page = 1;
    // No page has number 0, so the first pass always draws.
    int32_t lastpage = 0;
    int32_t lastviewer = -1;
    int32_t cause = DIR_NONE;
    const int32_t players = StatsPlayers();
    viewer = viewer >= 0 && viewer < players ? viewer : 0;
    IN_ResetKeyStates();
    // With nobody at the keys the loop would have no Escape to end it, so one page is drawn and
    // the function returns.
    if (demoexitoption)
    {
        DrawStatsScreen(page, viewer);
        UseSmallFont();
        return;
    }
    while (!keystate[sc_Escape])
    {
        if (page != lastpage || viewer != lastviewer)
        {
            lastpage = page;
            lastviewer = viewer;
            DrawStatsScreen(page, viewer);
            // One step per push of the direction.
            for (;;)
            {
                inputsample_t sample;
                CP_PollControls(&sample);
                // Waits while the direction that caused the redraw is still held, so a held arrow
                // turns one page instead of running to the last. On the first page the cause is no
                // direction, and it waits for the first push.
                if (sample.dir != cause || keystate[sc_Escape])
                {
                    break;
                }
                IdleBetweenPolls();
            }
        }
        inputsample_t sample;
        CP_PollControls(&sample);
        cause = sample.dir;
        if (sample.dir == DIR_WEST && page > 1)
        {
            page--;
            CP_PlayMenuSound(SND_MENUMOVE);
        }
        else if (sample.dir == DIR_EAST && page < NUMSTATSPAGES)
        {
            page++;
            CP_PlayMenuSound(SND_MENUMOVE);
        }
        else if (keystate[sc_RShift] && sample.dir == DIR_SOUTH && players > 0)
        {
            // Wraps round at both ends: with 4 players, viewer 3 is followed by 0, and going back
            // from 0 leads to 3.
            viewer = viewer + 1 < players ? viewer + 1 : 0;
            CP_PlayMenuSound(SND_MENUCHOOSE);
        }
        else if (keystate[sc_RShift] && sample.dir == DIR_NORTH && players > 0)
        {
            viewer = viewer > 0 ? viewer - 1 : players - 1;
            CP_PlayMenuSound(SND_MENUCHOOSE);
        }
        IdleBetweenPolls();
    }
    // Waits for Escape to be let go and empties the key queue, so the press that closed the pages
    // is not taken as a second one by what runs next.
    while (keystate[sc_Escape])
    {
        IN_DrainKeyQueue();
        IdleBetweenPolls();
    }
    CP_PlayMenuSound(SND_MENUBACK);
    UseSmallFont();
}
