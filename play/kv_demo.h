#pragma once
// Demo recording and playback: the local player's changed commands behind a game-state image.
#include <cstddef>
#include <cstdint>

// One stored record: the control values from the command of tic on, packed.
struct democommand_t
{
    int32_t tic;
    int16_t x;      // controlx >> 1
    int16_t y;      // controly >> 1
    uint16_t angle; // controlangle >> 11
    uint16_t buttons;
};
static_assert(sizeof(democommand_t) == 12);

constexpr int32_t DEMOCOMMANDBYTES = 12;
// The recording buffer: the game-state image and at most 4144 records.
constexpr int32_t DEMOBUFFERSIZE = 50000;
// A recording ends by itself at this command tic, an hour of play, as at a full buffer; no
// record of a demo that plays lies beyond it.
constexpr int32_t DEMOLASTTIC = 35 * 60 * 60;
// Demo files are numbered 1..NUMDEMOS.
constexpr int32_t NUMDEMOS = 4;
// "demo1_0.dmo" and its terminator.
constexpr size_t DEMONAMESIZE = 12;

// The demo in memory, the next record to write or read, and the end of the buffer or data;
// all null when no demo is loaded.
extern uint8_t *demobuffer;
extern uint8_t *demoptr;
extern uint8_t *demoend;
extern uint8_t demorecording;
extern uint8_t demoplayback;
// Set when a playing demo runs out of records, until the game goes back to the titles: the
// frame it ran out in may also end the level or the player, and those must not play on.
extern uint8_t demoplaybackended;

// The new-game reset of the program above, filled at start-up; until then a demo start resets
// nothing of the game state.
struct democalls_t
{
    void (*newgamereset)();
};
extern democalls_t democalls;

// The file of demo number (1..4) at the game state's violence level.
void DemoFileName(int32_t number, char *name, size_t size);
bool DemoExists(int32_t number);
// Null when the data is a demo this program can play, else why not.
const char *CheckDemoData(const uint8_t *data, int32_t length);

void RecordDemo();
// Appends the current control values for controlupdatetime.
void AddDemoCommand();
void CheckDemoOverflow();
void SaveDemo(int32_t number);
// Reads a demo and asks for its playback (run state 14). A missing file is fatal; a file that
// is no playable demo is refused with a message and gives false.
bool LoadDemo(int32_t number);
// LoadDemo of a demo already in memory (the bytes are copied); the same checks and refusals.
bool LoadDemoBytes(const uint8_t *bytes, int32_t length);
void SetupDemoPlayback();
// Loads the values of every record due by this command tic.
void PlayDemoTic(int32_t tic);
// -1 when no demo plays.
int32_t NextDemoCommandTime();
void CheckDemoEnd();
void GetDemoCommand();
void FreeDemo();

void DemoSavePrompt();
void DemoRecordPrompt();
void DemoPlaybackPrompt();
