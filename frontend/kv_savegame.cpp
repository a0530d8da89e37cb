#include "frontend/kv_savegame.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_actsave.h"
#include "actors/kv_damage.h"
#include "actors/kv_enemy.h"
#include "actors/kv_states.h"
#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_crc.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_rand.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_zone.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_menu.h"
#include "frontend/kv_savecheck.h"
#include "play/kv_battle.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_playsave.h"
#include "play/kv_sound.h"
#include "view/kv_frame.h"
#include "view/kv_hud.h"
#include "view/kv_hudstat.h"
#include "view/kv_shade.h"
#include "view/kv_sprite.h"
#include "view/kv_viewtab.h"
#include "world/kv_area.h"
#include "world/kv_cache.h"
#include "world/kv_census.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_light.h"
#include "world/kv_mapfile.h"
#include "world/kv_mwall.h"
#include "world/kv_pushwall.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

int32_t loadblinktime = 0;
uint8_t loadblinkstate = 0;
char savedgameproblem[96] = "";
const char *savedgamefixable = nullptr;
int32_t (*savedgameconfirm)(const char *text, int32_t kind) = CP_ConfirmDialog;

namespace
{
constexpr int32_t MAGICBYTES = 4;
constexpr int32_t MISCWORDS = 9;
constexpr int32_t TRAILERBYTES = 4;
// Far above any level's blocks; a longer file is not a saved game.
constexpr int32_t MAXSAVEDGAMEBYTES = 64 * 1024 * 1024;

// The owners' blocks in file order, with the shape each must have: a fixed part, then whole
// records, at most `maxrecords` of them.
struct blockowner_t
{
    const char *tag;
    void (*save)(uint8_t **block, int32_t *size);
    void (*load)(const uint8_t *block, int32_t size);
    int32_t fixedbytes;
    int32_t recordbytes;
    int32_t maxrecords;
};

constexpr int32_t MANYRECORDS = MAXSAVEDGAMEBYTES;

const blockowner_t blockowners[NUMOWNERS] = {
    {"DOOR", SaveDoorBlock, LoadDoorBlock, 0, DOORRECORDBYTES, MAXDOORS},
    {"ELEVATORS", SaveElevatorBlock, LoadElevatorBlock, 0, ELEVATORRECORDBYTES, MAXELEVATORS},
    {"PWALL", SavePushWallBlock, LoadPushWallBlock, 0, PWALLRECORDBYTES, MAXPUSHWALLS},
    {"MWALL", SaveMaskedWallBlock, LoadMaskedWallBlock, 0, 2, MAXMASKEDWALLS},
    {"SWITCH", SaveSwitches, RestoreSwitches, 0, SWITCHRECORDBYTES, MAXSWITCHES},
    {"STATIC", SaveStaticsRecords, LoadStatics, 0, STATICRECORDBYTES, MANYRECORDS},
    {"ACTOR", SaveActorBlock, LoadActorBlock, ACTORBLOCKHEADER, ACTORRECORDBYTES, MANYRECORDS},
    {"TOUCH", SaveTouchplates, LoadTouchplates, TOUCHBLOCKHEADER, TOUCHACTIONBYTES, MANYRECORDS},
};

// A saved game taken apart, every piece checked to lie inside the file; the pointers are into
// the file's bytes.
struct savedgame_t
{
    savegameheader_t header;
    const uint8_t *storedheader;
    sizedblock_t owners[NUMOWNERS];
    const uint8_t *gamestate;
    const uint8_t *players;
    int32_t playercount;
    const uint8_t *mapseen;
    sizedblock_t song;
    const uint8_t *misc;
};

bool IsPowerupBarShrink(int32_t rows)
{
    return rows >= 0 && rows <= POWERBARROWS;
}

// What a refused file is refused for: kept for the menus and printed.
bool Refuse(int32_t slot, const char *why)
{
    UL_CopyString(savedgameproblem, why);
    printf("Saved game %" PRId32 " not loaded: %s.\n", slot, why);
    return false;
}

// Refusals of a sound file that loads once the player gives it what it needs: each with what
// the menu tells him.
struct fixablerefusal_t
{
    const char *why;
    const char *dialog;
};
constexpr fixablerefusal_t NOLEVELFILE = {"its level file or its level is missing",
                                          "Its level file\nis missing.\nThe saved game\nis kept."};
constexpr fixablerefusal_t LEVELCHANGED = {
    "its level has changed since the game was saved",
    "Its level has\nchanged since.\nThe saved game\nis kept."};
constexpr fixablerefusal_t OTHERPLAYERS = {"the game was saved with another number of players",
                                           "Another number\nof players.\nThe saved game\nis kept."};
constexpr fixablerefusal_t OTHERSEAT = {"it was saved by another player",
                                        "Saved by another\nplayer.\nThe saved game\nis kept."};

void CheckSlot(int32_t slot, bool saving)
{
    if (slot >= 0 && slot < NUMSAVESLOTS)
    {
        return;
    }
    if (saving)
    {
        FatalError("Illegal Saved game value=%" PRId32 "\n", slot);
    }
    FatalError("Illegal Load game value=%" PRId32 "\n", slot);
}

// The file is built in memory and written in one piece.

void AppendBytes(std::vector<uint8_t> *image, const void *data, int32_t n)
{
    const uint8_t *p = static_cast<const uint8_t *>(data);
    image->insert(image->end(), p, p + n);
}

void Append32(std::vector<uint8_t> *image, int32_t value)
{
    uint8_t bytes[4];
    WriteLE32(bytes, static_cast<uint32_t>(value));
    AppendBytes(image, bytes, 4);
}

void WriteBlockTag(std::vector<uint8_t> *image, const char *tag, int32_t length)
{
    AppendBytes(image, tag, length);
}

void WriteSizedBlock(std::vector<uint8_t> *image, const uint8_t *block, int32_t size)
{
    Append32(image, size);
    if (size > 0)
    {
        AppendBytes(image, block, size);
    }
}

void PutSavedHeader(const savegameheader_t *header, uint8_t *out)
{
    memset(out, 0, SAVEHEADERBYTES);
    memcpy(out, header->description, strnlen(header->description, SAVEDESCRIPTIONBYTES - 1));
    out[30] = header->episode;
    out[31] = header->level;
    out[32] = header->version;
    memcpy(out + 33, header->thumbnail, THUMBNAILBYTES);
    WriteLE16(out + 16034, header->mapchecksum);
    const filechoice_t &choice = header->levelfile;
    memcpy(out + 16036, choice.directory, sizeof(choice.directory));
    out[16077] = choice.usefile;
    memcpy(out + 16078, choice.filename, sizeof(choice.filename));
}

// Reading goes through a cursor that never passes the end of the file.

struct savecursor_t
{
    const uint8_t *data;
    int32_t size;
    int32_t at;
};

bool TakeBytes(savecursor_t *cursor, int32_t n, const uint8_t **bytes)
{
    if (n < 0 || n > cursor->size - cursor->at)
    {
        return false;
    }
    *bytes = cursor->data + cursor->at;
    cursor->at += n;
    return true;
}

bool ExpectBlockTag(savecursor_t *cursor, const char *tag, int32_t length)
{
    const uint8_t *bytes = nullptr;
    return TakeBytes(cursor, length, &bytes) && memcmp(bytes, tag, length) == 0;
}

bool ReadSizedBlock(sizedblock_t *block, savecursor_t *cursor)
{
    const uint8_t *sizebytes = nullptr;
    if (!TakeBytes(cursor, 4, &sizebytes))
    {
        return false;
    }
    block->size = ReadLES32(sizebytes);
    return TakeBytes(cursor, block->size, &block->data);
}

void ParseSavedHeader(const uint8_t *in, savegameheader_t *header)
{
    memset(header, 0, sizeof(*header));
    memcpy(header->description, in, SAVEDESCRIPTIONBYTES - 1);
    header->episode = in[30];
    header->level = in[31];
    header->version = in[32];
    memcpy(header->thumbnail, in + 33, THUMBNAILBYTES);
    header->mapchecksum = ReadLE16(in + 16034);
    filechoice_t &choice = header->levelfile;
    memcpy(choice.directory, in + 16036, sizeof(choice.directory) - 1);
    choice.usefile = in[16077];
    memcpy(choice.filename, in + 16078, sizeof(choice.filename) - 1);
}

// The file of a slot, or -1 with nothing allocated.
int32_t LoadSavedFile(int32_t slot, uint8_t **data)
{
    char path[KV_MAXPATH];
    SavedGameName(slot, path, sizeof(path));
    void *bytes = nullptr;
    int32_t size = TryLoadWholeFile(path, &bytes, MAXSAVEDGAMEBYTES);
    *data = static_cast<uint8_t *>(bytes);
    return size;
}

bool ReadMagicAndHeader(savecursor_t *cursor, savegameheader_t *header, const uint8_t **stored)
{
    if (!ExpectBlockTag(cursor, "KORV", MAGICBYTES) || !TakeBytes(cursor, SAVEHEADERBYTES, stored))
    {
        return false;
    }
    ParseSavedHeader(*stored, header);
    return true;
}

// The whole container: every tag in its place, every size inside the file, each owner's block
// of the shape it must have, and nothing after the trailer.
const char *ParseSavedGame(const uint8_t *data, int32_t size, savedgame_t *game)
{
    savecursor_t cursor = {data, size - TRAILERBYTES, 0};
    if (!ReadMagicAndHeader(&cursor, &game->header, &game->storedheader))
    {
        return "it is no saved game";
    }
    for (int32_t i = 0; i < NUMOWNERS; i++)
    {
        const blockowner_t &owner = blockowners[i];
        sizedblock_t &block = game->owners[i];
        if (!ExpectBlockTag(&cursor, owner.tag, static_cast<int32_t>(strlen(owner.tag))) ||
            !ReadSizedBlock(&block, &cursor))
        {
            return "a block is missing or cut short";
        }
        int32_t records = block.size - owner.fixedbytes;
        if (records < 0 || records % owner.recordbytes != 0 ||
            records / owner.recordbytes > owner.maxrecords)
        {
            return "a block has a size its owner cannot read";
        }
    }
    const sizedblock_t &actors = game->owners[OWNER_ACTOR];
    game->playercount = ReadLES32(actors.data + ACTORVARSBYTES);
    if (game->playercount < 1 || game->playercount > MAXPLAYERS)
    {
        return "the number of players is damaged";
    }
    if (!ExpectBlockTag(&cursor, "GAMESTATE", 9) ||
        !TakeBytes(&cursor, GAMESTATE_BYTES, &game->gamestate) ||
        !ExpectBlockTag(&cursor, "PLAYERSTATES", 12) ||
        !TakeBytes(&cursor, PLAYERSTATEBYTES * game->playercount, &game->players) ||
        !ExpectBlockTag(&cursor, "MAPSEEN", 7) ||
        !TakeBytes(&cursor, MAPSIZE * MAPSIZE, &game->mapseen) ||
        !ExpectBlockTag(&cursor, "SONG", 4) || !ReadSizedBlock(&game->song, &cursor) ||
        !ExpectBlockTag(&cursor, "MISC", 4) || !TakeBytes(&cursor, 4 * MISCWORDS, &game->misc))
    {
        return "a block is missing or cut short";
    }
    if (game->song.size != SD_SONGBLOCKSIZE)
    {
        return "the song block is damaged";
    }
    if (cursor.at != cursor.size)
    {
        return "bytes follow the last block";
    }
    return nullptr;
}

// The level file is only read, and only by a plain name joined to its directory, which may be
// any the launcher can name (korv.kor is gone by the time a save is loaded again).
bool IsSafeLevelFile(const uint8_t *stored)
{
    const char *directory = reinterpret_cast<const char *>(stored);
    uint8_t usefile = stored[41];
    const char *name = reinterpret_cast<const char *>(stored + 42);
    if (usefile == 0)
    {
        return true;
    }
    size_t dirlength = strnlen(directory, sizeof(filechoice_t::directory));
    size_t namelength = strnlen(name, sizeof(filechoice_t::filename));
    return usefile == 1 && dirlength < sizeof(filechoice_t::directory) && namelength > 0 &&
           namelength < sizeof(filechoice_t::filename) && strstr(name, "..") == nullptr &&
           strchr(name, '/') == nullptr && strchr(name, '\\') == nullptr;
}

// The lightning draws game random numbers every world tic, so its counters travel with the
// game, in the padding of the actor block's record of level variables.
constexpr int32_t LIGHTNINGWAITAT = 94;
constexpr int32_t THUNDERAT = 454;
constexpr int32_t LIGHTNINGFLASHAT = 466;

void PutLightning(uint8_t *actorvarsout)
{
    WriteLE16(actorvarsout + LIGHTNINGWAITAT, static_cast<uint16_t>(lightningwait));
    actorvarsout[THUNDERAT] = static_cast<uint8_t>(thunderdistance);
    actorvarsout[THUNDERAT + 1] = static_cast<uint8_t>(thunderdelay);
    actorvarsout[LIGHTNINGFLASHAT] = static_cast<uint8_t>(lightningflash);
    actorvarsout[LIGHTNINGFLASHAT + 1] = static_cast<uint8_t>(lightningfade);
}

// The bounds a flash keeps: a wait of twice a random byte, a flash of 2..10 falling by half of
// it, a delay of half the distance.
bool IsLightningInRange(const uint8_t *actorvarsin)
{
    return ReadLE16(actorvarsin + LIGHTNINGWAITAT) <= 510 && actorvarsin[THUNDERAT + 1] <= 127 &&
           actorvarsin[LIGHTNINGFLASHAT] <= 10 && actorvarsin[LIGHTNINGFLASHAT + 1] <= 5;
}

void TakeLightning(const uint8_t *actorvarsin)
{
    lightningwait = ReadLE16(actorvarsin + LIGHTNINGWAITAT);
    thunderdistance = actorvarsin[THUNDERAT];
    thunderdelay = actorvarsin[THUNDERAT + 1];
    lightningflash = actorvarsin[LIGHTNINGFLASHAT];
    lightningfade = actorvarsin[LIGHTNINGFLASHAT + 1];
}

// The clock and the screen's counters as the frame loop keeps them.
const char *CheckMiscWords(const uint8_t *misc)
{
    const int32_t clock = ReadLES32(misc);
    const int32_t shake = ReadLES32(misc + 4);
    const int32_t damage = ReadLES32(misc + 8);
    // Tic counts are added to the clock everywhere; half the range leaves room for them.
    if (clock < 0 || clock > INT32_MAX / 2 || shake < 0 || shake > SHAKE_NONE || damage < 0 ||
        damage > 100)
    {
        return "its clock or screen counters are damaged";
    }
    // The bars' rows index the bar picture; each bar's time less its step is taken.
    for (int32_t bar = 0; bar < 2; bar++)
    {
        const int64_t bartime = ReadLES32(misc + 16 + 4 * bar);
        if (!IsPowerupBarShrink(ReadLES32(misc + 24 + 4 * bar)) || bartime < -1)
        {
            return "its power-up bars are damaged";
        }
    }
    const int64_t step = ReadLES32(misc + 32);
    if (step < -1 || step > (INT32_MAX >> 4) || ReadLES32(misc + 16) - step > INT32_MAX)
    {
        return "its power-up bars are damaged";
    }
    return nullptr;
}

// Everything that can be known before the running game is touched; the records and the level
// file are taken into the temporaries given.
const char *CheckSavedGame(const savedgame_t &game, gamestate_t *state, playerstate_t *players,
                           filechoice_t *levelfile, const fixablerefusal_t **fixable)
{
    *fixable = nullptr;
    auto refuse = [fixable](const fixablerefusal_t &refusal)
    {
        *fixable = &refusal;
        return refusal.why;
    };
    const savegameheader_t &header = game.header;
    if (header.version != SAVEGAMEVERSION)
    {
        return "it was saved by another version";
    }
    if (!IsSafeLevelFile(game.storedheader + 16036))
    {
        return "its level file has no plain name";
    }
    memset(levelfile, 0, sizeof(*levelfile));
    if (header.levelfile.usefile == 1)
    {
        *levelfile = header.levelfile;
    }
    uint16_t checksum = 0;
    if (!FindMapChecksum(levelfile->usefile == 1 ? levelfile : nullptr, header.level, &checksum))
    {
        return refuse(NOLEVELFILE);
    }
    if (checksum != header.mapchecksum)
    {
        return refuse(LEVELCHANGED);
    }
    // Large: kept off the stack.
    static levelcensus_t census;
    if (!TakeLevelCensus(levelfile->usefile == 1 ? levelfile : nullptr, header.level, &census))
    {
        return refuse(NOLEVELFILE);
    }
    ReadGameStateRecord(game.gamestate, state);
    // The episode is drawn as its last digit on the pause picture.
    if (state->level != header.level || state->difficulty < 0 ||
        state->difficulty >= NUMDIFFICULTIES || state->violence < 0 || state->violence > 3 ||
        state->battlemode < 0 || state->battlemode >= NUMBATTLEMODES || state->episode < 0)
    {
        return "its game record is damaged";
    }
    // Counted a tic or a frame at a time, as the clock is.
    if (state->leveltime < 0 || state->leveltime > INT32_MAX / 2 || state->framecount < 0 ||
        state->framecount > INT32_MAX / 2)
    {
        return "its game record's level time is damaged";
    }
    // The score is kept within its counter's digits, and the tally adds its bonuses to it.
    if (state->score > MAXSCORE)
    {
        return "its game record's score is damaged";
    }
    // Each counted up one at a time as the level is played and its things are placed.
    for (int32_t count : state->levelstats)
    {
        if (count < 0 || count > INT32_MAX / 2)
        {
            return "its game record's level statistics are damaged";
        }
    }
    const sizedblock_t &actors = game.owners[OWNER_ACTOR];
    const sizedblock_t &doors = game.owners[OWNER_DOOR];
    // The running session's seats are not the file's to change.
    const int32_t console = ReadLES32(actors.data + ACTORVARSBYTES + 4);
    const bool seated = console >= 0 && console < game.playercount;
    if (seated && game.playercount != numplayers)
    {
        return refuse(OTHERPLAYERS);
    }
    if (seated && console != consoleplayer)
    {
        return refuse(OTHERSEAT);
    }
    const char *problem =
        CheckActorBlock(actors.data, actors.size, numplayers, doors.size / DOORRECORDBYTES);
    if (problem != nullptr)
    {
        return problem;
    }
    if (!IsLightningInRange(actors.data))
    {
        return "its lightning is damaged";
    }
    problem = CheckWorldBlocks(game.owners, census);
    if (problem != nullptr)
    {
        return problem;
    }
    for (int32_t p = 0; p < game.playercount; p++)
    {
        ReadPlayerStateRecord(game.players + p * PLAYERSTATEBYTES, &players[p]);
        // The actor block begins with the players' actors, in player order.
        const uint8_t *actor = actors.data + ACTORBLOCKHEADER + p * ACTORRECORDBYTES;
        problem = CheckPlayerStateRecord(&players[p]);
        if (problem == nullptr)
        {
            problem = CheckPlayerAttack(&players[p], StateAtIndex(ReadLES16(actor + 76)));
        }
        if (problem != nullptr)
        {
            return problem;
        }
    }
    return CheckMiscWords(game.misc);
}

// From here on the running game is replaced: the level is rebuilt from its map and each owner
// puts its objects back from its block.
void ApplySavedGame(const savedgame_t &game, gamestate_t state, const playerstate_t *players,
                    const filechoice_t &levelfile)
{
    restoringgame = 1;
    // Each game loaded is told once of what its set-up and play pass over, whatever an earlier
    // one was told.
    shotwithouttargetsaid = 0;
    picturepastspritessaid = 0;
    deathlesskillsaid = 0;
    gamelevelfile = levelfile;
    gamestate.episode = game.header.episode;
    gamestate.level = game.header.level;
    // Nothing may point at the old level's actors and statics while it is rebuilt.
    PurgeLevel();
    gamestate.battlemode = 0;
    PutBattleOptions(&battlemodeoptions[0]);
    StartBattleSession(0, 1);
    BlinkLoadIndicator();
    BuildLevel();

    for (int32_t i = 0; i < NUMOWNERS; i++)
    {
        BlinkLoadIndicator();
        blockowners[i].load(game.owners[i].data, game.owners[i].size);
    }
    ResolveInfoCode13();
    TakeLightning(game.owners[OWNER_ACTOR].data);

    BlinkLoadIndicator();
    // The game's random index at the save travels in the record's unused word: the level's
    // own seed stays where it is.
    int32_t randomindex = state.unused108;
    state.unused108 = 0;
    gamestate = state;
    SetGameRandomIndex(randomindex);
    BlinkLoadIndicator();
    for (int32_t p = 0; p < game.playercount; p++)
    {
        playerstates[p] = players[p];
    }
    localplayerstate->guidedtarget = nullptr;
    localplayerstate->guidedtime = 0;
    BlinkLoadIndicator();
    memcpy(mapseen, game.mapseen, sizeof(mapseen));
    BlinkLoadIndicator();
    LoadMusic(game.song.data, game.song.size);

    BlinkLoadIndicator();
    const uint8_t *misc = game.misc;
    loadblinktime = ReadLES32(misc);
    SetGameClock(loadblinktime);
    shaketime = ReadLES32(misc + 4);
    BlinkLoadIndicator();
    damagecount = ReadLES32(misc + 8);
    BlinkLoadIndicator();
    // A file of a build with more view sizes keeps the largest this build has.
    viewsize = ClampViewSize(ReadLES32(misc + 12));
    BlinkLoadIndicator();
    // The bars are put back once the HUD pictures are cached, which starts both steps anew.
    const int32_t bartime = ReadLES32(misc + 16);
    BlinkLoadIndicator();
    const int32_t bartime2 = ReadLES32(misc + 20);
    BlinkLoadIndicator();
    const int32_t barshrink = ReadLES32(misc + 24);
    BlinkLoadIndicator();
    const int32_t barshrink2 = ReadLES32(misc + 28);
    BlinkLoadIndicator();
    const int32_t barstep = ReadLES32(misc + 32);

    SetViewSize(viewsize);
    RecomputeActiveAreas();
    LightUpStatics();
    IN_DrainKeyQueue();
    ResyncLoadedPlayer();
    CacheHudPics();
    powerbartime = bartime;
    powerbartime2 = bartime2;
    powerbarshrink = barshrink;
    powerbarshrink2 = barshrink2;
    powerbarstep = barstep;
    powerbarstep2 = ProtectionBarStep(localplayer->flags);
    FormatScore(gamestate.score);
    FormatLives(localplayerstate->lives);
    AddLifePoints(localplayer, 0);
    RunPreCache();
    InitMessageSystem();
    for (int32_t i = 0; i < 100; i++)
    {
        AdjustLightForArea(localplayer->areanumber);
    }
    WaitForTics();
    WaitForTics();
    canquickload = 1;
}

int32_t AnswerYes(const char *, int32_t)
{
    return 1;
}

int32_t AnswerNo(const char *, int32_t)
{
    return 0;
}

bool RestoreSavedGame(int32_t slot, const uint8_t *data, int32_t size, savegameheader_t *header,
                      int32_t (*confirm)(const char *text, int32_t kind))
{
    if (size < MAGICBYTES + SAVEHEADERBYTES + TRAILERBYTES)
    {
        return Refuse(slot, "the file is too short");
    }
    if (ReadLE32(data + size - TRAILERBYTES) != Crc16Block(data, size - TRAILERBYTES) &&
        confirm("Your Saved Game file is\nshall we say, \"corrupted\".\nWould you like "
                "to\ncontinue anyway (Y/N)?\n",
                12) == 0)
    {
        return Refuse(slot, "its checksum is wrong");
    }
    // Large: kept off the stack.
    static savedgame_t game;
    static playerstate_t players[MAXPLAYERS];
    const char *problem = ParseSavedGame(data, size, &game);
    if (problem != nullptr)
    {
        return Refuse(slot, problem);
    }
    *header = game.header;
    gamestate_t state;
    filechoice_t levelfile;
    const fixablerefusal_t *fixable = nullptr;
    problem = CheckSavedGame(game, &state, players, &levelfile, &fixable);
    if (problem != nullptr)
    {
        savedgamefixable = fixable != nullptr ? fixable->dialog : nullptr;
        return Refuse(slot, problem);
    }
    ApplySavedGame(game, state, players, levelfile);
    return true;
}

// The header of a slot's file, checking only that it is there.
bool LoadSavedHeader(int32_t slot, savegameheader_t *header)
{
    CheckSlot(slot, false);
    // Only the header's bytes: the slot list reads every file each time the panel opens.
    static uint8_t data[MAGICBYTES + SAVEHEADERBYTES];
    char path[KV_MAXPATH];
    SavedGameName(slot, path, sizeof(path));
    int32_t size = TryLoadFileStart(path, data, sizeof(data));
    if (size < 0)
    {
        return false;
    }
    savecursor_t cursor = {data, size, 0};
    const uint8_t *stored = nullptr;
    return ReadMagicAndHeader(&cursor, header, &stored);
}
} // namespace

void SavedGameName(int32_t slot, char *path, size_t size)
{
    char name[16];
    UL_FormatString(name, sizeof(name), "korvgam%" PRIx32 ".kor", static_cast<uint32_t>(slot));
    JoinPath(path, size, datadirectory, name);
}

bool WriteSavedGame(int32_t slot, savegameheader_t *header)
{
    CheckSlot(slot, true);
    filechoice_t &choice = header->levelfile;
    memset(&choice, 0, sizeof(choice));
    if (gamelevelfile.usefile == 1)
    {
        memcpy(choice.directory, gamelevelfile.directory, sizeof(choice.directory));
        memcpy(choice.filename, gamelevelfile.filename, sizeof(choice.filename));
        choice.usefile = 1;
    }
    header->mapchecksum = GetMapChecksum(gamestate.level);

    std::vector<uint8_t> image;
    WriteBlockTag(&image, "KORV", MAGICBYTES);
    image.resize(image.size() + SAVEHEADERBYTES);
    PutSavedHeader(header, image.data() + MAGICBYTES);
    for (const blockowner_t &owner : blockowners)
    {
        uint8_t *block = nullptr;
        int32_t size = 0;
        owner.save(&block, &size);
        if (&owner == &blockowners[OWNER_ACTOR] && block != nullptr && size >= ACTORVARSBYTES)
        {
            PutLightning(block);
        }
        WriteBlockTag(&image, owner.tag, static_cast<int32_t>(strlen(owner.tag)));
        WriteSizedBlock(&image, block, size);
        if (block != nullptr)
        {
            SafeFree(block);
        }
    }
    uint8_t record[GAMESTATE_BYTES > PLAYERSTATEBYTES ? GAMESTATE_BYTES : PLAYERSTATEBYTES];
    gamestate_t state = gamestate;
    state.unused108 = GetGameRandomIndex();
    WriteGameStateRecord(&state, record);
    WriteBlockTag(&image, "GAMESTATE", 9);
    AppendBytes(&image, record, GAMESTATE_BYTES);
    WriteBlockTag(&image, "PLAYERSTATES", 12);
    for (int32_t p = 0; p < numplayers; p++)
    {
        WritePlayerStateRecord(&playerstates[p], record);
        AppendBytes(&image, record, PLAYERSTATEBYTES);
    }
    WriteBlockTag(&image, "MAPSEEN", 7);
    AppendBytes(&image, mapseen, sizeof(mapseen));
    uint8_t *song = nullptr;
    int32_t songsize = 0;
    SaveMusic(&song, &songsize);
    WriteBlockTag(&image, "SONG", 4);
    WriteSizedBlock(&image, song, songsize);
    SafeFree(song);
    WriteBlockTag(&image, "MISC", 4);
    const int32_t misc[MISCWORDS] = {ReadGameClock(), shaketime,       damagecount,
                                     viewsize,        powerbartime,    powerbartime2,
                                     powerbarshrink,  powerbarshrink2, powerbarstep};
    for (int32_t word : misc)
    {
        Append32(&image, word);
    }
    int32_t size = static_cast<int32_t>(image.size());
    Append32(&image, Crc16Block(image.data(), size));

    char path[KV_MAXPATH];
    SavedGameName(slot, path, sizeof(path));
    // Read back: a file that ends in its own CRC-16 checks out as 0.
    if (!TrySaveWholeFile(path, image.data(), size + TRAILERBYTES) || ChecksumFile(path) != 0)
    {
        printf("Game Not Saved. %s could not be written.\n", path);
        return false;
    }
    canquickload = 1;
    return true;
}

bool ReadSavedGame(int32_t slot, savegameheader_t *header)
{
    CheckSlot(slot, false);
    savedgameproblem[0] = '\0';
    savedgamefixable = nullptr;
    uint8_t *data = nullptr;
    int32_t size = LoadSavedFile(slot, &data);
    if (size < 0)
    {
        return Refuse(slot, "the file is missing or cannot be read");
    }
    bool restored = RestoreSavedGame(slot, data, size, header, savedgameconfirm);
    SafeFree(data);
    return restored;
}

bool RestoreSavedGameBytes(const uint8_t *data, int32_t size, bool continueanyway,
                           savegameheader_t *header)
{
    savedgameproblem[0] = '\0';
    savedgamefixable = nullptr;
    if (data == nullptr || size < 0)
    {
        return Refuse(-1, "the file is missing or cannot be read");
    }
    return RestoreSavedGame(-1, data, size, header, continueanyway ? AnswerYes : AnswerNo);
}

bool ReadSavedHeader(int32_t slot, savegameheader_t *header)
{
    return LoadSavedHeader(slot, header);
}

bool ReadSavedDescription(int32_t slot, char *text, size_t size)
{
    static savegameheader_t header;
    if (!LoadSavedHeader(slot, &header))
    {
        return false;
    }
    UL_CopyString(text, size, header.description);
    return true;
}

int32_t ChecksumFile(const char *path)
{
    void *data = nullptr;
    int32_t size = TryLoadWholeFile(path, &data, MAXSAVEDGAMEBYTES);
    if (size < 0)
    {
        return -1;
    }
    int32_t crc = Crc16Block(data, size);
    SafeFree(data);
    return crc;
}

void BlinkLoadIndicator()
{
    int32_t now = ReadGameClock();
    // In 64 bits: the time comes from the file.
    if (now <= static_cast<int64_t>(loadblinktime) + 1)
    {
        return;
    }
    loadblinktime = now;
    char light[2] = {static_cast<char>(loadblinkstate ? 0x83 : 0x84), '\0'};
    loadblinkstate = loadblinkstate ? 0 : 1;
    if (tinyfontdata == nullptr || showbuffer == nullptr)
    {
        return;
    }
    uint8_t *page = drawbuffer;
    const font_t *font = activefont;
    drawbuffer = showbuffer;
    activefont = tinyfontdata;
    penx = 92;
    peny = 152;
    DrawPropString(light);
    drawbuffer = page;
    activefont = font;
}
