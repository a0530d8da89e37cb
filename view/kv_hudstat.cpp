/*
 * Changes the numbers a player collects (health, score, lives, keys, life points, power-up time
 * and weapons) and redraws their HUD fields. Calls that take an actor first find its record
 * through HudPlayerState, change that record, and draw just for the local player. Score and lives
 * pass through shared text buffers, so the Format functions have to run before the matching Draw
 * functions. The power-up bars keep their time, shrink and step in globals that StartPowerupBar
 * sets and UpdatePowerupBar wears down.
 */
#include "view/kv_hudstat.h"

#include <cinttypes>

#include "actors/kv_actor.h"
#include "core/kv_draw.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "play/kv_battle.h"
#include "play/kv_items.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "play/kv_weapon.h"
#include "view/kv_hud.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

char scoretext[12] = "0";
char livestext[12] = "0";
char lifepointstext[12] = "0";

namespace
{
constexpr int32_t MAXLIVES = 99;
constexpr int32_t LASTFIRSTBARITEM = 75;

// The 12 bytes match the three text buffers and hold the longest 32-bit value: the 11 characters
// of -2147483648 and the terminator.
void FormatNumber(char *text, int32_t value)
{
    UL_FormatString(text, 12, "%" PRId32, value);
}

// Searches the player slots for this actor and returns null for an actor that is no player. The
// null test keeps a null actor from matching an empty slot.
playerstate_t *HudPlayerState(const actor_t *player)
{
    for (int32_t i = 0; i < MAXPLAYERS; i++)
    {
        if (playerobjects[i] == player && player != nullptr)
        {
            return &playerstates[i];
        }
    }
    return nullptr;
}

bool TopBarReady()
{
    return (hudflags & HUD_TOPBAR) && hudpics.cached;
}

// Keys 0 to 3 become bits of ps->keys, so key 2 sets the value 4 and a key given twice changes
// nothing. Other numbers are ignored.
void GiveKeyTo(playerstate_t *ps, int32_t key)
{
    if (key < 0 || key > 3)
    {
        return;
    }
    ps->keys |= 1 << key;
    if (ps == localplayerstate)
    {
        DrawKeys(0);
    }
}

void GiveLivesTo(playerstate_t *ps, int32_t n)
{
    int32_t lives = ps->lives + n;
    // Stops at 99: with 98 lives, one more gives 99, and a further one reaches 100 and is stored
    // as 99 again.
    ps->lives = lives >= 100 ? MAXLIVES : lives;
    if (ps == localplayerstate)
    {
        FormatLives(ps->lives);
        DrawLives(0);
    }
}
} // namespace

void FormatScore(int32_t score)
{
    // The cap is written back to gamestate.score too, so the stored score and its text cannot
    // differ.
    if (score > MAXSCORE)
    {
        score = MAXSCORE;
        gamestate.score = MAXSCORE;
    }
    FormatNumber(scoretext, score);
}

void FormatLives(int32_t lives)
{
    FormatNumber(livestext, lives);
}

void ResetLifePoints(playerstate_t *ps)
{
    ps->lifepoints = 0;
    FormatNumber(lifepointstext, 0);
}

void HealPlayer(int32_t amount, actor_t *player)
{
    playerstate_t *ps = HudPlayerState(player);
    if (ps == nullptr)
    {
        return;
    }
    int32_t maximum = MaxHitPoints(ps);
    // Summed in 64 bits so that a huge amount is cut to the maximum instead of wrapping; 90 plus
    // 25 with a maximum of 100 stores 100.
    int64_t health = static_cast<int64_t>(ps->health) + amount;
    ps->health = static_cast<int32_t>(health > maximum ? maximum : health);
    if ((hudflags & HUD_BOTTOMBAR) && player == localplayer && hudpics.cached)
    {
        DrawHealthBar(0);
    }
}

void AddScore(int32_t points)
{
    // In 64 bits: a cheat's points near the limit must clamp, not wrap.
    int64_t score = static_cast<int64_t>(gamestate.score) + points;
    gamestate.score = static_cast<int32_t>(score > MAXSCORE ? MAXSCORE : score);
    FormatScore(gamestate.score);
    DrawScore(0);
}

void GiveKey(int32_t key)
{
    if (localplayerstate != nullptr)
    {
        GiveKeyTo(localplayerstate, key);
    }
}

void GiveLives(int32_t n)
{
    if (localplayerstate != nullptr)
    {
        GiveLivesTo(localplayerstate, n);
    }
}

void GivePlayerKey(actor_t *player, int32_t key)
{
    playerstate_t *ps = HudPlayerState(player);
    if (ps != nullptr)
    {
        GiveKeyTo(ps, key);
    }
}

void GivePlayerLives(actor_t *player, int32_t n)
{
    playerstate_t *ps = HudPlayerState(player);
    if (ps != nullptr)
    {
        GiveLivesTo(ps, n);
    }
}

// Every node takes the points and gives the life on the same record, so the lives of a remote
// player stay alike everywhere; only the local player hears and sees it.
void AddLifePoints(actor_t *player, int32_t points)
{
    playerstate_t *ps = HudPlayerState(player);
    if (ps == nullptr)
    {
        return;
    }
    bool local = player == localplayer;
    ps->lifepoints += points;
    // Points beyond 100 carry over: 95 plus 10 gives one life and leaves 5.
    if (ps->lifepoints >= 100)
    {
        GiveLivesTo(ps, 1);
        if (local)
        {
            AddMessage("100 Life Item Points!  Extra Life!\n", MSG_BONUS);
            SD_PlayAtSpot(SND_EXTRALIFE, player->x, player->y);
        }
        ps->lifepoints -= 100;
    }
    if (local)
    {
        FormatNumber(lifepointstext, ps->lifepoints);
    }
}

void DrawLives(int32_t drawpageonly)
{
    if (TopBarReady())
    {
        DrawHudNumber(TOPBARX + 288, TOPBARY, 2, 2, drawpageonly);
    }
}

void DrawScore(int32_t drawpageonly)
{
    // The score field is not drawn during a battle, although AddScore still updates the score and
    // its text.
    if (TopBarReady() && !battleactive)
    {
        DrawHudNumber(TOPBARX + 4, TOPBARY, 10, 1, drawpageonly);
    }
}

void DrawLifePoints(int32_t drawpageonly)
{
    if (TopBarReady())
    {
        DrawHudNumber(TOPBARX + 308, TOPBARY + 6, 2, 3, drawpageonly);
    }
}

void DrawKeys(int32_t drawpageonly)
{
    if (!TopBarReady() || localplayerstate == nullptr)
    {
        return;
    }
    // The held keys have fixed places 8 columns apart, key 3 at offset 176. A key that is not held
    // leaves its place untouched; nothing is erased here.
    for (int32_t i = 0; i < 4; i++)
    {
        if (localplayerstate->keys & (1 << i))
        {
            DrawHudPic(hudpics.keys[i], TOPBARX + 152 + 8 * i, TOPBARY, drawpageonly);
        }
    }
}

// Levels count from 0 and episodes from 1, eight levels apart: level 8 of episode 2 gives 8 - 16 +
// 9 = 1.
int32_t GetLevelInEpisode(int32_t episode, int32_t level)
{
    return level - 8 * episode + 9;
}

// The order of each table is its precedence: the first flag found wins, so god mode hides any
// other first-bar power-up. The icon is an offset from hudpics.poweruplump.
int32_t PowerupIcon(uint32_t flags, int32_t firstbar)
{
    struct flagicon_t
    {
        uint32_t flag;
        int32_t icon;
    };
    static const flagicon_t first[5] = {
        {FL_GODMODE, 0}, {FL_DOGMODE, 1}, {FL_MERCURY, 2}, {FL_ELASTO, 3}, {FL_SHROOMS, 4}};
    static const flagicon_t second[3] = {{FL_BPV, 6}, {FL_GASMASK, 5}, {FL_AV, 7}};
    const flagicon_t *table = firstbar ? first : second;
    int32_t count = firstbar ? 5 : 3;
    for (int32_t i = 0; i < count; i++)
    {
        if (flags & table[i].flag)
        {
            return table[i].icon;
        }
    }
    return -1;
}

void DrawPowerupBarIcon(int32_t x, int32_t icon, int32_t shrink, int32_t drawpageonly)
{
    DrawHudPic(hudpics.eraseb, x, TOPBARY, drawpageonly);
    const planarpic_t *picture = CachePlanarPicNum(hudpics.poweruplump + icon, PU_CACHE);
    int32_t height = picture->height;
    // Kept within the picture so that neither the row count nor the pixel offset leaves it. A
    // shrink of 5 on 16 rows skips five rows of pixels and draws the other 11 five rows lower, so
    // the icon empties from the top without moving.
    shrink = shrink < 0 ? 0 : (shrink > height ? height : shrink);
    DrawHudPicRows(x, TOPBARY + shrink, picture->width, height - shrink, shrink,
                   PlanarPicPixels(picture) + shrink * picture->width, drawpageonly);
}

void StartPowerupBar(int32_t item)
{
    int32_t time = PowerupDuration(item);
    if (item > LASTFIRSTBARITEM)
    {
        powerbartime2 = time;
        powerbarshrink2 = 0;
    }
    else
    {
        powerbartime = time;
        powerbarshrink = 0;
    }
    // Each bar keeps its own step: a vest taken during god mode must not speed up the god bar.
    int32_t &step = item > LASTFIRSTBARITEM ? powerbarstep2 : powerbarstep;
    // A sixteenth of the duration passes for each row lost. It must be set before the update
    // below, which reads it.
    step = time >> 4;
    // One tic below the threshold forces an immediate redraw: a time of 1600 has step 100, and
    // 1499 is less than 1500. The bar therefore starts with one row already gone.
    UpdatePowerupBar(time - step - 1, item <= LASTFIRSTBARITEM);
}

// Repeats the step calculation of StartPowerupBar for the first worn protection in table order,
// and falls back to the default when none is worn.
int32_t ProtectionBarStep(uint32_t flags)
{
    static const struct
    {
        uint32_t flag;
        int32_t item;
    } worn[3] = {{FL_GASMASK, 76}, {FL_BPV, 77}, {FL_AV, 78}};
    for (const auto &w : worn)
    {
        if (flags & w.flag)
        {
            return PowerupDuration(w.item) >> 4;
        }
    }
    return DEFAULTPOWERBARSTEP;
}

void UpdatePowerupBar(int32_t timeleft, int32_t firstbar)
{
    int32_t &bartime = firstbar ? powerbartime : powerbartime2;
    int32_t &shrink = firstbar ? powerbarshrink : powerbarshrink2;
    const int32_t step = firstbar ? powerbarstep : powerbarstep2;
    int32_t x = TOPBARX + (firstbar ? 184 : 200);
    if (timeleft < bartime - step)
    {
        // A bar never loses more rows than its picture has.
        shrink = shrink < POWERBARROWS ? shrink + 1 : POWERBARROWS;
        // With the top bar hidden the function returns before the later assignment, so the time is
        // noted here; otherwise the bar would lose a row on every call after the first threshold.
        if (!(hudflags & HUD_TOPBAR))
        {
            bartime = timeleft;
        }
    }
    if (!(hudflags & HUD_TOPBAR) || !hudpics.cached)
    {
        return;
    }
    if (timeleft == 0)
    {
        DrawHudPic(hudpics.eraseb, x, TOPBARY, 0);
        return;
    }
    // While the top bar is shown bartime is still unchanged here, so this repeats the threshold
    // test and skips drawing between steps.
    if (timeleft >= bartime - step)
    {
        return;
    }
    int32_t icon = localplayer != nullptr ? PowerupIcon(localplayer->flags, firstbar) : -1;
    bartime = timeleft;
    if (icon < 0)
    {
        DrawHudPic(hudpics.eraseb, x, TOPBARY, 0);
        return;
    }
    DrawPowerupBarIcon(x, icon, shrink, 0);
}

void GiveBulletWeapon(actor_t *player, int32_t weapon)
{
    playerstate_t *ps = HudPlayerState(player);
    if (ps == nullptr || weapon < 0 || weapon >= NUMBULLETWEAPONS || weapon == ps->weapon)
    {
        return;
    }
    ps->hasbulletweapon[weapon] = 1;
    // Switches only when the player is holding his best bullet weapon and the new one ranks
    // higher; someone holding a missile weapon keeps it in hand.
    if (ps->weapon == ps->bulletweapon && weapon > ps->bulletweapon)
    {
        ps->newweapon = weapon;
        ps->weapondowntics = static_cast<int16_t>(WeaponScreenHeight(ps->weapon) / 8);
        if (player == localplayer && (hudflags & HUD_BOTTOMBAR) && hudpics.cached)
        {
            DrawAmmoBar(0);
        }
    }
    // Under weapon persistence a copy stays on the tile. It is made active but loses its respawn
    // flag, and the tile is noted in the player's record.
    if (gamestate.battleoptions[BO_WEAPONPERSISTENCE] != 0)
    {
        static_t *copy = SpawnStatic(player->tilex, player->tiley, ItemForWeapon(weapon), 9);
        if (copy != nullptr)
        {
            copy->flags = (copy->flags | SF_ACTIVE) & ~SF_RESPAWNS;
            AddToActiveStatics(copy);
            ps->droppedx = player->tilex;
            ps->droppedy = player->tiley;
        }
    }
    // Raised last, because the switch above compares the new weapon with the old best.
    if (weapon > ps->bulletweapon)
    {
        ps->bulletweapon = weapon;
    }
}

void GiveMissileWeapon(actor_t *player, int32_t weapon)
{
    playerstate_t *ps = HudPlayerState(player);
    if (ps == nullptr)
    {
        return;
    }
    const int32_t tilex = player->tilex;
    const int32_t tiley = player->tiley;
    const bool special = weapon == WEAPON_DOG || weapon == WEAPON_GOD_HAND;
    // Read before anything is spawned, so that the weapon left behind can take the height of what
    // lay here.
    static_t *there = staticat[tilex][tiley];
    static_t *left = nullptr;
    // With persistence the tile gets a copy of the weapon just taken. Without it, the player's old
    // missile weapon is dropped, provided it still has ammo. The dog and god hand weapons are
    // never left behind in either case.
    if (gamestate.battleoptions[BO_WEAPONPERSISTENCE] != 0)
    {
        if (!special)
        {
            left = SpawnStatic(tilex, tiley, ItemForWeapon(weapon), 9);
            if (left != nullptr && there != nullptr)
            {
                left->z = there->z;
            }
        }
    }
    else if (ps->ammo > 0)
    {
        const int32_t old = ps->missileweapon;
        const bool oldspecial = old == WEAPON_DOG || old == WEAPON_GOD_HAND;
        if (old != WEAPON_NONE && !special && !oldspecial)
        {
            const bool platform = IsPlatformCode(MapWord(PLANE_INFO, tilex, tiley));
            left = SpawnStatic(tilex, tiley, ItemForWeapon(old), platform ? 9 : -1);
            if (left != nullptr)
            {
                if (!platform && there != nullptr)
                {
                    left->z = there->z;
                }
                // The dropped weapon keeps the rounds that were left in it.
                left->ammo = ps->ammo;
            }
        }
    }
    if (left != nullptr)
    {
        AddToActiveStatics(left);
        ps->droppedx = static_cast<uint8_t>(tilex);
        ps->droppedy = static_cast<uint8_t>(tiley);
    }
    // Changed only after the drop, which needs the old weapon. ps->weapon stays as it is, so the
    // tics below come from the weapon still in hand.
    ps->missileweapon = weapon;
    ps->newweapon = weapon;
    ps->weapondowntics = static_cast<int16_t>(WeaponScreenHeight(ps->weapon) / 8);
}
