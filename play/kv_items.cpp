// Items and power-ups: what a pick-up static gives the player who touches it.
#include "play/kv_items.h"

#include "actors/kv_actor.h"
#include "actors/kv_effect.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "play/kv_battle.h"
#include "play/kv_contact.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "play/kv_sound.h"
#include "play/kv_weapon.h"
#include "world/kv_area.h"
#include "world/kv_static.h"

namespace
{
// These do-nothing defaults fill the view hooks, so the item code can call through itemviewcalls
// without testing for null before real functions are put in.
void NoHeal(int32_t, actor_t *)
{
}
void NoScore(int32_t)
{
}
void NoPlayerNumber(actor_t *, int32_t)
{
}
void NoPowerupBar(actor_t *, int32_t)
{
}
void NoDrawing(actor_t *)
{
}
void NoWayVoice()
{
    PlayNoWaySound();
}
} // namespace

// The initialisers go by position: the five NoPlayerNumber entries fill five separate hooks of the
// same signature. A hook added to the struct needs its default at the same place here.
itemviewcalls_t itemviewcalls = {NoHeal,         NoScore,        NoPlayerNumber, NoPlayerNumber,
                                 NoPlayerNumber, NoPlayerNumber, NoPlayerNumber, NoPowerupBar,
                                 NoDrawing,      NoDrawing,      NoDrawing};

// The defaults stay constant beside the live table, so playernotices can be replaced and later set
// back from them.
const playernotices_t defaultplayernotices = {SD_PlayAtSpot, AddMessage, NoWayVoice};
playernotices_t playernotices = defaultplayernotices;

namespace
{
// Level statistics of the game state, by their index.

// Static kinds of the pick-ups.
constexpr int32_t KIND_PORRIDGE = 14;
constexpr int32_t KIND_ONELIFE = 17;
constexpr int32_t KIND_THREELIVES = 18;
constexpr int32_t KIND_EMPTYBASIN = 22;
constexpr int32_t KIND_EXCALIBAT = 23;
constexpr int32_t KIND_KNIFE = 24;
// This kind and KIND_MP40 must stay adjacent: ApplyItem gets the bullet weapon as kind - 25 + 1,
// so 25 gives weapon 1 and 26 gives weapon 2.
constexpr int32_t KIND_SECONDPISTOL = 25;
constexpr int32_t KIND_MP40 = 26;
constexpr int32_t KIND_FIRSTMISSILE = 27;
constexpr int32_t KIND_LASTMISSILE = 33;
constexpr int32_t KIND_FIRSTBONUSBALL = 42;
constexpr int32_t KIND_LASTBONUSBALL = 44;
constexpr int32_t KIND_HEAD = 50;
constexpr int32_t KIND_KEYSTAND = 57;
// The eight power-ups fill 71..78 without a gap, and PickUpItem tests that range to start the
// power-up bar. The random power-up at 79 lies just outside it and is turned into one of the eight
// before the test.
constexpr int32_t KIND_GODMODE = 71;
constexpr int32_t KIND_DOGMODE = 72;
constexpr int32_t KIND_MERCURY = 73;
constexpr int32_t KIND_ELASTO = 74;
constexpr int32_t KIND_SHROOMS = 75;
constexpr int32_t KIND_GASMASK = 76;
constexpr int32_t KIND_BULLETPROOF = 77;
constexpr int32_t KIND_ASBESTOS = 78;
constexpr int32_t KIND_RANDOMPOWERUP = 79;
constexpr int32_t KIND_USEDKNIFE = 83;
constexpr int32_t KIND_BOOBYTRAP = 87;

constexpr int32_t GODHORIZON = 461;
constexpr int32_t DOGHORIZON = 534;
constexpr int32_t HEADPOINTS = 2764331;
constexpr int32_t BOOBYTRAPDAMAGE = 100;
constexpr int32_t TICSPERSECOND = 35;

// The power-ups by static kind: their slot in the game state's converted times (the respawn
// time follows eight slots later) and their length outside battle games.
struct powertime_t
{
    int32_t kind;
    int32_t slot;
    int32_t tics;
};
// Slots 0..7 must stay unique, since each is also used eight places on for the respawn time.
// Elasto, for example, has slot 3: 700 tics (20 seconds at 35 a second) outside battle, entry 3 in
// battle, and entry 11 for its respawn.
constexpr powertime_t powertimes[] = {
    {KIND_GODMODE, 0, 2100}, {KIND_DOGMODE, 1, 2100},  {KIND_SHROOMS, 2, 700},
    {KIND_ELASTO, 3, 700},   {KIND_ASBESTOS, 4, 2100}, {KIND_BULLETPROOF, 5, 2100},
    {KIND_GASMASK, 6, 1050}, {KIND_MERCURY, 7, 2100},
};
constexpr int32_t RESPAWNSLOTS = 8;

// Null means the kind is no power-up. PowerupDuration turns that into -1, and ItemRespawnTime
// falls back to the general respawn option.
const powertime_t *PowerTimeOf(int32_t kind)
{
    for (const powertime_t &p : powertimes)
    {
        if (p.kind == kind)
        {
            return &p;
        }
    }
    return nullptr;
}

// The record's timers are 16 bits; a longer time from the battle settings is held at the top.
int16_t TimerTics(int32_t tics)
{
    return static_cast<int16_t>(tics < 0 ? 0 : tics > INT16_MAX ? INT16_MAX : tics);
}

// A random power-up is one of these for a game random byte >> 6.
constexpr int32_t randompowerups[4] = {KIND_GODMODE, KIND_ELASTO, KIND_DOGMODE, KIND_SHROOMS};

// Said before the first message of a taken item, so that a refused random power-up stays silent.
const char *leadmessage = nullptr;

// Messages go to the local player alone; for another actor the call does nothing. The lead message
// is cleared once said, so an item with several messages gets it before the first only.
void Say(const actor_t *actor, const char *text, int32_t type = MSG_BONUS)
{
    if (actor != localplayer)
    {
        return;
    }
    if (leadmessage != nullptr)
    {
        playernotices.addmessage(leadmessage, MSG_SPECIAL_BONUS);
        leadmessage = nullptr;
    }
    playernotices.addmessage(text, type);
}

// Unlike Say, this runs for any actor, since the sound belongs to a place in the world and not to
// one player's screen.
void Sound(const actor_t *actor, int32_t sound)
{
    playernotices.playatspot(sound, actor->x, actor->y);
}

bool InGodOrDogMode(const actor_t *actor)
{
    return (actor->flags & (FL_GODMODE | FL_DOGMODE)) != 0;
}

bool DisarmedInBattle(const actor_t *actor)
{
    // The actor's counter is used as its player number. In battle a number outside 0..MAXPLAYERS-1
    // counts as disarmed, which also keeps it from indexing the armed table.
    const int32_t player = actor->counter;
    return battleactive && (player < 0 || player >= MAXPLAYERS || gamestate.armed[player] == 0);
}

bool AtFullHealth(const playerstate_t *ps)
{
    return ps->health >= MaxHitPoints(ps);
}

void Heal(actor_t *actor, int32_t amount)
{
    itemviewcalls.healplayer(amount, actor);
}

// An inert effect on a point, active and never in `actorat`; none off the map.
actor_t *SpawnEffect(int32_t x, int32_t y, int32_t z, int32_t slot)
{
    actor_t *effect = SpawnInertAtPoint(x, y, z);
    if (effect != nullptr)
    {
        SetActorState(effect, &states[slot]);
    }
    return effect;
}

// With weapon persistence the HUD leaves a copy of the weapon on the player's tile: it lies at
// the height the picked item lay at.
void KeepCopyAtItemHeight(const static_t *before, const static_t *item)
{
    // The tail is compared with the one noted before the weapon was given: a changed tail means a
    // static was appended meanwhile, and that one is the copy. Callers must therefore read
    // staticlisttail before they call the give hook.
    if (gamestate.battleoptions[BO_WEAPONPERSISTENCE] != 0 && staticlisttail != before &&
        staticlisttail != nullptr)
    {
        staticlisttail->z = item->z;
    }
}

bool GiveProtection(actor_t *actor, playerstate_t *ps, uint32_t flag, int32_t kind, int32_t sound,
                    const char *text)
{
    // The same protection is not taken twice, and a god or dog takes none, so the item stays where
    // it lies. A different protection replaces the old one, because they all share the one
    // protectiontime, which starts afresh.
    if ((actor->flags & flag) || InGodOrDogMode(actor))
    {
        return false;
    }
    actor->flags &= ~FL_PROTECTIONS;
    actor->flags |= flag;
    ps->protectiontime = TimerTics(PowerupDuration(kind));
    gamestate.levelstats[LS_POWERUPSTAKEN]++;
    Sound(actor, sound);
    Say(actor, text);
    return true;
}

// The god or the dog turns back into the player, with the weapons kept for the mode.
void LeaveMode(actor_t *actor, int32_t heightmode)
{
    actor->temp2 = heightmode;
    RestoreNormalWeapons(actor);
    actor->flags &= ~FL_TIMEDMODES;
}

// Call this after SaveNormalWeapons: once the flag is set here, that function refuses to save. The
// timed modes share one poweruptime, so the old flags are cleared before the new one is set.
void StartMode(actor_t *actor, playerstate_t *ps, uint32_t flag, int32_t kind, int32_t heightmode)
{
    SpawnEffect(actor->x, actor->y, actor->z, S_POWERUPFLASH);
    ps->horizon = flag == FL_GODMODE ? GODHORIZON : DOGHORIZON;
    actor->flags &= ~FL_TIMEDMODES;
    actor->flags |= flag;
    actor->temp2 = heightmode;
    ps->poweruptime = TimerTics(PowerupDuration(kind));
    ps->idlesoundcount = 0;
}

// Changing from dog to god runs in a fixed order: LeaveMode restores the normal weapons,
// SaveNormalWeapons keeps them again, StartMode sets the flag and timer, and only then is the
// god's weapon given. A refusal changes nothing and leaves the item lying.
bool GiveGodMode(actor_t *actor, playerstate_t *ps)
{
    if ((actor->flags & FL_GODMODE) || DisarmedInBattle(actor))
    {
        return false;
    }
    actor->flags &= ~FL_ELASTOAIR;
    if (actor->flags & FL_DOGMODE)
    {
        LeaveMode(actor, HM_DOGEND);
        // The flags alone do not change what the actor is doing: one still in a dog state has to
        // be put into the player's standing state.
        if (InDogState(actor))
        {
            SetActorState(actor, &states[S_PLAYER_STAND]);
        }
    }
    SaveNormalWeapons(actor);
    StartMode(actor, ps, FL_GODMODE, KIND_GODMODE, HM_GODSTART);
    itemviewcalls.givemissileweapon(actor, WEAPON_GOD_HAND);
    Sound(actor, SND_GODPICKUP);
    gamestate.levelstats[LS_POWERUPSTAKEN]++;
    Say(actor, "God Mode!");
    return true;
}

bool GiveDogMode(actor_t *actor, playerstate_t *ps)
{
    if ((actor->flags & FL_DOGMODE) || DisarmedInBattle(actor))
    {
        return false;
    }
    actor->flags &= ~FL_ELASTOAIR;
    if (actor->flags & FL_GODMODE)
    {
        LeaveMode(actor, HM_GODEND);
    }
    SaveNormalWeapons(actor);
    // This has to follow SaveNormalWeapons, which has just kept the old shapedelta for the return
    // to normal form.
    actor->shapedelta = 0;
    SetActorState(actor, &states[S_DOG_STAND]);
    StartMode(actor, ps, FL_DOGMODE, KIND_DOGMODE, HM_DOGSTART);
    itemviewcalls.givemissileweapon(actor, WEAPON_DOG);
    Sound(actor, SND_DOGPICKUP);
    gamestate.levelstats[LS_POWERUPSTAKEN]++;
    Say(actor, "Dog Mode!");
    return true;
}

bool GiveTimedMode(actor_t *actor, int32_t kind)
{
    struct timedmode_t
    {
        int32_t kind;
        uint32_t flag;
        int32_t sound;
        const char *text;
    };
    static const timedmode_t modes[] = {
        {KIND_MERCURY, FL_MERCURY, SND_MERCURYPICKUP, "Mercury Mode!"},
        {KIND_ELASTO, FL_ELASTO, SND_ELASTOPICKUP, "Elasto Mode!"},
        {KIND_SHROOMS, FL_SHROOMS, SND_SHROOMSPICKUP, "Shrooms Mode!"},
    };
    for (const timedmode_t &m : modes)
    {
        if (m.kind != kind)
        {
            continue;
        }
        // GiveTimedPowerup makes the refusals, so nothing is said and no flag or statistic changes
        // here unless the mode really started.
        if (!GiveTimedPowerup(actor, m.flag, PowerupDuration(kind), m.sound))
        {
            return false;
        }
        if (kind == KIND_MERCURY)
        {
            Say(actor, m.text, MSG_SPECIAL_BONUS);
            Say(actor, "Press Look Up and Down to fly.");
        }
        else
        {
            Say(actor, m.text);
        }
        // The extra flag goes with elasto alone. GiveTimedPowerup does not touch it, so the other
        // two modes must clear it here or it could outlast the elasto mode they replace.
        if (kind == KIND_ELASTO)
        {
            actor->flags |= FL_ELASTOAIR;
        }
        else
        {
            actor->flags &= ~FL_ELASTOAIR;
        }
        // Of the three modes only shrooms are counted here, and under items taken, not power-ups
        // taken.
        if (kind == KIND_SHROOMS)
        {
            gamestate.levelstats[LS_ITEMSTAKEN]++;
        }
        return true;
    }
    return false;
}

bool TakeVexil(actor_t *actor, const static_t *item)
{
    const int32_t player = actor->counter;
    if (battleactive && gamestate.battlemode == BATTLE_CAPTURE_THE_VEXIL)
    {
        // In this battle mode the static's hitpoints field holds a team number, so players cannot
        // pick up their own team's vexil. Outside this mode the vexil is an ordinary collectable,
        // reported as a battle event.
        if (item->hitpoints == PlayerStateOf(actor)->team)
        {
            return false;
        }
        actor->flags |= FL_TAGGED;
        battlehudchanged = 1;
        Say(actor, "You picked up a vexil!  RUN!!!");
    }
    else
    {
        battlereports.event(BE_COLLECTED, player);
    }
    Sound(actor, SND_TREASURE);
    return true;
}

void SetOffBoobyTrap(static_t *item)
{
    // Tile numbers become 16.16 coordinates, and adding 0x8000 moves the point to the middle of
    // the tile: tile 10 gives 0xA8000, which is 10.5.
    actor_t *blast = SpawnEffect((item->tilex << 16) + 0x8000, (item->tiley << 16) + 0x8000,
                                 item->z, S_EXPLOSION);
    // The effect can be null, so its damage is set only when there is one; the sound plays at the
    // item in either case.
    if (blast != nullptr)
    {
        blast->link = item;
        blast->temp2 = BOOBYTRAPDAMAGE;
    }
    playernotices.playatspot(SND_EXPLOSION, item->x, item->y);
}

bool TakeMissileWeapon(actor_t *actor, playerstate_t *ps, static_t *item, int32_t kind)
{
    static const char *const messages[] = {
        "You bagged a bazooka!",     "You found a Firebomb!",
        "You have a Heat-seeker!",   "You recovered a Drunk Missile!",
        "You filched a FlameWall!",  "You snagged a Split Missile!",
        "You wield the Dark Staff!",
    };
    if (!PickUpMissileWeapon(actor, ps, item))
    {
        return false;
    }
    // The seven texts follow the kinds 27..33 in order, so kind 33 takes index 6, the Dark Staff.
    // The Excalibat is kind 23, outside that run, and needs its own text.
    Say(actor, kind == KIND_EXCALIBAT ? "You picked up the Excalibat."
                                      : messages[kind - KIND_FIRSTMISSILE]);
    return true;
}

// What touching the item does, by its kind; false when it is not taken.
bool ApplyItem(actor_t *actor, playerstate_t *ps, static_t *item, int32_t kind)
{
    // For a random power-up, kind is the one drawn while item->itemnumber still names the random
    // static. Cases that depend on what was given must therefore go by kind.
    switch (kind)
    {
    case STAT_FIRSTKEY:
    case STAT_FIRSTKEY + 1:
    case STAT_FIRSTKEY + 2:
    case STAT_LASTKEY:
    {
        static const char *const messages[4] = {
            "You found the \\EGold key.",
            "You got the \\FSilver key.",
            "You got the \\8Iron key.",
            "You got the \\4Malvane key.",
        };
        // The offset 0..3 from the first key picks the message and is also the key number passed
        // to the hook, so the texts must keep the order of the key kinds.
        Say(actor, messages[kind - STAT_FIRSTKEY]);
        itemviewcalls.givekey(actor, kind - STAT_FIRSTKEY);
        Sound(actor, SND_KEYPICKUP);
        return true;
    }
    case STAT_MONKMEAL:
    case KIND_PORRIDGE:
    case STAT_SMALLCRYSTAL:
    case STAT_LARGECRYSTAL:
    {
        if (AtFullHealth(ps))
        {
            return false;
        }
        const bool food = kind == STAT_MONKMEAL || kind == KIND_PORRIDGE;
        // An animated porridge is the hot one: it heals 50 instead of 20 and has its own message.
        const bool hot = (item->flags & SF_ANIMATED) != 0;
        Sound(actor, food ? SND_EAT : SND_HEAL);
        switch (kind)
        {
        case STAT_MONKMEAL:
            Say(actor, "You ate some Monk Meal.");
            Heal(actor, 10);
            break;
        case KIND_PORRIDGE:
            Say(actor, hot ? "You ate some Priest Porridge Hot." : "You ate some Priest Porridge.");
            Heal(actor, hot ? 50 : 20);
            break;
        case STAT_SMALLCRYSTAL:
            Say(actor, "You picked up a small Monk Crystal.");
            Heal(actor, 10);
            break;
        default:
            Say(actor, "You picked up a large Monk Crystal.");
            Heal(actor, 50);
            break;
        }
        gamestate.levelstats[LS_HEALTHTAKEN]++;
        return true;
    }
    case STAT_HEALINGBASIN:
    {
        if (AtFullHealth(ps))
        {
            return false;
        }
        Sound(actor, SND_HEAL);
        // The byte is drawn only after the full-health test, so touching a basin that is refused
        // uses up no game random number. A quarter of it is added to 25, giving 25..88: a byte of
        // 200 heals 75.
        const int32_t r = GameRandomByte();
        Heal(actor, 25 + (r >> 2));
        Say(actor, "You drank from the healing basin.");
        gamestate.levelstats[LS_HEALTHTAKEN]++;
        gamestate.levelstats[LS_ITEMSTAKEN]++;
        return true;
    }
    case KIND_ONELIFE:
    case KIND_THREELIVES:
    {
        const int32_t maximum = MaxHitPoints(ps);
        // Nearly full means at least about three quarters: with a maximum of 100 the limit is 75.
        // From there up the item gives all its lives; below it, one life is exchanged for a heal
        // of the whole maximum, so the triple item still adds two.
        const bool nearlyfull = ps->health >= maximum - (maximum >> 2);
        const bool three = kind == KIND_THREELIVES;
        if (nearlyfull)
        {
            itemviewcalls.givelives(actor, three ? 3 : 1);
            Say(actor, three ? "Three Extra Lives!" : "Extra Life!");
        }
        else
        {
            Heal(actor, maximum);
            if (three)
            {
                itemviewcalls.givelives(actor, 2);
            }
            Say(actor, three ? "Full Health AND Two Extra Lives!" : "Full Health!");
        }
        Sound(actor, three ? SND_THREELIVES : SND_EXTRALIFE);
        return true;
    }
    case KIND_EXCALIBAT:
    case KIND_FIRSTMISSILE:
    case KIND_FIRSTMISSILE + 1:
    case KIND_FIRSTMISSILE + 2:
    case KIND_FIRSTMISSILE + 3:
    case KIND_FIRSTMISSILE + 4:
    case KIND_FIRSTMISSILE + 5:
    case KIND_LASTMISSILE:
        return TakeMissileWeapon(actor, ps, item, kind);
    case KIND_KNIFE:
        Sound(actor, SND_KNIFEPICKUP);
        ps->hasknife = 1;
        // A character number at or above NUMCHARACTERS falls back to the first voice, so the sum
        // never runs past the players' voice sounds.
        Sound(actor, SND_FIRSTPLAYERVOICE + (ps->character < NUMCHARACTERS ? ps->character : 0));
        Say(actor, "You found a knife.");
        return true;
    case KIND_SECONDPISTOL:
    case KIND_MP40:
        if (!PickUpBulletWeapon(actor, kind - KIND_SECONDPISTOL + 1, item))
        {
            return false;
        }
        Say(actor, kind == KIND_MP40 ? "You picked up an MP40." : "You got an extra pistol.");
        return true;
    case STAT_FIRSTTREASURE:
    case STAT_FIRSTTREASURE + 1:
    case STAT_FIRSTTREASURE + 2:
    case STAT_LASTTREASURE:
    {
        static const int32_t points[4] = {1, 5, 10, 25};
        // The extra time is in tics and matches the points table by index: the first treasure adds
        // 35 tics, one second, and the last adds 350, ten seconds. It counts only while a time
        // limit runs.
        static const int32_t extratime[4] = {35, 70, 175, 350};
        GiveTreasure(actor, points[kind - STAT_FIRSTTREASURE]);
        if (timelimitmode)
        {
            timelimit += extratime[kind - STAT_FIRSTTREASURE];
        }
        return true;
    }
    case KIND_FIRSTBONUSBALL:
    case KIND_FIRSTBONUSBALL + 1:
    case KIND_LASTBONUSBALL:
        Sound(actor, SND_TREASURE);
        gamestate.bonusitems++;
        Say(actor, "You found a bonus ball!");
        return true;
    case KIND_HEAD:
        itemviewcalls.addscore(HEADPOINTS);
        // The figure in the text below is written out by hand and must be changed together with
        // HEADPOINTS.
        Say(actor, "Whoa...Dravik's Mystical Head!");
        Say(actor, "You get 2,764,331 points!", MSG_SPECIAL_BONUS);
        Sound(actor, SND_OTHERPICKUP);
        return true;
    case KIND_GODMODE:
        return GiveGodMode(actor, ps);
    case KIND_DOGMODE:
        return GiveDogMode(actor, ps);
    case KIND_MERCURY:
    case KIND_ELASTO:
    case KIND_SHROOMS:
        return GiveTimedMode(actor, kind);
    case KIND_GASMASK:
        return GiveProtection(actor, ps, FL_GASMASK, kind, SND_GASMASKPICKUP,
                              "You put on a Gas Mask.");
    case KIND_BULLETPROOF:
        return GiveProtection(actor, ps, FL_BPV, kind, SND_BULLETPROOFPICKUP, "Bulletproof Armor!");
    case KIND_ASBESTOS:
        return GiveProtection(actor, ps, FL_AV, kind, SND_ASBESTOSPICKUP,
                              "Asbestos Armor! Oh so itchy!");
    case STAT_VEXIL:
        return TakeVexil(actor, item);
    case KIND_BOOBYTRAP:
        SetOffBoobyTrap(item);
        return true;
    default:
        // A kind with no case of its own is taken only if its static is flagged as a pick-up; it
        // then gives just a sound and disappears.
        if ((item->flags & SF_PICKUP) == 0)
        {
            return false;
        }
        Sound(actor, SND_OTHERPICKUP);
        return true;
    }
}

// The kind a taken item leaves standing in its place, or -1 when it goes.
int32_t UsedFormOf(int32_t kind)
{
    if (kind >= STAT_FIRSTKEY && kind <= STAT_LASTKEY)
    {
        return KIND_KEYSTAND;
    }
    if (kind == STAT_HEALINGBASIN)
    {
        return KIND_EMPTYBASIN;
    }
    if (kind == KIND_KNIFE)
    {
        return KIND_USEDKNIFE;
    }
    return -1;
}

void RemoveTakenItem(static_t *item)
{
    // This goes by the item's own number and not by the kind given, so a random power-up is
    // removed as the static it is. Without SF_LEAVESUSED even a key or knife is deleted outright.
    const int32_t used = (item->flags & SF_LEAVESUSED) ? UsedFormOf(item->itemnumber) : -1;
    if (used >= 0)
    {
        // The static is changed in place and keeps its tile and its position in the lists. Its
        // flags are replaced, not merged, so those of the full item do not carry over to the used
        // one.
        item->itemnumber = used;
        item->shapenum = statictypes[used].shape;
        item->flags = statictypes[used].flags | SF_ACTIVE;
        item->numframes = 0;
        item->frame = 0;
        return;
    }
    // The tile may already be recorded for another static, so the cell is changed only if it names
    // this item. If a different static serves as a disk there, the cell goes back to it; otherwise
    // it is emptied. This must happen before DeleteStatic, or the cell would still point at the
    // deleted item.
    static_t *&cell = staticat[item->tilex][item->tiley];
    if (cell == item)
    {
        void *disk = FindDiskOnTile(item->tilex, item->tiley);
        cell = disk != nullptr && disk != item && OccupantKind(disk) == WHICH_STATIC
                   ? static_cast<static_t *>(disk)
                   : nullptr;
    }
    DeleteStatic(item);
}
} // namespace

int32_t PowerupDuration(int32_t kind)
{
    // In battle the length comes from the game state's converted times, otherwise from the table.
    // A kind that is no power-up gives -1, which TimerTics would turn into 0.
    const powertime_t *p = PowerTimeOf(kind);
    if (p == nullptr)
    {
        return -1;
    }
    return battleactive ? gamestate.poweruptimes[p->slot] : p->tics;
}

int32_t ItemRespawnTime(int32_t kind)
{
    // Power-ups have their own respawn times; every other kind uses the battle option in seconds,
    // so 30 gives 1050 tics. A product above the 32-bit range is held at INT32_MAX and a negative
    // one becomes 0.
    const powertime_t *p = PowerTimeOf(kind);
    if (p != nullptr)
    {
        return gamestate.poweruptimes[RESPAWNSLOTS + p->slot];
    }
    // 64 bits: the option comes from the settings file and may be any number.
    const int64_t tics = int64_t{gamestate.battleoptions[BO_RESPAWNTIME]} * TICSPERSECOND;
    return static_cast<int32_t>(tics > INT32_MAX ? INT32_MAX : tics < 0 ? 0 : tics);
}

bool GiveTimedPowerup(actor_t *actor, uint32_t flag, int32_t duration, int32_t sound)
{
    // A mode that already runs is not extended, and gods and dogs take no timed power-up. Another
    // timed mode is replaced, and what was left of its time is lost, since poweruptime is simply
    // overwritten.
    if ((actor->flags & flag) || InGodOrDogMode(actor))
    {
        return false;
    }
    playerstate_t *ps = PlayerStateOf(actor);
    actor->flags &= ~FL_TIMEDMODES;
    actor->flags |= flag;
    ps->poweruptime = TimerTics(duration);
    ps->idlesoundcount = 0;
    Sound(actor, sound);
    return true;
}

void GiveTreasure(actor_t *actor, int32_t points)
{
    Sound(actor, SND_TREASURE);
    itemviewcalls.addlifepoints(actor, points);
    itemviewcalls.drawlifepoints(actor);
}

bool PickUpBulletWeapon(actor_t *actor, int32_t weapon, static_t *item)
{
    playerstate_t *ps = PlayerStateOf(actor);
    // Weapon numbers run 0..2 and are checked before they index hasbulletweapon. A weapon already
    // owned is refused, so its item stays for others.
    if (weapon < 0 || weapon > 2 || InGodOrDogMode(actor) || DisarmedInBattle(actor) ||
        ps->hasbulletweapon[weapon])
    {
        return false;
    }
    const static_t *before = staticlisttail;
    itemviewcalls.givebulletweapon(actor, weapon);
    KeepCopyAtItemHeight(before, item);
    Sound(actor, SND_WEAPONPICKUP);
    return true;
}

bool PickUpMissileWeapon(actor_t *actor, playerstate_t *ps, static_t *item)
{
    if (InGodOrDogMode(actor) || DisarmedInBattle(actor))
    {
        return false;
    }
    const int32_t kind = item->itemnumber;
    const int32_t weapon = WeaponForItem(kind);
    const int32_t fullload = statictypes[kind].ammo;
    // The item is refused only if weapon, the player's load and the item's load all match a full
    // one. In any other case it is taken, and its load replaces the player's instead of being
    // added.
    if (ps->missileweapon == weapon && ps->ammo == fullload && item->ammo == fullload)
    {
        return false;
    }
    Sound(actor, SND_WEAPONPICKUP);
    const static_t *before = staticlisttail;
    itemviewcalls.givemissileweapon(actor, weapon);
    KeepCopyAtItemHeight(before, item);
    gamestate.levelstats[LS_MISSILESTAKEN]++;
    // Set after the give hook, so the item's load is what counts whatever the hook left there. In
    // battle, ammo option 0 then cuts it to 1 and option 2 sets 255; other values keep the item's
    // load. The bar is drawn last to show the final number.
    ps->ammo = item->ammo;
    if (battleactive && gamestate.battleoptions[BO_AMMO] == 0)
    {
        ps->ammo = 1;
    }
    else if (battleactive && gamestate.battleoptions[BO_AMMO] == 2)
    {
        ps->ammo = 255;
    }
    itemviewcalls.drawammobar(actor);
    return true;
}

void DropWeapon(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    const int32_t weapon = ps->missileweapon;
    // A negative number means no missile weapon is held. The god's hand and the dog's weapon
    // belong to their modes and cannot be dropped.
    if (weapon < 0 || weapon == WEAPON_GOD_HAND || weapon == WEAPON_DOG)
    {
        return;
    }
    ps->weapondowntics = static_cast<int16_t>(WeaponScreenHeight(ps->weapon) / 3);
    ps->newweapon = ps->bulletweapon;
    const int32_t kind = ItemForWeapon(weapon);
    int32_t tilex = actor->tilex;
    int32_t tiley = actor->tiley;
    // The search may move tilex and tiley to a neighbouring tile. If there is no free tile, or the
    // weapon has no item, nothing is spawned, but the player still loses the weapon below.
    if (kind >= 0 && FindFreeTileNear(&tilex, &tiley))
    {
        static_t *dropped = SpawnStatic(tilex, tiley, kind, 9);
        if (dropped != nullptr)
        {
            dropped->flags |= SF_ACTIVE;
            AddToActiveStatics(dropped);
            // The item takes over the rounds that are left, so this must come before the player's
            // ammo is overwritten below.
            dropped->ammo = ps->ammo;
            gamestate.levelstats[LS_MISSILESDROPPED]++;
        }
    }
    // This keeps the player's own tile, which can differ from the one where the item landed.
    ps->droppedx = actor->tilex;
    ps->droppedy = actor->tiley;
    ps->ammo = 255;
    ps->missileweapon = -1;
    itemviewcalls.drawammobar(actor);
}

void SaveNormalWeapons(actor_t *actor)
{
    // During a mode the current weapon is the mode's own; saving it would overwrite the normal
    // weapons that RestoreNormalWeapons needs later.
    if (InGodOrDogMode(actor))
    {
        return;
    }
    playerstate_t *ps = PlayerStateOf(actor);
    ps->weapondowntics = static_cast<int16_t>(WeaponScreenHeight(ps->weapon) / 8);
    // The pending newweapon is saved, not the weapon on screen. When one mode replaces the other,
    // RestoreNormalWeapons has just put the normal weapon into newweapon, so it is saved again
    // correctly.
    ps->savedweapon = ps->newweapon;
    ps->savedmissileweapon = ps->missileweapon;
    ps->savedshapeoffset = actor->shapedelta;
}

// The counterpart of SaveNormalWeapons, which must have run before, because the saved fields are
// used unchecked. Both frame counters go to 0 so that the returning weapon does not carry on the
// mode weapon's animation or attack.
void RestoreNormalWeapons(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    ps->weapondowntics = static_cast<int16_t>(WeaponScreenHeight(ps->weapon) / 8);
    ps->newweapon = ps->savedweapon;
    ps->missileweapon = ps->savedmissileweapon;
    actor->shapedelta = static_cast<int16_t>(ps->savedshapeoffset);
    ps->weaponframe = 0;
    ps->attackframe = 0;
    itemviewcalls.drawammobar(actor);
}

// An item is resolved to a kind, applied, and removed only if ApplyItem accepted it; a refused one
// stays and can be touched again. Null pointers and numbers outside the static table are ignored.
void PickUpItem(actor_t *actor, static_t *item)
{
    if (actor == nullptr || item == nullptr || item->itemnumber < 0 ||
        item->itemnumber >= NUMSTATICKINDS)
    {
        return;
    }
    playerstate_t *ps = PlayerStateOf(actor);
    int32_t kind = item->itemnumber;
    if (kind == KIND_RANDOMPOWERUP)
    {
        // The top two bits choose the entry: 0..63 is god, 64..127 elasto, 128..191 dog and
        // 192..255 shrooms, so 130 gives the dog. A refused item keeps its random number, and the
        // next touch draws again.
        const int32_t r = GameRandomByte();
        kind = randompowerups[r >> 6];
        leadmessage = "Random powerup gives you . . .";
    }
    const bool taken = ApplyItem(actor, ps, item, kind);
    // Cleared whether or not it was said: after a refusal, or for a player who is not local, it
    // would otherwise appear before the next item's message.
    leadmessage = nullptr;
    if (!taken)
    {
        return;
    }
    if (kind >= KIND_GODMODE && kind <= KIND_ASBESTOS)
    {
        itemviewcalls.startpowerupbar(actor, kind);
    }
    // Removal comes last, because the steps before it still read the item and it may be deleted
    // here.
    RemoveTakenItem(item);
}
