/*
 * Ties trigger plates and level clocks to the doors, push walls, traps and lights they set off.
 * During level setup PlaceClocks gives the clocks their plates; after it, LinkDoors and
 * LinkActorToTrigger append action records to the plates' lists, a record holding a function, its
 * alternate and the object passed to both. When a plate's touchtriggered entry is set,
 * RunTouchplates walks its list, counts down delays, fires the actions and swaps the two
 * functions. Saving writes the lists as fixed-size records in which pointers become actor numbers
 * or static indexes, so actors and statics must be loaded before LoadTouchplates runs.
 */
#include "world/kv_touch.h"

#include <cinttypes>
#include <cstring>

#include "actors/kv_actor.h"
#include "actors/kv_actsave.h"
#include "actors/kv_hazard.h"
#include "core/kv_bytes.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_zone.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "world/kv_census.h"
#include "world/kv_door.h"
#include "world/kv_light.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

uint8_t touchplatecount = 0;
int32_t clockcount = 0;
uint8_t touchplateat[MAPSIZE][MAPSIZE];
uint8_t touchtriggered[MAXTOUCHPLATES];
triggerclock_t clocks[MAXCLOCKS];
// The first action of a list also carries the whole plate's done and complete states, so a change
// of head has to carry them along.
touchaction_t *touchactionheads[MAXTOUCHPLATES];
touchaction_t *touchactiontails[MAXTOUCHPLATES];
// Has to match the list lengths exactly: a saved action does not name its plate, and loading deals
// the records out by these counts.
uint8_t numactions[MAXTOUCHPLATES];
int32_t totalactions = 0;

namespace
{
constexpr uint16_t CLOCKSPRITE = 121;
constexpr uint16_t CLOSINGDOORSPRITE = 192;
constexpr uint16_t BOSSLINKSPRITE = 101;

// The Do functions give every target one signature, so that a single table can hold them all. The
// object is a number for walls and doors and a cast pointer for actors and statics.
void DoActivatePushWall(intptr_t object)
{
    ActivatePushWall(static_cast<int32_t>(object));
}
void DoActivateMoveWall(intptr_t object)
{
    ActivateMoveWall(static_cast<int32_t>(object));
}
void DoOpenDoorGroup(intptr_t object)
{
    OpenDoorGroup(static_cast<int32_t>(object));
}
void DoCloseDoorGroup(intptr_t object)
{
    CloseDoorGroup(static_cast<int32_t>(object));
}
void DoActivateTrap(intptr_t object)
{
    ActivateTrap(reinterpret_cast<actor_t *>(object));
}
void DoDeactivateTrap(intptr_t object)
{
    DeactivateTrap(reinterpret_cast<actor_t *>(object));
}
void DoSwitchableLightOn(intptr_t object)
{
    SwitchableLightOn(reinterpret_cast<static_t *>(object));
}
void DoSwitchableLightOff(intptr_t object)
{
    SwitchableLightOff(reinterpret_cast<static_t *>(object));
}

// The record starts zeroed, so it is unfired with no delay until the caller fills it in. The
// caller must also append it and raise the two action counts.
touchaction_t *NewAction(const char *failure)
{
    auto *action =
        static_cast<touchaction_t *>(Z_LevelMalloc(sizeof(touchaction_t), PU_LEVEL, nullptr));
    if (action == nullptr)
    {
        FatalError("%s", failure);
    }
    memset(action, 0, sizeof(*action));
    return action;
}

// Reads two decimal digits held in hex nibbles: 0x45 gives 4 * 10 + 5 = 45.
int32_t FromBCD(int32_t v)
{
    return (v >> 4) * 10 + (v & 15);
}

// Turns an info word into game tics, with minutes in the high byte and seconds in the low byte,
// both as decimal digits. 0x0130 is 1 minute 30 seconds, so (60 + 30) * 35 = 3150.
int32_t ClockTime(uint16_t word, bool start)
{
    if ((word & 0xFF) >= 0x5A)
    {
        FatalError(start ? "seconds of clock time must be below 0x5a (60 secs) "
                         : "seconds of clock time must be below 0x5a (60 secs)");
    }
    return (FromBCD(word >> 8) * 60 + FromBCD(word & 0xFF)) * 35;
}

// Hands out plate numbers in order from 0. The limit also keeps number + 1 small enough for the
// byte cells of touchplateat.
int32_t NextTouchplate()
{
    if (touchplatecount >= MAXTOUCHPLATES)
    {
        FatalError("Too many touchplates on this level (at most %" PRId32 ")", MAXTOUCHPLATES);
    }
    return touchplatecount++;
}

bool ClockControls(const triggerclock_t &clock, int32_t x, int32_t y)
{
    return clock.tilex == x && clock.tiley == y;
}

// Gives the first clock that controls the tile, or -1. LinkActorToTrigger loops over the clocks
// itself because it links an actor to all that match.
int32_t ClockFor(int32_t x, int32_t y)
{
    for (int32_t i = 0; i < clockcount; i++)
    {
        if (ClockControls(clocks[i], x, y))
        {
            return i;
        }
    }
    return -1;
}

// Translates an actor function into its table wrapper, since records hold functions that take an
// intptr_t. Null stays null and means no action; a function other than the two trap ones is fatal.
touchfunc_t ActorAction(void (*function)(actor_t *))
{
    if (function == nullptr)
    {
        return nullptr;
    }
    if (function == ActivateTrap)
    {
        return touchactiontable[TA_ACTIVATETRAP];
    }
    if (function == DeactivateTrap)
    {
        return touchactiontable[TA_DEACTIVATETRAP];
    }
    FatalError("Touchplate Action Not Matched");
}

enum reportkind_t
{
    REPORT_WALL,
    REPORT_DOOR,
    REPORT_COLUMN,
    NUMREPORTS
};

// Compares the action with the table entries, so it must run before the caller swaps action and
// alternate. The reported array is shared by all plates of one RunTouchplates pass, which limits
// the pass to one message per kind even if several walls move at once. Lights and trap
// deactivation give no message.
void Report(const touchaction_t *action, bool reported[NUMREPORTS])
{
    const touchfunc_t f = action->action;
    int32_t kind;
    const char *text;
    bool timed = action->clocklinked != 0;
    if (f == touchactiontable[TA_ACTIVATEPUSHWALL] || f == touchactiontable[TA_ACTIVATEMOVEWALL])
    {
        kind = REPORT_WALL;
        text = timed ? "Time-delay wall moves." : "A wall moves.";
    }
    else if (f == touchactiontable[TA_OPENDOORGROUP])
    {
        kind = REPORT_DOOR;
        text = timed ? "Time-delay door opens." : "A door opens.";
    }
    else if (f == touchactiontable[TA_CLOSEDOORGROUP])
    {
        kind = REPORT_DOOR;
        text = timed ? "Time-delay door closes." : "A door closes.";
    }
    else if (f == touchactiontable[TA_ACTIVATETRAP] &&
             reinterpret_cast<const actor_t *>(action->object)->obclass == pillar)
    {
        kind = REPORT_COLUMN;
        text = timed ? "Time-delay column moves." : "A column moves.";
    }
    else
    {
        return;
    }
    if (!reported[kind])
    {
        reported[kind] = true;
        AddMessage(text, MSG_GAME);
    }
}

bool PlayerOnPlate(int32_t plate)
{
    // Clamped to 1..MAXPLAYERS so that at least the first player is checked and the loop stays
    // inside playerobjects.
    int32_t players = numplayers < 1 ? 1 : (numplayers > MAXPLAYERS ? MAXPLAYERS : numplayers);
    for (int32_t p = 0; p < players; p++)
    {
        const actor_t *ob = playerobjects[p];
        if (ob != nullptr && ob->tilex < MAPSIZE && ob->tiley < MAPSIZE &&
            touchplateat[ob->tilex][ob->tiley] == plate + 1)
        {
            return true;
        }
    }
    return false;
}

// Advances one triggered plate by one step. The trigger stays set over many calls until the
// actions have run and no player stands on the plate; without that wait, a player standing still
// would set the plate off again and again.
void RunOnePlate(int32_t plate, bool reported[NUMREPORTS])
{
    bool playeron = PlayerOnPlate(plate);
    if (touchtriggered[plate] == 0)
    {
        return;
    }
    // A plate without actions has nothing to wait for, so its trigger is dropped at once, even
    // with a player still on it.
    touchaction_t *head = touchactionheads[plate];
    if (head == nullptr)
    {
        touchtriggered[plate] = 0;
        return;
    }
    // A done plate has no functions left to run. Later triggers are just cleared once the players
    // have stepped off.
    if (head->done != 0)
    {
        if (!playeron)
        {
            touchtriggered[plate] = 0;
        }
        return;
    }
    // All actions have fired, and the plate rearms when it is free of players. Since firing
    // swapped the functions, the next trigger runs the alternates: a plate that activated a trap
    // now deactivates it.
    if (head->complete != 0)
    {
        if (!playeron)
        {
            for (touchaction_t *a = head; a != nullptr; a = a->next)
            {
                a->fired = 0;
            }
            head->complete = 0;
            touchtriggered[plate] = 0;
        }
        return;
    }
    for (touchaction_t *a = head; a != nullptr; a = a->next)
    {
        if (a->action == nullptr || a->fired != 0)
        {
            continue;
        }
        // The delay counts calls, not firings: with a ticcount of 3, three calls count down to 0
        // and the fourth fires. Other actions of the list go on meanwhile.
        if (a->ticcount > 0)
        {
            a->ticcount--;
            continue;
        }
        a->action(a->object);
        // A moving wall also has its tile cleared in tilegrid after the action has run. The object
        // is checked as an index before pushwalls is read with it.
        if (a->action == touchactiontable[TA_ACTIVATEMOVEWALL] && a->object >= 0 &&
            a->object < pwallnum && a->object < MAXPUSHWALLS && pushwalls[a->object] != nullptr)
        {
            const pushwall_t *pw = pushwalls[a->object];
            tilegrid[pw->tilex][pw->tiley] = 0;
        }
        if (gamestate.difficulty == 0)
        {
            Report(a, reported);
        }
        // A null alternate makes this a one-time action, because the swap leaves action null and
        // later passes skip the record. Equal functions, as LinkDoors sets for plate doors, repeat
        // the same effect each time.
        touchfunc_t swap = a->action;
        a->action = a->alternate;
        a->alternate = swap;
        a->ticcount = a->delay;
        a->fired = 1;
    }
    // Judged after the swaps, so action here is what the next trigger would run. If no record has
    // one, the plate is done; if those that have one have all fired, it is complete. A record
    // still counting down keeps the plate running.
    bool anyfunction = false;
    bool allfired = true;
    for (touchaction_t *a = head; a != nullptr; a = a->next)
    {
        if (a->action != nullptr)
        {
            anyfunction = true;
            allfired = allfired && a->fired != 0;
        }
    }
    if (!anyfunction)
    {
        head->done = 1;
    }
    else if (allfired)
    {
        head->complete = 1;
    }
}

// Saved games store table indexes, as function addresses need not be the same in another run. A
// null function is stored as TA_NONE.
uint8_t IndexOrNone(touchfunc_t f)
{
    return f == nullptr ? TA_NONE : static_cast<uint8_t>(TouchActionIndex(f));
}

touchfunc_t FunctionOrNone(uint8_t index)
{
    return index < NUMTOUCHACTIONS ? touchactiontable[index] : nullptr;
}
} // namespace

// The order must match the TA_ constants, and it is also part of the saved game format, which
// stores positions in this table. SaveTouchplates further relies on the light entries coming after
// TA_DEACTIVATETRAP.
const touchfunc_t touchactiontable[NUMTOUCHACTIONS] = {
    DoActivatePushWall, DoActivateMoveWall, DoOpenDoorGroup,     DoCloseDoorGroup,
    DoActivateTrap,     DoDeactivateTrap,   DoSwitchableLightOn, DoSwitchableLightOff,
};

// Clears the lists without freeing the records, which are level allocations from the zone.
void ResetTouchplates()
{
    touchplatecount = 0;
    clockcount = 0;
    totalactions = 0;
    memset(touchplateat, 0, sizeof(touchplateat));
    memset(touchtriggered, 0, sizeof(touchtriggered));
    memset(clocks, 0, sizeof(clocks));
    memset(touchactionheads, 0, sizeof(touchactionheads));
    memset(touchactiontails, 0, sizeof(touchactiontails));
    memset(numactions, 0, sizeof(numactions));
}

int32_t TouchActionIndex(touchfunc_t function)
{
    for (int32_t i = 0; i < NUMTOUCHACTIONS; i++)
    {
        if (touchactiontable[i] == function)
        {
            return i;
        }
    }
    FatalError("Touchplate Action Not Matched");
}

void AppendTouchAction(touchaction_t *action, int32_t plate)
{
    action->next = nullptr;
    action->prev = touchactiontails[plate];
    if (touchactiontails[plate] != nullptr)
    {
        touchactiontails[plate]->next = action;
    }
    else
    {
        touchactionheads[plate] = action;
    }
    touchactiontails[plate] = action;
}

// Unlinks and frees the action, so a caller walking the list must fetch next beforehand. The plate
// must be the one whose list holds the action, since its head, tail and count are changed.
void RemoveTouchAction(touchaction_t *action, int32_t plate)
{
    if (action->prev != nullptr)
    {
        action->prev->next = action->next;
    }
    else
    {
        touchactionheads[plate] = action->next;
        // The plate's state lives in its first action.
        if (action->next != nullptr)
        {
            action->next->complete = action->complete;
            action->next->done = action->done;
        }
    }
    if (action->next != nullptr)
    {
        action->next->prev = action->prev;
    }
    else
    {
        touchactiontails[plate] = action->prev;
    }
    Z_Free(action);
    numactions[plate]--;
    totalactions--;
}

// The tile must already have a plate, or the game stops. The delay is kept in a byte, so it has to
// lie in 0..255; 256 would turn into 0.
void Link_To_Touchplate(int32_t tx, int32_t ty, touchfunc_t action, touchfunc_t alternate,
                        intptr_t object, int32_t delay)
{
    int32_t plate = IsInsideMap(tx, ty) ? touchplateat[tx][ty] - 1 : -1;
    if (plate < 0)
    {
        FatalError("Link_To_Touchplate: no touchplate at x=%" PRId32 " y=%" PRId32, tx, ty);
    }
    touchaction_t *a = NewAction("Link_To_Touchplate: Failed on allocation of touchplate\n");
    a->action = action;
    a->alternate = alternate;
    a->object = object;
    a->delay = static_cast<uint8_t>(delay);
    a->ticcount = static_cast<uint8_t>(delay);
    AppendTouchAction(a, plate);
    numactions[plate]++;
    totalactions++;
}

// Goes straight to the clock's own plate instead of looking up a tile. The delay stays 0, so the
// action fires on the first pass after the plate is triggered.
void ClockLink(touchfunc_t action, touchfunc_t alternate, intptr_t object, int32_t clocknumber)
{
    int32_t plate = clocks[clocknumber].touchplate;
    touchaction_t *a = NewAction("ClockLink: Failed on allocation of clock");
    a->action = action;
    a->alternate = alternate;
    a->object = object;
    a->clocklinked = 1;
    AppendTouchAction(a, plate);
    numactions[plate]++;
    totalactions++;
}

int32_t CountMapClocks()
{
    int32_t count = 0;
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            count += !IsHeaderWord(x, y, 4) && MapWord(PLANE_SPRITES, x, y) == CLOCKSPRITE;
        }
    }
    return count;
}

// Needs tilegrid filled in, and must run before the doors and actors are linked, because they look
// up their tiles in the clock table built here.
void PlaceClocks()
{
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            if (IsHeaderWord(x, y, 4) || MapWord(PLANE_SPRITES, x, y) != CLOCKSPRITE)
            {
                continue;
            }
            if (clockcount >= MAXCLOCKS)
            {
                FatalError("Too many clocks on this level (at most %" PRId32 ") at x=%" PRId32
                           " y=%" PRId32,
                           MAXCLOCKS, x, y);
            }
            // The info word packs the controlled tile with x in the high byte: 0x0A14 names x=10,
            // y=20. That tile's own info word is the start time.
            uint16_t link = MapWord(PLANE_INFO, x, y);
            int32_t tx = link >> 8;
            int32_t ty = link & 0xFF;
            if (!IsInsideMap(tx, ty))
            {
                FatalError("The clock at x=%" PRId32 " y=%" PRId32 " controls x=%" PRId32
                           " y=%" PRId32 ", outside the map",
                           x, y, tx, ty);
            }
            triggerclock_t &clock = clocks[clockcount];
            clock.tilex = static_cast<uint8_t>(tx);
            clock.tiley = static_cast<uint8_t>(ty);
            clock.starttime = ClockTime(MapWord(PLANE_INFO, tx, ty), true);
            // The end time comes from the first neighbour of the controlled tile, tried at x+1,
            // x-1, y+1 and y-1, that is open in tilegrid and has a nonzero info word. The order
            // decides when several qualify.
            static constexpr int32_t order[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            bool found = false;
            for (const auto &step : order)
            {
                int32_t nx = tx + step[0];
                int32_t ny = ty + step[1];
                if (IsInsideMap(nx, ny) && tilegrid[nx][ny] == 0 &&
                    MapWord(PLANE_INFO, nx, ny) != 0)
                {
                    clock.endtime = ClockTime(MapWord(PLANE_INFO, nx, ny), false);
                    found = true;
                    break;
                }
            }
            // The clock's own tile: its info word may name any tile, (0, 0) when it is 0.
            if (!found)
            {
                FatalError("Could not find an end time for a clock linked item\nat x=%" PRId32
                           " y=%" PRId32 "\n",
                           x, y);
            }
            clock.touchplate = NextTouchplate();
            touchplateat[x][y] = static_cast<uint8_t>(clock.touchplate + 1);
            clockcount++;
        }
    }
}

void LinkDoors()
{
    for (int32_t i = 0; i < doornum && i < MAXDOORS; i++)
    {
        door_t *door = doors[i];
        if (door == nullptr)
        {
            continue;
        }
        int32_t x = door->tilex;
        int32_t y = door->tiley;
        uint16_t info = MapWord(PLANE_INFO, x, y);
        if (info == 0)
        {
            continue;
        }
        // The clock is checked first because a clocked door's info word holds its start time and
        // must not be read as plate coordinates.
        int32_t clock = ClockFor(x, y);
        if (clock >= 0)
        {
            // The first firing opens the door and the swapped alternate closes it on the second.
            // Automatic closing is turned off so that the door stays open until then.
            ClockLink(touchactiontable[TA_OPENDOORGROUP], touchactiontable[TA_CLOSEDOORGROUP], i,
                      clock);
            door->lock = LOCK_TRIGGER;
            door->flags |= DOORF_NOAUTOCLOSE;
            continue;
        }
        int32_t tx = info >> 8;
        int32_t ty = info & 0xFF;
        if (!IsInsideMap(tx, ty) || touchplateat[tx][ty] == 0)
        {
            FatalError("tried to link a door at x=%" PRId32 " y=%" PRId32
                       " to a non-existent touchplate",
                       x, y);
        }
        // The door's sprite word chooses between closing and opening. Passing the same function
        // twice makes each firing of the plate do the same thing.
        touchfunc_t f = MapWord(PLANE_SPRITES, x, y) == CLOSINGDOORSPRITE
                            ? touchactiontable[TA_CLOSEDOORGROUP]
                            : touchactiontable[TA_OPENDOORGROUP];
        Link_To_Touchplate(tx, ty, f, f, i, 0);
    }
}

// Clocks come first, and an actor can be linked to several. Otherwise the info word at x, y names
// a tile holding either a boss, which then gets the actor as its link, or a touchplate. A tile
// with neither is fatal.
void LinkActorToTrigger(actor_t *actor, int32_t x, int32_t y, void (*action)(actor_t *),
                        void (*alternate)(actor_t *))
{
    touchfunc_t f = ActorAction(action);
    touchfunc_t g = ActorAction(alternate);
    auto object = reinterpret_cast<intptr_t>(actor);
    bool clocked = false;
    for (int32_t i = 0; i < clockcount; i++)
    {
        if (ClockControls(clocks[i], x, y))
        {
            // Clocked actors get the trap pair in fixed order, whatever functions the caller
            // passed.
            ClockLink(touchactiontable[TA_ACTIVATETRAP], touchactiontable[TA_DEACTIVATETRAP],
                      object, i);
            clocked = true;
        }
    }
    if (!clocked)
    {
        uint16_t info = MapWord(PLANE_INFO, x, y);
        int32_t tx = info >> 8;
        int32_t ty = info & 0xFF;
        actor_t *boss = IsInsideMap(tx, ty) && MapWord(PLANE_SPRITES, tx, ty) == BOSSLINKSPRITE
                            ? OccupantActor(actorat[tx][ty])
                            : nullptr;
        if (boss != nullptr)
        {
            boss->link = actor;
        }
        else if (IsInsideMap(tx, ty) && touchplateat[tx][ty] != 0)
        {
            switch_t *sw = SwitchAt(tx, ty);
            bool on = sw != nullptr && (sw->flags & SWF_ON) != 0;
            if (sw != nullptr && actor->obclass == wallfire)
            {
                sw->flags |= SWF_TWOWAY;
                if (on)
                {
                    actor->flags |= FL_ARMED;
                }
            }
            // The switch already stands on, so the next firing has to bring the alternate effect
            // first.
            if (on)
            {
                touchfunc_t swap = f;
                f = g;
                g = swap;
            }
            Link_To_Touchplate(tx, ty, f, g, object, 0);
            if (actor->obclass == gasgrate)
            {
                actor->temp1 = tx;
                actor->temp2 = ty;
            }
        }
        else
        {
            FatalError("tried to link an object at x=%" PRId32 " y=%" PRId32
                       " to a non-existent touchplate supposedly at x=%" PRId32 " y=%" PRId32,
                       x, y, tx, ty);
        }
    }
    // Done last, because the info word was still needed above as a link. On wall tiles it is then
    // replaced.
    if (tilegrid[x][y] != 0)
    {
        MapWord(PLANE_INFO, x, y) = INFO_UPPERWALL;
    }
}

void RunTouchplates()
{
    bool reported[NUMREPORTS] = {};
    for (int32_t plate = 0; plate < touchplatecount && plate < MAXTOUCHPLATES; plate++)
    {
        RunOnePlate(plate, reported);
    }
}

static_t *GetStatForIndex(int32_t statindex)
{
    for (static_t *stat = staticlisthead; stat != nullptr; stat = stat->statnext)
    {
        if (stat->statindex == statindex)
        {
            return stat;
        }
    }
    return nullptr;
}

// The block starts with the trigger bytes and the action counts, followed by the actions in plate
// and list order. That order matters: the first record of a plate carries its done and complete
// states.
void SaveTouchplates(uint8_t **block, int32_t *size)
{
    *size = TOUCHBLOCKHEADER + TOUCHACTIONBYTES * totalactions;
    uint8_t *out = static_cast<uint8_t *>(SafeMalloc(*size));
    memset(out, 0, *size);
    memcpy(out, touchtriggered, MAXTOUCHPLATES);
    memcpy(out + MAXTOUCHPLATES, numactions, MAXTOUCHPLATES);
    uint8_t *p = out + TOUCHBLOCKHEADER;
    uint8_t *end = out + *size;
    for (int32_t plate = 0; plate < touchplatecount && plate < MAXTOUCHPLATES; plate++)
    {
        for (touchaction_t *a = touchactionheads[plate]; a != nullptr && p < end; a = a->next)
        {
            uint8_t action = IndexOrNone(a->action);
            uint8_t alternate = IndexOrNone(a->alternate);
            p[0] = action;
            p[1] = alternate;
            uint32_t object;
            auto light = [](uint8_t i) { return i != TA_NONE && i > TA_DEACTIVATETRAP; };
            auto trap = [](uint8_t i) { return i == TA_ACTIVATETRAP || i == TA_DEACTIVATETRAP; };
            // Both functions are examined because a one-time action has a null action after
            // firing, and its alternate alone still tells what the object is.
            if (light(action) || light(alternate))
            {
                // Tag bits tell the object types apart: static 5 is stored as 0x8005, actor 5 as
                // 0x4005, and door or wall 5 as plain 5.
                object = static_cast<uint16_t>(reinterpret_cast<static_t *>(a->object)->statindex) |
                         0x8000u;
            }
            else if (trap(action) || trap(alternate))
            {
                object = reinterpret_cast<actor_t *>(a->object)->actornumber | 0x4000u;
            }
            else
            {
                object = static_cast<uint32_t>(a->object);
            }
            WriteLE32(p + 4, object);
            p[8] = a->delay;
            p[9] = a->ticcount;
            p[10] = a->fired;
            p[11] = a->done;
            p[12] = a->complete;
            p += TOUCHACTIONBYTES;
        }
    }
    *block = out;
}

// Rebuilds the lists from a saved block. Actors and statics must be loaded already, as the saved
// numbers are turned back into pointers here.
void LoadTouchplates(const uint8_t *block, int32_t size)
{
    memset(touchactionheads, 0, sizeof(touchactionheads));
    memset(touchactiontails, 0, sizeof(touchactiontails));
    memset(numactions, 0, sizeof(numactions));
    totalactions = 0;
    if (size < TOUCHBLOCKHEADER)
    {
        FatalError("LoadTouchplates: the block holds %" PRId32 " bytes, fewer than %" PRId32, size,
                   TOUCHBLOCKHEADER);
    }
    memcpy(touchtriggered, block, MAXTOUCHPLATES);
    uint8_t counts[MAXTOUCHPLATES];
    memcpy(counts, block + MAXTOUCHPLATES, MAXTOUCHPLATES);
    int32_t records = (size - TOUCHBLOCKHEADER) / TOUCHACTIONBYTES;
    int32_t plate = 0;
    for (int32_t i = 0; i < records; i++)
    {
        // Moves on to the next plate whose saved count is not yet used up. With counts 2, 0, 1,
        // records 0 and 1 go to plate 0 and record 2 to plate 2.
        while (plate < MAXTOUCHPLATES && numactions[plate] >= counts[plate])
        {
            plate++;
        }
        if (plate >= MAXTOUCHPLATES)
        {
            FatalError("LoadTouchplates: action %" PRId32 " of %" PRId32
                       " belongs to no touchplate",
                       i, records);
        }
        const uint8_t *p = block + TOUCHBLOCKHEADER + i * TOUCHACTIONBYTES;
        auto *a =
            static_cast<touchaction_t *>(Z_LevelMalloc(sizeof(touchaction_t), PU_LEVEL, nullptr));
        if (a == nullptr)
        {
            FatalError("LoadTouchplates: Failed on allocation of touchplates %" PRId32
                       " of %" PRId32,
                       i, records);
        }
        memset(a, 0, sizeof(*a));
        a->action = FunctionOrNone(p[0]);
        a->alternate = FunctionOrNone(p[1]);
        uint32_t object = ReadLE32(p + 4);
        a->delay = p[8];
        a->ticcount = p[9];
        a->fired = p[10];
        a->done = p[11];
        a->complete = p[12];
        // An actor is recognised by 0x4000 without 0x8000, because a large static index can have
        // the 0x4000 bit too: static 0x4001 is stored as 0xC001.
        if ((object & 0x4000) != 0 && (object & 0x8000) == 0)
        {
            int32_t number = static_cast<int32_t>(object & 0x3FFF);
            if (loadedactors == nullptr || number >= loadedactorcount)
            {
                FatalError("LoadTouchplates: action %" PRId32 " names actor %" PRId32
                           ", which was not loaded",
                           i, number);
            }
            a->object = reinterpret_cast<intptr_t>(loadedactors[number]);
        }
        else if ((object & 0x8000) != 0)
        {
            static_t *stat = GetStatForIndex(static_cast<int32_t>(object & 0x7FFF));
            if (stat == nullptr)
            {
                FatalError("LoadTouchplates: action %" PRId32 " names static %" PRId32
                           ", which was not loaded",
                           i, static_cast<int32_t>(object & 0x7FFF));
            }
            a->object = reinterpret_cast<intptr_t>(stat);
        }
        else
        {
            a->object = static_cast<intptr_t>(object);
        }
        AppendTouchAction(a, plate);
        numactions[plate]++;
        totalactions++;
    }
    // The table of loaded actors is released here, so whatever else needs it during a load must
    // run earlier.
    if (loadedactors != nullptr)
    {
        SafeFree(loadedactors);
    }
    loadedactors = nullptr;
    loadedactorcount = 0;
}
