/*
 * Ranks a finished game's score, shows the high score table and takes the player's name.
 * EnterHighScore drives it all: it places the score with InsertHighScore, draws the page through
 * DrawScoreTable, then either waits for a press or edits the name of the new row. The rows live in
 * the shared array highscores, which is changed in place and saved only once the name is done.
 * Drawing changes activefont, so EnterHighScore saves the old font first and puts it back before
 * it leaves.
 */
#include "frontend/kv_score.h"

#include <cinttypes>
#include <cstring>

#include "core/kv_clock.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_util.h"
#include "core/kv_zone.h"
#include "frontend/kv_menu.h"
#include "frontend/kv_menubuf.h"
#include "frontend/kv_tally.h"
#include "play/kv_sound.h"
#include "view/kv_hud.h"
#include "view/kv_hudstat.h"

namespace
{
constexpr int32_t SCOREFIRSTROW = 25;
constexpr int32_t SCOREROWSTEP = 16;
constexpr int32_t NAMECOLUMN = 24;
constexpr int32_t LEVELCOLUMN = 126;
constexpr int32_t SCORECOLUMN = 264;
// Room between the name and the level column.
constexpr int32_t NAMEROOM = LEVELCOLUMN - NAMECOLUMN - 4;
constexpr int32_t INFO_NOTENTERED = 5;
constexpr int32_t INFO_ENTERED = 6;
constexpr int32_t SHOWTABLETICS = 150;
constexpr uint16_t FINALLEVELCOMPLETED = 10;

// Leaves activefont changed, so a caller that needs its own font afterwards must save it first.
// The font is fetched once, as PU_STATIC, and the pointer is reused from then on.
void UseSmallFont()
{
    if (smallfontdata == nullptr)
    {
        smallfontdata = US_CacheFont("smallfont", PU_STATIC);
    }
    activefont = smallfontdata;
}

void DrawScorePage(const char *title, int32_t info)
{
    SetMenuTitle(title);
    ClearMenuBuf();
    DrawScoreTable();
    CP_DrawInfoLine(info);
}
} // namespace

// Rows stand highest score first, and between equal scores the larger completed value goes higher.
// On a full tie the older row stays above: with a row of 500 points and completed 3 in the table,
// a new 500 with 3 lands just below it and a new 500 with 4 just above.
int32_t InsertHighScore(int32_t score, uint16_t completed, uint16_t episode)
{
    if (score == 0)
    {
        return -1;
    }
    int32_t row = 0;
    while (row < NUMHIGHSCORES)
    {
        const highscore_t &old = highscores[row];
        if (old.score < score || (old.score == score && old.completed < completed))
        {
            break;
        }
        row++;
    }
    if (row == NUMHIGHSCORES)
    {
        return -1;
    }
    // The two ranges overlap, hence memmove. The last row drops off the table; when the new row is
    // itself the last, the count is 0 and nothing moves.
    memmove(&highscores[row + 1], &highscores[row],
            sizeof(highscore_t) * static_cast<size_t>(NUMHIGHSCORES - 1 - row));
    // The whole row is zero so nothing of the row it replaces reaches the file.
    highscore_t &entry = highscores[row];
    memset(&entry, 0, sizeof(entry));
    entry.score = score;
    entry.completed = completed;
    entry.episode = episode;
    return row;
}

uint16_t HighScoreLevel(int32_t episode, int32_t level)
{
    // The last level has no area number (its tally shows none): it is the final level, "D".
    if (!TallyShowsAreaNumber(level))
    {
        return FINALLEVELCOMPLETED;
    }
    return static_cast<uint16_t>(GetLevelInEpisode(episode, level));
}

void FormatCompletedLevel(char *text, int32_t size, uint16_t completed)
{
    static const char *const letters[] = {"B", "S", "C", "D"};
    if (completed >= 7 && completed <= 10)
    {
        // Subtracting 7 picks the letter, so 7 gives "B" and 10 gives "D", while 6 and 11 are
        // printed as numbers.
        UL_CopyString(text, static_cast<size_t>(size), letters[completed - 7]);
        return;
    }
    UL_FormatString(text, static_cast<size_t>(size), "%u", static_cast<unsigned>(completed));
}

void DrawScoreTable()
{
    UseSmallFont();
    for (int32_t i = 0; i < NUMHIGHSCORES; i++)
    {
        const highscore_t &row = highscores[i];
        const int32_t y = SCOREFIRSTROW + SCOREROWSTEP * i;
        char name[sizeof(row.name)];
        // A stored name may fill its field without a terminating zero, so a copy is terminated
        // before it is measured, and the table itself stays as it is.
        memcpy(name, row.name, sizeof(name));
        name[sizeof(name) - 1] = 0;
        char shown[sizeof(name)];
        FitTextToWidth(shown, sizeof(shown), name, NAMEROOM);
        DrawMenuBufPropString(NAMECOLUMN, y, shown);

        char level[16];
        FormatCompletedLevel(level, sizeof(level), row.completed);
        char text[48];
        UL_FormatString(text, sizeof(text), "%u-%s", static_cast<unsigned>(row.episode), level);
        DrawMenuBufPropString(LEVELCOLUMN, y, text);

        UL_FormatString(text, sizeof(text), "%" PRId32, row.score);
        int32_t w, h;
        MeasurePropString(text, &w, &h);
        // Scores are right-aligned: a text 40 wide starts at 264 - 40 = 224.
        DrawMenuBufPropString(SCORECOLUMN - w, y, text);
    }
}

void EnterHighScore(int32_t score, int32_t completed, int32_t inmenu)
{
    if (basepalette != nullptr)
    {
        VL_FadeToPalette(0, 255, basepalette, 10);
    }
    if (!inmenu)
    {
        OpenMenuBuf();
    }
    const font_t *savedfont = activefont;
    int32_t row = -1;
    if (score != 0)
    {
        row = InsertHighScore(score, HighScoreLevel(gamestate.episode, completed - 1),
                              static_cast<uint16_t>(gamestate.episode));
    }
    const int32_t info = row < 0 ? INFO_NOTENTERED : INFO_ENTERED;
    if (inmenu)
    {
        SetAlternateMenuBuf();
        DrawScorePage("High Scores", info);
        FlipMenuBuf();
    }
    else
    {
        DrawScorePage("High Scores", info);
        RefreshMenuBuf(0);
    }
    if (row < 0)
    {
        IN_ResetKeyStates();
        IN_ArmButtonWait();
        // On the game clock: the menu page's own tic count may not move outside the menus.
        const int32_t start = ReadGameClock();
        // From the control panel the page stays until a press; after a game it also ends by itself
        // after SHOWTABLETICS tics.
        while (!IN_AnyNewPress() && (inmenu || ReadGameClock() - start < SHOWTABLETICS))
        {
            RefreshMenuBuf(0);
            IdleBetweenPolls();
        }
    }
    else
    {
        UseSmallFont();
        highscore_t &entry = highscores[row];
        char name[sizeof(entry.name)] = {};
        // The y must match the row DrawScoreTable drew: row 2 lies at 25 + 16 * 2 = 57. When the
        // edit is not accepted, the row stays in the table with the empty name InsertHighScore
        // gave it.
        if (US_EditLine(NAMECOLUMN, SCOREFIRSTROW + SCOREROWSTEP * row, name, sizeof(name), "", 1,
                        HIGHSCORENAMECHARS, HIGHSCORENAMEWIDTH, 0))
        {
            memcpy(entry.name, name, sizeof(entry.name));
            entry.name[sizeof(entry.name) - 1] = 0;
        }
        // On the disk at once: a crash or a kill after a won game must not take the row with
        // it. A table never read from the disk is not written over it.
        if (settingsread)
        {
            SaveHighScores();
        }
    }
    activefont = savedfont;
    if (!inmenu)
    {
        CloseMenuBuf();
    }
    else
    {
        CP_PlayMenuSound(SND_MENUBACK);
    }
}
