/*
 * Leads the player from the list of battle modes through the battle menu and its option pages to
 * the set-up steps that start a battle game. The chosen mode sits in gamestate.battlemode, and
 * option edits go straight into that mode's own entry of battlemodeoptions. Drawing the battle
 * menu hands that entry on with PutBattleOptions, and the summary reads it back with
 * TakeBattleOptions. Each page recomputes which items are reachable before it is drawn and run,
 * because the item tables are static and keep the state of the last visit. Finishing the set-up
 * sets menudone, which ends the enclosing menu loops one after another without redrawing their
 * pages.
 */
#include "frontend/kv_battlemenu.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <iterator>

#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_launch.h"
#include "core/kv_pal.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_menubuf.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "view/kv_frame.h"
#include "world/kv_mapfile.h"

// CP_BattleGameSetup calls the player choice through this pointer, so another routine can be put
// in its place. A nonzero result goes on to the colour step, zero goes back to the code name.
int32_t (*battlechooseplayer)() = CP_ChoosePlayer;
// Set just before the one-player notice is shown, so later visits to the modes menu skip the
// notice while it stays set.
uint8_t battlealonewarned = 0;

namespace
{
// Leaves out the entry for no mode, so menu position p stands for mode p + 1.
constexpr int32_t NUMMODES = NUMBATTLEMODES - 1;
constexpr int32_t NUMCOLOURS = NUMUNIFORMCOLOURS;

constexpr const char *modenames[NUMBATTLEMODES] = {
    "",    "NORMAL FRAYLINK", "SCORE MORE", "COLLECTOR",         "SCAVENGER", "HUNTER",
    "TAG", "ELUDER",          "DELUDER",    "CAPTURE THE VEXIL",
};
constexpr const char *modedescriptions[NUMBATTLEMODES] = {
    "",
    "Kill your enemies!  Don't get killed!  Kill some more!",
    "Score more points for more difficult kills.",
    "Collect the most vexils to win the game.  Whoopee!",
    "Collect vexils to win the game--this time with weapons!",
    "Armed hunters vs. unarmed prey--then the tables are turned!",
    "Tag your enemies.  Run away.  Lowest points wins.",
    "Chase roving 'Eluders'--tag them for points.",
    "Use weapons to destroy roving Eluder vexils for points.",
    "Capture the opposing team's vexil while guarding your own.",
};
constexpr const char *NEEDSTWOPLAYERS = "This mode can only be played with 2 or more players.";

// Bit (mode) set: the mode cannot be played alone.
constexpr uint32_t twoplayermodes = 1u << BATTLE_SCORE_MORE | 1u << BATTLE_HUNTER |
                                    1u << BATTLE_TAG | 1u << BATTLE_CAPTURE_THE_VEXIL;

// Gives the battle mode as an index the mode tables can take: a negative value or one from
// NUMBATTLEMODES up becomes BATTLE_NONE. Other code here goes through this instead of reading
// gamestate.battlemode, and so needs no range check of its own.
int32_t Mode()
{
    return gamestate.battlemode >= 0 && gamestate.battlemode < NUMBATTLEMODES ? gamestate.battlemode
                                                                              : BATTLE_NONE;
}

const char *ModeName()
{
    return modenames[Mode()];
}

bool Master()
{
    return consoleplayer == 0;
}

bool Alone()
{
    return numplayers < 2;
}

// Returns a reference, not a copy: writing through it changes the options kept for the current
// mode. Each mode has its own entry, so switching modes also switches the options being edited.
battleoptions_t &ModeOptions()
{
    return battlemodeoptions[Mode()];
}

// The columns the top line's last text covered: a description wider than the erased box
// starts left of it, and what the box does not cover would stay beside the next one.
int32_t toplineleft = 25;
// One past the last covered column. It starts at 287, the right end of the 262-wide box that
// begins at column 25.
int32_t toplineright = 25 + 262;

// The small proportional font, centred over the page at row 4.
void DrawTopLine(const char *text, bool erase)
{
    // The erased box is the default one widened to the last text's span. With a recorded span of 4
    // to 284, left becomes 4 and right stays 287, so 283 columns are erased.
    if (erase)
    {
        const int32_t left = std::min(25, toplineleft);
        const int32_t right = std::max(25 + 262, toplineright);
        EraseMenuBufRegion(left, 4, right - left, 10);
    }
    const font_t *savedfont = activefont;
    // Falls back on the font in use when the small font is not loaded. The measuring and the
    // drawing below must use the same font or the text is off centre, and the caller's font is put
    // back at the end.
    activefont = smallfontdata != nullptr ? smallfontdata : activefont;
    int32_t w, h;
    MeasurePropString(text, &w, &h);
    const int32_t x = (MENUBUFWIDTH - w) / 2;
    // Text wider than the page gives a negative x. The drawing still uses that x, but the recorded
    // span is cut to the page so that a later erase does not start outside it.
    const int32_t left = std::max(0, x);
    const int32_t right = std::min(MENUBUFWIDTH - 1, x + w);
    // After an erase only the new text is on the line, so its span replaces the old one. Without
    // an erase older text may still be there, and the span grows to cover both.
    toplineleft = erase ? left : std::min(toplineleft, left);
    toplineright = erase ? right : std::max(toplineright, right);
    DrawMenuBufPropString(x, 4, text);
    activefont = savedfont;
}

void DrawModeName()
{
    // Only the master picks the mode, so the other nodes get no name here. Nothing is erased
    // first, so callers use this on a page they have just cleared.
    if (Mode() != BATTLE_NONE && Master())
    {
        DrawTopLine(ModeName(), false);
    }
}

void DrawOptionText(bool onpage, int32_t x, int32_t y, const char *text)
{
    // On a menu page the text is drawn twice, first in shade 0 one pixel right and down as a
    // shadow, then highlighted on top. Otherwise it is printed at the print cursor in the active
    // font, which the caller must have chosen.
    if (onpage)
    {
        // The font is asked for at PU_CACHE, which lies above PU_PURGELEVEL and so marks a
        // purgeable block. It is therefore fetched for every draw instead of being kept from an
        // earlier one.
        activeintensityfont = US_CacheIntensityFont("itnyfont", PU_CACHE);
        DrawMenuBufIntensityString(x + 1, y + 1, text, 0);
        DrawMenuBufIntensityString(x, y, text, MENUCOLOUR_HIGHLIGHTED);
    }
    else
    {
        printcursorx = x;
        printcursory = y;
        US_PrintTextUnmeasured(text);
    }
}

// The first reachable item takes the highlight when the one at curpos cannot have it.
void HighlightReachable(menuinfo_t *menu, menuitem_t *items)
{
    // A position outside the menu counts as 0. The menu needs at least one item, since items[at]
    // is read whatever the amount is.
    int32_t at = menu->curpos >= 0 && menu->curpos < menu->amount ? menu->curpos : 0;
    // Both enabled and already highlighted items may hold the cursor. In any other state the first
    // enabled item takes over: when playing alone with curpos on SCORE MORE, the search stops at
    // NORMAL, position 0.
    if (items[at].active != ITEM_ENABLED && items[at].active != ITEM_HIGHLIGHTED)
    {
        for (int32_t k = 0; k < menu->amount; k++)
        {
            if (items[k].active == ITEM_ENABLED)
            {
                at = k;
                break;
            }
        }
    }
    // Old highlights are taken down before the new one is set, so at most one item ends up
    // highlighted even if the table came in with a stale one.
    for (int32_t k = 0; k < menu->amount; k++)
    {
        if (items[k].active == ITEM_HIGHLIGHTED)
        {
            items[k].active = ITEM_ENABLED;
        }
    }
    // When no item is enabled the loop above finds nothing, and the item at this position keeps
    // its state without a highlight.
    if (items[at].active == ITEM_ENABLED)
    {
        items[at].active = ITEM_HIGHLIGHTED;
    }
    menu->curpos = at;
}

// Runs a menu until Esc, or until a routine started a game.
void RunUntilBack(menuinfo_t *menu, menuitem_t *items, void (*callback)(int32_t), void (*redraw)())
{
    for (;;)
    {
        menukind = MENU_PLAIN;
        int32_t result = CP_RunMenu(menu, items, callback);
        // menudone is tested as well as the result, because a routine run from the menu may have
        // finished the game set-up. The same flag then ends the loop of the menu outside this one.
        if (result < 0 || menudone)
        {
            return;
        }
        if (redraw != nullptr)
        {
            redraw();
        }
    }
}

// ---- The battle modes page

char modeitemnames[NUMMODES][MENUNAMEBYTES] = {"NORMAL",    "SCORE MORE", "COLLECTOR",
                                               "SCAVENGER", "HUNTER",     "TAG",
                                               "ELUDER",    "DELUDER",    "CAPTURE THE VEXIL"};
// The entries share one routine, which tells the modes apart by menuposition. The states and
// routines here are only starting values; DrawBattleModesPage writes both again on each draw.
menuitem_t modeitems[NUMMODES] = {
    {ITEM_ENABLED, "", 'N', CP_BattleMenu}, {ITEM_ENABLED, "", 'S', CP_BattleMenu},
    {ITEM_ENABLED, "", 'C', CP_BattleMenu}, {ITEM_ENABLED, "", 'S', CP_BattleMenu},
    {ITEM_ENABLED, "", 'H', CP_BattleMenu}, {ITEM_ENABLED, "", 'T', CP_BattleMenu},
    {ITEM_ENABLED, "", 'E', CP_BattleMenu}, {ITEM_ENABLED, "", 'D', CP_BattleMenu},
    {ITEM_ENABLED, "", 'C', CP_BattleMenu}};
// The fields run x, y, amount, curpos, indent and names, in the order RunValueMenu fills its own
// record. curpos stays in this static record, so the menu reopens where it was left.
menuinfo_t modemenu = {32, 17, NUMMODES, 0, 24, modeitemnames, 3};

bool ModePlayable(int32_t mode)
{
    // With two or more players the mask does not matter. Alone, Tag has its bit set and is
    // refused, while Collector has none and is allowed.
    return !Alone() || (twoplayermodes & (1u << mode)) == 0;
}

void ModeDescription(int32_t position)
{
    // Called with the highlighted position, which is one below the mode number. Position -1 would
    // give mode 0, which has no item, and is ignored along with positions past the end.
    int32_t mode = position + 1;
    if (mode < 1 || mode > NUMMODES)
    {
        return;
    }
    DrawTopLine(ModePlayable(mode) ? modedescriptions[mode] : NEEDSTWOPLAYERS, true);
}

void DrawBattleModesPage()
{
    // Playability depends on numplayers, which may have changed since the last visit, so state and
    // routine are set both ways here: a mode that was blocked gets its routine back once enough
    // players are present.
    for (int32_t k = 0; k < NUMMODES; k++)
    {
        bool playable = ModePlayable(k + 1);
        modeitems[k].active = playable ? ITEM_ENABLED : ITEM_NOCURSOR;
        modeitems[k].routine = playable ? CP_BattleMenu : nullptr;
    }
    // Coming back from the battle menu the cursor returns to the mode just left, for example
    // position 2 for mode 3. With no mode set the previous position is kept. This must precede
    // HighlightReachable, which may still move it.
    modemenu.curpos = Mode() != BATTLE_NONE ? Mode() - 1 : modemenu.curpos;
    HighlightReachable(&modemenu, modeitems);
    // The pages in this file are composed between SetAlternateMenuBuf and FlipMenuBuf. Drawing
    // done after the flip, as by the option menus, needs RefreshMenuBuf to show.
    SetAlternateMenuBuf();
    ClearMenuBuf();
    SetMenuTitle("Battle Modes");
    CP_DrawMenu(&modemenu, modeitems);
    CP_DrawInfoLine(0);
    FlipMenuBuf();
}

// ---- The battle menu

enum
{
    BM_PLAYGAME,
    BM_PLAYTEAMGAME,
    BM_OPTIONS,
    NUMBATTLEITEMS
};

void PlayGame(int32_t);
void PlayTeamGame(int32_t);

char battleitemnames[NUMBATTLEITEMS][MENUNAMEBYTES] = {"PLAY GAME", "PLAY TEAM GAME",
                                                       "FRAYLINK OPTIONS"};
menuitem_t battleitems[NUMBATTLEITEMS] = {{ITEM_ENABLED, "", 'P', PlayGame},
                                          {ITEM_ENABLED, "", 'P', PlayTeamGame},
                                          {ITEM_ENABLED, "", 'F', CP_BattleOptionsMenu}};
menuinfo_t battlemenu = {32, 19, NUMBATTLEITEMS, 0, 24, battleitemnames, 3};

void DrawBattleMenuPage()
{
    int32_t mode = Mode();
    // The table still carries what the previous mode disabled, so everything is enabled before
    // this mode's limits are applied.
    for (menuitem_t &item : battleitems)
    {
        item.active = ITEM_ENABLED;
    }
    // Tag has no team game, and a single player cannot form teams. The cursor is moved off the
    // item as well, so it does not rest on something that cannot be chosen.
    if (mode == BATTLE_TAG || Alone())
    {
        battleitems[BM_PLAYTEAMGAME].active = ITEM_DISABLED;
        if (battlemenu.curpos == BM_PLAYTEAMGAME)
        {
            battlemenu.curpos = BM_PLAYGAME;
        }
    }
    // Capture the Vexil needs teams, so the plain game is blocked. Alone, both play items would be
    // disabled, but the modes page does not offer this mode to a single player.
    if (mode == BATTLE_CAPTURE_THE_VEXIL)
    {
        battleitems[BM_PLAYGAME].active = ITEM_DISABLED;
        if (battlemenu.curpos == BM_PLAYGAME)
        {
            battlemenu.curpos = BM_PLAYTEAMGAME;
        }
    }
    HighlightReachable(&battlemenu, battleitems);
    SetAlternateMenuBuf();
    ClearMenuBuf();
    SetMenuTitle("Battle Menu");
    DrawTopLine(ModeName(), false);
    CP_DrawMenu(&battlemenu, battleitems);
    CP_DrawInfoLine(0);
    // Must come before the summary, which reads the options with TakeBattleOptions and not from
    // the mode's entry. As this page is drawn again after the options menu closes, this is also
    // where edited options are handed on.
    PutBattleOptions(&ModeOptions());
    CP_DrawBattleOptionsSummary(true, 32, 65);
    FlipMenuBuf();
}

void PlayGame(int32_t)
{
    // The set-up reports success through menudone. teamplay is written only then, so a player who
    // backs out leaves the earlier setting as it was.
    CP_BattleGameSetup();
    if (menudone)
    {
        gamestate.teamplay = 0;
    }
}

void PlayTeamGame(int32_t)
{
    CP_BattleGameSetup();
    if (menudone)
    {
        gamestate.teamplay = 1;
    }
}

// ---- The options menus

int32_t battleoptions_t::*const optionfields[NUMBATTLEOPTIONS] = {
    &battleoptions_t::gravity,       &battleoptions_t::speed,
    &battleoptions_t::ammo,          &battleoptions_t::hitpoints,
    &battleoptions_t::spawndangers,  &battleoptions_t::spawnhealth,
    &battleoptions_t::spawnweapons,  &battleoptions_t::spawnmines,
    &battleoptions_t::respawnitems,  &battleoptions_t::weaponpersistence,
    &battleoptions_t::randomweapons, &battleoptions_t::friendlyfire,
    &battleoptions_t::lightlevel,    &battleoptions_t::pointgoal,
    &battleoptions_t::dangerdamage,  &battleoptions_t::timelimit,
    &battleoptions_t::respawntime,
};

// The member pointers stand in the order of the BO_ indices, and the index is not checked. The
// eight switches from spawndangers to friendlyfire must stay together in that order, because the
// radical menu addresses them as BO_SPAWNDANGERS + k.
int32_t &Option(int32_t index)
{
    return ModeOptions().*optionfields[index];
}

// A value set here meets the same ranges as one read from the settings.
void StoreOption(int32_t index, int32_t value)
{
    // Clamping runs over the whole set of the mode after the write, so the stored value can differ
    // from the one passed in. Code that shows the value reads it back through Option.
    Option(index) = value;
    ClampBattleOptions(&ModeOptions());
}

// The longest list, the point goals, uses all nine places. A longer value menu needs this raised,
// since it also sizes the shared item and name tables.
constexpr int32_t MAXVALUEITEMS = 9;
// Serves as the stored value and as the item's position in ammomenu. DrawValuePage compares curpos
// with it, so the two must stay equal.
constexpr int32_t AMMO_GUNFINITY = 2;

// Marks the value menus that need more than a list: a warning text below the items, or the clock
// limit of Hunter. DrawValuePage and RunValueMenu test it.
enum valuerule_t
{
    RULE_NONE,
    RULE_GRAVITYWARNING,
    RULE_AMMOWARNING,
    RULE_TIMELIMIT,
};

// Describes one option's page as data, so that RunValueMenu can serve them all. names, values and
// help are parallel arrays of which the first amount entries count; the rest stay null or zero.
struct valuemenu_t
{
    const char *title;
    int32_t option;
    int32_t x, y, indent;
    int32_t amount;
    const char *names[MAXVALUEITEMS];
    int32_t values[MAXVALUEITEMS];
    // An entry may be null, as for NONE in the time limit menu; ValueHelp then shows no
    // description for it.
    const char *help[MAXVALUEITEMS];
    valuerule_t rule;
};

// The outer values are also the reference points of the summary, which marks a gravity off 10000
// or 250000 with a minus or plus.
constexpr valuemenu_t gravitymenu = {"Gravity",
                                     BO_GRAVITY,
                                     32,
                                     26,
                                     45,
                                     3,
                                     {"LOW", "NORMAL", "HIGH"},
                                     {10000, NORMALGRAVITY, 250000},
                                     {"Similar to gravity on the moon",
                                      "Normal Gravity (9.81 m/s^2 !)",
                                      "Similar to gravity on Jupiter"},
                                     RULE_GRAVITYWARNING};
constexpr valuemenu_t speedmenu = {"Speed",
                                   BO_SPEED,
                                   32,
                                   60,
                                   45,
                                   2,
                                   {"NORMAL", "FAST"},
                                   {0, 1},
                                   {"Player speeds are determined by character",
                                    "All players can move at the fastest possible speed"},
                                   RULE_NONE};
constexpr valuemenu_t ammomenu = {"Ammo Per Weapon",
                                  BO_AMMO,
                                  32,
                                  26,
                                  45,
                                  3,
                                  {"ONE", "NORMAL", "GUNFINITY"},
                                  {0, 1, AMMO_GUNFINITY},
                                  {"One piece of ammo per missile weapon",
                                   "Normal ammo for all missile weapons",
                                   "Infinite ammo for all missile weapons"},
                                  RULE_AMMOWARNING};
// The stored 0 stands for hit points by character and sits third in the list, so positions and
// values do not run in the same order here.
constexpr valuemenu_t hitpointsmenu = {
    "Player Hitpoints",
    BO_HITPOINTS,
    32,
    32,
    45,
    7,
    {"ONE", "25", "BY CHARACTER", "100", "250", "500", "4000"},
    {1, 25, 0, 100, 250, 500, 4000},
    {"One hit point for each player", "25 hit points for each player",
     "Hit points determined by character", "100 hit points for each player",
     "250 hit points for each player (default)", "500 hit points for each player",
     "4000 hit points for each player"},
    RULE_NONE};
constexpr valuemenu_t lightmenu = {"Light Levels",
                                   BO_LIGHTLEVEL,
                                   32,
                                   40,
                                   45,
                                   6,
                                   {"DARK", "NORMAL", "BRIGHT", "FOG", "PERIODIC", "LIGHTNING"},
                                   {0, 1, 2, 3, 4, 5},
                                   {"Very dark, cave-like", "Lighting determined by level design",
                                    "Full brightness", "Bright with fog",
                                    "Periodic lighting (voobing)", "Dark with lightning"},
                                   RULE_NONE};
// The last three goals are codes, not counts: -2 is random, -1 is random without telling the
// players, and 0 is no goal. The summary decodes the same values.
constexpr valuemenu_t pointgoalmenu = {
    "Point Goal",
    BO_POINTGOAL,
    32,
    16,
    45,
    9,
    {"1", "5", "11", "21", "50", "100", "RANDOM", "RANDOM BLIND", "INFINITE"},
    {1, 5, 11, 21, 50, 100, -2, -1, 0},
    {"One Point/Kill", "5 Points/Kills", "11 Points/Kills", "21 Points/Kills", "50 Points/Kills",
     "100 Points/Kills", "Random Points/Kills", "Random Points/Kills but goal is not revealed",
     "Infinite Points/Kills"},
    RULE_NONE};
// Normal damage is stored as -1, so it cannot be mistaken for an amount such as the 1 of LOW or
// the 30000 of KILL.
constexpr valuemenu_t dangermenu = {"Danger Damage",
                                    BO_DANGERDAMAGE,
                                    32,
                                    56,
                                    45,
                                    3,
                                    {"LOW", "NORMAL", "KILL"},
                                    {1, -1, 30000},
                                    {"Environmental dangers' damage is relatively low",
                                     "Environmental dangers' damage normal",
                                     "One touch and you are dead!"},
                                    RULE_NONE};
// NONE must remain the last item, because DrawValuePage disables the last one in Hunter. Its
// stored value is 0, which the summary prints as None.
constexpr valuemenu_t timelimitmenu = {"Time Limit",
                                       BO_TIMELIMIT,
                                       32,
                                       24,
                                       45,
                                       8,
                                       {"1", "2", "5", "10", "21", "30", "99", "NONE"},
                                       {1, 2, 5, 10, 21, 30, 99, 0},
                                       {"One Minute", "2 Minutes", "5 Minutes", "10 Minutes",
                                        "21 Minutes", "30 Minutes", "99 Minutes", nullptr},
                                       RULE_TIMELIMIT};

constexpr const char *gravitywarning[] = {
    "WARNING: High gravity has an unfortunate side effect in",
    "some levels.  It is possible to jump into an area that is",
    "impossible, or at least extremely difficult to get out",
    "of.  In these situations, the only thing you can do is",
    "kill your character, or find some kindly soul to do it",
    "for you.  If this fails, you'll just have to end your game.",
};
constexpr const char *ammowarning[] = {
    "WARNING: Infinite ammo can seriously alter the balance of",
    "the game.  We recommend that you only use it occasionally.",
    "It tends to only work well on small levels with lots of",
    "weapons, where the action is far more intense.  On large",
    "levels, you may find it causes people to wait in easily",
    "guardable areas and pick off anyone that comes in the room",
    "(creating an unfair advantage).",
};
constexpr const char *WARNED = "You have been warned.";

// The menu being run: its record, its items and its texts.
const valuemenu_t *running = nullptr;
// These tables are shared by the value menus and refilled by RunValueMenu for each page, so only
// one such menu can run at a time.
char valuenames[MAXVALUEITEMS][MENUNAMEBYTES];
menuitem_t valueitems[MAXVALUEITEMS];
menuinfo_t valueinfo;

void ValueHelp(int32_t position)
{
    // running is null outside RunValueMenu, and there would be no texts to look up then.
    if (running == nullptr || position < 0 || position >= running->amount)
    {
        return;
    }
    const char *help = running->help[position];
    // A null help still goes through DrawTopLine with the erase, so the text of the item
    // highlighted before does not stay on the line.
    DrawTopLine(help != nullptr ? help : "", true);
}

void DrawValueButtons()
{
    // The items are 14 rows apart, and the erased column reaches one row above and below them. For
    // gravity, with y 26 and three items, it starts at row 25 and is 44 high.
    EraseMenuBufRegion(valueinfo.x + 27, valueinfo.y - 1, 16, 14 * valueinfo.amount + 2);
    // The buttons follow the stored value, not the highlight, so after a choice they show what
    // clamping left in place.
    CP_DrawRadioButtons(&valueinfo, valueitems, Option(running->option), running->values);
}

void DrawWarning(const char *const *lines, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
    {
        // The lines lie 8 rows apart from row 79. The seven lines of the ammo warning end with one
        // at row 127, which leaves row 136 free for WARNED.
        DrawOptionText(true, 32, 79 + 8 * i, lines[i]);
    }
}

void DrawValuePage()
{
    // Needs running and valueinfo to be set already, as RunValueMenu does before its first draw.
    const valuemenu_t &m = *running;
    SetAlternateMenuBuf();
    ClearMenuBuf();
    SetMenuTitle(m.title);
    DrawModeName();
    // The cursor starts on the item whose value is stored now: for 100 hit points that is position
    // 3. It comes before the Hunter limit and HighlightReachable, so that those have the last word
    // on where the cursor may rest.
    CP_SelectByValue(&valueinfo, valueitems, Option(m.option), m.values);
    if (m.rule == RULE_TIMELIMIT && Mode() == BATTLE_HUNTER)
    {
        // Hunter rounds end by the clock.
        valueitems[m.amount - 1].active = ITEM_DISABLED;
    }
    // A value no item has (or NONE in Hunter) leaves the highlight on the first item.
    HighlightReachable(&valueinfo, valueitems);
    DrawValueButtons();
    CP_DrawMenu(&valueinfo, valueitems);
    ValueHelp(valueinfo.curpos);
    CP_DrawInfoLine(0);
    if (m.rule == RULE_GRAVITYWARNING)
    {
        DrawWarning(gravitywarning, static_cast<int32_t>(std::size(gravitywarning)));
    }
    if (m.rule == RULE_AMMOWARNING)
    {
        DrawWarning(ammowarning, static_cast<int32_t>(std::size(ammowarning)));
        // On opening, curpos reflects the stored value, so the reminder is already there if
        // infinite ammo was chosen on an earlier visit.
        if (valueinfo.curpos == AMMO_GUNFINITY)
        {
            DrawOptionText(true, 102, 136, WARNED);
        }
    }
    FlipMenuBuf();
}

void DrawBattleOptionsPage();

void RunValueMenu(const valuemenu_t &m)
{
    // The drawing and help routines take their menu from this pointer, so it is set before the
    // first draw.
    running = &m;
    valueinfo = {m.x, m.y, m.amount, 0, m.indent, valuenames, 3};
    for (int32_t k = 0; k < m.amount; k++)
    {
        // The menu record wants its names as rows of MENUNAMEBYTES characters, so the strings are
        // copied and not just pointed at.
        UL_CopyString(valuenames[k], m.names[k]);
        // Items can share a letter: the point goals 1, 11 and 100 all get '1'.
        char first = m.names[k][0];
        // No routine is attached, so the loop below acts on the returned position itself.
        valueitems[k] = {ITEM_ENABLED, "", first, nullptr};
    }
    DrawValuePage();
    for (;;)
    {
        menukind = MENU_PLAIN;
        int32_t chosen = CP_RunMenu(&valueinfo, valueitems, ValueHelp);
        // A choice does not close the page; the value is stored and the menu runs again, so
        // several values can be tried. A result outside the items ends it.
        if (chosen < 0 || chosen >= m.amount)
        {
            break;
        }
        // Read before the store, because afterwards there is no telling whether infinite ammo has
        // just been given up.
        int32_t before = Option(m.option);
        StoreOption(m.option, m.values[chosen]);
        if (m.rule == RULE_AMMOWARNING && m.values[chosen] == AMMO_GUNFINITY)
        {
            CP_PlayMenuSound(SND_THUNDER);
            DrawOptionText(true, 102, 136, WARNED);
            // The text is brought to the screen before the palette is set to one solid colour, so
            // it is already in place when the colours fade back.
            RefreshMenuBuf(0);
            VL_SolidPalette(63, 63, 63);
            VL_FadeToPalette(0, 255, basepalette, 10);
        }
        else if (m.rule == RULE_AMMOWARNING && before == AMMO_GUNFINITY)
        {
            EraseMenuBufRegion(102, 136, 84, 8);
            CP_PlayMenuSound(SND_FIRSTPLAYERVOICE);
        }
        // Comes after StoreOption so the marked button matches the new value. The page was flipped
        // earlier, so the change needs its own refresh.
        DrawValueButtons();
        RefreshMenuBuf(0);
    }
    running = nullptr;
    // The page that opened this menu has been drawn over, and OptionItem returns straight into its
    // running loop, so it is redrawn here.
    DrawBattleOptionsPage();
}

// ---- Radical options

constexpr int32_t NUMRADICAL = 8;
// The order must match the option indices from BO_SPAWNDANGERS on, as well as radicalhelp and the
// bits of radicaldisabled.
char radicalnames[NUMRADICAL][MENUNAMEBYTES] = {
    "SPAWN DANGERS", "SPAWN HEALTH",       "SPAWN WEAPONS",  "SPAWN MINES",
    "RESPAWN ITEMS", "WEAPON PERSISTENCE", "RANDOM WEAPONS", "FRIENDLY FIRE"};
menuitem_t radicalitems[NUMRADICAL] = {
    {ITEM_ENABLED, "", 'S', nullptr}, {ITEM_ENABLED, "", 'S', nullptr},
    {ITEM_ENABLED, "", 'S', nullptr}, {ITEM_ENABLED, "", 'S', nullptr},
    {ITEM_ENABLED, "", 'R', nullptr}, {ITEM_ENABLED, "", 'W', nullptr},
    {ITEM_ENABLED, "", 'R', nullptr}, {ITEM_ENABLED, "", 'F', nullptr}};
menuinfo_t radicalmenu = {20, 24, NUMRADICAL, 0, 35, radicalnames, 3};
constexpr const char *radicalhelp[NUMRADICAL] = {
    "Control spawning of environment dangers",
    "Control spawning of health items",
    "Control spawning of missile weapons",
    "Spawn mines instead of health items",
    "Objects reappear a short time after being picked up",
    "Missile weapons remain when picked up",
    "Weapons are chosen randomly at the start of the game",
    "Killing yourself or a team member counts as a suicide",
};

// By mode, bit k: radical item k cannot be changed.
constexpr uint32_t FF = 1u << 7, SW = 1u << 2, WP = 1u << 5, RW = 1u << 6;
// Indexed by mode. Eluder has six bits set and leaves only spawn dangers, bit 0, and spawn mines,
// bit 3, open to change. The bits block the menu items and do not alter the stored values.
constexpr uint32_t radicaldisabled[NUMBATTLEMODES] = {
    0, 0, 0, SW | WP | RW | FF, FF, 0, SW | WP | RW, 1u << 1 | SW | 1u << 4 | WP | RW | FF, FF, FF,
};

void RadicalHelp(int32_t position)
{
    if (position >= 0 && position < NUMRADICAL)
    {
        DrawTopLine(radicalhelp[position], true);
    }
}

void DrawRadicalSigns()
{
    int32_t on = W_GetNumForName("snd_on");
    int32_t off = W_GetNumForName("snd_off");
    for (int32_t k = 0; k < NUMRADICAL; k++)
    {
        // With the menu at 20, 24 the signs stand at column 38, the first at row 23 and each next
        // one 14 lower, so the eighth is at row 121.
        int32_t x = radicalmenu.x + 18;
        int32_t y = radicalmenu.y - 1 + 14 * k;
        EraseMenuBufRegion(x, y, 16, 16);
        // The page and each toggle both come through here, and the sign shown is read from the
        // mode's options, not tracked separately.
        DrawMenuBufItem(x, y, Option(BO_SPAWNDANGERS + k) != 0 ? on : off);
    }
}

void DrawRadicalPage()
{
    for (int32_t k = 0; k < NUMRADICAL; k++)
    {
        // Worked out on each opening, since the same item table serves the modes in turn and their
        // masks differ.
        bool disabled = (radicaldisabled[Mode()] & (1u << k)) != 0;
        radicalitems[k].active = disabled ? ITEM_DISABLED : ITEM_ENABLED;
    }
    HighlightReachable(&radicalmenu, radicalitems);
    SetAlternateMenuBuf();
    ClearMenuBuf();
    SetMenuTitle("Radical Options");
    DrawModeName();
    DrawRadicalSigns();
    CP_DrawMenu(&radicalmenu, radicalitems);
    RadicalHelp(radicalmenu.curpos);
    CP_DrawInfoLine(0);
    FlipMenuBuf();
}

void RunRadicalMenu()
{
    DrawRadicalPage();
    for (;;)
    {
        menukind = MENU_PLAIN;
        int32_t chosen = CP_RunMenu(&radicalmenu, radicalitems, RadicalHelp);
        if (chosen < 0 || chosen >= NUMRADICAL)
        {
            break;
        }
        // Any nonzero value counts as on and becomes 0, while 0 becomes 1. Position 7 changes
        // friendly fire, the eighth option from BO_SPAWNDANGERS.
        StoreOption(BO_SPAWNDANGERS + chosen, Option(BO_SPAWNDANGERS + chosen) != 0 ? 0 : 1);
        DrawRadicalSigns();
        RefreshMenuBuf(0);
    }
    DrawBattleOptionsPage();
}

// ---- Battle Mode Options

enum
{
    // The positions in this list are also the indices of optionnames, optionitems and optionhelp
    // and the bit numbers in optionsdisabled, so a new entry has to be placed alike in all of
    // them.
    OM_GRAVITY,
    OM_SPEED,
    OM_AMMO,
    OM_HITPOINTS,
    OM_RADICAL,
    OM_LIGHT,
    OM_POINTGOAL,
    OM_DANGER,
    OM_TIMELIMIT,
    NUMOPTIONITEMS
};

void OptionItem(int32_t)
{
    // The position comes from the shared menuposition, not from the argument. The menus opened
    // here redraw the options page before they return, so no redraw is needed after the switch.
    switch (menuposition)
    {
    case OM_GRAVITY:
        RunValueMenu(gravitymenu);
        break;
    case OM_SPEED:
        RunValueMenu(speedmenu);
        break;
    case OM_AMMO:
        RunValueMenu(ammomenu);
        break;
    case OM_HITPOINTS:
        RunValueMenu(hitpointsmenu);
        break;
    case OM_RADICAL:
        RunRadicalMenu();
        break;
    case OM_LIGHT:
        RunValueMenu(lightmenu);
        break;
    case OM_POINTGOAL:
        RunValueMenu(pointgoalmenu);
        break;
    case OM_DANGER:
        RunValueMenu(dangermenu);
        break;
    case OM_TIMELIMIT:
        RunValueMenu(timelimitmenu);
        break;
    default:
        break;
    }
}

char optionnames[NUMOPTIONITEMS][MENUNAMEBYTES] = {
    "GRAVITY",      "SPEED",      "AMMO PER WEAPON", "HIT POINTS", "RADICAL OPTIONS",
    "LIGHT LEVELS", "POINT GOAL", "DANGER DAMAGE",   "TIME LIMIT"};
menuitem_t optionitems[NUMOPTIONITEMS] = {
    {ITEM_ENABLED, "", 'G', OptionItem}, {ITEM_ENABLED, "", 'S', OptionItem},
    {ITEM_ENABLED, "", 'A', OptionItem}, {ITEM_ENABLED, "", 'H', OptionItem},
    {ITEM_ENABLED, "", 'R', OptionItem}, {ITEM_ENABLED, "", 'L', OptionItem},
    {ITEM_ENABLED, "", 'P', OptionItem}, {ITEM_ENABLED, "", 'D', OptionItem},
    {ITEM_ENABLED, "", 'T', OptionItem}};
menuinfo_t optionsmenu = {32, 17, NUMOPTIONITEMS, 0, 24, optionnames, 3};
constexpr const char *optionhelp[NUMOPTIONITEMS] = {
    "Adjust the Gravitational Constant of the game universe!",
    "Adjust the top speed for all players in the game",
    "Adjust the amount of ammo in all missile weapons",
    "Adjust the hit points of all players in the game",
    "Radically change the way the game plays",
    "Adjust the light characteristics of the game",
    "Adjust the point goal of the game",
    "Adjust the damage done by environment dangers",
    "Adjust the time limit for the game",
};
// Indexed by mode, bit k for item k. Collector and Scavenger have the point goal blocked, and they
// are the same two modes for which the summary prints a question mark as the goal. Eluder blocks
// ammo, hit points and danger damage.
constexpr uint32_t optionsdisabled[NUMBATTLEMODES] = {
    0,
    0,
    0,
    1u << OM_AMMO | 1u << OM_POINTGOAL,
    1u << OM_POINTGOAL,
    0,
    1u << OM_AMMO,
    1u << OM_AMMO | 1u << OM_HITPOINTS | 1u << OM_DANGER,
    0,
    0,
};

void OptionsHelp(int32_t position)
{
    if (position >= 0 && position < NUMOPTIONITEMS)
    {
        DrawTopLine(optionhelp[position], true);
    }
}

void DrawBattleOptionsPage()
{
    // Drawn on entry and again after each option page closes. The states are rebuilt from the
    // mode's mask, which also removes the old highlight; HighlightReachable then sets it again at
    // curpos.
    for (int32_t k = 0; k < NUMOPTIONITEMS; k++)
    {
        bool disabled = (optionsdisabled[Mode()] & (1u << k)) != 0;
        optionitems[k].active = disabled ? ITEM_DISABLED : ITEM_ENABLED;
    }
    HighlightReachable(&optionsmenu, optionitems);
    SetAlternateMenuBuf();
    ClearMenuBuf();
    SetMenuTitle("Battle Mode Options");
    DrawModeName();
    // Follows HighlightReachable because the cursor may have moved there, and the help must
    // describe the item that is highlighted.
    OptionsHelp(optionsmenu.curpos);
    CP_DrawMenu(&optionsmenu, optionitems);
    CP_DrawInfoLine(0);
    FlipMenuBuf();
}

// ---- Level choice and the set-up

// The last level chosen from the episode list and from the battle list.
uint8_t lastgamelevel = 0;
// Both hold positions in the level list, not map numbers, since they are handed back to the list
// as the starting item.
uint8_t lastbattlelevel = 0;

void LevelListModeName(int32_t)
{
    // Handed to the level list as its callback in a battle. The position is ignored: the text is
    // the same for every level, so it can be drawn over itself without an erase.
    DrawTopLine(ModeName(), false);
}

void WaitScreen(bool othernode)
{
    SetAlternateMenuBuf();
    ClearMenuBuf();
    SetMenuTitle("Game Message");
    const font_t *savedfont = activefont;
    activefont = US_CacheFont("newfnt1", PU_CACHE);
    // The window is the whole page, so the centred text is placed relative to the page and not to
    // a window left by earlier printing.
    textwindowx = 0;
    textwindowy = 0;
    textwindoww = MENUBUFWIDTH;
    textwindowh = MENUBUFHEIGHT;
    // In a network game the message tells what is being waited for: a node that is not the master
    // waits for the options, the master for the other players' characters. Without a network only
    // the loading is announced.
    if (networkgame)
    {
        printcursory = networkmode == 1 ? 28 : 50;
        MenuBufCPrintText(othernode ? "Please wait while\nMaster selects\nFRAYLINK options."
                                    : "Please wait for\nplayers to choose\ntheir characters.");
    }
    else
    {
        printcursory = 60;
        MenuBufCPrintText("Please wait.\nLoading game.");
    }
    activefont = savedfont;
    FlipMenuBuf();
    // No menu loop follows to refresh the page, so it is brought to the screen here before the
    // caller goes on.
    RefreshMenuBuf(0);
}

// ---- Uniform colour

constexpr int32_t NUMFIGURES = 5;

// Replaces anything outside the colour table with colour 0, so the result can index colornames.
int32_t ValidColour(int32_t colour)
{
    // The stored colour comes from the settings file.
    return colour >= 0 && colour < NUMCOLOURS ? colour : 0;
}

void DrawColourChoice(int32_t colour)
{
    // Clears the area of the name, the box and the figure first, so the routine can also be called
    // on a page already shown whenever the colour changes.
    EraseMenuBufRegion(16, 18, 256, 122);
    const font_t *savedfont = activefont;
    activefont = smallfontdata != nullptr ? smallfontdata : activefont;
    const char *name = colornames[ValidColour(colour)];
    int32_t w, h;
    MeasurePropString(name, &w, &h);
    DrawMenuBufPropString(MENUBUFWIDTH / 2 - w / 2 - 16, 21, name);
    activefont = savedfont;
    DrawTMenuBar(113, 43, 60, 96);
    // There may be no local player yet when the page opens; the first character's figure stands in
    // then. A character from NUMFIGURES up also gets the first figure.
    int32_t character = localplayerstate != nullptr ? localplayerstate->character : 0;
    character = character < NUMFIGURES ? character : 0;
    // The character is added to the lump number of the first figure, so the five figures must
    // follow one another in the lump order.
    DrawColoredMenuBufItem(77, 10, W_GetNumForName("pfigure1") + character, ValidColour(colour));
}

void SetColour(int32_t colour)
{
    // The setting is changed together with the local player's state, if there is one, so a player
    // set up before this page gets the new colour too.
    defaultplayercolor = colour;
    if (localplayerstate != nullptr)
    {
        localplayerstate->uniformcolor = colour;
    }
}

constexpr int32_t DIR_EAST = 2;
constexpr int32_t DIR_WEST = 6;
} // namespace

void CP_DrawBattleModeDescription()
{
    // The other nodes do not choose the mode, so only the master is told of it.
    if (Mode() != BATTLE_NONE && Master())
    {
        DrawTopLine(modedescriptions[Mode()], true);
    }
}

bool CP_BattleModesMenu()
{
    if (gameinprogress)
    {
        // Declining returns before anything is changed. The running game is reset only after the
        // question has been accepted.
        if (!CP_ConfirmDialogNo(
                "You are currently in\na game. Continuing will\nerase old game. Ok?",
                DIALOG_QUESTION))
        {
            return false;
        }
        CP_EndGameReset();
    }
    if (Alone() && !battlealonewarned)
    {
        battlealonewarned = 1;
        CP_MessageScreen("Fraylink Warning",
                         "Fraylink is designed for modem and network play.  One player mode is "
                         "provided for exploration.  The Collector battle mode is still fun on "
                         "your own.",
                         2);
    }
    // Cleared before the menu runs: a value left from an earlier start would make RunUntilBack
    // return after the first menu result.
    menudone = 0;
    DrawBattleModesPage();
    damagecount = 0;
    // Set while the menus are open, because the level list uses it to decide which remembered
    // level to start on.
    battleactive = 1;
    RunUntilBack(&modemenu, modeitems, ModeDescription, nullptr);
    // Backing out takes the battle state down again. After a finished set-up both values are left
    // for the game that is about to start.
    if (!menudone)
    {
        battleactive = 0;
        gamestate.battlemode = BATTLE_NONE;
    }
    return menudone != 0;
}

void CP_BattleMenu(int32_t)
{
    // Positions count from 0 and modes from 1, so the third item, COLLECTOR, becomes mode 3. It is
    // set before the page is drawn, since the page takes its name, limits and options from it.
    gamestate.battlemode = menuposition + 1;
    DrawBattleMenuPage();
    RunUntilBack(&battlemenu, battleitems, nullptr, nullptr);
    // Once a game has been set up the wait message is on the screen, and drawing the modes page
    // would cover it.
    if (!menudone)
    {
        DrawBattleModesPage();
    }
}

void CP_BattleOptionsMenu(int32_t)
{
    DrawBattleOptionsPage();
    RunUntilBack(&optionsmenu, optionitems, OptionsHelp, nullptr);
    WaitForNextClockTic();
    // Redrawing the battle menu also passes the edited options to PutBattleOptions, so its summary
    // shows the new values.
    DrawBattleMenuPage();
}

int32_t CP_LevelSelectionMenu()
{
    maplist_t list;
    GetLevelList(&list);
    // The name tables below hold NUMMAPS entries, so a larger count is cut to that and a negative
    // one is treated as an empty list.
    int32_t count = list.count < 0 ? 0 : (list.count > NUMMAPS ? NUMMAPS : list.count);
    if (count == 0)
    {
        FatalError("CP_LevelSelectionMenu : No maps found in KVL/KVC file.");
    }
    // A stored name fills its field without a terminator.
    static char names[NUMMAPS][sizeof(list.maps[0].name) + 1];
    const char *shown[NUMMAPS];
    for (int32_t i = 0; i < count; i++)
    {
        memcpy(names[i], list.maps[i].name, sizeof(list.maps[i].name));
        names[i][sizeof(list.maps[i].name)] = 0;
        shown[i] = names[i];
    }
    // A reference, so the choice is written back to the same memory it was read from. Battle and
    // episode levels are remembered apart.
    uint8_t &last = battleactive ? lastbattlelevel : lastgamelevel;
    int32_t chosen = CP_PagedListMenu(shown, count, last, "Level Selection", nullptr,
                                      Mode() != BATTLE_NONE ? LevelListModeName : nullptr, 1);
    // Backing out returns -1 and leaves the remembered level as it was.
    if (chosen < 0 || chosen >= count)
    {
        return -1;
    }
    last = static_cast<uint8_t>(chosen);
    // The map number is returned while the list position is remembered. The two can differ: entry
    // 2 of the list may carry map number 5.
    return list.maps[chosen].mapnumber;
}

bool CP_EnterCodeName()
{
    SetAlternateMenuBuf();
    ClearMenuBuf();
    SetMenuTitle("Enter CodeName");
    DrawModeName();
    const font_t *savedfont = activefont;
    activefont = smallfontdata != nullptr ? smallfontdata : activefont;
    textwindowx = 0;
    textwindowy = 0;
    textwindoww = MENUBUFWIDTH;
    textwindowh = MENUBUFHEIGHT;
    printcursory = 50;
    MenuBufCPrintText("Enter CodeName\n");
    MenuBufCPrintText("maximum 8 letters\n");
    // The box is 96 wide from column 96. The text starts two pixels inside it, at 98, and the 92
    // given to the editor keeps the same margin on the right.
    CP_DrawBevelBox(96, 78, 96, 14, 0);
    DrawMenuBufPropString(98, 80, codename);
    FlipMenuBuf();
    // The field holds the name as it stands: what is typed replaces it, Return alone keeps it.
    char typed[EDITBUFFERSIZE] = {};
    int32_t accepted =
        US_EditReplacingLine(98, 80, typed, sizeof(typed), codename, 1, CODENAMELENGTH, 92, 0);
    // A cancelled edit leaves codename as it was; the font is put back on this way out too.
    if (!accepted)
    {
        activefont = savedfont;
        return false;
    }
    // A field emptied is no name: the old one stays, as with Return alone, and shows again.
    if (typed[0] == '\0')
    {
        UL_CopyString(typed, codename);
        // The field is wiped and the old name drawn while the small font is still active, so
        // height and lettering match what was there. That is why the font is restored only after
        // this block.
        EraseMenuBufRegion(98, 80, 92, activefont->height);
        DrawMenuBufPropString(98, 80, codename);
        RefreshMenuBuf(0);
    }
    activefont = savedfont;
    UL_CopyString(codename, typed);
    if (localplayerstate != nullptr)
    {
        // The local player keeps a copy of its own, which is updated only if the player exists
        // already.
        UL_CopyString(localplayerstate->codename, CODENAMELENGTH + 1, typed);
    }
    return true;
}

bool CP_ChooseUniformColor()
{
    int32_t colour = ValidColour(defaultplayercolor);
    // Written back at once, so a colour out of range is corrected even if the player accepts
    // without moving.
    SetColour(colour);
    SetAlternateMenuBuf();
    ClearMenuBuf();
    SetMenuTitle("Uniform Color");
    DrawColourChoice(colour);
    CP_DrawInfoLine(8);
    if (Mode() != BATTLE_NONE)
    {
        DrawModeName();
    }
    FlipMenuBuf();
    // Key states left from the page before are cleared, or the Return that confirmed it could
    // choose a colour at once.
    IN_ResetKeyStates();
    int32_t lastchange = ReadGameClock();
    for (;;)
    {
        inputsample_t sample;
        CP_PollControls(&sample);
        RefreshMenuBuf(0);
        int32_t now = ReadGameClock();
        int32_t changed = colour;
        // A held direction changes the colour once every 6 clock units at most. The test for west,
        // greater than 5, is the same limit in whole numbers.
        if (sample.dir == DIR_EAST && now - lastchange >= 6)
        {
            // The row of colours wraps: one step past the last gives 0, and a step west from 0
            // gives NUMCOLOURS - 1.
            changed = colour == NUMCOLOURS - 1 ? 0 : colour + 1;
        }
        else if (sample.dir == DIR_WEST && now - lastchange > 5)
        {
            changed = colour == 0 ? NUMCOLOURS - 1 : colour - 1;
        }
        if (changed != colour)
        {
            colour = changed;
            lastchange = now;
            // Each step is stored as it is made, so the colour last shown stays set even when the
            // page is left with Escape.
            SetColour(colour);
            DrawColourChoice(colour);
            CP_PlayMenuSound(SND_MENUMOVE);
        }
        if (sample.button[0] || keystate[sc_Space] || keystate[sc_Return])
        {
            // Both keys are marked as released so that the same press is not taken as an answer by
            // whatever reads the keys next.
            keystate[sc_Space] = 0;
            keystate[sc_Return] = 0;
            CP_PlayMenuSound(SND_MENUCHOOSE);
            return true;
        }
        if (sample.button[1] || keystate[sc_Escape])
        {
            CP_PlayMenuSound(SND_MENUBACK);
            // Waits for the key to come up, because the set-up goes back to the player choice,
            // where a held Escape could count again.
            WaitKeyUp();
            return false;
        }
    }
}

void CP_BattleGameSetup()
{
    enum
    {
        STEP_LEVEL,
        STEP_CODENAME,
        STEP_PLAYER,
        STEP_COLOUR,
        STEP_STARTED,
        STEP_LEFT
    };
    // Only the master picks the level, so the other nodes begin with the code name.
    int32_t step = Master() ? STEP_LEVEL : STEP_CODENAME;
    while (step != STEP_STARTED && step != STEP_LEFT)
    {
        switch (step)
        {
        case STEP_LEVEL:
        {
            int32_t level = CP_LevelSelectionMenu();
            if (level < 0)
            {
                // Leaving at the level list returns to the battle menu's loop, whose page the list
                // has drawn over.
                DrawBattleMenuPage();
                step = STEP_LEFT;
            }
            else
            {
                gamestate.level = level;
                step = STEP_CODENAME;
            }
            break;
        }
        case STEP_CODENAME:
            // A refused step goes back one step. At the code name that is the level list for the
            // master, while another node has no earlier step and leaves.
            step = CP_EnterCodeName() ? STEP_PLAYER : (Master() ? STEP_LEVEL : STEP_LEFT);
            break;
        case STEP_PLAYER:
            step = battlechooseplayer() ? STEP_COLOUR : STEP_CODENAME;
            break;
        // Only STEP_COLOUR reaches this label, as the loop condition has already ruled out the two
        // final steps.
        default:
            step = CP_ChooseUniformColor() ? STEP_STARTED : STEP_PLAYER;
            break;
        }
    }
    if (step == STEP_LEFT)
    {
        return;
    }
    // This ends the menu loops further out. PlayGame and PlayTeamGame also test it to decide
    // whether to write teamplay.
    menudone = 1;
    menuposition = -2;
    RunState = RUN_NEW_GAME;
    battleactive = 1;
    WaitScreen(!Master());
}

void CP_DrawBattleOptionsSummary(bool onpage, int32_t x, int32_t y)
{
    battleoptions_t options;
    // Reads the options handed on by PutBattleOptions, so a caller that edits a mode's entry must
    // pass it on first for the change to show.
    TakeBattleOptions(&options);
    int32_t mode = Mode();
    char line[64];
    UL_FormatString(line, sizeof(line), "CURRENT OPTIONS FOR %s", ModeName());
    // Lines 7 rows apart and values 60 columns after their labels fit only the tiny font.
    const font_t *savedfont = activefont;
    if (!onpage && tinyfontdata != nullptr)
    {
        activefont = tinyfontdata;
    }
    if (onpage)
    {
        activeintensityfont = US_CacheIntensityFont("itnyfont", PU_CACHE);
        int32_t w, h;
        MeasureIntensityString(line, &w, &h);
        DrawOptionText(true, (MENUBUFWIDTH - w) / 2, y, line);
    }
    else
    {
        int32_t w, h;
        MeasurePropString(line, &w, &h);
        // Off the page the heading is centred on a width of 320, not on the menu page.
        DrawOptionText(false, (320 - w) / 2, y, line);
    }

    // Places a label and its value on a grid of two columns 120 apart and rows 7 apart. With x 32
    // and y 65, column 1 and row 3 put the label at 152, 87 and the value at 212, 87.
    auto put = [&](int32_t column, int32_t row, const char *label, const char *value)
    {
        int32_t lx = x + 120 * column;
        int32_t ly = y + 1 + 7 * row;
        char shown[48];
        UL_FormatString(shown, sizeof(shown), ": %s", value);
        DrawOptionText(onpage, lx, ly, label);
        DrawOptionText(onpage, lx + 60, ly, shown);
    };
    // Formats into the caller's buffer and returns it. One buffer serves the numbers below, which
    // works because put draws each value before the next one is formatted.
    auto number = [](char(&text)[24], int32_t n) -> const char *
    {
        UL_FormatString(text, sizeof(text), "%" PRId32, n);
        return text;
    };
    auto onoff = [](int32_t v) { return v != 0 ? "On" : "Off"; };
    // Gives the name for a value inside the table and the plain number otherwise: light level 4
    // shows Periodic, 9 would show 9.
    auto named = [&](char(&text)[24], int32_t v, const char *const *names,
                     int32_t count) -> const char *
    { return v >= 0 && v < count ? names[v] : number(text, v); };
    char text[24];

    put(0, 1, "Friendly Fire", onoff(options.friendlyfire));
    put(0, 2, "Weapon Persist", onoff(options.weaponpersistence));
    put(0, 3, "Random Weapons", onoff(options.randomweapons));
    put(0, 4, "Respawn Items", onoff(options.respawnitems));
    put(0, 5, "Spawn Health", onoff(options.spawnhealth));
    put(0, 6, "Spawn Weapons", onoff(options.spawnweapons));
    put(0, 7, "Spawn Mines", onoff(options.spawnmines));
    put(0, 8, "Spawn Dangers", onoff(options.spawndangers));
    const char *danger = options.dangerdamage == -1      ? "Normal"
                         : options.dangerdamage == 1     ? "Low"
                         : options.dangerdamage == 30000 ? "Kill"
                                                         : number(text, options.dangerdamage);
    put(0, 9, "Danger Damage", danger);
    char filename[24];
    GetLevelFileName(filename);
    put(0, 10, "Filename", filename);

    put(1, 1, "Players", number(text, numplayers));
    put(1, 2, "Time Limit", options.timelimit == 0 ? "None" : number(text, options.timelimit));
    // Collector and Scavenger are tested first, since their point goal cannot be set in the menu
    // and a stored number would mislead.
    const char *goal = mode == BATTLE_COLLECTOR || mode == BATTLE_SCAVENGER ? "?"
                       : options.pointgoal == -2                            ? "Random"
                       : options.pointgoal == -1                            ? "Blind"
                       : options.pointgoal == 0                             ? "Infinite"
                                                : number(text, options.pointgoal);
    put(1, 3, "Point Goal", goal);
    static const char *const ammonames[] = {"One shot", "Normal", "Gunfinity"};
    put(1, 4, "Ammo", named(text, options.ammo, ammonames, 3));
    put(1, 5, "Hit Points", options.hitpoints == 0 ? "Character" : number(text, options.hitpoints));
    put(1, 6, "Respawn Time", number(text, options.respawntime));
    static const char *const speednames[] = {"Normal", "Fast"};
    put(1, 7, "Speed", named(text, options.speed, speednames, 2));
    static const char *const lightnames[] = {"Dark", "Normal",   "Bright",
                                             "Fog",  "Periodic", "Lightning"};
    put(1, 8, "Light", named(text, options.lightlevel, lightnames, 6));
    char gravity[16];
    // Tested first, because the split below would otherwise label normal gravity as low or high.
    if (options.gravity == NORMALGRAVITY)
    {
        UL_CopyString(gravity, "Normal");
    }
    else
    {
        uint32_t g = static_cast<uint32_t>(options.gravity);
        // Values from 30000 up are compared with 250000, smaller ones with 10000. So 15000 shows
        // Low+, 200000 shows High- and exactly 250000 shows High.
        bool high = g > 29999;
        uint32_t reference = high ? 250000 : 10000;
        UL_FormatString(gravity, sizeof(gravity), "%s%s", high ? "High" : "Low",
                        g < reference ? "-" : (g > reference ? "+" : ""));
    }
    put(1, 9, "Gravity", gravity);
    // Put back even when it was not changed, so both ways of drawing end with the caller's font
    // active.
    activefont = savedfont;
}

void CP_WarnCaptureTeams()
{
    // Opens the menu buffer and the control panel itself, so it is meant to be called while no
    // menu is open. They are closed in the reverse order after the message.
    OpenMenuBuf();
    CP_EnterControlPanel();
    CP_MessageScreen("Fraylink Warning",
                     "Capture the Vexli can only be played with 2 teams.  All players must "
                     "return to the menu to choose their team colors.",
                     3);
    CP_LeaveControlPanel();
    CloseMenuBuf();
}

void CP_WarnTeamCount()
{
    // Sets up and closes the menu the same way as the capture warning; only the message differs.
    OpenMenuBuf();
    CP_EnterControlPanel();
    CP_MessageScreen("Fraylink Warning",
                     "Team play can only be played with 2 or more teams.  All players must "
                     "return to the menu to choose their team colors.",
                     3);
    CP_LeaveControlPanel();
    CloseMenuBuf();
}
