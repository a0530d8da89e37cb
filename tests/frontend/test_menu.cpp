// The menu framework under typed keys: moving the cursor, hot letters, leaving, the paged
// list, the yes/no dialog, sliders, the message screen and key names.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/kv_clock.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_menu.h"
#include "frontend/kv_menubuf.h"
#include "kv_fakeclock.h"
#include "kv_fakesound.h"
#include "menu_fixture.h"
#include "play/kv_sound.h"
#include "view/kv_msgdraw.h"

namespace
{
constexpr int32_t MOVE = SND_MENUMOVE;
constexpr int32_t CHOOSE = SND_MENUCHOOSE;
constexpr int32_t BACK = SND_MENUBACK;

constexpr SDLKey UP = SDLK_UP;
constexpr SDLKey DOWN = SDLK_DOWN;
constexpr SDLKey ENTER = SDLK_RETURN;
constexpr SDLKey ESC = SDLK_ESCAPE;

// Repeats s n times by appending, so a count of zero or less gives an empty string. It binds
// tighter than +, so in the message screen's table 300 dots + " ., " * 100 is 300 + 400 = 700
// characters.
std::string operator*(const std::string &s, int n)
{
    std::string out;
    for (int i = 0; i < n; i++)
    {
        out += s;
    }
    return out;
}

// Indexes the paged list hands to its callback, in order. It outlives a run, so the test clears it
// before each case.
std::vector<int32_t> selected;
void RecordSelect(int32_t index)
{
    selected.push_back(index);
}

// Positions the menu reported during the latest Run, which empties this before the menu starts.
std::vector<int32_t> seen;
void RecordPosition(int32_t position)
{
    seen.push_back(position);
}

// Holds -1 until ChooseRoutine runs. The routine ignores its argument and notes the shared
// menuposition, so the test sees what that global holds at the moment a routine is called.
int32_t chosen = -1;
void ChooseRoutine(int32_t)
{
    chosen = menuposition;
}

// A routine that runs a menu of its own leaves its own position for the outer menu.
void NestedRoutine(int32_t)
{
    // 100 lies outside the six items, so a menu result of 100 can come from this assignment and
    // not from the cursor.
    menuposition = 100;
}

// A menu of six items driven by typed keys. Items and cursor belong to the fixture object, so they
// start fresh in each test but carry over from one Run to the next inside a test; several tests
// below count on that.
struct RunMenuTest : MenuTest
{
    static constexpr int32_t N = 6;
    char names[N][MENUNAMEBYTES] = {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO", "FOXTROT"};
    menuitem_t items[N] = {{ITEM_ENABLED, "", 'A', nullptr}, {ITEM_ENABLED, "", 'B', nullptr},
                           {ITEM_ENABLED, "", 'C', nullptr}, {ITEM_ENABLED, "", 'D', nullptr},
                           {ITEM_ENABLED, "", 'E', nullptr}, {ITEM_ENABLED, "", 'F', nullptr}};
    menuinfo_t menu = {32, 20, N, 0, 32, names, 3};

    // Copies the states and nothing else: the caller must still highlight the starting item and
    // set menu.curpos to it. The vector needs N entries, as a shorter one would be read past its
    // end.
    void SetStates(const std::vector<int32_t> &states)
    {
        for (int32_t k = 0; k < N; k++)
        {
            items[k].active = states[k];
        }
    }
    // Draws the menu, empties the two logs, queues the keys and then runs the menu until one of
    // them ends it. The keys must be queued first because CP_RunMenu does not return before that.
    // Sounds() and seen therefore describe the latest run alone, and a list of keys has to finish
    // with one that leaves the menu.
    int32_t Run(const std::vector<keystep_t> &keys, int32_t kind = MENU_PLAIN)
    {
        SetAlternateMenuBuf();
        ClearMenuBuf();
        CP_DrawMenu(&menu, items);
        FlipMenuBuf();
        fakesound.plays.clear();
        seen.clear();
        Type(keys);
        menukind = kind;
        int32_t result = CP_RunMenu(&menu, items, RecordPosition);
        EXPECT_FALSE(typisthung) << "the keys typed never ended the menu";
        return result;
    }
};
} // namespace

TEST_F(RunMenuTest, ArrowsHomeAndEndMoveOverTheItemsTheyReach)
{
    // One-letter names keep the state tables below readable, one column per item.
    const int32_t D = ITEM_DISABLED, E = ITEM_ENABLED, H = ITEM_HIDDEN, P = ITEM_NOCURSOR;
    struct
    {
        const char *what;
        std::vector<int32_t> states;
        // The starting item's entry in states is replaced by the highlight before the run. With
        // the last item hidden, Up from 0 passes over 5 and lands on 4; with the first disabled,
        // Down from 5 passes over 0 and lands on 1.
        int32_t start;
        std::vector<keystep_t> keys;
        int32_t result;
        // A key that leaves the cursor where it is makes no sound, so a list without MOVE also
        // proves that nothing moved.
        std::vector<int32_t> sounds;
    } const cases[] = {
        {"down then enter", {E, E, E, E, E, E}, 0, {{DOWN, 0}, {ENTER, 0}}, 1, {MOVE, CHOOSE}},
        {"down skips disabled and hidden items",
         {E, D, H, E, E, E},
         0,
         {{DOWN, 0}, {ENTER, 0}},
         3,
         {MOVE, CHOOSE}},
        {"up from the first wraps to the last reached",
         {E, E, E, E, E, H},
         0,
         {{UP, 0}, {ENTER, 0}},
         4,
         {MOVE, CHOOSE}},
        {"down from the last wraps to the first",
         {D, E, E, E, E, E},
         5,
         {{DOWN, 0}, {ENTER, 0}},
         1,
         {MOVE, CHOOSE}},
        {"the arrows stop on an item never highlighted",
         {E, P, E, E, E, E},
         0,
         {{DOWN, 0}, {ENTER, 0}},
         1,
         {MOVE, CHOOSE}},
        {"end then home", {E, E, E, E, H, D}, 1, {{SDLK_END, 0}, {ENTER, 0}}, 3, {MOVE, CHOOSE}},
        {"home on the first item does nothing",
         {E, E, E, E, E, E},
         0,
         {{SDLK_HOME, 0}, {ENTER, 0}},
         0,
         {CHOOSE}},
        {"one item that the arrows reach ignores them",
         {E, D, D, D, D, D},
         0,
         {{DOWN, 0}, {UP, 0}, {SDLK_END, 0}, {ENTER, 0}},
         0,
         {CHOOSE}},
        {"two moves",
         {E, E, E, E, E, E},
         2,
         {{DOWN, 0}, {DOWN, 0}, {UP, 0}, {ENTER, 0}},
         3,
         {MOVE, MOVE, MOVE, CHOOSE}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        SetStates(c.states);
        // This has to follow SetStates, which would overwrite the highlight, and has to agree with
        // curpos on the next line.
        items[c.start].active = ITEM_HIGHLIGHTED;
        menu.curpos = c.start;
        EXPECT_EQ(Run(c.keys), c.result);
        EXPECT_EQ(Sounds(), c.sounds);
        EXPECT_EQ(menu.curpos, c.result);
        // The item the cursor ends on is left highlighted, except one marked ITEM_NOCURSOR, which
        // must keep its own state even while the cursor stands on it.
        EXPECT_EQ(items[c.result].active, c.states[c.result] == P ? P : ITEM_HIGHLIGHTED);
        // The callback hears the start, every move and the end.
        ASSERT_GE(seen.size(), 2u);
        // The check of the size stops the test before this if the log is too short, since front
        // and back of an empty vector are undefined.
        EXPECT_EQ(seen.front(), c.start);
        EXPECT_EQ(seen.back(), c.result);
    }
}

TEST_F(RunMenuTest, APressMovesOneItemHoweverLongItLastsAndAHeldArrowRepeatsLater)
{
    struct
    {
        uint32_t holdms; // from the press
        // Up to 200 ms the press must count exactly once. Held for 1500 ms it must repeat two to
        // four times after the first step. Five is the last item, so a sixth step would wrap to 0
        // and fall below the lower bound instead of passing unseen.
        int32_t lowest, highest;
    } const cases[] = {
        {12, 1, 1}, {60, 1, 1}, {80, 1, 1}, {100, 1, 1}, {200, 1, 1}, {1500, 3, 5},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.holdms);
        SetStates({ITEM_HIGHLIGHTED, ITEM_ENABLED, ITEM_ENABLED, ITEM_ENABLED, ITEM_ENABLED,
                   ITEM_ENABLED});
        menu.curpos = 0;
        // Esc ends the run without choosing, and the cursor's place is then read from menu.curpos,
        // because the result is just MENU_BACK.
        EXPECT_EQ(Run({{DOWN, c.holdms, true}, {ESC, 0}}), MENU_BACK);
        EXPECT_GE(menu.curpos, c.lowest);
        EXPECT_LE(menu.curpos, c.highest);
    }
}

// A key that goes down and up within 12 ms can be over before the menu next looks at which keys
// are held, so these cases fail if the press itself is not remembered.
TEST_F(RunMenuTest, ATapShorterThanAFrameStillChoosesOrJumps)
{
    struct
    {
        const char *what;
        SDLKey key;
        int32_t result;
    } const cases[] = {
        {"Return", ENTER, 0},
        {"Space", SDLK_SPACE, 0},
        {"a letter, then Return", SDLK_d, 3},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        SetStates({ITEM_HIGHLIGHTED, ITEM_ENABLED, ITEM_ENABLED, ITEM_ENABLED, ITEM_ENABLED,
                   ITEM_ENABLED});
        menu.curpos = 0;
        std::vector<keystep_t> keys = {{c.key, 12, true}};
        // A letter moves the cursor without choosing, so that case needs a Return to end the menu:
        // D goes to item 3 and Return then gives 3.
        if (c.key != ENTER && c.key != SDLK_SPACE)
        {
            keys.push_back({ENTER, 12, true});
        }
        EXPECT_EQ(Run(keys), c.result);
        // Just the last sound is compared, because the letter case plays a move before the choice.
        EXPECT_EQ(Sounds().back(), CHOOSE);
    }
}

// The search begins after the cursor and goes round. With O on items 0, 2 and 4 and the cursor on
// 2, the letter finds 4; when 4 carries another letter it goes on to 0. Unlike the arrows, a
// letter reaches hidden items, but it passes over disabled ones.
TEST_F(RunMenuTest, HotLettersFindTheNextItemWithTheLetter)
{
    const int32_t D = ITEM_DISABLED, E = ITEM_ENABLED, H = ITEM_HIDDEN, P = ITEM_NOCURSOR;
    struct
    {
        const char *what;
        std::vector<int32_t> states;
        std::vector<char> letters;
        int32_t start;
        SDLKey key;
        int32_t result;
    } const cases[] = {
        {"a letter after the cursor",
         {E, E, E, E, E, E},
         {'A', 'B', 'C', 'D', 'E', 'F'},
         0,
         SDLK_d,
         3},
        {"the next of two with one letter, after the cursor",
         {E, E, E, E, E, E},
         {'O', 'X', 'O', 'X', 'O', 'X'},
         2,
         SDLK_o,
         4},
        {"the search wraps round to the first",
         {E, E, E, E, E, E},
         {'O', 'X', 'O', 'X', 'Y', 'X'},
         2,
         SDLK_o,
         0},
        {"a hidden item is reached by its letter",
         {E, E, H, E, E, E},
         {'A', 'B', 'C', 'D', 'E', 'F'},
         0,
         SDLK_c,
         2},
        {"an item never highlighted is reached too",
         {E, E, P, E, E, E},
         {'A', 'B', 'C', 'D', 'E', 'F'},
         0,
         SDLK_c,
         2},
        {"a disabled item is not",
         {E, E, D, E, E, E},
         {'A', 'B', 'C', 'D', 'E', 'F'},
         0,
         SDLK_c,
         0},
        {"a lower-case letter in the table matches too, as the save slots have",
         {E, E, E, E, E, E},
         {'a', 'b', 'c', 'd', 'e', 'f'},
         0,
         SDLK_c,
         2},
        {"one reachable item still takes letters",
         {E, D, D, D, D, E},
         {'A', 'B', 'C', 'D', 'E', 'F'},
         0,
         SDLK_f,
         5},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        SetStates(c.states);
        for (int32_t k = 0; k < N; k++)
        {
            // The letters are set anew for each case, as the table of the case before is still in
            // the items.
            items[k].letter = c.letters[k];
        }
        items[c.start].active = ITEM_HIGHLIGHTED;
        menu.curpos = c.start;
        EXPECT_EQ(Run({{c.key, 0}, {ENTER, 0}}), c.result);
        // The expected sounds follow from the result: a letter that finds nothing leaves the
        // cursor still and silent, and the Enter after it gives the one CHOOSE.
        std::vector<int32_t> sounds = {CHOOSE};
        if (c.result != c.start)
        {
            sounds.insert(sounds.begin(), MOVE);
        }
        EXPECT_EQ(Sounds(), sounds);
    }
}

TEST_F(RunMenuTest, EscLeavesAndPageKeysLeaveAPagedList)
{
    menu.curpos = 2;
    items[2].active = ITEM_HIGHLIGHTED;
    EXPECT_EQ(Run({{DOWN, 0}, {ESC, 0}}), MENU_BACK);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{MOVE, BACK}));
    EXPECT_EQ(menu.curpos, 3) << "the menu comes back to where the cursor was";

    // In an option menu the last choice is kept, -1 after Esc.
    EXPECT_EQ(Run({{ENTER, 0}}, MENU_OPTIONS), 3);
    // No state was set between the runs: the cursor stayed on item 3 after the Esc above, and
    // Enter chose it there.
    EXPECT_EQ(lastoptionchoice, 3);
    EXPECT_EQ(Run({{ESC, 0}}, MENU_OPTIONS), MENU_BACK);
    EXPECT_EQ(lastoptionchoice, -1);

    // Page keys leave only a paged list, and only toward a page that is there.
    struct
    {
        SDLKey key;
        // Item 0 stands for the next page and item 1 for the previous one. Disabling the one a
        // page key points at makes that key do nothing, so the Esc typed after it ends the menu
        // with MENU_BACK.
        int32_t next, previous; // states of items 0 and 1
        int32_t result;
    } const pages[] = {
        {SDLK_PAGEUP, ITEM_ENABLED, ITEM_ENABLED, MENU_PAGEUP},
        {SDLK_PAGEDOWN, ITEM_ENABLED, ITEM_ENABLED, MENU_PAGEDOWN},
        {SDLK_PAGEUP, ITEM_ENABLED, ITEM_DISABLED, MENU_BACK},
        {SDLK_PAGEDOWN, ITEM_DISABLED, ITEM_ENABLED, MENU_BACK},
    };
    for (const auto &p : pages)
    {
        SCOPED_TRACE(p.key);
        items[0].active = p.next;
        items[1].active = p.previous;
        // The cursor starts on 4, away from the two page items, and must still be there after a
        // page key has left the menu.
        menu.curpos = 4;
        int32_t result = Run({{p.key, 0}, {ESC, 0}}, MENU_PAGEDLIST);
        EXPECT_EQ(result, p.result);
        EXPECT_EQ(menu.curpos, 4);
        // A page turn sounds like a choice. This is checked before the next Run, which empties the
        // sound log.
        EXPECT_EQ(Sounds().back(), result == MENU_BACK ? BACK : CHOOSE);
        EXPECT_EQ(Run({{SDLK_PAGEDOWN, 0}, {ESC, 0}}, MENU_PLAIN), MENU_BACK)
            << "other menus ignore the page keys";
    }
}

// The result is what menuposition holds after the routine returns, not the item chosen. The first
// run moves from 0 to 1 and returns 1; the second moves on to 2, where the routine puts 100 into
// the shared position. A caller that wants the item itself has to read menu.curpos.
TEST_F(RunMenuTest, AChosenItemsRoutineRunsAndLeavesTheSharedPosition)
{
    items[1].routine = ChooseRoutine;
    items[2].routine = NestedRoutine;
    chosen = -1;
    EXPECT_EQ(Run({{DOWN, 0}, {ENTER, 0}}), 1);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(Run({{DOWN, 0}, {ENTER, 0}}), 100) << "the routine's menus moved the position";
    EXPECT_EQ(menu.curpos, 2) << "while the menu keeps the item chosen";
}

// The three runs continue from one another: Down goes to 1, Enter chooses 1, then Down and Enter
// choose 2 in silence. Both flags are globals and are set back by hand; the checks between are
// EXPECTs, so a failed one still lets the resets run.
TEST_F(RunMenuTest, GlumfinnModeAndMutingChangeTheSounds)
{
    glumfinnmode = 1;
    EXPECT_EQ(Run({{DOWN, 0}, {ESC, 0}}), MENU_BACK);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{SND_GLUMFINNMOVE, SND_GLUMFINNBACK}));
    EXPECT_EQ(Run({{ENTER, 0}}), 1);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{SND_GLUMFINNCHOOSE}));
    glumfinnmode = 0;
    menusoundsmuted = 1;
    EXPECT_EQ(Run({{DOWN, 60}, {ENTER, 60}}), 2);
    EXPECT_TRUE(Sounds().empty());
    menusoundsmuted = 0;
}

namespace
{
// The rows a line of text covers below its top: every drawn pixel (shadows too), and the lit
// ones alone.
struct inkrows_t
{
    int32_t drawn;
    int32_t lit;
};

// Glyph pixels are stored column by column, so the index modulo the height is the row. In a font 8
// rows high, pixel 19 is row 3 of column 2 and counts as 4 rows of height. Value 0 is drawn but
// not lit. Codes without a glyph are skipped, and a font with none gives 0 for both, which the
// caller rejects.
inkrows_t InkRows(const intensityfont_t *font)
{
    inkrows_t rows = {0, 0};
    for (int32_t code = ' '; code <= '~'; code++)
    {
        int32_t width = 0;
        const uint8_t *pixels = nullptr;
        if (!IntensityGlyph(font, code, &width, &pixels))
        {
            continue;
        }
        for (int32_t i = 0; i < width * font->height; i++)
        {
            int32_t row = i % font->height + 1;
            if (pixels[i] != INTENSITYTRANSPARENT)
            {
                rows.drawn = std::max(rows.drawn, row);
            }
            if (pixels[i] != INTENSITYTRANSPARENT && pixels[i] != 0)
            {
                rows.lit = std::max(rows.lit, row);
            }
        }
    }
    return rows;
}
} // namespace

TEST_F(MenuTest, EveryMenuFontFitsTheLineSpacingItIsDrawnAt)
{
    struct spacing_t
    {
        const char *font;
        int32_t spacing;
        // The framework's own shadow, one row below the text.
        int32_t shadowrows;
    };
    // Built from menufonts at run time, so a font size added to that table is tested without a
    // change here.
    std::vector<spacing_t> cases;
    for (int32_t size = 0; size < NUMMENUFONTSIZES; size++)
    {
        // Size 0 is the one counted with the framework's shadow row, which leaves its own ink one
        // row less room.
        cases.push_back({menufonts[size].font, menufonts[size].spacing, size == 0 ? 1 : 0});
    }
    cases.push_back({"ifnt", MESSAGELINEHEIGHT, 0});
    for (const spacing_t &c : cases)
    {
        // Drawn ink may fill the spacing exactly, but lit ink must stop at least one row short. At
        // a spacing of 10, shadows may reach row 10 while lit pixels end at row 9.
        inkrows_t rows = InkRows(US_CacheIntensityFont(c.font, PU_CACHE));
        ASSERT_GT(rows.lit, 0) << c.font;
        // Taller ink overprints the next line's top.
        EXPECT_LE(rows.drawn + c.shadowrows, c.spacing) << c.font << " every " << c.spacing;
        // Lit rows that reach the next line run into its text.
        EXPECT_LT(rows.lit, c.spacing) << c.font << " every " << c.spacing;
    }
}

// An item that needs company (the battle modes a lone player cannot choose) reads dimmer than
// one the cursor reaches, and brighter than a disabled one, at every level of a glyph's ink.
TEST_F(MenuTest, AnItemThatNeedsCompanyReadsBetweenADisabledAndAnEnabledItem)
{
    const int32_t lump = W_GetNumForName("pal");
    // 256 colours of three bytes each. A lump of another size would make the offsets below read
    // wrong colours or run past its end.
    ASSERT_EQ(W_LumpLength(lump), 768);
    const uint8_t *palette =
        static_cast<const uint8_t *>(W_CacheLumpNum(lump, PU_CACHE, nullptr, 1));
    // The loop goes up to level 31, so the map must have 32 rows of 256 entries.
    ASSERT_GE(menucolourmaprows, 32);
    const auto brightness = [palette](int32_t level, int32_t colour)
    {
        // Two lookups: the map turns a level and a colour into a palette index, and three times
        // that index is the offset of its red byte. An entry of 200 reads bytes 600 to 602.
        const uint8_t *rgb = palette + 3 * menucolourmap[level * 256 + colour];
        // Green weighs most and blue least, close to how bright they look. The weights add up to
        // 10 and the sum is not divided, since brightnesses are just compared with one another.
        return 3 * rgb[0] + 5 * rgb[1] + 2 * rgb[2];
    };
    for (int32_t level = 16; level < 32; level++)
    {
        SCOPED_TRACE(level);
        EXPECT_LT(brightness(level, MENUCOLOUR_NOCURSOR), brightness(level, MENUCOLOUR_ENABLED));
        EXPECT_GT(brightness(level, MENUCOLOUR_NOCURSOR), brightness(level, MENUCOLOUR_DISABLED));
    }
}

namespace
{
struct DialogTest : MenuTest
{
    // Asks one fixed question and returns the answer, with the sound log emptied first. What the
    // dialog leaves in globals, such as dialogleftback, can be read until the next question.
    int32_t Ask(int32_t kind, const std::vector<keystep_t> &keys)
    {
        fakesound.plays.clear();
        Type(keys);
        int32_t result = CP_ConfirmDialog("Delete saved game?\nAre you sure?", kind);
        EXPECT_FALSE(typisthung);
        return result;
    }
};
} // namespace

// A line wider than the box is fatal in the menu page's printer: every text the game asks
// fits, in the sample font, whether the box is the design's or grown to hold a long line.
TEST_F(DialogTest, EveryTextTheGameAsksIsShownAndAnswered)
{
    // These are copies, so a question added or reworded in the game has to be entered here as
    // well. They include leading and trailing line breaks, lines with blanks at either end and
    // quotation marks.
    const char *const texts[] = {
        "Your Saved Game file is\nshall we say, \"corrupted\".\nWould you like to\ncontinue "
        "anyway (Y/N)?\n",
        "Saved Game is\n old or incompatible\nDelete it?",
        "Delete saved game?\nAre you sure?",
        "Quick load saved game?\nAre you sure?",
        "\nQuick load saved game?\n",
        "There's already a game\nsaved at this position.\nOverwrite?",
        "You are currently in\na game. Continuing will\nerase old game. Ok?",
        "Are you sure you want\nto end the game you\nare playing? (Y or N):",
        "Clear Password?\nAre you sure?",
        "Press Y to reformat \nand install Windows.",
        "Press Y to activate \nguillotine.",
        "Press Y to release \nthe cyanide gas.",
        "Press Y to open \ntrap door.",
        "Press Y to drive your \ncar off the cliff.",
        "Press Y to pull \nyour plug.",
        "Press Y to activate \nelectric chair.",
        "Its level file\nis missing.\nThe saved game\nis kept.",
        "Its level has\nchanged since.\nThe saved game\nis kept.",
        "Another number\nof players.\nThe saved game\nis kept.",
        "Saved by another\nplayer.\nThe saved game\nis kept.",
    };
    for (const char *text : texts)
    {
        for (int32_t kind : {DIALOG_QUESTION, DIALOG_INFORMATION})
        {
            // Esc ends both kinds with 0, so one key and one expected answer serve the whole loop.
            // The key is queued again for every dialog.
            Type({{ESC, 0}});
            EXPECT_EQ(CP_ConfirmDialog(text, kind), 0) << text;
            EXPECT_FALSE(typisthung) << text;
        }
    }
}

TEST_F(DialogTest, YesIsPreselectedAndEscAlwaysAnswersNo)
{
    // The dialog plays this as it opens, so it comes first in every list of sounds below.
    const int32_t ASK = SND_MENUVEXILDIALOG2;
    struct
    {
        const char *what;
        std::vector<keystep_t> keys;
        int32_t result;
        // The sound follows the way the answer was given, not the answer: Enter on NO plays BACK,
        // while the N key plays CHOOSE, and both return 0.
        std::vector<int32_t> sounds;
    } const cases[] = {
        {"enter on YES", {{ENTER, 0}}, 1, {ASK, CHOOSE}},
        {"right, then enter on NO", {{SDLK_RIGHT, 0}, {ENTER, 0}}, 0, {ASK, MOVE, BACK}},
        {"right and back left",
         {{SDLK_RIGHT, 0}, {SDLK_LEFT, 0}, {ENTER, 0}},
         1,
         {ASK, MOVE, MOVE, CHOOSE}},
        {"left on YES changes nothing", {{SDLK_LEFT, 300}, {ENTER, 0}}, 1, {ASK, CHOOSE}},
        {"Y answers at once", {{SDLK_y, 0}}, 1, {ASK, CHOOSE}},
        {"N answers at once", {{SDLK_n, 0}}, 0, {ASK, CHOOSE}},
        {"N after moving to NO", {{SDLK_RIGHT, 0}, {SDLK_n, 0}}, 0, {ASK, MOVE, CHOOSE}},
        {"Esc while YES is lit", {{ESC, 0}}, 0, {ASK, BACK}},
        {"space on YES", {{SDLK_SPACE, 0}}, 1, {ASK, CHOOSE}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Ask(DIALOG_QUESTION, c.keys), c.result);
        EXPECT_EQ(Sounds(), c.sounds);
        // The dialog must clear the key state itself, or the menu that opened it could take the
        // same Enter as a choice of its own.
        EXPECT_EQ(keystate[sc_Return], 0) << "no Enter is left held";
    }
}

// A question whose yes deletes or loses the player's work starts on NO; a back (Esc or the
// second button) is told apart from an answer of no.
TEST_F(DialogTest, NoPreselectedNeedsAChoiceOfYes)
{
    const int32_t ASK = SND_MENUVEXILDIALOG2;
    struct
    {
        const char *what;
        std::vector<keystep_t> keys;
        int32_t result;
        std::vector<int32_t> sounds;
        // Enter on NO and Esc both return 0 and both play BACK, so this flag is the one thing that
        // tells them apart.
        bool back;
    } const cases[] = {
        {"enter on NO", {{ENTER, 0}}, 0, {ASK, BACK}, false},
        {"left, then enter on YES", {{SDLK_LEFT, 0}, {ENTER, 0}}, 1, {ASK, MOVE, CHOOSE}, false},
        {"right on NO changes nothing", {{SDLK_RIGHT, 300}, {ENTER, 0}}, 0, {ASK, BACK}, false},
        {"Y answers at once", {{SDLK_y, 0}}, 1, {ASK, CHOOSE}, false},
        {"Esc", {{ESC, 0}}, 0, {ASK, BACK}, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        fakesound.plays.clear();
        Type(c.keys);
        // Called directly, because Ask opens the variant that starts on YES.
        EXPECT_EQ(CP_ConfirmDialogNo("Delete saved game?\nAre you sure?", DIALOG_QUESTION),
                  c.result);
        EXPECT_FALSE(typisthung);
        EXPECT_EQ(Sounds(), c.sounds);
        EXPECT_EQ(dialogleftback != 0, c.back);
    }
    // The yes-first question tells a back the same way.
    EXPECT_EQ(Ask(DIALOG_QUESTION, {{ESC, 0}}), 0);
    // Esc and N give the same 0, with the flag at 1 and then at 0. The second dialog replaces what
    // the first one left, so a caller must read the flag before it asks again.
    EXPECT_EQ(dialogleftback, 1);
    EXPECT_EQ(Ask(DIALOG_QUESTION, {{SDLK_n, 0}}), 0);
    EXPECT_EQ(dialogleftback, 0);
}

TEST_F(DialogTest, EachKindHasItsFaceSoundAndTheInformationBoxWaitsForAKey)
{
    struct
    {
        int32_t kind;
        int32_t sound;
    } const cases[] = {{0, SND_MENUDIALOG},
                       {6, SND_MENUDIALOG},
                       {DIALOG_VEXIL1, SND_MENUVEXILDIALOG1},
                       {DIALOG_QUESTION, SND_MENUVEXILDIALOG2}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(Ask(c.kind, {{ENTER, 0}}), 1);
        EXPECT_EQ(Sounds().front(), c.sound);
    }
    // An ordinary letter closes the information box with 0. The opening sound stays the only one,
    // and the key is cleared so that it does not reach whatever waits for a key next.
    EXPECT_EQ(Ask(DIALOG_INFORMATION, {{SDLK_k, 300}}), 0);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{SND_MENUDIALOG}));
    EXPECT_EQ(lastkeycode, 0);
}

namespace
{
std::vector<std::pair<int32_t, int32_t>> changes; // value, tic
void RecordChange(int32_t value)
{
    // The tic is taken inside the callback, so the gaps between entries are the slider's own
    // stepping rate.
    changes.push_back({value, ReadGameClock()});
}
} // namespace

// Held east, the value steps every 6 tics until the maximum; the value is clamped on entry.
TEST_F(MenuTest, ASliderHeldEastStepsEverySixTicsAndStopsAtTheEnd)
{
    int32_t value = 1;
    changes.clear();
    // 29 ms is about one tic, so the key is held for some 40. The steps to 2, 3 and 4 are 6 tics
    // apart and need about 12; the rest of the hold shows that nothing is reported beyond the
    // maximum.
    Type({{SDLK_RIGHT, 40 * 29}, {ESC, 0}});
    EXPECT_EQ(CP_SliderMenu(&value, 4, 0, 33, 81, 225, 1, "block3", RecordChange, "Sound Volume",
                            "Low", "High"),
              0);
    EXPECT_EQ(value, 4) << "Esc keeps what the value became";
    // The entries are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(changes.size(), 3u);
    for (size_t i = 0; i < changes.size(); i++)
    {
        EXPECT_EQ(changes[i].first, static_cast<int32_t>(2 + i));
    }
    EXPECT_EQ(changes[1].second - changes[0].second, 6);
    EXPECT_EQ(changes[2].second - changes[1].second, 6);

    // Out of range on entry (from a settings file): clamped before it is drawn.
    struct
    {
        // The limits are 11 and 0, so 99 becomes 11 and -7 becomes 0.
        int32_t start, expected;
    } const cases[] = {{99, 11}, {-7, 0}, {11, 11}};
    for (const auto &c : cases)
    {
        value = c.start;
        changes.clear();
        Type({{ENTER, 0}});
        EXPECT_EQ(CP_SliderMenu(&value, 11, 0, 21, 81, 240, 1, "block1", RecordChange,
                                "Mouse Sensitivity", "Slow", "Fast"),
                  1);
        EXPECT_EQ(value, c.expected);
        // Clamping writes the value back through the pointer but does not call the callback, so a
        // caller that applies its setting there hears nothing of the correction.
        EXPECT_TRUE(changes.empty());
    }

    // A change of direction steps at once; west lowers by the step, not below the minimum.
    value = 30;
    changes.clear();
    // The range is 10 to 254 in steps of 8. The first step left gives 30 - 8 = 22. The last hold,
    // about 20 tics, is long enough to reach the bottom, where a step that would pass the minimum
    // stops on it: 14 - 8 = 6 becomes 10. How many steps fall between depends on the tics at which
    // the keys are seen, so just the first and last values are fixed.
    Type({{SDLK_LEFT, 200}, {SDLK_RIGHT, 100}, {SDLK_LEFT, 20 * 29}, {ENTER, 0}});
    CP_SliderMenu(&value, 254, 10, 33, 81, 225, 8, "block3", RecordChange, "Music Volume", "Low",
                  "High");
    ASSERT_GE(changes.size(), 4u);
    EXPECT_EQ(changes[0].first, 22);
    EXPECT_EQ(changes.back().first, 10);
    EXPECT_EQ(value, 10);
}

// The name "?" does not by itself mean a code out of range: 0x29 and 0x2A give it too. The code is
// signed, so -1 needs a lower bound as much as 100000 needs an upper one.
TEST(MenuKeyNames, EveryCodeHasANameAndCodesOutsideTheTableAreUnknown)
{
    struct
    {
        int32_t code;
        const char *name;
    } const cases[] = {
        {0x01, "Esc"},   {0x0E, "BkSp"}, {0x1C, "Enter"}, {0x36, "Shift"}, {0x2A, "?"},
        {0x39, "Space"}, {0x3B, "F1"},   {0x44, "F10"},   {0x57, "F11"},   {0x58, "F12"},
        {0x4D, "Right"}, {0x53, "Del"},  {0x02, "1"},     {0x0B, "0"},     {0x0D, "+"},
        {0x10, "Q"},     {0x1A, "["},    {0x28, "\""},    {0x2B, "|"},     {0x2C, "Z"},
        {0x35, "/"},     {0x29, "?"},    {0x7F, "?"},     {0x80, "?"},     {-1, "?"},
        {100000, "?"},
    };
    for (const auto &c : cases)
    {
        EXPECT_STREQ(CP_KeyName(c.code), c.name) << c.code;
    }
}

TEST(MenuWords, NextWordTakesLeadingBlanksAndOneWordWithinItsLimit)
{
    // The limit counts characters without the terminator, so 7 is the most this buffer can take.
    char word[8];
    // Leading blanks belong to the word and count toward the limit, and the rest starts at the
    // blank before the next word. Pieces joined again therefore keep their spacing.
    const char *rest = CP_NextWord(word, "  two words", 7);
    EXPECT_STREQ(word, "  two");
    EXPECT_STREQ(rest, " words");
    // A word longer than the limit is split, not lost: the next call would go on with "eakable".
    rest = CP_NextWord(word, "unbreakable", 4);
    EXPECT_STREQ(word, "unbr");
    EXPECT_STREQ(rest, "eakable");
    // At the end of the text the word is emptied as well, so the one from the call before does not
    // linger.
    rest = CP_NextWord(word, "", 4);
    EXPECT_STREQ(word, "");
    EXPECT_STREQ(rest, "");
}

// Narrow words fill a line past its 80 bytes long before it is 256 pixels wide; the line is
// ended first. The text is centred and stays on the page.
TEST_F(MenuTest, TheMessageScreenWrapsWordsIntoItsLines)
{
    struct
    {
        const char *what;
        std::string text;
        int32_t fontsize;
        // The bounds are loose because the row count depends on the font's ink and on where the
        // lines break.
        int32_t fewestrows, mostrows; // page rows with text
    } const cases[] = {
        {"one short line", "Incorrect Password.", 3, 8, 20},
        {"a wrapped sentence",
         "Calibration failed.  The joystick must be moved to the upper-left first and then the "
         "lower-right.",
         2, 12, 40},
        {"narrow words past a line's bytes", std::string(300, '.') + std::string(" ., ") * 100, 0,
         6, 80},
        {"more than eleven lines", std::string("WIDE WORDS HERE ") * 60, 3, 100, 158},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        Type({{SDLK_SPACE, 100}});
        CP_MessageScreen("Message", c.text.c_str(), c.fontsize);
        EXPECT_FALSE(typisthung);
        int32_t rows = 0;
        for (int32_t y = 0; y < 146; y++)
        {
            bool text = false;
            for (int32_t x = 0; x < MENUBUFWIDTH; x++)
            {
                // Text is found by comparing the page with the plane behind it, so a row counts as
                // soon as one of its pixels differs, shadows included.
                text |= PagePixel(x, y) != PlanePixel(x, y);
            }
            rows += text ? 1 : 0;
        }
        EXPECT_GE(rows, c.fewestrows);
        EXPECT_LE(rows, c.mostrows);
    }
}

// 25 levels make three pages; a page key toward a page that is not there does nothing.
TEST_F(MenuTest, APagedListTurnsItsPagesAndGivesTheIndexInTheWholeList)
{
    std::vector<std::string> levels;
    std::vector<const char *> names;
    for (int32_t i = 0; i < 25; i++)
    {
        levels.push_back((i % 2 ? "Cinder Hall " : "Ashen Gate ") + std::to_string(i));
    }
    // The pointers are taken in a second loop, once levels is complete: a vector that grows moves
    // its strings, which could leave earlier pointers dangling.
    for (const std::string &level : levels)
    {
        names.push_back(level.c_str());
    }
    const SDLKey PGUP = SDLK_PAGEUP, PGDN = SDLK_PAGEDOWN;
    struct
    {
        const char *what;
        int32_t current;
        // With 1 a choice ends the list and its index is returned. With 0 the list stays open,
        // choices go just to the callback, and Esc returns -1.
        int32_t leave;
        std::vector<keystep_t> keys;
        // Indexes count through the whole list, 12 levels to a page. From 13, in the second row of
        // page two, Page Up gives 13 - 12 = 1. The third page holds level 24 alone, so two page
        // turns from the top end there. The next and previous page entries stand above the levels,
        // which is why two Downs from the first of them reach level 12.
        int32_t result;
        std::vector<int32_t> selected;
    } const cases[] = {
        {"down two pages to the last entry",
         0,
         1,
         {{PGUP, 300}, {PGDN, 0}, {PGDN, 0}, {PGDN, 300}, {ENTER, 0}},
         24,
         {24}},
        {"the cursor keeps its row on a full page", 13, 1, {{PGUP, 0}, {ENTER, 0}}, 1, {1}},
        {"the list starts on the page of the current entry",
         13,
         1,
         {{DOWN, 0}, {ENTER, 0}},
         14,
         {14}},
        {"next page as an item",
         3,
         1,
         {{SDLK_HOME, 0}, {ENTER, 0}, {DOWN, 0}, {DOWN, 0}, {ENTER, 0}},
         12,
         {12}},
        {"a hot letter", 0, 1, {{SDLK_c, 0}, {ENTER, 0}}, 1, {1}},
        {"staying after a choice until Esc",
         5,
         0,
         {{ENTER, 0}, {DOWN, 0}, {ENTER, 0}, {ESC, 0}},
         -1,
         {5, 6}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        selected.clear();
        Type(c.keys);
        EXPECT_EQ(CP_PagedListMenu(names.data(), 25, c.current, "Level Selection", RecordSelect,
                                   nullptr, c.leave),
                  c.result);
        EXPECT_FALSE(typisthung);
        EXPECT_EQ(selected, c.selected);
    }
}
// The yes/no box is 102 pixels wide: the game's questions must fit it in the sample font.
TEST_F(MenuTest, TheGamesQuestionsFitTheDialogBox)
{
    // Single lines, because the box is filled line by line and its widest line decides whether a
    // question fits. They are copies and must follow the wording of the questions.
    const char *const lines[] = {
        "Quick load saved game?",  "There's already a game", "saved at this position.",
        "a game. Continuing will", "Are you sure you want",  "are playing? (Y or N):",
        "Press Y to drive your ",  "Press Y to reformat ",   " old or incompatible",
        "Press ESC to return",     "Do you wish to",         "save your changes?",
    };
    for (const char *line : lines)
    {
        int32_t w, h;
        MeasurePropString(line, &w, &h);
        EXPECT_LE(w, 102) << line;
    }
}
