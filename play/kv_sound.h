#pragma once
// The game's sound layer: sounds by number and songs by type, over the effects and music
// managers; the sound and song tables and the music block of saved games.
#include <cstdint>

// Returns a voice handle, or 0 when nothing plays.
int32_t SD_PlayAtSpot(int32_t sound, int32_t x, int32_t y);
int32_t SD_PlayAtVolumePitch(int32_t sound, int32_t volume, int32_t pitch);
// Adds a sound's lump to the level pre-cache.
void SD_CacheSound(int32_t sound);
void SD_CacheSoundRange(int32_t first, int32_t last);
#include "core/kv_fx.h"
#include "core/kv_music.h"

typedef int32_t soundid_t;

constexpr int32_t NUMSOUNDS = 274;
constexpr int32_t NUMSONGS = 34;
// The ten remote-ridicule sounds play from the remote-sound archive.
constexpr soundid_t SD_FIRSTREMOTE = 263;
constexpr int32_t SD_NUMREMOTE = 10;
constexpr int32_t SD_SONGBLOCKSIZE = 12;
// Lumps of the digital bank after its marker "digistrt".
constexpr int32_t SD_NUMDIGITAL = 272;

// Sound numbers by what they are. A group picked by an offset (a character, a quit dialog, a
// random variant) has its first and last or its members numbered; the few numbers that nothing
// plays are named only because the sound table gives them a row.
enum soundname_t : soundid_t
{
    SND_MENUFLIP = 0,
    SND_MENUBACK = 1,
    SND_MENUMOVE = 2,
    SND_MENUCHOOSE = 3,
    SND_MENUDIALOG = 4,
    SND_MENUVEXILDIALOG1 = 5,
    SND_MENUVEXILDIALOG2 = 6,
    SND_UNUSED7 = 7,
    SND_FIRSTQUIT = 8, // one a quit dialog
    SND_LASTQUIT = 14,
    SND_UNUSED15 = 15,
    SND_LEVELDONE = 16,
    SND_GAMEOVER = 17,
    SND_MESSAGE = 18,
    SND_TALLYLINE = 19,
    SND_TALLYDONE = 20,
    SND_PLAYERBUMP = 21,
    SND_WEAPONSELECT = 22,
    SND_PLAYERNOWAY = 23,
    SND_NOWAY = 25,
    SND_HEARTBEAT = 26,
    SND_FIRSTPLAYERDEATH = 27, // one a character
    SND_LASTPLAYERDEATH = 31,
    SND_FIRSTPLAYERPAIN = 32, // one a character
    SND_PLAYERNOWAYHIGH = 33, // characters 1 and 3; also character 1's pain
    SND_LASTPLAYERPAIN = 36,
    SND_FIRSTPLAYERVOICE = 37, // one a character
    SND_LASTPLAYERVOICE = 41,
    SND_WALLBURN = 42,
    SND_PLAYERLAND = 43,
    SND_PLAYERCOUGH = 44,
    SND_PLAYERCOUGHHIGH = 45,  // characters 1 and 3
    SND_OVERPATROLEXTRA1 = 46, // pre-cached with the overpatrol
    SND_OVERPATROLEXTRA2 = 47,
    SND_PISTOL = 48,
    SND_TWOPISTOLS = 49,
    SND_MP40 = 50,
    SND_RICOCHET1 = 51,
    SND_RICOCHET2 = 52,
    SND_RICOCHET3 = 53,
    SND_BAZOOKAFIRE = 54,
    SND_FIREBOMBFIRE = 55,
    SND_HEATSEEKFIRE = 56,
    SND_DRUNKMISSILEFIRE = 57,
    SND_FIREWALLFIRE = 58,
    SND_FIREWALLFLIGHT = 59,
    SND_SPLITMISSILEFIRE = 60,
    SND_SPLITMISSILESPLIT = 61,
    SND_DARKSTAFF = 62,
    SND_KESFIRE = 63,
    SND_KESFLIGHT = 64,
    SND_KESIMPACT = 65,
    SND_FIREWALLIMPACT = 66,
    SND_MISSILEFLIGHT = 67,
    SND_MISSILEIMPACT = 68,
    SND_UNUSED69 = 69,
    SND_EXCALIBATSWING = 70,
    SND_EXCALIBATHIT = 71,
    SND_EXCALIBATCHARGE = 72,
    SND_EXCALIBATBLAST = 73,
    SND_GODBALLFIRE = 74,
    SND_GODIDLE1 = 75,
    SND_GODIDLE2 = 76,
    SND_GODIDLE3 = 77,
    SND_POWERUPEND = 78,
    SND_DOGLICK = 79,
    SND_DOGBITE = 80,
    SND_DOGBARK = 81,
    SND_DOGBLAST = 83,
    SND_DOGCHARGE = 84,
    SND_DOGEND = 85,
    SND_DOGENDHIGH = 86, // characters 1 and 3
    SND_GODEND = 87,
    SND_GODENDHIGH = 88, // characters 1 and 3
    SND_UNUSED89 = 89,
    SND_MASKEDWALLBREAK = 90,
    SND_SHOOTSTATIC = 91,
    SND_ITEMDROP = 92,
    SND_TRIGGERDOWN = 93, // switches, touchplates and the push of a push wall
    SND_TRIGGERUP = 94,   // and a push wall that is already moving
    SND_MINEEXPLOSION = 95,
    SND_EXPLOSION = 96,
    SND_GASSTART = 97,
    SND_GASHISS = 98,
    SND_GASEND = 99,
    SND_GASMASKBREATH = 100,
    SND_KEYPICKUP = 101,
    SND_TREASURE = 102,
    SND_EAT = 103,
    SND_HEAL = 104,
    SND_EXPLOSIVETRIGGER = 105,
    SND_WEAPONPICKUP = 106,
    SND_KNIFEPICKUP = 107,
    SND_GODPICKUP = 108,
    SND_DOGPICKUP = 109,
    SND_MERCURYPICKUP = 110,
    SND_ELASTOPICKUP = 111,
    SND_SHROOMSPICKUP = 112,
    SND_BULLETPROOFPICKUP = 113,
    SND_ASBESTOSPICKUP = 114,
    SND_GASMASKPICKUP = 115,
    SND_UNUSED116 = 116,
    SND_OTHERPICKUP = 117,
    SND_EXTRALIFE = 118,
    SND_THREELIVES = 119,
    SND_RESPAWN = 120,
    SND_PLAYERRESPAWN = 121,

    // The enemies: sight, fire, pain and death of the class sounds, and what else they play.
    SND_LOWGUARDSIGHT1 = 122,
    SND_LOWGUARDSIGHT2 = 123,
    SND_LOWGUARDSIGHT3 = 124,
    SND_LOWGUARDALTSIGHT1 = 125, // the low-gore look
    SND_LOWGUARDALTSIGHT2 = 126,
    SND_LOWGUARDALTSIGHT3 = 127,
    SND_LOWGUARDFIRE = 128,
    SND_LOWGUARDPAIN = 129,
    SND_LOWGUARDDEATH = 130,
    SND_LOWGUARDALTDEATH = 131,
    SND_LOWGUARDRISE = 132,
    SND_LOWGUARDALTRISE = 133,
    SND_HIGHGUARDSIGHT1 = 134,
    SND_HIGHGUARDSIGHT2 = 135,
    SND_HIGHGUARDFIRE = 136,
    SND_HIGHGUARDPAIN = 137,
    SND_HIGHGUARDDEATH = 138,
    SND_OVERPATROLSIGHT1 = 139,
    SND_OVERPATROLSIGHT2 = 140,
    SND_OVERPATROLFIRE = 141,
    SND_OVERPATROLNET = 142,
    SND_OVERPATROLPAIN = 143,
    SND_OVERPATROLDEATH = 144,
    SND_STRIKEGUARDSIGHT1 = 145,
    SND_STRIKEGUARDSIGHT2 = 146,
    SND_STRIKEGUARDFIRE = 147,
    SND_STRIKEGUARDROLL = 148,
    SND_STRIKEGUARDPAIN = 149,
    SND_STRIKEGUARDDEATH = 150,
    SND_BLITZGUARDSIGHT1 = 151,
    SND_BLITZGUARDSIGHT2 = 152,
    SND_BLITZGUARDFIRE = 153,
    SND_BLITZGUARDSTEAL = 154,
    SND_BLITZGUARDPAIN = 155,
    SND_BLITZGUARDDEATH = 156,
    SND_BLITZGUARDGROAN1 = 157,
    SND_BLITZGUARDGROAN2 = 158,
    SND_BLITZGUARDGROAN3 = 159,
    SND_ENFORCERSIGHT = 160,
    SND_ENFORCERFIRE = 161,
    SND_ENFORCERGRENADE = 162,
    SND_ENFORCERPAIN = 163,
    SND_ENFORCERDEATH = 164,
    SND_DEATHMONKSIGHT = 165,
    SND_DEATHMONKDRAIN = 166,
    SND_DEATHMONKPAIN = 167,
    SND_DEATHMONKDEATH = 168,
    SND_FIREMONKSIGHT = 169,
    SND_FIREMONKFIRE = 170,
    SND_FIREMONKPAIN = 171,
    SND_FIREMONKDEATH = 172,
    SND_ROBOGUARDSIGHT = 173,
    SND_ROBOGUARDFIRE = 174,
    SND_ROBOGUARDDEATH = 175,
    SND_ROBOGUARDPATROL = 176,
    SND_UNUSED177 = 177,
    SND_UNUSED178 = 178,

    // The bosses; the three ambient sounds of a boss are picked at random.
    SND_CORVELSIGHT = 179,
    SND_CORVELFIRE = 180,
    SND_CORVELSUMMON = 181,
    SND_CORVELSPEARS = 182,
    SND_CORVELSINK = 183,
    SND_CORVELDEATH = 184,
    SND_CORVELAMBIENT1 = 185,
    SND_CORVELAMBIENT2 = 186,
    SND_CORVELAMBIENT3 = 187,
    SND_DRAVOSSIGHT = 188,
    SND_DRAVOSFIRE = 189,
    SND_DRAVOSNEWDIRECTION = 190,
    SND_DRAVOSTURN = 191,
    SND_DRAVOSMINEDROP = 192,
    SND_DRAVOSMINEBLINK = 193,
    SND_DRAVOSMINEBLOW = 194,
    SND_DRAVOSDEATH = 195,
    SND_DRAVOSAMBIENT1 = 196,
    SND_DRAVOSAMBIENT2 = 197,
    SND_DRAVOSAMBIENT3 = 198,
    SND_DARKMONKSIGHT = 199,
    SND_DARKMONKATTACK = 200,
    SND_DARKMONKFIRE1 = 201,
    SND_DARKMONKFIRE2 = 202, // also the change of phase
    SND_DARKMONKFIRE3 = 203,
    SND_DARKMONKDEATH = 204,
    SND_ROBOBOSSSIGHT = 205,
    SND_ROBOBOSSFIRE1 = 206,
    SND_ROBOBOSSFIRE2 = 207,
    SND_ROBOBOSSFIRE3 = 208,
    SND_ROBOBOSSFIRE4 = 209,
    SND_UNUSED211 = 211,
    SND_ROBOBOSSDEATH = 212,
    SND_ROBOBOSSAMBIENT1 = 213,
    SND_ROBOBOSSAMBIENT2 = 214,
    SND_ROBOBOSSAMBIENT3 = 215,
    SND_DARKSNAKESIGHT = 216,
    SND_DARKSNAKEOPEN = 217,
    SND_DARKSNAKEDEATH = 220,
    SND_DARKSNAKEFIRE = 221,
    SND_DARKSNAKEAMBIENT1 = 222,
    SND_DARKSNAKEAMBIENT2 = 223,
    SND_DARKSNAKEAMBIENT3 = 224,
    SND_PATROLGUNSIGHT = 225,
    SND_PATROLGUNFIRE = 226,
    SND_PATROLGUNSHOT = 227,

    // The world.
    SND_DOOROPEN = 228,
    SND_DOORCLOSE = 229,
    SND_DOORSHUT = 230,
    SND_WALLFIRELAUNCH = 231,
    SND_WALLFIREFLIGHT = 232,
    SND_WALLFIREIMPACT = 233,
    SND_BLADE = 234,
    SND_PUSHWALLSLIDE = 235,
    SND_PUSHWALLREVERSE = 236,
    SND_PUSHWALLSTEP = 237,
    SND_PUSHWALLTURBOSTEP = 238,
    SND_BOULDERCRUMBLE = 239,
    SND_BOULDERROLL = 240,
    SND_BOULDERFALL = 241,
    SND_PITCOVER = 242,
    SND_FIREJET = 243,
    SND_SQUISH = 244,
    SND_BURNDEATH = 245,
    SND_PLAYERDYING = 246,
    SND_SPEAR = 247,
    SND_CRUSHCOLUMN = 248,
    SND_ELEVATORDEPART = 249,
    SND_ELEVATORARRIVE = 250,
    SND_SPRING = 251,
    SND_THUNDER = 252,
    SND_AMBIENCE = 253,
    SND_UNUSED254 = 254,
    SND_BODYLAND = 255,
    SND_GIBLAND = 256,
    SND_UNUSED257 = 257,
    SND_LOADINGLIGHT = 258,
    SND_SELFKILL = 259,
    SND_GLUMFINNMOVE = 260, // the menu sounds 2, 3 and 1 in that mode
    SND_GLUMFINNCHOOSE = 261,
    SND_GLUMFINNBACK = 262,
    // From SD_FIRSTREMOTE the ten ridicules.
    SND_UNUSED273 = 273,
};

enum : uint8_t
{
    SD_SEVERAL = 0x02,    // may play on several voices at once
    SD_FIXEDPITCH = 0x08, // no random pitch offset
    SD_WAITDONE = 0x10,   // not while its previous voice still plays
};

struct sound_t
{
    int32_t snds[2]; // lump index per bank (0 digital, 1 AdLib or PC speaker), -1 none
    uint8_t flags;
    uint8_t priority;
    uint8_t count; // voices playing it
    int32_t prevhandle;
    int32_t prevdistance;
};

enum songtype_t : int32_t
{
    SONG_TRAP = 0,
    SONG_FINALBOSS = 1,
    SONG_BOSSDEFEATED = 2,
    SONG_TALLY = 3,
    SONG_TALLYLOOP = 4,
    SONG_TITLE = 5,
    SONG_PUBLISHER = 6,
    SONG_ENDGAME = 7,
    SONG_LEVEL = 8,
    SONG_ELEVATOR = 9,
    SONG_HEADTITLE = 10,
    SONG_INTRO = 11,
    SONG_INTROLOOP = 12,
    SONG_DEATH = 14,
    SONG_HOLIDAY = 15,
    SONG_MENU = 17,
};

struct song_t
{
    uint8_t playonce; // 1 plays once, 0 loops
    uint8_t type;     // songtype_t
    char lumpname[9];
    char title[40];
};

// The calls the sound layer makes below itself. Tests put a fake in their place.
struct sounddriver_t
{
    int32_t (*SetupCard)(int32_t device, fx_device *limits);
    int32_t (*NoBlasterCard)(fx_blaster_config *config);
    int32_t (*Start)(int32_t device, int32_t voices, int32_t channels, int32_t bits, uint32_t rate);
    int32_t (*Stop)();
    void (*SetStereoSwap)(int32_t flag);
    int32_t (*GetStereoSwap)();
    void (*SetFinishedCallback)(fxcallback_t function);
    void (*SetMasterVolume)(int32_t volume);
    int32_t (*CanClaimVoice)(int32_t priority);
    int32_t (*PlayVOC3D)(const uint8_t *data, uint32_t length, int32_t pitch, int32_t direction,
                         int32_t distance, int32_t priority, int32_t callbackval);
    int32_t (*PlayWAV3D)(const uint8_t *data, uint32_t length, int32_t pitch, int32_t direction,
                         int32_t distance, int32_t priority, int32_t callbackval);
    int32_t (*Pan3D)(int32_t handle, int32_t direction, int32_t distance);
    int32_t (*SetPan)(int32_t handle, int32_t volume, int32_t left, int32_t right);
    int32_t (*SetPitch)(int32_t handle, int32_t pitch);
    int32_t (*StopVoice)(int32_t handle);
    int32_t (*SoundActive)(int32_t handle);
    int32_t (*VoiceCallbackValue)(int32_t handle);
    void (*ServiceVoices)();

    int32_t (*MusicStart)(int32_t device, int32_t address);
    int32_t (*MusicClose)();
    int32_t (*PlayMidi)(const uint8_t *song, int32_t length, int32_t loop);
    int32_t (*MusicHalt)();
    int32_t (*MusicIsPlaying)();
    void (*SetVolumeLevel)(int32_t volume);
    int32_t (*FadeOut)(int32_t volume, int32_t milliseconds);
    void (*GetSongPosition)(songposition_t *position);
    void (*SetSongTime)(uint32_t milliseconds);
};

extern const sounddriver_t mixersounddriver;
extern const sounddriver_t *sounddriver;
// Null puts the SDL_mixer managers back.
void SD_SetSoundDriver(const sounddriver_t *driver);

extern sound_t (&sounds)[NUMSOUNDS];
extern const song_t songs[NUMSONGS];
extern const int32_t fxcardmap[11];
extern const int32_t musiccardmap[11];
extern int32_t soundstarted;
extern int32_t musicstarted;
extern int32_t currentsong;

int32_t SD_SetupFXCard(int32_t *voices, int32_t *bits, int32_t *channels);
int32_t SD_Startup(int32_t fatal);
// The digital bank is looked up by name once; after this (with the sound off) the next start-up
// looks it up again, in the archives open then.
void SD_ForgetDigitalBank();
void SD_Close();
// Finishes the voices whose samples ended; the frame loop calls it once a frame.
void SD_ServiceSounds();

bool SD_SoundCanStart(soundid_t sound);
int32_t SD_SoundLump(soundid_t sound);
int32_t SD_PlayFlat(soundid_t sound);
int32_t SD_PlayAtAngle(soundid_t sound, int32_t direction, int32_t distance);
int32_t SD_PlayAtSpot(soundid_t sound, int32_t x, int32_t y);
int32_t SD_PlayAtVolumePitch(soundid_t sound, int32_t volume, int32_t pitch);
void SD_RepanAtSpot(int32_t handle, int32_t x, int32_t y);
void SD_ChangePan(int32_t handle, int32_t volume, int32_t left, int32_t right);
void SD_ChangePitch(int32_t handle, int32_t pitch);
void SD_HaltSound(int32_t handle);
// Stops the last voice of a single-instance sound while that voice still plays it.
void SD_StopSound(soundid_t sound);
bool SD_VoicePlaying(int32_t handle);
void SD_WaitForSoundEnd(int32_t handle);
void SD_MakeCacheable(int32_t sound);
void SD_CacheSound(soundid_t sound);
void SD_CacheSoundRange(soundid_t first, soundid_t last);

int32_t MU_Startup(int32_t fatal);
void MU_Close();
bool MU_IsStarted();
int32_t MU_GetNumForType(int32_t type);
// The level song for a map's song number: past the level songs it is the last of them.
int32_t MU_LevelSongNumber(int32_t mapsong, bool holiday);
void MU_PlaySongNumber(int32_t number);
void MU_HaltSong();
void MU_StartSongOfType(int32_t type);
void MU_FadeAway(int32_t milliseconds);
void MU_RememberPosition();
void MU_ReturnToPosition();
// The menu calls of the jukebox: its paged list of song titles and the line that names the
// song. Set by the program at start-up; until then the jukebox shows nothing.
struct jukeboxcalls_t
{
    int32_t (*pagedlistmenu)(const char *const *names, int32_t count, int32_t current,
                             const char *title, void (*onselect)(int32_t index),
                             void (*redraw)(int32_t index), int32_t leaveonselect);
    void (*drawinfoline)(const char *text);
};
extern jukeboxcalls_t jukeboxcalls;

void MU_RunJukebox();
void MU_JukeboxSelect(int32_t index);

void SaveMusic(uint8_t **block, int32_t *size);
void LoadMusic(const uint8_t *block, int32_t size);
