/*
 * Runs elevators that join two car tiles, each with a door beside it and a switch opposite. No car
 * really moves: a call shuts the door on the departure side, a timer counts the trip, and on
 * arrival whatever stands on one car tile is shifted to the other. UseElevatorDoor and
 * UseElevatorSwitch both go through CallElevator, and RunElevators advances the state once per
 * call. The doors must exist before PlaceElevators runs, since it searches them. The save
 * functions store each elevator as a fixed-size record.
 */
#include "world/kv_elev.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "actors/kv_actor.h"
#include "actors/kv_move.h"
#include "core/kv_bytes.h"
#include "core/kv_rand.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "play/kv_battle.h"
#include "play/kv_demo.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

// Slot n belongs to map value FIRSTCARVALUE + n. In a slot, sx, sy, door1 and the esx, esy switch
// form side A; dx, dy, door2 and edx, edy form side B.
elevator_t elevators[MAXELEVATORS];
int32_t elevatorcount = 0;
int32_t shaketime = SHAKE_NONE;

namespace
{

// Trip lengths in tics, loaded into ticcount by StartTrip; the short one applies when both cars
// stand on the same wall-plane value.
constexpr int32_t SAMEAREATRIP = 70;
constexpr int32_t TRIPTICS = 170;
constexpr int32_t SONGTRIPTICS = 560;
constexpr int32_t ARRIVALWAIT = 165;
// Of 256 random bytes: about one trip in ten plays the elevator song.
constexpr int32_t SONGCHANCE = 25;
constexpr int32_t SHAKETICS = 10;
constexpr int32_t FIRSTCARVALUE = 90;
constexpr int32_t LASTCARVALUE = 97;

// Map positions are 16.16 fixed point with one tile as 0x10000, so tile 5 gives 0x58000, the
// middle of that tile.
int32_t Centre(int32_t tile)
{
    return (tile << 16) + 0x8000;
}

// The elevator-music flag of the level-wide actor record.
uint8_t &ElevatorMusicFlag()
{
    return actorvars->elevatorstate[0];
}

// The frame is an offset from the ELEVSTRT lump: 6 is shown once a switch has been used, 5 after
// the car has left that side.
void SetSwitchPicture(int32_t x, int32_t y, int32_t frame)
{
    if (IsInsideMap(x, y))
    {
        tilegrid[x][y] = static_cast<uint16_t>((W_GetNumForName("ELEVSTRT") + frame) | TILE_ABOVE);
    }
}

// The value -1 means no door in doortoopen and doorclosing, and LoadElevatorBlock stores door
// numbers as read, so this test precedes their use as an index.
bool ValidDoor(int32_t door)
{
    return door >= 0 && door < doornum && doors[door] != nullptr;
}

// The first door beside a car, and the switch tile on the far side of the car from it.
void FindCarDoor(int32_t index, int32_t carx, int32_t cary, int16_t *door, int16_t *switchx,
                 int16_t *switchy)
{
    for (int32_t i = 0; i < doornum; i++)
    {
        int32_t ddx = doors[i]->tilex - carx;
        int32_t ddy = doors[i]->tiley - cary;
        // A sum of 1 accepts only the four tiles sharing an edge with the car, not diagonals. With
        // the car at 10,5 and a door at 11,5, ddx is 1 and the switch tile becomes 9,5.
        if (std::abs(ddx) + std::abs(ddy) == 1)
        {
            *door = static_cast<int16_t>(i);
            *switchx = static_cast<int16_t>(carx - ddx);
            *switchy = static_cast<int16_t>(cary - ddy);
            // The door keeps its elevator's slot, which is how UseElevatorDoor gets from a door to
            // its elevator.
            doors[i]->eindex = static_cast<int8_t>(index);
            return;
        }
    }
    // Without a door the car could never be called or left.
    FatalError("Elevator %" PRId32 " has no door beside its car at x=%" PRId32 " y=%" PRId32 "\n",
               index + 1, carx, cary);
}

void MoveCarContents(int32_t fromx, int32_t fromy, int32_t tox, int32_t toy)
{
    // Whole tiles in fixed point, so everything keeps its offset within the tile: from x 10 to x
    // 42 adds 32 << 16.
    const int32_t ddx = (tox - fromx) << 16;
    const int32_t ddy = (toy - fromy) << 16;
    for (static_t *stat = activestatichead; stat != nullptr; stat = stat->nextactive)
    {
        if (stat->tilex != fromx || stat->tiley != fromy)
        {
            continue;
        }
        stat->x += ddx;
        stat->y += ddy;
        stat->tilex = static_cast<uint8_t>(tox);
        stat->tiley = static_cast<uint8_t>(toy);
        // This pointer refers to one cell of tilevisible, so it has to follow the static to its
        // new tile.
        stat->visspot = &tilevisible[tox][toy];
        // Several statics may share the tile while the grid holds one pointer; only the static it
        // names takes the entry along.
        if (staticat[fromx][fromy] == stat)
        {
            staticat[fromx][fromy] = nullptr;
            staticat[tox][toy] = stat;
        }
    }
    for (actor_t *actor = activehead; actor != nullptr; actor = actor->activenext)
    {
        if (actor->tilex != fromx || actor->tiley != fromy)
        {
            continue;
        }
        actor->x += ddx;
        actor->y += ddy;
        // Cars that face different ways: a rider by one car's door would land inside the
        // other's wall, where it could never move again; it stands in the middle instead.
        if (!IsClearOfWalls(actor->x, actor->y))
        {
            actor->x = Centre(tox);
            actor->y = Centre(toy);
        }
        actor->tilex = static_cast<uint8_t>(tox);
        actor->tiley = static_cast<uint8_t>(toy);
        // The rider keeps its occupancy: a stale entry would hold the departure car.
        if (actorat[fromx][fromy] == actor)
        {
            actorat[fromx][fromy] = nullptr;
            actorat[tox][toy] = actor;
        }
        // The actor leaves its area list while areanumber still holds the old area, and joins the
        // new one after the change. Actors of inerttype skip this.
        if (actor->obclass != inerttype)
        {
            RemoveFromAreaList(actor);
            actor->areanumber = static_cast<uint8_t>(AreaAtTile(tox, toy));
            AddToAreaList(actor);
        }
        if (actor == localplayer)
        {
            shaketime = SHAKETICS;
        }
    }
}

// Chooses the trip's length, and with it whether the elevator song plays. The tic count set here
// is what delays Arrive.
void StartTrip(elevator_t *e, bool tob)
{
    const int32_t fromx = tob ? e->sx : e->dx;
    const int32_t fromy = tob ? e->sy : e->dy;
    bool song = demorecording == 0 && demoplayback == 0 && MU_IsStarted() && battleactive == 0 &&
                localplayer != nullptr && (localplayer->flags & FL_GODMODE) == 0;
    if (song)
    {
        // The random byte is drawn only when the earlier conditions hold, so recording or playing
        // a demo takes none here. The local player must also stand in the departing car.
        int32_t chance = GameRandomByte();
        song = chance < SONGCHANCE && localplayer->tilex == fromx && localplayer->tiley == fromy;
    }
    if (song)
    {
        e->ticcount = SONGTRIPTICS;
        // The level song's position is stored before the new song replaces it, so that Arrive can
        // resume from there.
        MU_RememberPosition();
        MU_StartSongOfType(SONG_ELEVATOR);
        ElevatorMusicFlag() = 1;
    }
    else
    {
        bool samearea = MapWord(PLANE_WALLS, e->sx, e->sy) == MapWord(PLANE_WALLS, e->dx, e->dy);
        e->ticcount = samearea ? SAMEAREATRIP : TRIPTICS;
    }
}

void Arrive(elevator_t *e, bool atb)
{
    e->state = EL_WAITING;
    // The door about to open becomes the one RunWaiting watches, and later tells it which side the
    // car rests on. This copy must come before doortoopen is cleared below.
    e->doorclosing = e->doortoopen;
    if (ValidDoor(e->doortoopen))
    {
        // DOORF_ELEVATOR marks the door whose side has no car: it is cleared here and set on the
        // departure door by CallElevator.
        doors[e->doortoopen]->flags &= ~DOORF_ELEVATOR;
        OpenDoor(e->doortoopen);
    }
    const int32_t tox = atb ? e->dx : e->sx;
    const int32_t toy = atb ? e->dy : e->sy;
    SD_PlayAtSpot(SND_ELEVATORARRIVE, Centre(tox), Centre(toy));
    if (atb)
    {
        MoveCarContents(e->sx, e->sy, e->dx, e->dy);
        SetSwitchPicture(e->esx, e->esy, 5);
    }
    else
    {
        MoveCarContents(e->dx, e->dy, e->sx, e->sy);
        SetSwitchPicture(e->edx, e->edy, 5);
    }
    // RunWaiting does not look at the door until this count runs out, unless UseElevatorSwitch
    // zeroes it.
    e->ticcount = ARRIVALWAIT;
    e->doortoopen = -1;
    if (ElevatorMusicFlag() != 0)
    {
        MU_StartSongOfType(SONG_LEVEL);
        MU_ReturnToPosition();
        ElevatorMusicFlag() = 0;
    }
}

// Acts only once the watched door is fully closed; a doorclosing of -1 counts as closed. Then it
// starts the requested trip, or, with none requested, settles the car at the side of that door.
void RunWaiting(elevator_t *e)
{
    if (ValidDoor(e->doorclosing) && doors[e->doorclosing]->action != DOOR_CLOSED)
    {
        return;
    }
    if (e->nextaction == EL_TOA)
    {
        e->state = EL_TOA;
        e->doortoopen = e->door1;
        SD_PlayAtSpot(SND_ELEVATORDEPART, Centre(e->dx), Centre(e->dy));
        StartTrip(e, false);
    }
    else if (e->nextaction == EL_TOB)
    {
        e->state = EL_TOB;
        e->doortoopen = e->door2;
        SD_PlayAtSpot(SND_ELEVATORDEPART, Centre(e->sx), Centre(e->sy));
        StartTrip(e, true);
    }
    else
    {
        e->state = e->doorclosing == e->door1 ? EL_ATA : EL_ATB;
    }
    // Clearing the request keeps the next wait, after arrival, from starting the same trip again.
    e->nextaction = -1;
    e->doorclosing = -1;
}

} // namespace

void ResetElevators()
{
    memset(elevators, 0, sizeof(elevators));
    elevatorcount = 0;
}

// Adds to elevatorcount rather than setting it, so ResetElevators has to run first. The scan goes
// row by row: the first tile with a value becomes side A, the second side B, and further ones are
// ignored.
void PlaceElevators()
{
    bool found[MAXELEVATORS] = {};
    bool second[MAXELEVATORS] = {};
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            if (IsHeaderWord(x, y, HEADERWALLWORDS))
            {
                continue;
            }
            int32_t v = MapWord(PLANE_SPRITES, x, y);
            if (v < FIRSTCARVALUE || v > LASTCARVALUE)
            {
                continue;
            }
            // Value 92 gives slot 2. The range yields slots 0 to 7, so MAXELEVATORS must be at
            // least 8.
            int32_t n = v - FIRSTCARVALUE;
            elevator_t *e = &elevators[n];
            if (!found[n])
            {
                found[n] = true;
                e->sx = static_cast<int16_t>(x);
                e->sy = static_cast<int16_t>(y);
                // Zero is a valid door number, so the cleared record needs -1 here to mean none.
                e->doortoopen = -1;
                e->doorclosing = -1;
                e->nextaction = -1;
                elevatorcount++;
            }
            else if (!second[n])
            {
                second[n] = true;
                e->dx = static_cast<int16_t>(x);
                e->dy = static_cast<int16_t>(y);
            }
        }
    }
    if (elevatorcount > 0 && !found[0])
    {
        FatalError("Elevators must start at 1, dumb ass.");
    }
    // Covers slots 0 to elevatorcount - 1, so the elevator numbers used in a map must follow each
    // other without a gap.
    for (int32_t i = 0; i < elevatorcount; i++)
    {
        elevator_t *e = &elevators[i];
        FindCarDoor(i, e->sx, e->sy, &e->door1, &e->esx, &e->esy);
        FindCarDoor(i, e->dx, e->dy, &e->door2, &e->edx, &e->edy);
        // The car starts at side A, so the door of side B is the one marked as having no car.
        doors[e->door2]->flags |= DOORF_ELEVATOR;
    }
}

// Requests a trip to side B if tob is nonzero, else to side A. The door concerned is the one being
// left; if its group cannot close, 0 is returned and the elevator stays unchanged. The trip itself
// begins later, in RunWaiting.
int32_t CallElevator(int32_t index, int32_t tob)
{
    elevator_t *e = &elevators[index];
    int32_t door = tob ? e->door1 : e->door2;
    if (!ValidDoor(door) || !CanCloseDoorGroup(door))
    {
        return 0;
    }
    e->nextaction = tob ? EL_TOB : EL_TOA;
    e->state = EL_WAITING;
    e->doorclosing = static_cast<int16_t>(door);
    if (doors[door]->action != DOOR_CLOSED)
    {
        CloseDoor(door);
    }
    doors[door]->flags |= DOORF_ELEVATOR;
    return 1;
}

// Using a door calls the car only from the opposite side. Doors whose eindex is not a slot in use
// are ignored, as is any use during a trip.
void UseElevatorDoor(int32_t door)
{
    if (!ValidDoor(door))
    {
        return;
    }
    int32_t index = doors[door]->eindex;
    if (index < 0 || index >= elevatorcount)
    {
        return;
    }
    elevator_t *e = &elevators[index];
    bool adoor = door == e->door1;
    bool bdoor = door == e->door2;
    switch (e->state)
    {
    case EL_ATA:
        if (bdoor && e->nextaction != EL_TOB)
        {
            CallElevator(index, 1);
        }
        break;
    case EL_ATB:
        if (adoor && e->nextaction != EL_TOA)
        {
            CallElevator(index, 0);
        }
        break;
    case EL_WAITING:
        // This door is either closing for a departure or standing open after an arrival, so the
        // car is already on its side.
        if (door == e->doorclosing)
        {
            break;
        }
        if (adoor && e->nextaction != EL_TOA)
        {
            CallElevator(index, 0);
        }
        else if (bdoor && e->nextaction != EL_TOB)
        {
            CallElevator(index, 1);
        }
        break;
    default:
        break;
    }
}

void UseElevatorSwitch(actor_t *user, int32_t index, int32_t sx, int32_t sy)
{
    if (index < 0 || index >= elevatorcount || user == nullptr)
    {
        return;
    }
    elevator_t *e = &elevators[index];
    if (e->state == EL_TOA || e->state == EL_TOB || !ValidDoor(e->door1))
    {
        return;
    }
    const door_t *adoor = doors[e->door1];
    // The user's distance from door1 tells which car they are in: within one tile on both axes
    // means side A, so the trip goes to B; otherwise it goes to A.
    bool neara =
        std::abs(user->tilex - adoor->tilex) <= 1 && std::abs(user->tiley - adoor->tiley) <= 1;
    if (CallElevator(index, neara ? 1 : 0))
    {
        // Drops what is left of the arrival wait, so the car leaves as soon as the door has shut.
        e->ticcount = 0;
        SetSwitchPicture(sx, sy, 6);
        SD_PlayAtSpot(SND_TRIGGERDOWN, user->x, user->y);
    }
}

void RunElevators()
{
    for (int32_t i = 0; i < elevatorcount; i++)
    {
        elevator_t *e = &elevators[i];
        // The state is handled on the call after the count reaches 0: a ticcount of 2 uses up two
        // calls and the third one acts.
        if (e->ticcount > 0)
        {
            e->ticcount--;
            continue;
        }
        switch (e->state)
        {
        case EL_WAITING:
            RunWaiting(e);
            break;
        case EL_TOA:
            Arrive(e, false);
            break;
        case EL_TOB:
            Arrive(e, true);
            break;
        default:
            break;
        }
    }
}

// Ten words fill bytes 0 to 19, the state is byte 20, byte 21 is zero and four more words end at
// byte 29. Without elevators the size is 0, yet a small block is still allocated.
// LoadElevatorBlock must keep the same layout.
void SaveElevatorBlock(uint8_t **block, int32_t *size)
{
    *size = elevatorcount * ELEVATORRECORDBYTES;
    *block = static_cast<uint8_t *>(SafeMalloc(*size > 0 ? *size : 16));
    for (int32_t i = 0; i < elevatorcount; i++)
    {
        const elevator_t *e = &elevators[i];
        uint8_t *out = *block + i * ELEVATORRECORDBYTES;
        const int16_t words[10] = {e->sx,  e->sy,  e->dx,  e->dy,    e->esx,
                                   e->esy, e->edx, e->edy, e->door1, e->door2};
        for (int32_t k = 0; k < 10; k++)
        {
            WriteLE16(out + 2 * k, static_cast<uint16_t>(words[k]));
        }
        out[20] = static_cast<uint8_t>(e->state);
        out[21] = 0;
        WriteLE16(out + 22, static_cast<uint16_t>(e->doortoopen));
        WriteLE16(out + 24, static_cast<uint16_t>(e->doorclosing));
        WriteLE16(out + 26, static_cast<uint16_t>(e->ticcount));
        WriteLE16(out + 28, static_cast<uint16_t>(e->nextaction));
    }
}

void LoadElevatorBlock(const uint8_t *block, int32_t size)
{
    // The division drops an incomplete record at the end of the block.
    int32_t count = size / ELEVATORRECORDBYTES;
    if (size < 0 || count > MAXELEVATORS)
    {
        FatalError("Too many elevators in the saved game: %" PRId32 "\n", count);
    }
    ResetElevators();
    elevatorcount = count;
    for (int32_t i = 0; i < count; i++)
    {
        elevator_t *e = &elevators[i];
        const uint8_t *in = block + i * ELEVATORRECORDBYTES;
        int16_t *words[10] = {&e->sx,  &e->sy,  &e->dx,  &e->dy,    &e->esx,
                              &e->esy, &e->edx, &e->edy, &e->door1, &e->door2};
        for (int32_t k = 0; k < 10; k++)
        {
            *words[k] = ReadLES16(in + 2 * k);
        }
        e->state = static_cast<int8_t>(in[20]);
        // Read as signed words, so that a stored 0xFFFF becomes -1 again, meaning no door or no
        // request.
        e->doortoopen = ReadLES16(in + 22);
        e->doorclosing = ReadLES16(in + 24);
        e->ticcount = ReadLES16(in + 26);
        e->nextaction = ReadLES16(in + 28);
        // Car tiles index the map; a damaged record must not reach outside it.
        if (!IsInsideMap(e->sx, e->sy) || !IsInsideMap(e->dx, e->dy))
        {
            FatalError("Elevator %" PRId32 " of the saved game is damaged\n", i + 1);
        }
    }
}
