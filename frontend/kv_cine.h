#pragma once
// Cinematic scripts: the reader that turns a script into timed events, and the player that
// brings each event on stage when it comes due.
#include <cstdint>

enum cinematictype_t
{
    CIN_BACKGROUND_NOSCROLL,
    CIN_BACKGROUND_SCROLL,
    CIN_BACKGROUND_MULTISCROLL,
    CIN_BACKGROUNDSPRITE,
    CIN_FOREGROUNDSPRITE,
    CIN_BACKDROP_SCROLL,
    CIN_BACKDROP_NOSCROLL,
    CIN_PALETTE,
    CIN_FLIC,
    CIN_FADEOUT,
    CIN_MOVIEEND,
    CIN_BLANKSCREEN,
    CIN_CLEARBUFFER,
    NUMCINEMATICTYPES
};

struct cinematicevent_t
{
    int32_t time; // cinematic tics from the start
    int32_t type;
    void *effect; // the effect record; null for the types without arguments
    cinematicevent_t *prev;
    cinematicevent_t *next;
};

constexpr int32_t MAXCINEMATICEVENTS = 100;
// Lump names in a script; a longer name is a script error.
constexpr int32_t CINEMATICNAMELENGTH = 8;
// A cinematic with no end mark and no key pressed stops here (ten minutes) all the same.
constexpr int32_t MAXCINEMATICTICS = 10 * 60 * 35;

extern cinematicevent_t *cinematicevents;
extern cinematicevent_t *lastcinematicevent;
extern int32_t numcinematicevents;

extern int32_t cinematictime;
extern uint8_t cinematicdone;
// Cinematic tics per displayed frame, measured by the first cinematic of the run; 0 until then.
extern int32_t cinematicstep;

// Plays one script to its end or until a press.
void PlayCinematic(const char *name, bool fromlump);

// Reads the script (the lump of that name, else the file name + ".ms") into the event list.
void ReadCinematicScript(const char *name, bool fromlump);
// The keyword(s) of the event at the tokenizer's position; fatal for an unknown one.
int32_t GetEventType();
void ParseCinematicEvent(cinematicevent_t *event);
void ParseBack(cinematicevent_t *event);
void ParseMultiBack(cinematicevent_t *event);
void ParseSprite(cinematicevent_t *event);
void ParsePalette(cinematicevent_t *event);
void ParseFlic(cinematicevent_t *event);
// Caches every lump the events will draw.
void PrecacheCinematicEvents();
// Brings on stage the events due at cinematictime.
void SpawnCinematicEvents();
// True while an actor plays or an event is still to come.
bool CinematicHasMore();
// Empties the event and actor lists, freeing their records.
void FreeCinematicEvents();
