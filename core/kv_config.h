#pragma once
// The settings files "sound.kor", "config.kor" and "battle.kor", and the raw "scores.kor".
// Each setting is a plain global named after its key in lower case.
#include <cstdint>

constexpr int32_t SETTINGSVERSION = 14;
constexpr int32_t NUMBUTTONS = 27;
constexpr int32_t NUMMOUSEBUTTONS = 3;
constexpr int32_t NUMJOYBUTTONS = 4;
constexpr int32_t NUMPOWERUPTIMES = 16;
constexpr int32_t NUMBATTLEMODES = 10; // entry 0 is play outside battle
constexpr int32_t NUMBATTLEOPTIONS = 17;
constexpr int32_t TICSPERMINUTE = 2100;

// One block of battle options per mode, in field order (the file writes them in another).
struct battleoptions_t
{
    int32_t gravity;
    int32_t speed;
    int32_t ammo;
    int32_t hitpoints;
    int32_t spawndangers;
    int32_t spawnhealth;
    int32_t spawnweapons;
    int32_t spawnmines;
    int32_t respawnitems;
    int32_t weaponpersistence;
    int32_t randomweapons;
    int32_t friendlyfire;
    int32_t lightlevel;
    int32_t pointgoal;
    int32_t dangerdamage;
    int32_t timelimit;
    int32_t respawntime;
};
static_assert(sizeof(battleoptions_t) == NUMBATTLEOPTIONS * 4);

constexpr int32_t NORMALGRAVITY = 30000;
// Ten times normal; twice the gravity times a rise in tiles still fits 32 bits.
constexpr int32_t MAXGRAVITY = 10 * NORMALGRAVITY;
// Player hit points and hazard damage are int16.
constexpr int32_t MAXBATTLEHITPOINTS = INT16_MAX;
constexpr int32_t MAXDANGERDAMAGE = INT16_MAX;
// A round's tic count stays below INT32_MAX, so the battle clock can pass it.
constexpr int32_t MAXBATTLEMINUTES = INT32_MAX / TICSPERMINUTE;
constexpr int32_t MAXBATTLESECONDS = INT32_MAX / 35;

// Brings every option whose value the game multiplies or stores narrower into its range: a
// gravity of 0 or less becomes normal, the rest are clamped.
void ClampBattleOptions(battleoptions_t *options);

// "sound.kor"
extern int32_t musicmode, fxmode, musicvolume, fxvolume;
extern int32_t numvoices, numchannels, numbits, midiaddress;
extern uint8_t stereoreverse;
extern int32_t sbtype, sbport, sbirq, sbdma8, sbdma16, sbmidi, sbemu;
// Cleared by the sound set-up when its changes are not to be kept.
extern uint8_t writesoundsettings;

// "config.kor" (AutoRun fills gamestate.autorun; SecretPassword the violence-lock field)
extern uint8_t mouseenabled, joystickenabled, joypadenabled;
extern int32_t joystickport, viewsize, mouseadjustment, threshold;
extern uint8_t autodetail;
extern int32_t lightdim;
extern uint8_t bobbingon;
extern int32_t doubleclickspeed, menuflipspeed, detaillevel, floorceiling;
extern uint8_t messages;
extern int32_t gammaindex;
extern int32_t blanktime; // tics; the file holds minutes
extern int32_t buttonscan[NUMBUTTONS];
extern int32_t buttonmouse[NUMMOUSEBUTTONS], buttondblmouse[NUMMOUSEBUTTONS];
extern int32_t buttonjoy[NUMJOYBUTTONS], buttondbljoy[NUMJOYBUTTONS];
extern int32_t joymaxx, joymaxy, joyminx, joyminy;
extern int32_t defaultdifficulty, defaultplayercharacter, defaultplayercolor;

// "battle.kor"
extern uint8_t showkillcount;
extern int32_t powerupseconds[NUMPOWERUPTIMES];
extern uint8_t ekg;
extern battleoptions_t battlemodeoptions[NUMBATTLEMODES];

extern uint8_t settingsread;

void ReadAllSettings();
void WriteAllSettings();

void DefaultSoundSettings();
void DefaultMainSettings();
void DefaultBattleSettings();

// Each reads the text loaded into the tokenizer; false when its version was not 14.
bool ReadSoundSettings();
bool ReadMainSettings();
bool ReadBattleSettings();

void WriteSoundSettings();
void WriteMainSettings();
void WriteBattleSettings();
void DeleteSoundSettings();

struct highscore_t
{
    char name[60]; // zero-terminated
    int32_t score;
    uint16_t completed; // level within its episode
    uint16_t episode;
};
static_assert(sizeof(highscore_t) == 68);

constexpr int32_t NUMHIGHSCORES = 7;
constexpr int32_t HIGHSCOREBYTES = 68;

// Rows in descending order of score; "scores.kor" holds them raw.
extern highscore_t highscores[NUMHIGHSCORES];

void LoadHighScores();
void SaveHighScores();

// Positional reading from the tokenizer: the next token must be the key, else it is used up
// and the variable keeps its value; so does a key without a value on its line.
void ReadSettingInt(const char *key, int32_t *variable);
void ReadSettingByte(const char *key, uint8_t *variable);
