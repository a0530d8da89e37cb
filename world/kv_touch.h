#pragma once
// Touchplates, clocks and the links between triggers and what they move.
#include <cstdint>

#include "world/kv_mapfile.h"

struct actor_t;

// Touchplate numbers 0..63.
constexpr int32_t MAXTOUCHPLATES = 64;

extern uint8_t touchplatecount;
extern int32_t clockcount;
// Touchplate number + 1 of a tile, 0 none; [tilex][tiley].
extern uint8_t touchplateat[MAPSIZE][MAPSIZE];

void PlaceClocks();
void LinkDoors();
// Links an actor placed on a tile to the clock or touchplate its info word names.
void LinkActorToTrigger(actor_t *actor, int32_t tilex, int32_t tiley, void (*action)(actor_t *),
                        void (*alternate)(actor_t *));
constexpr int32_t MAXCLOCKS = 10;

// A clock fires its touchplate at its start and end time; a start time of 0 never fires.
struct triggerclock_t
{
    int32_t starttime;
    int32_t endtime;
    uint8_t tilex, tiley;
    int32_t touchplate;
};

// 1 while a touchplate is firing.
extern uint8_t touchtriggered[MAXTOUCHPLATES];
extern triggerclock_t clocks[MAXCLOCKS];

void RunTouchplates();

#include <cstdint>

struct static_t;

// An action runs on its object: a push-wall or door index, an actor or a static.
typedef void (*touchfunc_t)(intptr_t object);

// The action functions in saved-game order.
enum touchactionindex_t : int32_t
{
    TA_ACTIVATEPUSHWALL,
    TA_ACTIVATEMOVEWALL,
    TA_OPENDOORGROUP,
    TA_CLOSEDOORGROUP,
    TA_ACTIVATETRAP,
    TA_DEACTIVATETRAP,
    TA_SWITCHABLELIGHTON,
    TA_SWITCHABLELIGHTOFF,
    NUMTOUCHACTIONS
};
extern const touchfunc_t touchactiontable[NUMTOUCHACTIONS];
constexpr uint8_t TA_NONE = 255;

// In memory only: the TOUCH block writes its records field by field.
struct touchaction_t
{
    touchfunc_t action;
    touchfunc_t alternate;
    touchaction_t *next, *prev;
    intptr_t object;
    uint8_t delay;
    uint8_t ticcount;
    uint8_t fired;
    // Kept in the first action of a plate.
    uint8_t complete;
    uint8_t done;
    uint8_t clocklinked;
};

constexpr int32_t TOUCHACTIONBYTES = 16;
constexpr int32_t TOUCHBLOCKHEADER = 2 * MAXTOUCHPLATES;

extern touchaction_t *touchactionheads[MAXTOUCHPLATES];
extern touchaction_t *touchactiontails[MAXTOUCHPLATES];
extern uint8_t numactions[MAXTOUCHPLATES];
extern int32_t totalactions;

// Forgets the touchplates and clocks of the last level (their records go with the level zone).
void ResetTouchplates();
void Link_To_Touchplate(int32_t tx, int32_t ty, touchfunc_t action, touchfunc_t alternate,
                        intptr_t object, int32_t delay);
void ClockLink(touchfunc_t action, touchfunc_t alternate, intptr_t object, int32_t clocknumber);
void AppendTouchAction(touchaction_t *action, int32_t plate);
void RemoveTouchAction(touchaction_t *action, int32_t plate);
int32_t TouchActionIndex(touchfunc_t function);
static_t *GetStatForIndex(int32_t statindex);

// A new block (the caller frees it with SafeFree) of 128 + 16 bytes per action.
void SaveTouchplates(uint8_t **block, int32_t *size);
void LoadTouchplates(const uint8_t *block, int32_t size);
