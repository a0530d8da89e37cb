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

// Sound numbers by what they are; numbers without a name are reached only through the tables
// (the class sounds, the pick-ups, the pre-cache ranges) and through the ranges of the sound
// table below.
enum soundname_t : soundid_t
{
    SND_LEVELDONE = 16,
    SND_PLAYERBUMP = 21,
    SND_NOWAY = 25,
    SND_HEARTBEAT = 26,
    SND_FIRSTPLAYERVOICE = 37, // one a character
    SND_WALLBURN = 42,
    SND_PLAYERLAND = 43,
    SND_PLAYERCOUGH = 44,
    SND_PLAYERCOUGHHIGH = 45, // characters 1 and 3
    SND_MASKEDWALLBREAK = 90,
    SND_SHOOTSTATIC = 91,
    SND_TRIGGERDOWN = 93, // switches, touchplates and the push of a push wall
    SND_TRIGGERUP = 94,   // and a push wall that is already moving
    SND_OTHERPICKUP = 117,
    SND_EXTRALIFE = 118,
    SND_RESPAWN = 120,
    SND_DOOROPEN = 228,
    SND_DOORCLOSE = 229,
    SND_DOORSHUT = 230,
    SND_BLADE = 234,
    SND_PUSHWALLSLIDE = 235,
    SND_PUSHWALLREVERSE = 236,
    SND_PUSHWALLSTEP = 237,
    SND_PUSHWALLTURBOSTEP = 238,
    SND_BOULDERCRUMBLE = 239,
    SND_HOLECOVER = 242, // a hole cover gives way under a player
    SND_FIREJET = 243,
    SND_SQUISH = 244,
    SND_SPEAR = 247,
    SND_CRUSHCOLUMN = 248,
    SND_ELEVATORDEPART = 249,
    SND_ELEVATORARRIVE = 250,
    SND_THUNDER = 252,
    SND_BODYLAND = 255,
    SND_LOADINGLIGHT = 258,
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
