#include "play/kv_demo.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/kv_bytes.h"
#include "core/kv_draw.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_screen.h"
#include "core/kv_script.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_zone.h"
#include "play/kv_cheat.h"
#include "play/kv_cmd.h"
#include "play/kv_control.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "world/kv_mapfile.h"

namespace
{
constexpr int32_t NUMDIFFICULTIES = 4;
constexpr int32_t NUMVIOLENCELEVELS = 4;
constexpr int32_t PROMPTEDITWIDTH = 25;
constexpr int32_t PROMPTEDITCOLOUR = 13;
constexpr int32_t NUMRECORDLEVELS = 36;
// The prompts stand over play, drawn at the screen's size as the status bar and the message
// lines are: the layout's centred window, moved to the middle of the screen.
constexpr int32_t PROMPTLEFT = (SCREENWIDTH - LAYOUTWIDTH) / 2;
constexpr int32_t PROMPTTOP = (SCREENHEIGHT - LAYOUTHEIGHT) / 2;

void WriteDemoCommand(const democommand_t &command, uint8_t *out)
{
    WriteLE32(out, static_cast<uint32_t>(command.tic));
    WriteLE16(out + 4, static_cast<uint16_t>(command.x));
    WriteLE16(out + 6, static_cast<uint16_t>(command.y));
    WriteLE16(out + 8, command.angle);
    WriteLE16(out + 10, command.buttons);
}

democommand_t ReadDemoCommand(const uint8_t *in)
{
    democommand_t command;
    command.tic = ReadLES32(in);
    command.x = ReadLES16(in + 4);
    command.y = ReadLES16(in + 6);
    command.angle = ReadLE16(in + 8);
    command.buttons = ReadLE16(in + 10);
    return command;
}

char Digit(int32_t value)
{
    return value >= 0 && value <= 9 ? static_cast<char>('0' + value) : '_';
}

const char *CheckDemoLength(int32_t length)
{
    if (length < GAMESTATE_BYTES)
    {
        return "it is shorter than its game-state header";
    }
    // Nothing this program records is longer than its buffer.
    if (length > DEMOBUFFERSIZE)
    {
        return "it is longer than a recording can be";
    }
    return nullptr;
}

// The start of every demo game: the local player as a fresh character 0.
void ResetDemoPlayer()
{
    localplayerstate->character = 0;
    ResetPlayerWeapons(localplayerstate);
    ResetPlayerState(localplayerstate);
}

// Draws the prompt and reads the number typed; false on Escape.
bool AskDemoNumber(int32_t w, int32_t h, int32_t lower, const char *lines, int32_t maxchars,
                   int32_t *number)
{
    activefont = smallfontdata;
    US_DrawTextWindowAt(PROMPTLEFT + 8 * ((LAYOUTWIDTH / 8 - w) / 2),
                        PROMPTTOP + 8 * ((LAYOUTHEIGHT / 8 - h) / 2), w, h);
    printcursory += lower;
    US_PrintCentredLines(lines);
    RefreshScreen();
    char text[8] = "";
    if (US_EditLine(penx, peny, text, sizeof(text), nullptr, 1, maxchars, PROMPTEDITWIDTH,
                    PROMPTEDITCOLOUR) == 0)
    {
        return false;
    }
    *number = ReadNumber(text);
    return true;
}

void EndDemoPrompt()
{
    // The key that closed the line must not reach the game: an Escape left as the last key
    // would open the control panel.
    while (keystate[sc_Return] || keystate[sc_Escape])
    {
        IN_DrainKeyQueue();
        VL_DelayFrame();
    }
    IN_FlushKeyQueue();
    lastkeycode = 0;
    StartControlClock();
}

void NoNewGameReset()
{
}
} // namespace

uint8_t *demobuffer = nullptr;
uint8_t *demoptr = nullptr;
uint8_t *demoend = nullptr;
uint8_t demorecording = 0;
uint8_t demoplayback = 0;
uint8_t demoplaybackended = 0;
democalls_t democalls = {NoNewGameReset};

void DemoFileName(int32_t number, char *name, size_t size)
{
    char made[DEMONAMESIZE] = "demo0_0.dmo";
    made[4] = Digit(number);
    made[6] = Digit(gamestate.violence);
    UL_CopyString(name, size, made);
}

bool DemoExists(int32_t number)
{
    char name[DEMONAMESIZE];
    DemoFileName(number, name, sizeof(name));
    return FileExists(name);
}

// A record is played once its tic is due: one whose tic goes back (a later level's, whose tics
// start again, or a damaged one) is never due again, and playback would wait for it for ever.
// The demo ends at the last record before it.
int32_t DemoPlayedLength(const uint8_t *data, int32_t length)
{
    const int32_t records = (length - GAMESTATE_BYTES) / DEMOCOMMANDBYTES;
    int32_t previous = INT32_MIN;
    for (int32_t i = 0; i < records; i++)
    {
        const int32_t tic = ReadLES32(data + GAMESTATE_BYTES + i * DEMOCOMMANDBYTES);
        if (tic < previous)
        {
            return GAMESTATE_BYTES + i * DEMOCOMMANDBYTES;
        }
        previous = tic;
    }
    return length;
}

const char *CheckDemoData(const uint8_t *data, int32_t length)
{
    const char *fault = CheckDemoLength(length);
    if (fault != nullptr)
    {
        return fault;
    }
    gamestate_t state;
    ReadGameStateRecord(data, &state);
    if (state.version != GAMESTATEVERSION)
    {
        return "it was recorded by another version of the game";
    }
    if (state.level < 0 || state.level >= NUMMAPS)
    {
        return "its level number is out of range";
    }
    // Building a level the file lacks is fatal: the attract loop would end the program.
    if (!LevelFileHoldsMap(state.level))
    {
        return "the level file has no such level";
    }
    if (state.battlemode != 0)
    {
        return "it was recorded in a battle game";
    }
    if (state.difficulty < 0 || state.difficulty >= NUMDIFFICULTIES)
    {
        return "its difficulty is out of range";
    }
    if (state.violence < 0 || state.violence >= NUMVIOLENCELEVELS)
    {
        return "its violence level is out of range";
    }
    // Playback takes the header's violence: it must not lift the level the player has.
    if (state.violence != gamestate.violence)
    {
        return "it was recorded at another violence level";
    }
    // A recording writes no negative tic and none past its hour, in any of its levels: such a
    // record is damage, even one behind a tic that goes back, which is never played.
    const int32_t records = (length - GAMESTATE_BYTES) / DEMOCOMMANDBYTES;
    for (int32_t i = 0; i < records; i++)
    {
        const int32_t tic = ReadLES32(data + GAMESTATE_BYTES + i * DEMOCOMMANDBYTES);
        if (tic < 0)
        {
            return "a record's tic is negative";
        }
        if (tic > DEMOLASTTIC)
        {
            return "its records go on past an hour of play";
        }
    }
    return nullptr;
}

void RecordDemo()
{
    FreeDemo();
    woundless = 0;
    ResetDemoPlayer();
    int32_t level = gamestate.level;
    democalls.newgamereset();
    gamestate.level = level;
    demobuffer = static_cast<uint8_t *>(SafeMalloc(DEMOBUFFERSIZE));
    demoend = demobuffer + DEMOBUFFERSIZE;
    // Taken after the reset, so playback starts from the state the recording played with.
    WriteGameStateRecord(&gamestate, demobuffer);
    demoptr = demobuffer + GAMESTATE_BYTES;
    demorecording = 1;
}

void AddDemoCommand()
{
    if (demobuffer == nullptr || demoend - demoptr < DEMOCOMMANDBYTES)
    {
        return;
    }
    democommand_t command;
    command.tic = controlupdatetime;
    command.x = PackControlMotion(controlx);
    command.y = PackControlMotion(controly);
    command.angle = static_cast<uint16_t>(controlangle >> 11);
    command.buttons = controlbuttons;
    WriteDemoCommand(command, demoptr);
    demoptr += DEMOCOMMANDBYTES;
    CheckDemoOverflow();
}

void CheckDemoOverflow()
{
    if (demobuffer != nullptr &&
        (demoptr >= demoend - DEMOCOMMANDBYTES || controlupdatetime >= DEMOLASTTIC))
    {
        RunState = RUN_LEVEL_COMPLETED;
        DemoSavePrompt();
    }
}

void SaveDemo(int32_t number)
{
    if (demobuffer == nullptr)
    {
        return;
    }
    AddDemoCommand();
    char name[DEMONAMESIZE];
    DemoFileName(number, name, sizeof(name));
    SaveWholeFile(name, demobuffer, static_cast<int32_t>(demoptr - demobuffer));
    FreeDemo();
}

namespace
{
// Takes a checked demo block as the loaded demo and asks for its playback.
void TakeDemo(uint8_t *data, int32_t length)
{
    demobuffer = data;
    RunState = RUN_PLAY_DEMO;
    demoptr = demobuffer;
    // A partial record at the end is left out.
    int32_t records = (length - GAMESTATE_BYTES) / DEMOCOMMANDBYTES;
    demoend = demobuffer + GAMESTATE_BYTES + records * DEMOCOMMANDBYTES;
    ResetDemoPlayer();
    democalls.newgamereset();
}

void RefuseDemo(const char *name, const char *fault)
{
    printf("LoadDemo: %s cannot be played: %s.\n", name, fault);
}
} // namespace

bool LoadDemo(int32_t number)
{
    FreeDemo();
    char name[DEMONAMESIZE];
    DemoFileName(number, name, sizeof(name));
    int fd = OpenFileForRead(name);
    int32_t length = FileLength(fd);
    // The length is checked before anything is read, so a huge file costs no memory.
    const char *fault = CheckDemoLength(length);
    uint8_t *data = nullptr;
    if (fault == nullptr)
    {
        data = static_cast<uint8_t *>(SafeMalloc(length));
        ReadFileBytes(fd, data, length);
        fault = CheckDemoData(data, length);
    }
    CloseFile(fd);
    if (fault != nullptr)
    {
        if (data != nullptr)
        {
            SafeFree(data);
        }
        RefuseDemo(name, fault);
        return false;
    }
    TakeDemo(data, DemoPlayedLength(data, length));
    return true;
}

bool LoadDemoBytes(const uint8_t *bytes, int32_t length)
{
    FreeDemo();
    const char *fault = CheckDemoLength(length);
    if (fault == nullptr)
    {
        fault = CheckDemoData(bytes, length);
    }
    if (fault != nullptr)
    {
        RefuseDemo("the demo", fault);
        return false;
    }
    uint8_t *data = static_cast<uint8_t *>(SafeMalloc(length));
    memcpy(data, bytes, static_cast<size_t>(length));
    TakeDemo(data, DemoPlayedLength(data, length));
    return true;
}

void SetupDemoPlayback()
{
    demoplayback = 1;
    demoplaybackended = 0;
    woundless = 0;
    // Without a loaded demo the playback ends at its first command.
    if (demobuffer == nullptr)
    {
        return;
    }
    ReadGameStateRecord(demobuffer, &gamestate);
    demoptr = demobuffer + GAMESTATE_BYTES;
}

void PlayDemoTic(int32_t tic)
{
    // Whether a demo still plays is asked of the playback itself: no record's tic stands for
    // "none".
    CheckDemoEnd();
    if (!demoplayback)
    {
        return;
    }
    // Every record due by now, so a tic the command clock stepped over never stalls the rest;
    // the end is found at the next call.
    while (demoend - demoptr >= DEMOCOMMANDBYTES && ReadLES32(demoptr) <= tic)
    {
        GetDemoCommand();
    }
}

int32_t NextDemoCommandTime()
{
    CheckDemoEnd();
    if (!demoplayback)
    {
        return -1;
    }
    return ReadLES32(demoptr);
}

void CheckDemoEnd()
{
    if (demoplayback && demoend - demoptr < DEMOCOMMANDBYTES)
    {
        FreeDemo();
        demoplaybackended = 1;
        RunState = RUN_DEMO_DONE;
    }
}

void GetDemoCommand()
{
    if (!demoplayback || demoend - demoptr < DEMOCOMMANDBYTES)
    {
        return;
    }
    democommand_t command = ReadDemoCommand(demoptr);
    controlx = static_cast<int32_t>(command.x) * 2;
    controly = static_cast<int32_t>(command.y) * 2;
    controlangle = static_cast<int32_t>(static_cast<uint32_t>(command.angle) << 11);
    controlbuttons = command.buttons;
    demoptr += DEMOCOMMANDBYTES;
}

void FreeDemo()
{
    demoplayback = 0;
    demorecording = 0;
    if (demobuffer != nullptr)
    {
        SafeFree(demobuffer);
    }
    demobuffer = demoptr = demoend = nullptr;
}

void DemoSavePrompt()
{
    if (!demorecording)
    {
        return;
    }
    demorecording = 0;
    StopControlClock();
    int32_t number = 0;
    if (AskDemoNumber(26, 4, 0, "Save demo as:\nDemo Number (1-4):", 1, &number) && number >= 1 &&
        number <= NUMDEMOS)
    {
        SaveDemo(number);
    }
    IN_ResetKeyStates();
    EndDemoPrompt();
}

void DemoRecordPrompt()
{
    // The recording would keep the battle mode in its header, and no battle demo plays.
    if (gamestate.battlemode != 0)
    {
        printf("DemoRecordPrompt: demos are recorded in single play only.\n");
        AddMessage("Demos are recorded in single play only.", MSG_SYSTEM);
        return;
    }
    StopControlClock();
    int32_t number = 0;
    if (AskDemoNumber(26, 5, 6, "Record Demo\nWhich level (1-36):", 2, &number) && number >= 1 &&
        number <= NUMRECORDLEVELS)
    {
        if (LevelFileHoldsMap(number - 1))
        {
            gamestate.level = number - 1;
            RunState = RUN_RECORD_DEMO;
        }
        else
        {
            printf("DemoRecordPrompt: the level file has no level %" PRId32 ".\n", number);
            AddMessage("That level is not in the level file.", MSG_SYSTEM);
        }
    }
    EndDemoPrompt();
}

void DemoPlaybackPrompt()
{
    StopControlClock();
    int32_t number = 0;
    if (AskDemoNumber(33, 4, 0, "Playback demo\nEnter demo number (1-4):", 1, &number) &&
        number >= 1 && number <= NUMDEMOS && DemoExists(number))
    {
        if (!LoadDemo(number))
        {
            AddMessage("That demo cannot be played.", MSG_SYSTEM);
        }
    }
    EndDemoPrompt();
}
