// Cheat codes: the code table, the match against the typed-letter ring and the actions.
#include "play/kv_cheat.h"

#include <array>
#include <cctype>

#include "actors/kv_actor.h"
#include "actors/kv_damage.h"
#include "actors/kv_effect.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_vid.h"
#include "play/kv_chat.h"
#include "play/kv_cmd.h"
#include "play/kv_demo.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "play/kv_weapon.h"
#include "world/kv_area.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

// While this is 0, ScanCheatEntries tries only the first few entries, among them the toggle that
// sets it.
uint8_t cheatsenabled = 0;
uint8_t woundless = 0;
uint8_t missilecamcheat = 0;
// Hooks into the rest of the game, all null until filled in; each action here tests its hook
// before the call and skips that step when it is null.
cheatcalls_t cheatcalls = {};

namespace
{
// Item kinds the codes hand out.
constexpr int32_t SPLITMISSILEITEM = 32;
constexpr int32_t GODMODEITEM = 71;
constexpr int32_t DOGMODEITEM = 72;
constexpr int32_t MERCURYITEM = 73;
constexpr int32_t ELASTOITEM = 74;
constexpr int32_t SHROOMSITEM = 75;
constexpr int32_t GASMASKITEM = 76;
constexpr int32_t BULLETPROOFITEM = 77;
constexpr int32_t ASBESTOSITEM = 78;

// A mask of four key bits, 1 + 2 + 4 + 8; the slacker pack's 7 leaves out the bit of value 8.
constexpr int32_t ALLKEYS = 15;
constexpr int32_t SLACKERKEYS = 7; // gold, silver and iron
constexpr int32_t FOGOFFICON = 104;
constexpr int32_t FOGONICON = 105;
// Offsets from the start of the sprite plane, not tile coordinates; SetFog writes these words.
constexpr int32_t FOGWORD = 2;
constexpr int32_t LIGHTSOURCEWORD = 3;
constexpr int32_t EKGVIOLENCE = 3;

// The code words, as typed; the pairs share an action.
constexpr const char *codewords[NUMCHEATS] = {
    "KETTLEHERON",  "BRASSLANTERN", "PANTRYRAID",   "MOSSPOCKET",  "THICKBARK",    "OAKENHIDE",
    "MAPHOPPER",    "SKIPSTONES",   "FULLCUPBOARD", "ATTICTRUNK",  "HALOGLOW",     "SKYWARDEN",
    "HOUNDCOAT",    "MUDPAWS",      "QUICKSILVERY", "SHINYDROP",   "TOADSTOOLS",   "MOREFUNGI",
    "RUBBERLEGS",   "BOUNCEBALL",   "BACKTOSTART",  "FIRSTPAGE",   "PINCHME",      "STUBBEDTOE",
    "BRISKWALK",    "HURRYALONG",   "PLAINTOAST",   "DULLGREY",    "DIMMERSWITCH", "DUSKFALLS",
    "NOONSUN",      "EVENGLOW",     "PEASOUP",      "MISTYMORN",   "CLEARSKIES",   "WIPEGLASS",
    "LIGHTSOUT",    "GOHOMENOW",    "NEXTROOM",     "SKIPAHEAD",   "BAREBOARDS",   "NOPLASTER",
    "TILEDHALL",    "PAINTEDROOF",  "CHAINSHIRT",   "STEELCORSET", "OVENMITTS",    "FIRESUIT",
    "FRESHAIR",     "NOSEPLUGS",    "FULLKIT",      "SADDLEBAGS",  "LULLABY",      "SNUFFCANDLE",
    "AGAINPLEASE",  "REWINDROOM",   "FORGEONE",     "ANVILONE",    "FORGETWO",     "ANVILTWO",
    "FORGETHREE",   "ANVILTHREE",   "FORGEFOUR",    "ANVILFOUR",   "FORGEFIVE",    "ANVILFIVE",
    "FORGESIX",     "ANVILSIX",     "FORGESEVEN",   "ANVILSEVEN",  "FORGEEIGHT",   "ANVILEIGHT",
    "FORGENINE",    "ANVILNINE",    "FORGETEN",     "ANVILTEN",    "FORGEELEVEN",  "ANVILELEVEN",
    "FORGETWELVE",  "ANVILTWELVE",  "RIDEALONG",    "HITCHHIKE",   "WHEREAMI",     "COMPASSROSE",
    "SPINTOP",      "TAPEROLL",     "TAPEKEEP",     "TAPEPLAY",    "PULSELINE",    "MUSICBOX",
    "ORGANGRINDER", "BIRDSEYE",     "UNFOLDMAP",
};

// Counts by hand because the table is checked and built at compile time, where strlen is not
// guaranteed to be usable.
constexpr int32_t WordLength(const char *word)
{
    int32_t n = 0;
    while (word[n] != '\0')
    {
        n++;
    }
    return n;
}

// Every word is 1 to 15 capitals, and none ends another: finishing one word must never
// complete a second one as well.
constexpr bool CodeWordsAreSound()
{
    // A list with fewer words than NUMCHEATS ends in null pointers, and reading one in WordLength
    // also stops the build.
    for (int32_t a = 0; a < NUMCHEATS; a++)
    {
        const int32_t la = WordLength(codewords[a]);
        if (la < 1 || la > 15)
        {
            return false;
        }
        for (int32_t i = 0; i < la; i++)
        {
            // MatchCheatEntry raises the typed letters to capitals before comparing, so a small
            // letter or a digit in the table would break the rule it relies on.
            if (codewords[a][i] < 'A' || codewords[a][i] > 'Z')
            {
                return false;
            }
        }
        for (int32_t b = 0; b < NUMCHEATS; b++)
        {
            const int32_t lb = WordLength(codewords[b]);
            // A longer word cannot be the ending of a shorter one. Words of equal length are still
            // compared, so a duplicate is refused too.
            if (a == b || lb > la)
            {
                continue;
            }
            bool ends = true;
            // Compares from the last letter backwards. HERON beside KETTLEHERON would agree in all
            // five places, leave ends true and stop the build.
            for (int32_t i = 1; i <= lb && ends; i++)
            {
                ends = codewords[a][la - i] == codewords[b][lb - i];
            }
            if (ends)
            {
                return false;
            }
        }
    }
    return true;
}
static_assert(CodeWordsAreSound());

// Stores each word last letter first, so that MatchCheatEntry can walk the ring back from the
// newest letter: PINCHME becomes EMHCNIP with length 7.
constexpr std::array<cheatcode_t, NUMCHEATS> BuildCodeTable()
{
    std::array<cheatcode_t, NUMCHEATS> table{};
    for (int32_t e = 0; e < NUMCHEATS; e++)
    {
        const int32_t length = WordLength(codewords[e]);
        for (int32_t i = 0; i < length; i++)
        {
            table[e].letters[i] = codewords[e][length - 1 - i];
        }
        table[e].length = static_cast<uint8_t>(length);
    }
    return table;
}
void CheatMessage(const char *text)
{
    AddMessage(text, MSG_CHEAT);
}

playerstate_t *LocalState()
{
    return localplayer != nullptr ? PlayerStateOf(localplayer) : nullptr;
}

// True if at least one of the given bits is set, so several flags can be asked about at once.
// Without a local player it is false, and callers that go on to spawn an item rely on
// GiveCheatItem to stop there.
bool LocalFlag(uint32_t flag)
{
    return localplayer != nullptr && (localplayer->flags & flag) != 0;
}

void Heal(int32_t amount)
{
    if (cheatcalls.healplayer != nullptr && localplayer != nullptr)
    {
        cheatcalls.healplayer(amount, localplayer);
    }
}

// Replaces the whole key mask rather than adding to it, so the mask passed must name each key the
// player is to hold afterwards.
void SetKeys(int32_t keys)
{
    playerstate_t *ps = LocalState();
    if (ps == nullptr)
    {
        return;
    }
    ps->keys = keys;
    if (cheatcalls.drawkeys != nullptr)
    {
        cheatcalls.drawkeys(0);
    }
}

void DrawPlayScreenAgain()
{
    if (cheatcalls.drawplayscreen != nullptr)
    {
        cheatcalls.drawplayscreen(1);
    }
}

// Changes the loaded map itself and then has the light levels set up again; the words must be
// written before that call for it to find the new values. Turning fog on also zeroes the light
// source word, and turning it off does not bring that word back.
void SetFog(uint16_t icon, bool lightsourceoff)
{
    if (levelplanes[PLANE_SPRITES] != nullptr)
    {
        levelplanes[PLANE_SPRITES][FOGWORD] = icon;
        if (lightsourceoff)
        {
            levelplanes[PLANE_SPRITES][LIGHTSOURCEWORD] = 0;
        }
    }
    if (cheatcalls.setuplightlevels != nullptr)
    {
        cheatcalls.setuplightlevels();
    }
}

// The menus of the codes stop the world and its sounds and leave the message lines' age alone.
void OpenCheatPanel()
{
    StopActorSounds();
    // Nothing in this pair of panel functions starts the clock again. Each caller does so itself,
    // after its redraw and its wait for Escape.
    StopControlClock();
    if (cheatcalls.openpanel != nullptr)
    {
        cheatcalls.openpanel();
    }
}

void CloseCheatPanel()
{
    if (cheatcalls.closepanel != nullptr)
    {
        cheatcalls.closepanel();
    }
}

// Holds until the Escape that left a menu is let go, so the same press does not act again in the
// game. The queue is drained in each turn because that is what brings the key state up to date,
// and the flush drops whatever was pressed meanwhile.
void WaitForEscapeRelease()
{
    while (keystate[sc_Escape])
    {
        IN_DrainKeyQueue();
        VL_DelayFrame();
    }
    IN_FlushKeyQueue();
}

void ItemUnless(uint32_t flag, int32_t kind)
{
    if (!LocalFlag(flag))
    {
        GiveCheatItem(kind);
    }
}

void Toggle(int32_t)
{
    ToggleCheatCodes();
}

void SlackerPack(int32_t)
{
    CheatMessage("Slacker pack!");
    Heal(40);
    SetKeys(SLACKERKEYS);
}

void Woundless(int32_t)
{
    // The text is chosen before the flip, so it names the state about to begin: woundless at 1
    // prints OFF and then becomes 0.
    CheatMessage(woundless ? "Woundless With Weapons \\cOFF" : "Woundless With Weapons \\cON");
    woundless ^= 1;
}

// Shows the level choice under the title song and warps to the level picked. A negative level
// means no choice was made, and then the song and the play screen are put back and play goes on.
void LevelWarp(int32_t)
{
    // The position has to be stored before the title song replaces the level's song, or there
    // would be nothing to return to.
    MU_RememberPosition();
    MU_StartSongOfType(SONG_HEADTITLE);
    OpenCheatPanel();
    int32_t level = cheatcalls.chooselevel != nullptr ? cheatcalls.chooselevel() : -1;
    CloseCheatPanel();
    WaitForEscapeRelease();
    // Picking the level already being played resumes its song where it stopped, but the warp below
    // still happens.
    if (level < 0 || level == gamestate.level)
    {
        MU_StartSongOfType(SONG_LEVEL);
        MU_ReturnToPosition();
    }
    if (level >= 0)
    {
        RunState = RUN_WARPED;
        gamestate.level = level;
        SetEpisodeFromLevel(level);
        VL_FadeToColour(0, 255, 0, 0, 0, 20);
    }
    else
    {
        DrawPlayScreenAgain();
    }
    // Comes before the clock starts again, so that the time spent in the menu does not age the
    // message lines.
    ResetMessageClock();
    StartControlClock();
}

void ItemsAplenty(int32_t)
{
    CheatMessage("Items Aplenty!");
    if (cheatcalls.addscore != nullptr)
    {
        cheatcalls.addscore(100000);
    }
    Heal(99);
    SetKeys(ALLKEYS);
    // The old protections are cleared before the vest is spawned, so the flags of earlier armour
    // are not left beside it. Unlike Bulletproof, this hands out a vest even when one is worn.
    if (localplayer != nullptr)
    {
        localplayer->flags &= ~FL_PROTECTIONS;
    }
    GiveCheatItem(BULLETPROOFITEM);
}

void GodMode(int32_t)
{
    ItemUnless(FL_GODMODE, GODMODEITEM);
}

void DogMode(int32_t)
{
    ItemUnless(FL_DOGMODE, DOGMODEITEM);
}

void Mercury(int32_t)
{
    ItemUnless(FL_MERCURY, MERCURYITEM);
}

// Tests the flag itself instead of using ItemUnless, because the message should appear only when
// the item is handed out.
void Shrooms(int32_t)
{
    if (!LocalFlag(FL_SHROOMS))
    {
        CheatMessage("SHROOMS MODE POWERDOWN!");
        GiveCheatItem(SHROOMSITEM);
    }
}

void Elasto(int32_t)
{
    ItemUnless(FL_ELASTO, ELASTOITEM);
}

void BackToNormal(int32_t)
{
    CheatMessage("BACK TO NORMAL.  AH.");
    playerstate_t *ps = LocalState();
    if (ps == nullptr)
    {
        return;
    }
    localplayer->flags &= ~FL_PROTECTIONS;
    ps->protectiontime = 0;
    // FL_ELASTOAIR is dropped only for a player in elasto mode, so this test must run before
    // FL_ELASTO is cleared below.
    if (localplayer->flags & FL_ELASTO)
    {
        localplayer->flags &= ~FL_ELASTOAIR;
    }
    localplayer->flags &= ~(FL_MERCURY | FL_ELASTO | FL_SHROOMS);
    ps->poweruptime = 0;
    ResetPlayerWeapons(ps);
    ps->keys = 0;
    if (cheatcalls.drawstatusbars != nullptr)
    {
        cheatcalls.drawstatusbars(0);
    }
}

void RestartGame(int32_t entry)
{
    // Takes away powerups, protections and keys first, so they are not carried into the first
    // level. Level 0 here is what the message calls level 1.
    BackToNormal(entry);
    CheatMessage("Restart to level 1");
    gamestate.level = 0;
    RunState = RUN_WARPED;
    SetEpisodeFromLevel(0);
}

void HurtSelf(int32_t)
{
    playerstate_t *ps = LocalState();
    if (ps == nullptr)
    {
        return;
    }
    // A tenth of the maximum is asked for, rounded down: 100 gives 10 and 55 gives 5. Comparing
    // health before and after keeps the cry of pain for damage that really took effect.
    const int32_t before = ps->health;
    ApplyDamage(localplayer, MaxHitPoints(ps) / 10);
    if (ps->health < before)
    {
        CheatMessage("OUCH!!!!");
    }
    Collision(localplayer, localplayer, 0, 0);
}

void Autorun(int32_t)
{
    gamestate.autorun = 1;
    CheatMessage("Autorun enabled!");
}

void LightDimOn(int32_t)
{
    CheatMessage("Light Diminishing \\cOn");
    // The variable reads the other way round from the message: 0 goes with diminishing on and 1
    // with it off.
    lightdim = 0;
}

void LightDimOff(int32_t)
{
    CheatMessage("Light Diminishing \\cOff");
    lightdim = 1;
}

void FogOn(int32_t)
{
    CheatMessage("Fog \\cOn");
    SetFog(FOGONICON, true);
}

void FogOff(int32_t)
{
    CheatMessage("Fog \\cOff");
    SetFog(FOGOFFICON, false);
}

void Quit(int32_t)
{
    if (cheatcalls.exitprogram != nullptr)
    {
        cheatcalls.exitprogram();
    }
}

void EndLevel(int32_t)
{
    CheatMessage("End Level");
    // The code only records how the level ended; the change of level is left to whoever reads
    // RunState.
    RunState = RUN_LEVEL_SKIPPED;
}

void FloorOff(int32_t)
{
    CheatMessage("Floor and Ceiling \\cOFF");
    floorceiling = 0;
}

void FloorOn(int32_t)
{
    CheatMessage("Floor and Ceiling \\cON");
    floorceiling = 1;
}

void Bulletproof(int32_t)
{
    ItemUnless(FL_BPV, BULLETPROOFITEM);
}

void Asbestos(int32_t)
{
    ItemUnless(FL_AV, ASBESTOSITEM);
}

void GasMask(int32_t)
{
    ItemUnless(FL_GASMASK, GASMASKITEM);
}

void Outfit(int32_t)
{
    CheatMessage("Outfit Player!");
    SetKeys(ALLKEYS);
    Heal(99);
    GiveCheatItem(SPLITMISSILEITEM);
}

void Die(int32_t)
{
    CheatMessage("Say Goodnight.");
    RunState = RUN_DIED;
}

void RestartLevel(int32_t)
{
    RunState = RUN_WARPED;
    SetEpisodeFromLevel(gamestate.level);
}

void Weapon(int32_t entry)
{
    // Two neighbouring words share each weapon: offsets 0 and 1 give weapon 1, and offsets 22 and
    // 23 give weapon 12.
    const int32_t weapon = (entry - CHEAT_FIRSTWEAPON) / 2 + 1;
    playerstate_t *ps = LocalState();
    if (ps == nullptr || LocalFlag(FL_GODMODE | FL_DOGMODE))
    {
        return;
    }
    // Only weapons 1 and 2 are checked for being owned already; higher numbers are handed out
    // again each time.
    if (weapon <= 2 && ps->hasbulletweapon[weapon])
    {
        return;
    }
    const int32_t item = ItemForWeapon(weapon);
    // A negative kind means there is no item for this weapon, so nothing is spawned.
    if (item >= 0)
    {
        GiveCheatItem(item);
    }
}

void MissileCam(int32_t)
{
    // Flipped before the message is chosen, so the text reads the new state directly, the reverse
    // of the order in Woundless.
    missilecamcheat ^= 1;
    CheatMessage(missilecamcheat ? "Missile Cam \\cOn" : "Missile Cam \\cOff");
}

void Position(int32_t)
{
    if (cheatcalls.toggleposition != nullptr)
    {
        CheatMessage(cheatcalls.toggleposition() ? "HUD \\cOn" : "HUD \\cOff");
    }
}

void RotateView(int32_t)
{
    // The clock stands still while the view turns, so the time spent there does not count as play;
    // it is started again even when no hook is set.
    StopControlClock();
    if (cheatcalls.freerotateview != nullptr)
    {
        cheatcalls.freerotateview();
    }
    StartControlClock();
    DrawPlayScreenAgain();
}

// A prompt's window may spread over the border round a small view, which no frame draws again.
void DrawPlayScreenAfterPrompt()
{
    // If the prompt changed RunState, play is about to be left and the screen is not drawn again
    // for it.
    if (RunState == RUN_PLAYING)
    {
        DrawPlayScreenAgain();
    }
}

void RecordPrompt(int32_t)
{
    DemoRecordPrompt();
    DrawPlayScreenAfterPrompt();
}

void SavePrompt(int32_t)
{
    DemoSavePrompt();
    DrawPlayScreenAfterPrompt();
}

void PlaybackPrompt(int32_t)
{
    DemoPlaybackPrompt();
    DrawPlayScreenAfterPrompt();
}

void Ekg(int32_t)
{
    // At any other violence setting the code is matched and used up but changes nothing, and no
    // message appears.
    if (gamestate.violence != EKGVIOLENCE)
    {
        return;
    }
    ekgmode ^= 1;
    AddMessage(ekgmode ? "EKG mode on!" : "EKG mode off!", MSG_GAME);
}

void Jukebox(int32_t)
{
    OpenCheatPanel();
    MU_RunJukebox();
    CloseCheatPanel();
    DrawPlayScreenAgain();
    WaitForEscapeRelease();
    ResetMessageClock();
    StartControlClock();
}

void RevealMap(int32_t)
{
    CheatMessage("Entire Map Revealed!");
    if (cheatcalls.revealwholemap != nullptr)
    {
        cheatcalls.revealwholemap();
    }
}

using cheataction_t = void (*)(int32_t entry);

// Spreads each row over its run of entries, so a pair of words leads to one function. An index
// past the table is not allowed in a constant expression, so a wrong row of that kind fails to
// build.
constexpr std::array<cheataction_t, NUMCHEATS> BuildActions()
{
    std::array<cheataction_t, NUMCHEATS> actions{};
    const struct
    {
        int32_t first, count;
        cheataction_t action;
    } ranges[] = {
        {CHEAT_TOGGLE, 2, Toggle},
        {CHEAT_SLACKER, 2, SlackerPack},
        {CHEAT_WOUNDLESS, 2, Woundless},
        {CHEAT_WARP, 2, LevelWarp},
        {CHEAT_ITEMS, 2, ItemsAplenty},
        {CHEAT_GODMODE, 2, GodMode},
        {CHEAT_DOGMODE, 2, DogMode},
        {CHEAT_MERCURY, 2, Mercury},
        {CHEAT_SHROOMS, 2, Shrooms},
        {CHEAT_ELASTO, 2, Elasto},
        {CHEAT_NEWGAME, 2, RestartGame},
        {CHEAT_HURT, 2, HurtSelf},
        {CHEAT_AUTORUN, 2, Autorun},
        {CHEAT_NORMAL, 2, BackToNormal},
        {CHEAT_DIMON, 2, LightDimOn},
        {CHEAT_DIMOFF, 2, LightDimOff},
        {CHEAT_FOGON, 2, FogOn},
        {CHEAT_FOGOFF, 2, FogOff},
        {CHEAT_QUIT, 2, Quit},
        {CHEAT_ENDLEVEL, 2, EndLevel},
        {CHEAT_FLOOROFF, 2, FloorOff},
        {CHEAT_FLOORON, 2, FloorOn},
        {CHEAT_BULLETPROOF, 2, Bulletproof},
        {CHEAT_ASBESTOS, 2, Asbestos},
        {CHEAT_GASMASK, 2, GasMask},
        {CHEAT_OUTFIT, 2, Outfit},
        {CHEAT_DIE, 2, Die},
        {CHEAT_RESTARTLEVEL, 2, RestartLevel},
        {CHEAT_FIRSTWEAPON, 2 * 12, Weapon},
        {CHEAT_MISSILECAM, 2, MissileCam},
        {CHEAT_POSITION, 2, Position},
        {CHEAT_ROTATEVIEW, 1, RotateView},
        {CHEAT_RECORDDEMO, 1, RecordPrompt},
        {CHEAT_SAVEDEMO, 1, SavePrompt},
        {CHEAT_PLAYDEMO, 1, PlaybackPrompt},
        {CHEAT_EKG, 1, Ekg},
        {CHEAT_JUKEBOX, 2, Jukebox},
        {CHEAT_REVEALMAP, 2, RevealMap},
    };
    for (const auto &range : ranges)
    {
        for (int32_t e = range.first; e < range.first + range.count; e++)
        {
            actions[e] = range.action;
        }
    }
    return actions;
}
constexpr std::array<cheataction_t, NUMCHEATS> cheatactions = BuildActions();

// MatchCheatEntry calls the action without a null test, so a new code word without a row in the
// ranges must stop the build here.
constexpr bool EveryEntryActs()
{
    for (cheataction_t action : cheatactions)
    {
        if (action == nullptr)
        {
            return false;
        }
    }
    return true;
}
static_assert(EveryEntryActs());
} // namespace

const std::array<cheatcode_t, NUMCHEATS> cheatcodes = BuildCodeTable();

void ToggleCheatCodes()
{
    cheatsenabled ^= 1;
    CheatMessage(cheatsenabled ? "Cheat Codes \\cENABLED!" : "Cheat Codes \\cDISABLED!");
}

// Hands over an item by placing it on the player's own tile rather than by changing his state.
// Nothing happens without a local player, off the map, outside the areas or when no static can be
// made.
void GiveCheatItem(int32_t kind)
{
    if (localplayer == nullptr)
    {
        return;
    }
    const int32_t tilex = localplayer->tilex;
    const int32_t tiley = localplayer->tiley;
    // A static needs an area under it; off the areas the item would end the game.
    const int32_t area =
        IsInsideMap(tilex, tiley) ? MapWord(PLANE_WALLS, tilex, tiley) - (FIRSTAREACODE - 1) : 0;
    // The first area code gives 1 and the last valid one MAXAREA + 1; walls and tiles off the map,
    // which count as 0, fall below the range.
    if (area < 1 || area > MAXAREA + 1)
    {
        return;
    }
    static_t *stat = SpawnStatic(tilex, tiley, kind, -1);
    if (stat == nullptr)
    {
        return;
    }
    // Puts the item at the player's own height, so that it is level with him when he stands above
    // or below the floor.
    stat->z = localplayer->z;
    AddToActiveStatics(stat);
    stat->flags |= SF_ACTIVE;
}

// Runs the action of one entry if the newest letters in the ring spell its word, in either case.
// Returns true only when the action ran.
bool MatchCheatEntry(int32_t entry)
{
    if (entry < 0 || entry >= NUMCHEATS)
    {
        return false;
    }
    const cheatcode_t &code = cheatcodes[entry];
    // The write position is one past the newest letter; the mask turns -1 into 31 when the ring
    // has just wrapped.
    const int32_t last = (letterqueuepos - 1) & 31;
    for (int32_t i = 0; i < code.length; i++)
    {
        // Goes through unsigned char because toupper is undefined for negative values other than
        // EOF.
        const int32_t c = static_cast<unsigned char>(letterqueue[(last - i) & 31]);
        if (toupper(c) != code.letters[i])
        {
            return false;
        }
    }
    // The ring still ends with the code; without its last letter it cannot match again.
    letterqueue[last] = 0;
    // Called only after the ring is broken, since some actions run loops of their own that read
    // keys.
    cheatactions[entry](entry);
    return true;
}

void ScanCheatEntries()
{
    // A code changes the world outside the commands: no other node and no demo would see it.
    if (networkgame || demoplayback)
    {
        return;
    }
    if (!cheatsenabled)
    {
        // The bound is exclusive and rests on the order of the entries: a recording leaves only
        // the toggle words, otherwise the slacker words can be typed as well.
        const int32_t last = demorecording ? CHEAT_SLACKER : CHEAT_WOUNDLESS;
        for (int32_t entry = CHEAT_TOGGLE; entry < last; entry++)
        {
            MatchCheatEntry(entry);
        }
        return;
    }
    // During a recording only the prompts to record and save are tried, so no code that alters the
    // world gets in, and the toggle does not work either.
    if (demorecording)
    {
        MatchCheatEntry(CHEAT_RECORDDEMO);
        MatchCheatEntry(CHEAT_SAVEDEMO);
        return;
    }
    for (int32_t entry = 0; entry < NUMCHEATS; entry++)
    {
        MatchCheatEntry(entry);
    }
}

void CheatKeyHook()
{
}
