/*
 * Turns a cinematic script into a linked list of timed events, then plays them against a tic
 * counter. The whole script is parsed and its lumps are precached before the first frame. In the
 * play loop, an event whose time equals cinematictime hands its effect record to a new actor and
 * is freed; the actors are then moved tic by tic and drawn once per frame. Events and actors must
 * be reset before parsing, and whatever either list still holds is freed when the loop ends.
 */
#include "frontend/kv_cine.h"

#include <cstring>

#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_draw.h"
#include "core/kv_in.h"
#include "core/kv_script.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_cinefx.h"
#include "view/kv_scale.h"

// Head and tail are both null when the list is empty. Events stand in script order, which
// SpawnCinematicEvents relies on to stop early.
cinematicevent_t *cinematicevents = nullptr;
cinematicevent_t *lastcinematicevent = nullptr;
// Counts the events read from the script. Spawning one does not lower it, so the limit applies to
// the whole script and not to the events still waiting.
int32_t numcinematicevents = 0;

int32_t cinematictime = 0;
uint8_t cinematicdone = 0;
int32_t cinematicstep = 0;

namespace
{
constexpr int32_t PROFILEDRAWS = 4;

struct eventword_t
{
    const char *word;
    int32_t type;
};

// Only keywords that are complete in one word belong here. BACKGROUND and BACKDROP need a second
// word and are handled in GetEventType.
constexpr eventword_t eventwords[] = {
    {"BACKGROUNDSPRITE", CIN_BACKGROUNDSPRITE},
    {"FOREGROUNDSPRITE", CIN_FOREGROUNDSPRITE},
    {"PALETTE", CIN_PALETTE},
    {"FLIC", CIN_FLIC},
    {"FADEOUT", CIN_FADEOUT},
    {"MOVIEEND", CIN_MOVIEEND},
    {"BLANKSCREEN", CIN_BLANKSCREEN},
    {"CLEARBUFFER", CIN_CLEARBUFFER},
};

bool Is(const char *word)
{
    return UL_CompareNoCase(scripttoken, word) == 0;
}

// The next argument of the event, on the event's line.
int32_t ReadArgument()
{
    ScriptNextToken(false);
    return ReadNumber(scripttoken);
}

// The array holds eight characters and a terminator; a failed copy stops the program, so callers
// get a whole name or none.
void ReadName(char (&name)[CINEMATICNAMELENGTH + 1])
{
    ScriptNextToken(false);
    if (!UL_CopyString(name, scripttoken))
    {
        FatalError("Name %s is longer than 8 characters on line %i\nin file %s\n", scripttoken,
                   static_cast<int>(scriptlinenum), scriptfilename);
    }
}

const uint8_t *CacheScriptLump(const char *name, int32_t *length)
{
    int32_t lump = W_GetNumForName(name);
    *length = W_LumpLength(lump);
    return static_cast<const uint8_t *>(W_CacheLumpNum(lump, PU_CACHE, NoOpEndianConverter, 1));
}

void AppendEvent(cinematicevent_t *event)
{
    event->prev = lastcinematicevent;
    event->next = nullptr;
    if (lastcinematicevent != nullptr)
    {
        lastcinematicevent->next = event;
    }
    else
    {
        cinematicevents = event;
    }
    lastcinematicevent = event;
}

// Only unlinks: the event keeps its type and effect, so the caller can still read them before
// freeing it.
void RemoveEvent(cinematicevent_t *event)
{
    if (event->prev != nullptr)
    {
        event->prev->next = event->next;
    }
    else
    {
        cinematicevents = event->next;
    }
    if (event->next != nullptr)
    {
        event->next->prev = event->prev;
    }
    else
    {
        lastcinematicevent = event->prev;
    }
}

// The zeroed record leaves effect null, which is how types without arguments reach the actor code
// and FreeCinematicEffect.
cinematicevent_t *NewEvent(int32_t time, int32_t type)
{
    if (numcinematicevents >= MAXCINEMATICEVENTS)
    {
        FatalError("Too many Cinematic events\n");
    }
    numcinematicevents++;
    cinematicevent_t *event = static_cast<cinematicevent_t *>(SafeMalloc(sizeof(*event)));
    memset(event, 0, sizeof(*event));
    event->time = time;
    event->type = type;
    return event;
}

// Drops the pointers without freeing anything, so the list must already be empty, as
// FreeCinematicEvents leaves it.
void StartCinematicEvents()
{
    cinematicevents = nullptr;
    lastcinematicevent = nullptr;
    numcinematicevents = 0;
}
} // namespace

int32_t GetEventType()
{
    ScriptNextToken(false);
    if (Is("BACKGROUND"))
    {
        ScriptNextToken(false);
        if (Is("NOSCROLL"))
        {
            return CIN_BACKGROUND_NOSCROLL;
        }
        if (Is("SCROLL"))
        {
            return CIN_BACKGROUND_SCROLL;
        }
        if (Is("MULTISCROLL"))
        {
            return CIN_BACKGROUND_MULTISCROLL;
        }
        FatalError("Illegal Background Scrolling token\n");
    }
    if (Is("BACKDROP"))
    {
        ScriptNextToken(false);
        if (Is("SCROLL"))
        {
            return CIN_BACKDROP_SCROLL;
        }
        if (Is("NOSCROLL"))
        {
            return CIN_BACKDROP_NOSCROLL;
        }
        FatalError("Illegal Backdrop Scrolling token\n");
    }
    for (const eventword_t &word : eventwords)
    {
        if (Is(word.word))
        {
            return word.type;
        }
    }
    // There is no return after this call, so FatalError must not come back; the same holds for the
    // illegal scrolling words above.
    FatalError("GetEventType: Illegal Token %s\n", scripttoken);
}

// Expects name, duration and y offset, then start and end x for the scrolling kinds only. The
// others keep 0 for both, which gives a step of 0.
void ParseBack(cinematicevent_t *event)
{
    char name[CINEMATICNAMELENGTH + 1];
    ReadName(name);
    int32_t duration = ReadArgument();
    int32_t yoffset = ReadArgument();
    int32_t startx = 0;
    int32_t endx = 0;
    if (event->type == CIN_BACKGROUND_SCROLL || event->type == CIN_BACKDROP_SCROLL)
    {
        startx = ReadArgument();
        endx = ReadArgument();
    }
    int32_t width;
    if (event->type == CIN_BACKDROP_SCROLL || event->type == CIN_BACKDROP_NOSCROLL)
    {
        // A backdrop is a shape with transparent gaps, a background a plain linear picture, so the
        // width comes from a different header in each case.
        width = CacheScriptShape(W_GetNumForName(name), PU_CACHE)->width;
    }
    else
    {
        int32_t lump = W_GetNumForName(name);
        int32_t length = W_LumpLength(lump);
        const uint8_t *picture = static_cast<const uint8_t *>(
            W_CacheLumpNum(lump, PU_CACHE, LinearPicEndianConverter, 1));
        // The length is tested before the width is read, so a lump shorter than its header is
        // never read past its end.
        if (length < LINEARPIC_HEADER)
        {
            FatalError("Cinematic picture %s is not a whole linear picture\n", name);
        }
        width = ReadLES16(picture);
    }
    event->effect = SpawnCinematicBack(name, duration, width, startx, endx, yoffset);
}

// No width is read here: SpawnCinematicMultiBack adds it up from the two pictures. Start and end x
// are required, as this kind always takes both.
void ParseMultiBack(cinematicevent_t *event)
{
    char name1[CINEMATICNAMELENGTH + 1];
    char name2[CINEMATICNAMELENGTH + 1];
    ReadName(name1);
    ReadName(name2);
    int32_t duration = ReadArgument();
    int32_t yoffset = ReadArgument();
    int32_t startx = ReadArgument();
    int32_t endx = ReadArgument();
    event->effect = SpawnCinematicMultiBack(name1, name2, duration, startx, endx, yoffset);
}

void ParseSprite(cinematicevent_t *event)
{
    char name[CINEMATICNAMELENGTH + 1];
    ReadName(name);
    // Each argument gets its own statement because C++ does not fix the order in which call
    // arguments are evaluated; reading them inside the call could mix up the tokens.
    int32_t duration = ReadArgument();
    int32_t numframes = ReadArgument();
    int32_t framedelay = ReadArgument();
    int32_t x = ReadArgument();
    int32_t y = ReadArgument();
    int32_t scale = ReadArgument();
    int32_t endx = ReadArgument();
    int32_t endy = ReadArgument();
    int32_t endscale = ReadArgument();
    event->effect = SpawnCinematicSprite(name, duration, numframes, framedelay, x, y, scale, endx,
                                         endy, endscale);
}

void ParsePalette(cinematicevent_t *event)
{
    char name[CINEMATICNAMELENGTH + 1];
    ReadName(name);
    event->effect = SpawnCinematicPalette(name);
}

// Both words after the name are required, first LOOP or NOLOOP, then FILE or LUMP; anything else
// is fatal.
void ParseFlic(cinematicevent_t *event)
{
    char name[CINEMATICNAMELENGTH + 1];
    ReadName(name);
    ScriptNextToken(false);
    bool loop = false;
    if (Is("LOOP"))
    {
        loop = true;
    }
    else if (!Is("NOLOOP"))
    {
        FatalError("ParseFlic: Illegal or missing flic loop token %s\n", scripttoken);
    }
    ScriptNextToken(false);
    bool fromfile = false;
    if (Is("FILE"))
    {
        fromfile = true;
    }
    else if (!Is("LUMP"))
    {
        FatalError("ParseFlic: Illegal or missing flic use token %s\n", scripttoken);
    }
    event->effect = SpawnCinematicFlic(name, loop, fromfile);
}

void ParseCinematicEvent(cinematicevent_t *event)
{
    switch (event->type)
    {
    case CIN_BACKGROUND_NOSCROLL:
    case CIN_BACKGROUND_SCROLL:
    case CIN_BACKDROP_SCROLL:
    case CIN_BACKDROP_NOSCROLL:
        ParseBack(event);
        break;
    case CIN_BACKGROUND_MULTISCROLL:
        ParseMultiBack(event);
        break;
    case CIN_BACKGROUNDSPRITE:
    case CIN_FOREGROUNDSPRITE:
        ParseSprite(event);
        break;
    case CIN_PALETTE:
        ParsePalette(event);
        break;
    case CIN_FLIC:
        ParseFlic(event);
        break;
    default:
        break;
    }
}

void ReadCinematicScript(const char *name, bool fromlump)
{
    char *text;
    int32_t length;
    if (fromlump)
    {
        const uint8_t *lump = CacheScriptLump(name, &length);
        // A copy: the pictures cached while the script is read may purge its lump.
        text = static_cast<char *>(SafeMalloc(length > 0 ? length : 1));
        memcpy(text, lump, length);
        ScriptSetBuffer(text, length, name);
    }
    else
    {
        char path[KV_MAXPATH];
        UL_FormatString(path, sizeof(path), "%s.ms", name);
        ScriptLoadFile(path);
        // Keeping the loaded buffer in text lets both branches share the one SafeFree at the end.
        text = scripttext;
    }
    // With time tokens 0, 35 and 35 the events fall on tics 0, 35 and 70.
    uint32_t time = 0;
    for (;;)
    {
        // An event may start on a later line, hence true here; its keywords and arguments are read
        // with false and must share that line.
        ScriptNextToken(true);
        if (scriptdone)
        {
            break;
        }
        // Time tokens are relative; their sum wraps in 32 bits as the design's did.
        time += static_cast<uint32_t>(ReadNumber(scripttoken));
        int32_t type = GetEventType();
        cinematicevent_t *event = NewEvent(static_cast<int32_t>(time), type);
        AppendEvent(event);
        ParseCinematicEvent(event);
    }
    SafeFree(text);
    // The tokenizer's pointers led into the text just freed, so they are cleared with it.
    scripttext = scriptpos = scriptlimit = nullptr;
}

void PrecacheCinematicEvents()
{
    for (cinematicevent_t *event = cinematicevents; event != nullptr; event = event->next)
    {
        PrecacheCinematicEffect(event->type, event->effect);
    }
}

// Must run for every single value of cinematictime, since an event is spawned only on an exact
// match. The first event later than now ends the walk; events sharing a tic are spawned together
// in script order. One whose time has already passed is stepped over and stays listed until
// FreeCinematicEvents.
void SpawnCinematicEvents()
{
    cinematicevent_t *next;
    for (cinematicevent_t *event = cinematicevents; event != nullptr; event = next)
    {
        next = event->next;
        if (event->time > cinematictime)
        {
            return;
        }
        if (event->time == cinematictime)
        {
            SpawnCinematicActor(event->type, event->effect);
            // The actor now owns the effect record, so only the event itself is freed.
            RemoveEvent(event);
            SafeFree(event);
        }
    }
}

bool CinematicHasMore()
{
    if (cinematicactors != nullptr)
    {
        return true;
    }
    for (const cinematicevent_t *event = cinematicevents; event != nullptr; event = event->next)
    {
        // The clock has already moved on to the next tic, so an equal time is still to come.
        // Passed events do not count, or they would keep the show running.
        if (event->time >= cinematictime)
        {
            return true;
        }
    }
    return false;
}

void FreeCinematicEvents()
{
    while (cinematicevents != nullptr)
    {
        cinematicevent_t *event = cinematicevents;
        RemoveEvent(event);
        FreeCinematicEffect(event->type, event->effect);
        SafeFree(event);
    }
    numcinematicevents = 0;
    // Effects handed over to actors are no longer reachable from the events and are freed here.
    EndCinematicActors();
}

void PlayCinematic(const char *name, bool fromlump)
{
    VL_SetScreenMode(SCREEN_LAYOUT);
    StartCinematicEvents();
    StartCinematicActors();
    cinematicdone = 0;
    cinematictime = 0;
    WaitForNextClockTic();
    IN_ArmButtonWait();
    if (cinematicstep == 0)
    {
        int32_t start = ReadGameClock();
        for (int32_t i = 0; i < PROFILEDRAWS; i++)
        {
            ProfileDrawScreen();
        }
        int32_t elapsed = ReadGameClock() - start;
        // Four draws taking 13 tics give 13 / 4 = 3 tics per frame. Fewer than four tics would
        // give 0, which would leave cinematictime standing still, so 1 is the least.
        cinematicstep = elapsed < PROFILEDRAWS ? 1 : elapsed / PROFILEDRAWS;
    }
    // Has to come before any fade, which starts from the stored palette.
    StartCinematicPalette();
    ReadCinematicScript(name, fromlump);
    PrecacheCinematicEvents();

    WaitForNextClockTic();
    int32_t lastclock = ReadGameClock();
    while (!cinematicdone)
    {
        // Assigned before the updates, so an end mark met in this frame is not overwritten. A
        // press still lets the current frame finish.
        cinematicdone = IN_AnyNewPress() ? 1 : 0;
        // Several tics are played for one drawing: with a step of 3, events and actors advance
        // three times before the screen is drawn once.
        for (int32_t i = 0; i < cinematicstep; i++)
        {
            SpawnCinematicEvents();
            UpdateCinematicActors();
            cinematictime++;
        }
        DrawCinematicActors();
        // Without an end mark the show ends when nothing is left to show, and a script that
        // never ends is cut off: no one may be there to press a key.
        if (!CinematicHasMore() || cinematictime >= MAXCINEMATICTICS)
        {
            cinematicdone = 1;
        }
        // A frame lasts at least until the clock changes. The clock is then read afresh, so tics
        // lost in a slow frame or a fade are not made up.
        while (ReadGameClock() == lastclock)
        {
            IdleBetweenPolls();
        }
        lastclock = ReadGameClock();
    }
    FreeCinematicEvents();
}
