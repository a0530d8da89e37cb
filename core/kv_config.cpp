/*
 * Holds the sound, control, view and battle settings with their starting values, and moves them
 * between memory and the text files sound.kor, config.kor and battle.kor, plus the binary table
 * scores.kor. Rows in tables tie a key's name to its variable, format and range, and the same
 * table drives reader and writer, so both follow one order. ReadAllSettings first restores
 * defaults, then reads each text file over them and deletes one whose version differs. The readers
 * share one script state, so the files are read one after another. WriteAllSettings does nothing
 * until ReadAllSettings has finished.
 */
#include "core/kv_config.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

#include "core/kv_bytes.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_launch.h"
#include "core/kv_screen.h"
#include "core/kv_script.h"
#include "core/kv_util.h"
#include "core/kv_zone.h"

// These initialisers double as the defaults of the sound and main settings:
// startingvaluesremembered copies them at program start and the Default functions copy them back.
// Changing a number here changes the default.
int32_t musicmode = 6, fxmode = 6, musicvolume = 196, fxvolume = 196;
int32_t numvoices = 8, numchannels = 2, numbits = 16, midiaddress = 0x330;
uint8_t stereoreverse = 0;
int32_t sbtype = 1, sbport = 0x220, sbirq = 7, sbdma8 = 1, sbdma16 = 5, sbmidi = 0x330;
int32_t sbemu = 0x620;
// Zero makes WriteAllSettings leave sound.kor alone; the other files are still written.
uint8_t writesoundsettings = 1;

uint8_t mouseenabled = 1, joystickenabled = 0, joypadenabled = 0;
int32_t joystickport = 0, viewsize = 7, mouseadjustment = 5, threshold = 1;
uint8_t autodetail = 1;
int32_t lightdim = 0;
uint8_t bobbingon = 1;
int32_t doubleclickspeed = 20, menuflipspeed = 15, detaillevel = 2, floorceiling = 1;
uint8_t messages = 1;
int32_t gammaindex = 0;
// Held in tics, while the BlankTime line of the file is in minutes: ReadKey multiplies and
// WriteKeys divides by TICSPERMINUTE.
int32_t blanktime = 2 * TICSPERMINUTE;
// Indexed by the function numbers in the ScanCode rows of configkeys: 0 is Fire, 14 AutoRun, 20
// Forward, 26 DirectMessage. The order of this list must follow those numbers.
int32_t buttonscan[NUMBUTTONS] = {
    sc_Control,    sc_Alt,       sc_RShift,    sc_Space,  sc_PgUp,      sc_PgDn, sc_Return,
    sc_Delete,     sc_Home,      sc_End,       sc_1,      sc_2,         sc_3,    sc_4,
    sc_CapsLock,   sc_F12,       sc_Comma,     sc_Period, sc_BackSpace, sc_A,    sc_UpArrow,
    sc_RightArrow, sc_DownArrow, sc_LeftArrow, sc_Tab,    sc_T,         sc_Z};
// The values are function numbers, not scan codes: the buttons start as fire (0), strafe (1) and
// forward (20).
int32_t buttonmouse[NUMMOUSEBUTTONS] = {0, 1, 20};
// -1 means no function; a double click of button 1 starts as use (3).
int32_t buttondblmouse[NUMMOUSEBUTTONS] = {-1, 3, -1};
int32_t buttonjoy[NUMJOYBUTTONS] = {0, 1, 2, 3};
int32_t buttondbljoy[NUMJOYBUTTONS] = {-1, -1, -1, -1};
// Zeros stand for a joystick that has not been calibrated; ReadMainSettings then keeps it off.
int32_t joymaxx = 0, joymaxy = 0, joyminx = 0, joyminy = 0;
int32_t defaultdifficulty = 2, defaultplayercharacter = 0, defaultplayercolor = 0;

uint8_t showkillcount = 1;
// Entries 0 to 7 are how long the powerups last and 8 to 15 their respawn times in the same order,
// so entry i + 8 belongs to entry i: god mode lasts 60 seconds and has a respawn time of 300.
int32_t powerupseconds[NUMPOWERUPTIMES] = {60,  60, 20, 20, 60, 60, 30, 60,
                                           300, 60, 60, 60, 60, 60, 60, 60};
uint8_t ekg = 0;
// Indexed by battle mode from 1. Slot 0 gets defaults but is neither read from nor written to
// battle.kor. The fields are zero until DefaultBattleSettings runs.
battleoptions_t battlemodeoptions[NUMBATTLEMODES];

// Set at the end of ReadAllSettings. Without this check in WriteAllSettings, a program that
// stopped early would replace the player's files with starting values.
uint8_t settingsread = 0;

namespace
{
// Above zero while WriteAllSettings runs, so that a nested call returns at once.
int32_t settingswriting = 0;

constexpr int32_t LARGESTSCANCODE = 127;
constexpr int32_t LARGESTVOLUME = 255;
constexpr int32_t TICSPERSECOND = 35;
// Largest counts whose conversion to tics still fits in 32 bits.
constexpr int32_t MAXMINUTES = INT32_MAX / TICSPERMINUTE;
// 2147483647 / 35 gives 61356675 seconds; one second more would pass the 32-bit limit as tics.
constexpr int32_t MAXSECONDS = INT32_MAX / TICSPERSECOND;
// A flip lasts MenuFlipSpeed - 5 tics; more would freeze the menus.
constexpr int32_t SLOWESTMENUFLIP = 100;
// The fastest the flip-speed slider sets.
constexpr int32_t FASTESTMENUFLIP = 5;

constexpr const char *HEADERSECONDLINE = ";Delete this file to get the default settings back.\n";

// Decimal and hex differ in writing only, as ParseSettingNumber goes by the prefix it finds in the
// text. KK_MINUTES also changes what is stored.
enum keykind_t : uint8_t
{
    KK_DECIMAL,
    KK_HEX,
    KK_MINUTES, // held in tics
};

// What ReadKey does with a number outside low..high. A key that is missing or unreadable does not
// get this far: its variable keeps what it held.
enum keyrange_t : uint8_t
{
    KR_ANY,
    KR_CLAMP,      // to the nearest end
    KR_DEFAULT,    // a value outside gives the default
    KR_LOWDEFAULT, // below the range the default, above it the high end
    KR_BUTTON,     // a function the button menus offer, else the default
};

// One line of a settings file and the text written before it.
struct settingkey_t
{
    // Comment text with its own line breaks, put ahead of the key; null when the key directly
    // follows the previous line.
    const char *before;
    const char *key;
    // Column to which the key name is padded; the number formats add two more spaces before the
    // value.
    int32_t width;
    keykind_t kind;
    // One of value and bytevalue is null. KeyValue, ReadKey and RestoreValues test bytevalue to
    // learn which variable to use.
    int32_t *value;
    uint8_t *bytevalue;
    keyrange_t range;
    // Limits are in the file's unit, so minutes for KK_MINUTES. KR_ANY and KR_BUTTON do not look
    // at them.
    int32_t low;
    int32_t high;
};

// Row for a 32-bit decimal value; without a range argument the number is stored as read.
constexpr settingkey_t Int(const char *before, const char *key, int32_t width, int32_t *value,
                           keyrange_t range = KR_ANY, int32_t low = 0, int32_t high = 0)
{
    return {before, key, width, KK_DECIMAL, value, nullptr, range, low, high};
}

// The writer puts a $ before the digits, which ParseSettingNumber accepts as a prefix when the
// line is read back.
constexpr settingkey_t Hex(const char *before, const char *key, int32_t *value)
{
    return {before, key, 17, KK_HEX, value, nullptr, KR_ANY, 0, 0};
}

// Byte rows carry no range, since ReadKey hands them to ReadSettingByte and returns before its
// range checks.
constexpr settingkey_t Byte(const char *before, const char *key, int32_t width, uint8_t *value)
{
    return {before, key, width, KK_DECIMAL, nullptr, value, KR_ANY, 0, 0};
}

// button is an index into buttonscan. A code outside 1 to 127 brings back the starting key: Fire
// set to 200 becomes sc_Control again.
constexpr settingkey_t ScanCode(const char *before, const char *key, int32_t button)
{
    return Int(before, key, 17, &buttonscan[button], KR_DEFAULT, 1, LARGESTSCANCODE);
}

// low and high stay 0 because KR_BUTTON checks for membership in menubuttons, not for a span.
constexpr settingkey_t Binding(const char *before, const char *key, int32_t *value)
{
    return Int(before, key, 17, value, KR_BUTTON);
}

// The functions the mouse and joystick button menus offer (-1 is none): the control poll uses
// a binding as an index, and the menus show its name.
constexpr int32_t menubuttons[] = {
    -1,
    23, // left
    21, // right
    20, // forward
    22, // backward
    2,  // run
    3,  // use
    0,  // fire
    1,  // strafe
    16, // strafe left
    17, // strafe right
    4,  // look up
    5,  // look down
    19, // aim
    8,  // aim up
    9,  // aim down
    6,  // swap weapon
    7,  // drop weapon
    18, // volte-face
    14, // auto-run
    24, // map
};

// A search, not a range test, because the list has gaps: 10 to 13, 15, 25 and 26 have a scan code
// row but no place in the menus, so MouseButton0 set to 12 goes back to its default.
bool IsMenuButton(int32_t value)
{
    for (int32_t button : menubuttons)
    {
        if (button == value)
        {
            return true;
        }
    }
    return false;
}

// Modes 0 to 6 carry the same names for music and effects. From 7 on the lists differ, so each row
// joins its own lines to this literal.
#define MODELINES                                                                                  \
    "; 0  -  Off\n; 1  -  UltraSound\n; 2  -  Sound Blaster\n; 3  -  Sound Man 16\n"               \
    "; 4  -  Pro Audio Spectrum\n; 5  -  Awe32\n; 6  -  SoundScape\n"

// Row order is the order of the lines in sound.kor, for reading as well as writing. A row's index
// also picks its saved default in startingsound.
const settingkey_t soundkeys[] = {
    Int("\n;\n; Music Modes\n" MODELINES "; 7  -  Wave Blaster\n; 8  -  General Midi\n"
        "; 9  -  Sound Canvas\n; 10 -  Adlib\n",
        "MusicMode", 17, &musicmode),
    Int("\n;\n; FX Modes\n" MODELINES "; 7  -  Adlib\n; 8  -  Disney Sound Source\n"
        "; 9  -  Tandy Sound Source\n; 10 -  PC Speaker\n",
        "FXMode", 17, &fxmode),
    Int("\n;\n; Music Volume\n; (low) 0 - 255 (high)\n", "MusicVolume", 15, &musicvolume,
        KR_DEFAULT, 0, LARGESTVOLUME),
    Int("\n;\n; FX Volume\n; (low) 0 - 255 (high)\n", "FXVolume", 15, &fxvolume, KR_DEFAULT, 0,
        LARGESTVOLUME),
    Int("\n;\n; Number of Voices\n; 1 - 8\n", "NumVoices", 17, &numvoices, KR_CLAMP, 1, 8),
    Int("\n;\n; Stereo or Mono\n; 1 - Mono\n; 2 - Stereo\n", "NumChannels", 17, &numchannels),
    Int("\n;\n; Resolution\n; 8 bit\n; 16 bit\n", "NumBits", 17, &numbits),
    Hex("\n;\n; Midi Addresses\n; $300\n; $310\n; $320\n; $330\n; $340\n; $350\n; $360\n"
        "; $370\n; $380\n",
        "MidiAddress", &midiaddress),
    Byte("\n;\n; ReverseStereo\n; 0 no reversal\n; 1 reverse stereo\n", "StereoReverse", 19,
         &stereoreverse),
    Int("\n;\n; Sound Blaster Settings\n", "SBType", 17, &sbtype),
    Hex(nullptr, "SBPort", &sbport),
    Int(nullptr, "SBIrq", 17, &sbirq),
    Int(nullptr, "SBDma8", 17, &sbdma8),
    Int(nullptr, "SBDma16", 17, &sbdma16),
    Hex(nullptr, "SBMidi", &sbmidi),
    Hex(nullptr, "SBEmu", &sbemu),
};

// Row order matters as in soundkeys. After a row is inserted or removed, a file written earlier no
// longer lines up with the table and loses values around that place, so a change of rows needs a
// new SETTINGSVERSION.
const settingkey_t configkeys[] = {
    Byte("\n;\n; 1 - Mouse Enabled\n; 0 - Mouse Disabled\n", "MouseEnabled", 17, &mouseenabled),
    Byte("\n;\n; 1 - Joystick Enabled\n; 0 - Joystick Disabled\n", "JoystickEnabled", 17,
         &joystickenabled),
    Byte("\n;\n; 1 - Joypad Enabled\n; 0 - Joypad Disabled\n", "JoypadEnabled", 17, &joypadenabled),
    Int("\n;\n; 0 - Use Joystick Port 1\n; 1 - Use Joystick Port 2\n", "JoystickPort", 17,
        &joystickport, KR_CLAMP, 0, 1),
    Int("\n;\n; Size of View port.\n; (smallest) 0 - 10 (largest)\n", "ViewSize", 17, &viewsize,
        KR_CLAMP, 0, LARGESTVIEWSIZE),
    Int("\n;\n; Sensitivity of Mouse\n; (lowest) 0 - 11 (highest)\n", "MouseAdjustment", 17,
        &mouseadjustment, KR_CLAMP, 0, 11),
    Int("\n;\n; Threshold of Mouse and Joystick\n; (smallest) 1 - 15 (largest)\n", "Threshold", 17,
        &threshold, KR_DEFAULT, 1, 15),
    Byte("\n;\n; 1 - Auto Detail on\n; 0 - Auto Detail off\n", "AutoDetail", 17, &autodetail),
    Int("\n;\n; 1 - Light Diminishing on\n; 0 - Light Diminishing off\n", "LightDim", 17,
        &lightdim),
    Byte("\n;\n; 1 - Bobbing on\n; 0 - Bobbing off\n", "BobbingOn", 17, &bobbingon),
    Int("\n;\n; (slowest) 50 - 5 (fastest)\n", "DoubleClickSpeed", 17, &doubleclickspeed,
        KR_DEFAULT, 5, 50),
    Int("\n;\n; Menu Flip Speed\n; (slowest) 100 - 5 (fastest)\n", "MenuFlipSpeed", 17,
        &menuflipspeed, KR_LOWDEFAULT, FASTESTMENUFLIP, SLOWESTMENUFLIP),
    Int("\n;\n; 0 - Detail Level Low\n; 1 - Detail Level Medium\n; 2 - Detail Level High\n",
        "DetailLevel", 17, &detaillevel, KR_CLAMP, 0, 2),
    Int("\n;\n; 1 - Floor and Ceiling on\n; 0 - Floor and Ceiling off\n", "FloorCeiling", 17,
        &floorceiling),
    Byte("\n;\n; 1 - Messages on\n; 0 - Messages off\n", "Messages", 17, &messages),
    Int("\n;\n; 1 - AutoRun on\n; 0 - AutoRun off\n", "AutoRun", 17, &gamestate.autorun),
    // The palette code has eight gamma ramps, although the file names five.
    Int("\n;\n; 0 - Gamma Correction level 1\n; 1 - Gamma Correction level 2\n"
        "; 2 - Gamma Correction level 3\n; 3 - Gamma Correction level 4\n"
        "; 4 - Gamma Correction level 5\n",
        "GammaIndex", 17, &gammaindex, KR_CLAMP, 0, 7),
    {"\n;\n; Minutes before screen blanking\n", "BlankTime", 17, KK_MINUTES, &blanktime, nullptr,
     KR_CLAMP, 0, MAXMINUTES},
    ScanCode("\n;\n; Scan codes for keyboard buttons\n", "Fire", 0),
    ScanCode(nullptr, "Strafe", 1),
    ScanCode(nullptr, "Run", 2),
    ScanCode(nullptr, "Use", 3),
    ScanCode(nullptr, "LookUp", 4),
    ScanCode(nullptr, "LookDn", 5),
    ScanCode(nullptr, "Swap", 6),
    ScanCode(nullptr, "Drop", 7),
    ScanCode(nullptr, "TargetUp", 8),
    ScanCode(nullptr, "TargetDn", 9),
    ScanCode(nullptr, "SelPistol", 10),
    ScanCode(nullptr, "SelDualPistol", 11),
    ScanCode(nullptr, "SelMP40", 12),
    ScanCode(nullptr, "SelMissile", 13),
    ScanCode(nullptr, "AutoRun", 14),
    ScanCode(nullptr, "LiveRemRid", 15),
    ScanCode(nullptr, "StrafeLeft", 16),
    ScanCode(nullptr, "StrafeRight", 17),
    ScanCode(nullptr, "VolteFace", 18),
    ScanCode(nullptr, "Aim", 19),
    ScanCode(nullptr, "Forward", 20),
    ScanCode(nullptr, "Right", 21),
    ScanCode(nullptr, "Backward", 22),
    ScanCode(nullptr, "Left", 23),
    ScanCode(nullptr, "Map", 24),
    ScanCode(nullptr, "SendMessage", 25),
    ScanCode(nullptr, "DirectMessage", 26),
    Binding("\n;\n; Mouse buttons\n", "MouseButton0", &buttonmouse[0]),
    Binding(nullptr, "MouseButton1", &buttonmouse[1]),
    Binding(nullptr, "MouseButton2", &buttonmouse[2]),
    Binding(nullptr, "DblClickB0", &buttondblmouse[0]),
    Binding(nullptr, "DblClickB1", &buttondblmouse[1]),
    Binding(nullptr, "DblClickB2", &buttondblmouse[2]),
    Binding("\n;\n; Joystick buttons\n", "JoyButton0", &buttonjoy[0]),
    Binding(nullptr, "JoyButton1", &buttonjoy[1]),
    Binding(nullptr, "JoyButton2", &buttonjoy[2]),
    Binding(nullptr, "JoyButton3", &buttonjoy[3]),
    Binding(nullptr, "DblClickJB0", &buttondbljoy[0]),
    Binding(nullptr, "DblClickJB1", &buttondbljoy[1]),
    Binding(nullptr, "DblClickJB2", &buttondbljoy[2]),
    Binding(nullptr, "DblClickJB3", &buttondbljoy[3]),
    Int("\n;\n; Joystick calibration coordinates\n", "JoyMaxX", 17, &joymaxx),
    Int(nullptr, "JoyMaxY", 17, &joymaxy),
    Int(nullptr, "JoyMinX", 17, &joyminx),
    Int(nullptr, "JoyMinY", 17, &joyminy),
    Int("\n;\n; Easy             -   0\n; Medium           -   1\n"
        "; Hard             -   2\n; Crezzy           -   3\n",
        "DefaultDifficulty", 21, &defaultdifficulty, KR_DEFAULT, 0, 3),
    Int("\n;\n; Velmaro Halvorn    -   0\n; Kess Dunmoor       -   1\n"
        "; Bram Pellis        -   2\n; Ysolde Vey         -   3\n"
        "; Oren Tal Ostrand   -   4\n",
        "DefaultPlayerCharacter", 23, &defaultplayercharacter, KR_CLAMP, 0, 4),
    Int("\n;\n; Gray             -   0\n; Brown            -   1\n; Black            -   2\n"
        "; Tan              -   3\n; Red              -   4\n; Olive            -   5\n"
        "; Blue             -   6\n; White            -   7\n; Green            -   8\n"
        "; Purple           -   9\n; Orange           -   10\n",
        "DefaultPlayerColor", 21, &defaultplayercolor, KR_CLAMP, 0, 10),
};

// Written once, before GodModeTime, as the head of all the powerup lines.
constexpr const char *POWERUPSHEAD =
    "\n;\n; These are the time in seconds of the various powerups.\n"
    "; You could modify these to give you infinite Mercury mode,\n"
    "; stronger vests, or to make them persistant.\n;\n";
#define YESNO "\n;\n; Yes                        -   1\n; No                         -   0\n"

// The times stay in seconds, unlike BlankTime, and the cap leaves room for a conversion to tics. A
// time of 0 is accepted.
constexpr settingkey_t PowerUp(const char *before, const char *key, int32_t index)
{
    return Int(before, key, 27, &powerupseconds[index], KR_CLAMP, 0, MAXSECONDS);
}

// These rows have no array of remembered values: DefaultBattleSettings sets ShowKillCount and EKG
// itself and restores the times from startingpowerups. ReadBattleSettings therefore passes null
// defaults, which works because no row here has a range rule that uses a fallback.
const settingkey_t battleheadkeys[] = {
    Byte(YESNO, "ShowKillCount", 31, &showkillcount),
    PowerUp(POWERUPSHEAD, "GodModeTime", 0),
    PowerUp(nullptr, "DogModeTime", 1),
    PowerUp(nullptr, "ShroomsModeTime", 2),
    PowerUp(nullptr, "ElastoModeTime", 3),
    PowerUp(nullptr, "AsbestosVestTime", 4),
    PowerUp(nullptr, "BulletProofVestTime", 5),
    PowerUp(nullptr, "GasMaskTime", 6),
    PowerUp(nullptr, "MercuryModeTime", 7),
    PowerUp(nullptr, "GodModeRespawnTime", 8),
    PowerUp(nullptr, "DogModeRespawnTime", 9),
    PowerUp(nullptr, "ShroomsModeRespawnTime", 10),
    PowerUp(nullptr, "ElastoModeRespawnTime", 11),
    PowerUp(nullptr, "AsbestosVestRespawnTime", 12),
    PowerUp(nullptr, "BulletProofVestRespawnTime", 13),
    PowerUp(nullptr, "GasMaskRespawnTime", 14),
    PowerUp(nullptr, "MercuryModeRespawnTime", 15),
    Byte(YESNO, "EKG", 31, &ekg),
};

// The value descriptions of "battle.kor": a heading starts each option's lines.
struct descriptionline_t
{
    // Null for a line that continues the option above it.
    const char *heading;
    // Leading spaces in some names line up the numbers in the printed list.
    const char *name;
    int32_t value;
};

// Help text only: ReadBattleMode does not look here. Which values an option accepts is decided by
// battlemodekeys and ClampBattleOptions, so a value listed here must pass both.
constexpr descriptionline_t battledescription[] = {
    {"\n;\n; Here is a description of the possible values for each option:\n;\n"
     "; Gravity options:\n",
     "Low Gravity", 10000},
    {nullptr, "Normal Gravity", 30000},
    {nullptr, "High Gravity", 250000},
    {";\n; Speed options:\n", "Normal Speed", 0},
    {nullptr, "Fast Speed", 1},
    {";\n; Ammo options:\n", "One Shot", 0},
    {nullptr, "Normal Shots", 1},
    {nullptr, "Infinite Shots", 2},
    {";\n; Hitpoint options:\n", "Character Hitpoints", 0},
    {nullptr, "   1 Hitpoint", 1},
    {nullptr, "  25 Hitpoints", 25},
    {nullptr, " 100 Hitpoints", 100},
    {nullptr, " 500 Hitpoints", 500},
    {nullptr, " 250 Hitpoints", 250},
    {nullptr, "4000 Hitpoints", 4000},
    {";\n; SpawnDangers options:\n", "Spawn Dangers", 1},
    {nullptr, "Don't Spawn Dangers", 0},
    {";\n; SpawnHealth options:\n", "Spawn Health", 1},
    {nullptr, "Don't Spawn Health", 0},
    {";\n; SpawnMines options:\n", "Spawn Mines", 1},
    {nullptr, "Don't Spawn Mines", 0},
    {";\n; SpawnWeapons options:\n", "Spawn Weapons", 1},
    {nullptr, "Don't Spawn Weapons", 0},
    {";\n; RandomWeapons options:\n", "Randomize Weapons", 1},
    {nullptr, "Don't Randomize Weapons", 0},
    {";\n; WeaponPersistence options:\n", "Weapons Persist", 1},
    {nullptr, "Weapons don't Persist", 0},
    {";\n; FriendlyFire options:\n", "Penalize Friendly Fire", 1},
    {nullptr, "No penalty", 0},
    {";\n; RespawnItems options:\n", "Respawn Items", 1},
    {nullptr, "Don't Respawn Items", 0},
    {";\n; LightLevel options:\n", "Dark", 0},
    {nullptr, "Normal Light Levels", 1},
    {nullptr, "Bright", 2},
    {nullptr, "Fog", 3},
    {nullptr, "Periodic light", 4},
    {nullptr, "Lightning", 5},
    {";\n; PointGoal options:\n", "1 Point", 1},
    {nullptr, "5 Points", 5},
    {nullptr, "11 Points", 11},
    {nullptr, "21 Points", 21},
    {nullptr, "50 Points", 50},
    {nullptr, "100 Points", 100},
    {nullptr, "Random Points", -2},
    {nullptr, "Blind Points", -1},
    {nullptr, "Infinite Points", 0},
    {";\n; DangerDamage options:\n", "Normal Damage", -1},
    {nullptr, "Low Damage", 1},
    {nullptr, "Kill", 30000},
    {";\n; TimeLimit options:\n", "1 minute", 1},
    {nullptr, "2 minute", 2},
    {nullptr, "5 minutes", 5},
    {nullptr, "10 minutes", 10},
    {nullptr, "21 minutes", 21},
    {nullptr, "30 minutes", 30},
    {nullptr, "99 minutes", 99},
    {nullptr, "No limit", 0},
    {";\n; RespawnTime options:\n", "1 second", 1},
    {nullptr, "1 minute", 60},
    {nullptr, "2 minutes", 120},
    {nullptr, "normal", 30},
};

// Indexed by mode. Entry 0 is null and must not reach WriteBattleMode, which appends the title to
// a string.
constexpr const char *battlemodetitles[NUMBATTLEMODES] = {
    nullptr,
    "; Standard battle options\n;\n",
    "; Score More battle options\n;\n",
    "; Collector battle options\n;\n",
    "; Scavenger battle options\n;\n",
    "; Hunter battle options\n;\n",
    "; Tag battle options\n;\n",
    "; Eluder battle options\n;\n",
    "; Deluder battle options\n;\n",
    "; Capture the Vexil battle options\n;\n",
};

// The mode's index in battlemodetitles.
constexpr int32_t BATTLE_HUNTER = 5;

// Sets one bit for each mode number: {3, 6, 7} gives 8 + 64 + 128 = 200. The shift and the or work
// in int, hence the cast back; 16 bits have room for modes 0 to 15.
constexpr uint16_t Modes(std::initializer_list<int32_t> modes)
{
    uint16_t mask = 0;
    for (int32_t mode : modes)
    {
        mask = static_cast<uint16_t>(mask | 1 << mode);
    }
    return mask;
}

// Bits 1 to 9, 0x3FE. Bit 0 stays clear, as mode 0 has no block in the file.
constexpr uint16_t ALLMODES = Modes({1, 2, 3, 4, 5, 6, 7, 8, 9});
constexpr uint16_t NOT7 = ALLMODES & ~Modes({7});
// 0x3FE without bits 3, 6 and 7 is 0x336. In those three modes Ammo, SpawnWeapons, RandomWeapons
// and WeaponPersistence are neither read nor written.
constexpr uint16_t NOT367 = ALLMODES & ~Modes({3, 6, 7});
// For PointGoal: the blocks of modes 3 and 4 have no such line.
constexpr uint16_t NOT34 = ALLMODES & ~Modes({3, 4});
constexpr uint16_t FRIENDLYFIREMODES = Modes({1, 2, 5, 6});

// Applied by ReadBattleMode to the value read, or to the one that takes the place of a missing
// key.
enum battlerule_t : uint8_t
{
    BR_ASREAD,
    BR_RANGEKEEP,    // outside low..high the option is unchanged
    BR_RANGEMISSING, // outside low..high the option takes the value for a missing key
    // 0 becomes 99 in mode 5; other values pass unchanged.
    BR_TIMELIMIT,
    BR_CLAMP,
};

// One key of a battle-mode block, in file order.
struct battlekey_t
{
    const char *key;
    // A member pointer, so that one table serves the options of whichever mode is being read or
    // written.
    int32_t battleoptions_t::*field;
    // Bit n set means that the block of mode n has this key.
    uint16_t modes;
    // True leaves the option as it stood before the read; false gives it the value in missing.
    bool keepwhenmissing;
    int32_t missing;
    battlerule_t rule;
    int32_t low;
    int32_t high;
};

// Each mode's block follows this order, and rows outside the mode are skipped in both directions.
// Speed shows how absent and bad values differ: without its line it becomes 0, while a 7 leaves it
// as it was. PointGoal goes down to -2 because -2 and -1 stand for random and blind points.
const battlekey_t battlemodekeys[] = {
    {"Gravity", &battleoptions_t::gravity, ALLMODES, true, 0, BR_ASREAD, 0, 0},
    {"Speed", &battleoptions_t::speed, ALLMODES, false, 0, BR_RANGEKEEP, 0, 1},
    {"Ammo", &battleoptions_t::ammo, NOT367, false, 1, BR_RANGEMISSING, 0, 2},
    {"Hitpoints", &battleoptions_t::hitpoints, NOT7, true, 0, BR_ASREAD, 0, 0},
    {"SpawnDangers", &battleoptions_t::spawndangers, ALLMODES, false, 1, BR_ASREAD, 0, 0},
    {"SpawnHealth", &battleoptions_t::spawnhealth, NOT7, false, 1, BR_ASREAD, 0, 0},
    {"SpawnMines", &battleoptions_t::spawnmines, NOT7, false, 0, BR_ASREAD, 0, 0},
    {"SpawnWeapons", &battleoptions_t::spawnweapons, NOT367, false, 1, BR_ASREAD, 0, 0},
    {"RandomWeapons", &battleoptions_t::randomweapons, NOT367, false, 0, BR_ASREAD, 0, 0},
    {"WeaponPersistence", &battleoptions_t::weaponpersistence, NOT367, false, 0, BR_ASREAD, 0, 0},
    {"FriendlyFire", &battleoptions_t::friendlyfire, FRIENDLYFIREMODES, false, 1, BR_ASREAD, 0, 0},
    {"RespawnItems", &battleoptions_t::respawnitems, NOT7, false, 1, BR_ASREAD, 0, 0},
    {"LightLevel", &battleoptions_t::lightlevel, ALLMODES, false, 1, BR_RANGEKEEP, 0, 5},
    {"PointGoal", &battleoptions_t::pointgoal, NOT34, false, 21, BR_RANGEMISSING, -2, INT32_MAX},
    {"DangerDamage", &battleoptions_t::dangerdamage, NOT7, false, -1, BR_ASREAD, 0, 0},
    {"TimeLimit", &battleoptions_t::timelimit, ALLMODES, false, 0, BR_TIMELIMIT, 0, MAXMINUTES},
    {"RespawnTime", &battleoptions_t::respawntime, ALLMODES, false, 30, BR_CLAMP, 0, MAXSECONDS},
};

// The values the program starts with, for the keys no Default function names.
int32_t startingsound[std::size(soundkeys)];
// BlankTime is kept here in tics, the unit of its variable, so RestoreValues needs no conversion.
int32_t startingconfig[std::size(configkeys)];
int32_t startingpowerups[NUMPOWERUPTIMES];

// Widens byte settings, so that both sizes go through the same code for saving and writing.
int32_t KeyValue(const settingkey_t &key)
{
    return key.bytevalue != nullptr ? *key.bytevalue : *key.value;
}

// N is deduced from both arrays, so a table and a value array of different lengths do not compile
// together.
template <size_t N> void RememberValues(const settingkey_t (&keys)[N], int32_t (&values)[N])
{
    for (size_t i = 0; i < N; i++)
    {
        values[i] = KeyValue(keys[i]);
    }
}

// The cast to a byte loses nothing, as RememberValues took these values from bytes.
template <size_t N> void RestoreValues(const settingkey_t (&keys)[N], const int32_t (&values)[N])
{
    for (size_t i = 0; i < N; i++)
    {
        if (keys[i].bytevalue != nullptr)
        {
            *keys[i].bytevalue = static_cast<uint8_t>(values[i]);
        }
        else
        {
            *keys[i].value = values[i];
        }
    }
}

// Initialising this bool is what runs the copy, at program start, before ReadAllSettings can
// change a variable. Taken later, the copies would hold the player's values instead of the
// defaults.
const bool startingvaluesremembered = []
{
    RememberValues(soundkeys, startingsound);
    RememberValues(configkeys, startingconfig);
    memcpy(startingpowerups, powerupseconds, sizeof(startingpowerups));
    return true;
}();

// Needs low <= high. With 0 and 10, -3 gives 0 and 12 gives 10.
int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

// A number as ReadNumber takes it; a "$" or "0x" without valid digits is no value at all.
bool ParseSettingNumber(const char *text, int32_t *value)
{
    // Stays null for text without a prefix, which goes to ReadNumber without a check here.
    const char *digits = nullptr;
    if (text[0] == '$')
    {
        digits = text + 1;
    }
    else if (text[0] == '0' && text[1] == 'x')
    {
        digits = text + 2;
    }
    // A bare $ leaves an empty digit string, so that is tested before IsHexNumber. *value is
    // untouched on failure, which lets callers preload it with a fallback: $3G keeps the old
    // setting.
    if (digits != nullptr && (digits[0] == '\0' || !IsHexNumber(digits)))
    {
        return false;
    }
    *value = ReadNumber(text);
    return true;
}

// True when the key stood next and a value was read into *value.
bool ReadSettingValue(const char *key, int32_t *value)
{
    // Tokens are taken in sequence and not put back on a mismatch. If A, B, C are expected and the
    // file holds B 5, C 6, then A meets the name B, B meets the 5, and C reads its 6: one missing
    // line also costs the next key its value, then reading is in step again.
    ScriptNextToken(true);
    if (scriptdone || UL_CompareNoCase(scripttoken, key) != 0 || !ScriptHasToken())
    {
        return false;
    }
    ScriptNextToken(false);
    return ParseSettingNumber(scripttoken, value);
}

// Reads one row's line. The variable changes only when a number was read, so a default set
// beforehand survives a missing line.
void ReadKey(const settingkey_t &key, int32_t fallback)
{
    if (key.bytevalue != nullptr)
    {
        ReadSettingByte(key.key, key.bytevalue);
        return;
    }
    int32_t value = *key.value;
    if (!ReadSettingValue(key.key, &value))
    {
        return;
    }
    switch (key.range)
    {
    case KR_ANY:
        break;
    case KR_CLAMP:
        value = Clamp(value, key.low, key.high);
        break;
    // Unlike a clamp, this goes back to the default: Threshold 20 gives 1, not 15.
    case KR_DEFAULT:
        if (value < key.low || value > key.high)
        {
            value = fallback;
        }
        break;
    // MenuFlipSpeed 3 gives the default 15, and 150 gives 100.
    case KR_LOWDEFAULT:
        value = value < key.low ? fallback : value > key.high ? key.high : value;
        break;
    case KR_BUTTON:
        if (!IsMenuButton(value))
        {
            value = fallback;
        }
        break;
    }
    // Must come after the clamp, which works in minutes and keeps the product within 32 bits. The
    // fallback from startingconfig is already in tics, so a KK_MINUTES row must not use a range
    // rule that returns it.
    if (key.kind == KK_MINUTES)
    {
        value *= TICSPERMINUTE;
    }
    *key.value = value;
}

// A value out of its range falls back to the key's default: the program's starting value.
template <size_t N> void ReadKeys(const settingkey_t (&keys)[N], const int32_t *defaults)
{
    for (size_t i = 0; i < N; i++)
    {
        // With null defaults the variable's current value is the fallback.
        ReadKey(keys[i], defaults != nullptr ? defaults[i] : KeyValue(keys[i]));
    }
}

// Has to be the first read of a file, since the writers put Version ahead of the keys. If the line
// is missing, 0 is what gets compared.
bool ReadVersion()
{
    int32_t version = 0;
    ReadSettingInt("Version", &version);
    return version == SETTINGSVERSION;
}

// Text longer than width is kept whole, so a long key shifts its value to the right and is not
// cut.
void AppendPadded(std::string &out, const char *text, int32_t width)
{
    out += text;
    for (int32_t n = static_cast<int32_t>(strlen(text)); n < width; n++)
    {
        out += ' ';
    }
}

// MusicVolume at width 15 gets four spaces of padding, then the two of the format, then 196.
void WriteSettingInt(std::string &out, const char *key, int32_t width, int32_t value)
{
    // The longest case is two spaces, -2147483648, the line break and the final zero: 15 bytes.
    char number[16];
    UL_FormatString(number, sizeof(number), "  %" PRId32 "\n", value);
    AppendPadded(out, key, width);
    out += number;
}

void WriteSettingHex(std::string &out, const char *key, int32_t width, int32_t value)
{
    char number[16];
    // The format takes an unsigned value, hence the cast; 0x330 is written as $330.
    UL_FormatString(number, sizeof(number), "  $%" PRIx32 "\n", static_cast<uint32_t>(value));
    AppendPadded(out, key, width);
    out += number;
}

template <size_t N> void WriteKeys(std::string &out, const settingkey_t (&keys)[N])
{
    for (const settingkey_t &key : keys)
    {
        if (key.before != nullptr)
        {
            out += key.before;
        }
        int32_t value = KeyValue(key);
        if (key.kind == KK_HEX)
        {
            WriteSettingHex(out, key.key, key.width, value);
        }
        else
        {
            // The division drops any part of a minute; a BlankTime read from the file is a whole
            // number of minutes and comes back unchanged.
            WriteSettingInt(out, key.key, key.width,
                            key.kind == KK_MINUTES ? value / TICSPERMINUTE : value);
        }
    }
}

void SettingsPath(char (&path)[KV_MAXPATH], const char *name)
{
    JoinPath(path, datadirectory, name);
}

void SaveSettingsText(const char *name, const std::string &text)
{
    char path[KV_MAXPATH];
    SettingsPath(path, name);
    SaveWholeFile(path, text.data(), static_cast<int32_t>(text.size()));
}

// Reads the file when it exists; false when it exists with a wrong version.
bool ReadSettingsFile(const char *name, bool (*reader)())
{
    char path[KV_MAXPATH];
    SettingsPath(path, name);
    // A first start has no file. That counts as good, so the defaults stay and nothing is deleted.
    if (!FileExists(path))
    {
        return true;
    }
    // The reader works on the script state set up by this call, so it has to run before the text
    // is freed.
    ScriptLoadFile(path);
    bool good = reader();
    SafeFree(scripttext);
    // The pointer is shared, so it is cleared to keep freed memory out of reach of later code.
    scripttext = nullptr;
    return good;
}

// The result of remove is ignored: if the file stays, the next write goes to the same path.
void DeleteSettingsFile(const char *name)
{
    char path[KV_MAXPATH];
    SettingsPath(path, name);
    remove(path);
}

// IN_CalibrateJoystick divides by both outer zones of each axis, so neither may be empty.
bool CalibrationUsable(int32_t low, int32_t high)
{
    // Holds the range to 1 to 65535, so the subtraction below cannot overflow.
    if (low < 0 || high > 0xFFFF || high <= low)
    {
        return false;
    }
    int32_t range = high - low;
    int32_t half = range >> 1;
    int32_t third = range / 3;
    // Ranges 1 and 3 fail: 3 has half 1 and third 1, which leaves 0. Range 4 passes with half 2
    // and third 1, leaving 1 on each side.
    return half - third > 0 && range - half - third > 0;
}

// Reads the block of one mode. The blocks are told apart by position alone, as their titles are
// comment lines, so this must be called for the modes in rising order.
void ReadBattleMode(int32_t mode)
{
    battleoptions_t &options = battlemodeoptions[mode];
    for (const battlekey_t &key : battlemodekeys)
    {
        // The shift binds tighter than the &, so this tests the bit of this mode. A skipped option
        // keeps its default.
        if ((key.modes & 1 << mode) == 0)
        {
            continue;
        }
        int32_t &option = options.*key.field;
        // Preloaded with the result for a missing key, so the return value of the read need not be
        // tested.
        int32_t value = key.keepwhenmissing ? option : key.missing;
        ReadSettingValue(key.key, &value);
        switch (key.rule)
        {
        case BR_ASREAD:
            option = value;
            break;
        case BR_RANGEKEEP:
            if (value >= key.low && value <= key.high)
            {
                option = value;
            }
            break;
        // Ammo 5 is above 2 and becomes 1, as a missing line does.
        case BR_RANGEMISSING:
            option = value >= key.low && value <= key.high ? value : key.missing;
            break;
        case BR_TIMELIMIT:
            // A missing line arrives here as 0 too and also gives 99, whereas with no battle.kor
            // at all the default of 1 minute stands.
            if (mode == BATTLE_HUNTER && value == 0)
            {
                value = 99;
            }
            option = value;
            break;
        case BR_CLAMP:
            option = Clamp(value, key.low, key.high);
            break;
        }
    }
    // The time limit stays as read, so the file's value is written back and read alike at the
    // next start; a battle brings it into range when it copies the options.
    const int32_t timelimit = options.timelimit;
    ClampBattleOptions(&options);
    options.timelimit = timelimit;
}

// Goes by the same table and mode bits as ReadBattleMode, which keeps the lines in the order the
// reader expects.
void WriteBattleMode(std::string &out, int32_t mode)
{
    out += "\n;\n";
    out += battlemodetitles[mode];
    const battleoptions_t &options = battlemodeoptions[mode];
    for (const battlekey_t &key : battlemodekeys)
    {
        if ((key.modes & 1 << mode) != 0)
        {
            WriteSettingInt(out, key.key, 17, options.*key.field);
        }
    }
}
} // namespace

// Brings the options into the program's limits, in place. ReadBattleMode applies it after the
// rules of the single keys.
void ClampBattleOptions(battleoptions_t *options)
{
    // Tested before the clamp, which would turn a gravity of 0 or less into 1 instead of normal
    // gravity.
    if (options->gravity <= 0)
    {
        options->gravity = NORMALGRAVITY;
    }
    options->gravity = Clamp(options->gravity, 1, MAXGRAVITY);
    options->hitpoints = Clamp(options->hitpoints, 0, MAXBATTLEHITPOINTS);
    // The low end is -1 because that value stands for normal damage in the option list.
    options->dangerdamage = Clamp(options->dangerdamage, -1, MAXDANGERDAMAGE);
    options->timelimit = Clamp(options->timelimit, 0, MAXBATTLEMINUTES);
    options->respawntime = Clamp(options->respawntime, 0, MAXBATTLESECONDS);
}

// A missing or bad key leaves *variable alone, so the caller sets it first, as ReadVersion does
// with 0.
void ReadSettingInt(const char *key, int32_t *variable)
{
    ReadSettingValue(key, variable);
}

void ReadSettingByte(const char *key, uint8_t *variable)
{
    // ReadSettingValue writes 32 bits, so it gets a local copy and not the address of the byte.
    int32_t value = *variable;
    if (ReadSettingValue(key, &value))
    {
        *variable = static_cast<uint8_t>(value);
    }
}

// The Default functions put every key back to the value the program started with (the
// SoundBlaster query they would make always fails and changes nothing).
void DefaultSoundSettings()
{
    RestoreValues(soundkeys, startingsound);
}

void DefaultMainSettings()
{
    RestoreValues(configkeys, startingconfig);
    // Must follow the restore, which puts back the starting value 1. mousepresent has to be known
    // by then.
    mouseenabled = mousepresent ? 1 : 0;
    // Violence and its lock have no row in configkeys, so the restore above does not reach them.
    gamestate.violence = 3;
    DefaultViolenceLockField();
}

void DefaultBattleSettings()
{
    // Gives all modes the same options, slot 0 included. The lines after the loop change single
    // modes and so must follow it.
    for (battleoptions_t &options : battlemodeoptions)
    {
        options.gravity = 30000;
        options.speed = 0;
        options.ammo = 1;
        options.hitpoints = 250;
        options.spawndangers = 1;
        options.spawnhealth = 1;
        options.spawnweapons = 1;
        options.spawnmines = 0;
        options.respawnitems = 1;
        options.weaponpersistence = 0;
        options.randomweapons = 0;
        options.friendlyfire = 1;
        options.lightlevel = 1;
        options.pointgoal = 21;
        options.dangerdamage = -1;
        options.timelimit = 0;
        options.respawntime = 30;
    }
    battlemodeoptions[9].pointgoal = 1;
    battlemodeoptions[5].timelimit = 1;
    // The options zeroed here for modes 7, 3 and 6 have no line in those modes' blocks, so reading
    // battle.kor leaves them as set here.
    battlemodeoptions[7].spawnhealth = 0;
    battlemodeoptions[7].respawnitems = 0;
    battlemodeoptions[7].spawnweapons = 0;
    battlemodeoptions[7].friendlyfire = 0;
    battlemodeoptions[3].spawnweapons = 0;
    battlemodeoptions[3].friendlyfire = 0;
    battlemodeoptions[6].spawnweapons = 0;
    memcpy(powerupseconds, startingpowerups, sizeof(powerupseconds));
    ekg = 0;
    showkillcount = 1;
}

bool ReadSoundSettings()
{
    // Returns before a variable is touched, so the defaults stand when the caller deletes the
    // file.
    if (!ReadVersion())
    {
        return false;
    }
    ReadKeys(soundkeys, startingsound);
    return true;
}

bool ReadMainSettings()
{
    if (!ReadVersion())
    {
        return false;
    }
    ReadKeys(configkeys, startingconfig);

    // This line follows the last configkeys row, where WriteMainSettings puts it. The rest of the
    // line, not a single token, goes to the parser.
    ScriptNextToken(true);
    if (!scriptdone && UL_CompareNoCase(scripttoken, "SecretPassword") == 0 && ScriptHasToken())
    {
        ScriptRestOfLine(false);
        ParseViolenceLockField(scriptrest);
    }

    // From here on, what was detected overrides what was set: a device that is absent is switched
    // off.
    if (!cybermanpresent)
    {
        cybermanenabled = 0;
    }
    if (!assassinpresent)
    {
        assassinenabled = 0;
    }
    if (!spaceballpresent)
    {
        spaceballenabled = 0;
    }
    if (!mousepresent)
    {
        mouseenabled = 0;
    }
    // The clamp of JoystickPort to 0 or 1 keeps this index in that range. A 0 counts as not
    // calibrated, since the four values start at 0.
    if (!joypresent[joystickport] || joyminx == 0 || joymaxx == 0 || joyminy == 0 || joymaxy == 0 ||
        !CalibrationUsable(joyminx, joymaxx) || !CalibrationUsable(joyminy, joymaxy))
    {
        joystickenabled = 0;
    }
    // The corners are passed on only after the tests above have accepted them.
    if (joystickenabled)
    {
        IN_CalibrateJoystick(joystickport, joyminx, joymaxx, joyminy, joymaxy);
    }
    return true;
}

bool ReadBattleSettings()
{
    if (!ReadVersion())
    {
        return false;
    }
    // The head rows come first, then one block for each mode, as WriteBattleSettings lays them
    // out.
    ReadKeys(battleheadkeys, nullptr);
    for (int32_t mode = 1; mode < NUMBATTLEMODES; mode++)
    {
        ReadBattleMode(mode);
    }
    return true;
}

// Stays in use until a scores.kor of the right length replaces it. The rows run from the highest
// score down; loading fills them by position and does not sort.
highscore_t highscores[NUMHIGHSCORES] = {
    {"Halvorn", 70000, 7, 1}, {"Dunmoor", 60000, 6, 1}, {"Pellis", 50000, 5, 1},
    {"Vey", 40000, 4, 1},     {"Ostrand", 30000, 3, 1}, {"Velmaro", 20000, 2, 1},
    {"Kess", 10000, 1, 1},
};

void LoadHighScores()
{
    char path[KV_MAXPATH];
    SettingsPath(path, "scores.kor");
    if (!FileExists(path))
    {
        return;
    }
    uint8_t data[NUMHIGHSCORES * HIGHSCOREBYTES];
    int fd = OpenFileForRead(path);
    // A file of another size is not a table: the built-in one stays, and the next write
    // replaces the file.
    bool complete = FileLength(fd) == static_cast<int32_t>(sizeof(data));
    if (complete)
    {
        ReadFileBytes(fd, data, sizeof(data));
    }
    // Closed before the early return, so a file of the wrong size does not leave the descriptor
    // open.
    CloseFile(fd);
    if (!complete)
    {
        return;
    }
    const uint8_t *p = data;
    for (highscore_t &row : highscores)
    {
        memcpy(row.name, p, sizeof(row.name));
        // The file may hold a name without a terminator, so the last byte is forced to zero.
        row.name[sizeof(row.name) - 1] = '\0';
        // Fixed offsets within a row: score at 60, completed at 64, episode at 66, little-endian
        // on any machine. SaveHighScores must use the same ones.
        row.score = ReadLES32(p + 60);
        row.completed = ReadLE16(p + 64);
        row.episode = ReadLE16(p + 66);
        p += HIGHSCOREBYTES;
    }
}

void SaveHighScores()
{
    uint8_t data[NUMHIGHSCORES * HIGHSCOREBYTES];
    uint8_t *p = data;
    for (const highscore_t &row : highscores)
    {
        // Copies the whole array, including what follows the terminator, so the name field has a
        // fixed length.
        memcpy(p, row.name, sizeof(row.name));
        WriteLE32(p + 60, static_cast<uint32_t>(row.score));
        WriteLE16(p + 64, row.completed);
        WriteLE16(p + 66, row.episode);
        p += HIGHSCOREBYTES;
    }
    char path[KV_MAXPATH];
    SettingsPath(path, "scores.kor");
    SaveWholeFile(path, data, sizeof(data));
}

void DeleteSoundSettings()
{
    DeleteSettingsFile("sound.kor");
}

// Device detection must have run before this. Each Default function comes before its file is read,
// because a reader leaves a variable alone when its key is missing.
void ReadAllSettings()
{
    // A file of another version is deleted, so that the next write makes a new one.
    DefaultSoundSettings();
    if (!ReadSettingsFile("sound.kor", ReadSoundSettings))
    {
        DeleteSoundSettings();
    }
    // The score table has no version: LoadHighScores judges the file by its length and deletes
    // nothing.
    LoadHighScores();
    DefaultMainSettings();
    if (!ReadSettingsFile("config.kor", ReadMainSettings))
    {
        DeleteSettingsFile("config.kor");
    }
    DefaultBattleSettings();
    if (!ReadSettingsFile("battle.kor", ReadBattleSettings))
    {
        DeleteSettingsFile("battle.kor");
    }
    // Set even when files were missing or deleted, so the next WriteAllSettings can create them.
    settingsread = 1;
}

void WriteSoundSettings()
{
    std::string out = ";Korvane Sound File\n";
    out += HEADERSECONDLINE;
    out += "\n";
    // Must be the first key in the file, as ReadVersion looks for it before anything else.
    WriteSettingInt(out, "Version", 17, SETTINGSVERSION);
    WriteKeys(out, soundkeys);
    SaveSettingsText("sound.kor", out);
}

void WriteMainSettings()
{
    std::string out = ";Korvane Configuration File\n";
    out += HEADERSECONDLINE;
    out += "\n";
    WriteSettingInt(out, "Version", 17, SETTINGSVERSION);
    WriteKeys(out, configkeys);
    // One character more than the digits, for the terminating zero.
    char field[VIOLENCELOCKDIGITS + 1];
    FormatViolenceLockField(field, sizeof(field));
    // The last line of the file, with no line break added after the field. ReadMainSettings looks
    // for it directly after the configkeys rows.
    out += "\n;\nSecretPassword         ";
    out += field;
    SaveSettingsText("config.kor", out);
}

void WriteBattleSettings()
{
    std::string out = ";Korvane Battle Configuration File\n";
    out += HEADERSECONDLINE;
    out += ";\n"
           ";You may change these options at you own risk.  Using any values\n"
           ";other than the ones documented may make the game unplayable.\n"
           ";If this happens, you may delete this file (BATTLE.KOR) and KORV\n"
           ";will recreate it with the default values selected.\n"
           ";\n"
           ";With that in mind, have fun!\n"
           ";\n"
           "\n";
    WriteSettingInt(out, "Version", 31, SETTINGSVERSION);
    WriteKeys(out, battleheadkeys);
    for (const descriptionline_t &line : battledescription)
    {
        if (line.heading != nullptr)
        {
            out += line.heading;
        }
        // The semicolon makes this a comment line like the headings. Fast Speed is padded with 14
        // spaces to 24 columns, then comes the dash, and width 0 leaves just the format's two
        // spaces before the 1.
        std::string label = ";    ";
        AppendPadded(label, line.name, 24);
        label += "- ";
        WriteSettingInt(out, label.c_str(), 0, line.value);
    }
    for (int32_t mode = 1; mode < NUMBATTLEMODES; mode++)
    {
        WriteBattleMode(out, mode);
    }
    SaveSettingsText("battle.kor", out);
}

void WriteAllSettings()
{
    if (settingswriting > 0 || !settingsread)
    {
        return;
    }
    settingswriting++;
    if (writesoundsettings)
    {
        WriteSoundSettings();
    }
    SaveHighScores();
    WriteBattleSettings();
    WriteMainSettings();
    // Reached only once the writers have returned; until then a call from inside them finds the
    // count at 1 and does nothing.
    settingswriting--;
}
