/*
 * Holds the shared game state and option globals with their starting values, and converts a
 * game-state record to a fixed 272-byte image and back. Both directions go field by field through
 * the little-endian helpers at literal offsets, so the stored bytes do not depend on the host's
 * byte order. The writer and the reader must use the same offsets, so a field that is moved or
 * added has to change in both, along with the layout checks in the header.
 */
#include "core/kv_gamestate.h"

#include <cstring>

#include "core/kv_bytes.h"

gamestate_t gamestate;
int32_t RunState = RUN_TITLES;
uint8_t newgamestarted = 0;

int32_t commandargcount = 0;
char **commandargs = nullptr;

int32_t nowaitoption, nosoundoption;
uint8_t quickstartoption, transportoption, glumfinnmode, screenshotsoption, monooption;
uint8_t mapstatsoption, tilestatsoption, pauseoption, soundsetupmode, is8250option;
uint8_t vrmode, timelimitmode, noechooption, demoexitoption, quietstartup;
uint8_t networkgame, networkmode, tedlevelmode;
int32_t consoleplayer = 0, numplayers = 1, timelimit = -1;
int32_t warplevel, maxtimelimit, transportvalues[3];

char datadirectory[DATADIRECTORYSIZE] = "./";
char startdirectory[STARTDIRECTORYSIZE];

// The array's size comes from NUMOPTIONWORDS, so a new word needs that constant raised too; an
// initialiser too many does not compile.
const char *const optionwords[NUMOPTIONWORDS + 1] = {
    "TEDLEVEL",     "NOWAIT",     "NOSOUND",  "NOW",       "TRANSPORT", "GLUMFINN",
    "SCREENSHOTS",  "MONO",       "MAPSTATS", "TILESTATS", "VER",       "net",
    "PAUSE",        "SOUNDSETUP", "WARP",     "IS8250",    "ENABLEVR",  "TIMELIMIT",
    "MAXTIMELIMIT", "NOECHO",     "DEMOEXIT", "QUIET",     nullptr,
};

namespace
{
void Put32(uint8_t *out, int32_t offset, int32_t value)
{
    WriteLE32(out + offset, static_cast<uint32_t>(value));
}

int32_t Get32(const uint8_t *in, int32_t offset)
{
    return ReadLES32(in + offset);
}
} // namespace

void WriteGameStateRecord(const gamestate_t *state, uint8_t *out)
{
    // Clearing first gives bytes 119 and 207, which no field covers, a fixed value of zero.
    memset(out, 0, GAMESTATE_BYTES);
    Put32(out, 0, state->version);
    Put32(out, 4, state->edition);
    Put32(out, 8, state->leveltime);
    Put32(out, 12, state->framecount);
    for (int32_t i = 0; i < 16; i++)
    {
        // Slot 3, for example, lands at 16 + 12 = 28, and the sixteenth slot ends at 80, where
        // bonusitems begins.
        Put32(out, 16 + 4 * i, state->levelstats[i]);
    }
    Put32(out, 80, state->bonusitems);
    Put32(out, 84, state->difficulty);
    Put32(out, 88, state->violence);
    Put32(out, 92, state->level);
    Put32(out, 96, state->score);
    Put32(out, 100, state->episode);
    Put32(out, 104, state->battlemode);
    Put32(out, 108, state->unused108);
    Put32(out, 112, state->randomindex);
    out[116] = state->teamplay;
    out[117] = state->pistolsunfired;
    out[118] = state->groundzerohit;
    Put32(out, 120, state->autorun);
    for (int32_t i = 0; i < 17; i++)
    {
        // Seventeen words from 124 end at 124 + 68 = 192, the offset of collectormode.
        Put32(out, 124 + 4 * i, state->battleoptions[i]);
    }
    out[192] = state->collectormode;
    out[193] = state->eludermode;
    out[194] = state->deludermode;
    out[195] = state->showpoints;
    memcpy(out + 196, state->armed, sizeof(state->armed));
    for (int32_t i = 0; i < 16; i++)
    {
        // The last entry goes to 208 + 60 = 268 and fills the record's final four bytes.
        Put32(out, 208 + 4 * i, state->poweruptimes[i]);
    }
}

void ReadGameStateRecord(const uint8_t *in, gamestate_t *state)
{
    // The padding members are not read from the record, so this is what sets them to zero.
    memset(state, 0, sizeof(*state));
    state->version = Get32(in, 0);
    state->edition = Get32(in, 4);
    state->leveltime = Get32(in, 8);
    state->framecount = Get32(in, 12);
    for (int32_t i = 0; i < 16; i++)
    {
        state->levelstats[i] = Get32(in, 16 + 4 * i);
    }
    state->bonusitems = Get32(in, 80);
    state->difficulty = Get32(in, 84);
    state->violence = Get32(in, 88);
    state->level = Get32(in, 92);
    state->score = Get32(in, 96);
    state->episode = Get32(in, 100);
    state->battlemode = Get32(in, 104);
    state->unused108 = Get32(in, 108);
    state->randomindex = Get32(in, 112);
    state->teamplay = in[116];
    state->pistolsunfired = in[117];
    state->groundzerohit = in[118];
    state->autorun = Get32(in, 120);
    for (int32_t i = 0; i < 17; i++)
    {
        state->battleoptions[i] = Get32(in, 124 + 4 * i);
    }
    state->collectormode = in[192];
    state->eludermode = in[193];
    state->deludermode = in[194];
    state->showpoints = in[195];
    memcpy(state->armed, in + 196, sizeof(state->armed));
    for (int32_t i = 0; i < 16; i++)
    {
        state->poweruptimes[i] = Get32(in, 208 + 4 * i);
    }
}
