#include "play/kv_sound.h"

#include <cinttypes>
#include <cstring>

#include "actors/kv_actor.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "play/kv_playr.h"
#include "world/kv_cache.h"

const sounddriver_t mixersounddriver = {
    FX_SetupCard,
    FX_NoBlasterCard,
    FX_Start,
    FX_Stop,
    FX_SetStereoSwap,
    FX_GetStereoSwap,
    FX_SetFinishedCallback,
    FX_SetMasterVolume,
    FX_CanClaimVoice,
    FX_PlayVOC3D,
    FX_PlayWAV3D,
    FX_Pan3D,
    FX_SetPan,
    FX_SetPitch,
    FX_StopVoice,
    FX_SoundActive,
    FX_VoiceCallbackValue,
    FX_ServiceVoices,
    MUSIC_Start,
    MUSIC_Close,
    MUSIC_PlayMidi,
    MUSIC_Halt,
    MUSIC_IsPlaying,
    MUSIC_SetVolumeLevel,
    MUSIC_FadeOut,
    MUSIC_GetSongPosition,
    MUSIC_SetSongTime,
};

const sounddriver_t *sounddriver = &mixersounddriver;

void SD_SetSoundDriver(const sounddriver_t *driver)
{
    sounddriver = driver != nullptr ? driver : &mixersounddriver;
}

namespace
{

struct soundrange_t
{
    int16_t first, last;
    uint8_t value;
};

constexpr soundrange_t soundpriorities[] = {
    {0, 7, 1},      {8, 14, 2},     {15, 20, 15},   {21, 21, 5},    {22, 22, 15},   {23, 25, 16},
    {26, 26, 6},    {27, 31, 15},   {32, 36, 16},   {37, 41, 6},    {42, 42, 16},   {43, 47, 6},
    {48, 49, 12},   {50, 50, 10},   {51, 53, 5},    {54, 61, 13},   {62, 62, 6},    {63, 64, 13},
    {65, 66, 14},   {67, 67, 5},    {68, 68, 14},   {69, 70, 13},   {71, 71, 14},   {72, 72, 6},
    {73, 73, 13},   {74, 89, 15},   {90, 90, 8},    {91, 92, 14},   {93, 94, 16},   {95, 96, 14},
    {97, 97, 16},   {98, 98, 3},    {99, 99, 16},   {100, 104, 15}, {105, 105, 16}, {106, 116, 15},
    {117, 117, 16}, {118, 121, 15}, {122, 127, 4},  {128, 128, 11}, {129, 129, 9},  {130, 133, 14},
    {134, 135, 4},  {136, 136, 11}, {137, 137, 9},  {138, 138, 14}, {139, 140, 4},  {141, 141, 11},
    {142, 142, 14}, {143, 143, 9},  {144, 144, 14}, {145, 146, 4},  {147, 147, 11}, {148, 148, 14},
    {149, 149, 9},  {150, 150, 14}, {151, 152, 4},  {153, 153, 11}, {154, 154, 14}, {155, 155, 9},
    {156, 156, 14}, {157, 160, 4},  {161, 161, 11}, {162, 162, 14}, {163, 163, 9},  {164, 164, 14},
    {165, 165, 4},  {166, 166, 11}, {167, 167, 9},  {168, 168, 14}, {169, 169, 4},  {170, 170, 11},
    {171, 171, 9},  {172, 172, 14}, {173, 173, 4},  {174, 174, 11}, {175, 175, 14}, {176, 176, 3},
    {177, 177, 4},  {178, 178, 11}, {179, 224, 15}, {225, 225, 4},  {226, 227, 11}, {228, 230, 5},
    {231, 234, 3},  {235, 235, 16}, {236, 241, 3},  {242, 242, 16}, {243, 243, 3},  {244, 244, 14},
    {245, 246, 9},  {247, 248, 3},  {249, 254, 5},  {255, 257, 3},  {258, 273, 16},
};

constexpr soundrange_t soundflags[] = {
    {48, 58, SD_SEVERAL},      {18, 18, SD_FIXEDPITCH}, {26, 26, SD_FIXEDPITCH},
    {118, 121, SD_FIXEDPITCH}, {32, 36, SD_WAITDONE},   {42, 42, SD_WAITDONE},
    {157, 159, SD_WAITDONE},   {176, 176, SD_WAITDONE},
};

constexpr soundrange_t nodigital[] = {{254, 254, 0}, {273, 273, 0}};

constexpr soundrange_t nobankone[] = {
    {44, 46, 0},   {64, 64, 0},   {67, 67, 0},   {69, 69, 0},   {75, 77, 0},   {79, 79, 0},
    {84, 89, 0},   {98, 98, 0},   {100, 100, 0}, {157, 159, 0}, {176, 176, 0}, {190, 190, 0},
    {211, 211, 0}, {230, 230, 0}, {232, 232, 0}, {246, 246, 0}, {250, 250, 0}, {252, 273, 0},
};

template <size_t N>
constexpr const soundrange_t *FindRange(const soundrange_t (&table)[N], int32_t n)
{
    for (const soundrange_t &range : table)
    {
        if (n >= range.first && n <= range.last)
        {
            return &range;
        }
    }
    return nullptr;
}

// Each bank holds its sounds in sound-number order, so a sound's index counts the sounds
// before it that the bank has.
struct soundtable_t
{
    sound_t entries[NUMSOUNDS];
};

constexpr soundtable_t BuildSoundTable()
{
    soundtable_t table{};
    int32_t digital = 0;
    int32_t bankone = 0;
    for (int32_t n = 0; n < NUMSOUNDS; n++)
    {
        sound_t &sound = table.entries[n];
        sound.snds[0] = FindRange(nodigital, n) != nullptr ? -1 : digital++;
        sound.snds[1] = FindRange(nobankone, n) != nullptr ? -1 : bankone++;
        uint8_t flags = 0;
        for (const soundrange_t &range : soundflags)
        {
            if (n >= range.first && n <= range.last)
            {
                flags |= range.value;
            }
        }
        sound.flags = flags;
        sound.priority = FindRange(soundpriorities, n)->value;
    }
    return table;
}

static_assert(BuildSoundTable().entries[NUMSOUNDS - 2].snds[0] == SD_NUMDIGITAL - 1);

soundtable_t soundtable = BuildSoundTable();

} // namespace

sound_t (&sounds)[NUMSOUNDS] = soundtable.entries;

const int32_t fxcardmap[11] = {-1, 9, 0, 2, 1, 6, 8, 3, 10, 11, 12};

int32_t soundstarted = 0;

static int32_t soundbank = 0;
static int32_t soundbase = 0;
static int32_t digitalconverted = 0;
static int32_t remotebase = -1;

int32_t SD_SetupFXCard(int32_t *voices, int32_t *bits, int32_t *channels)
{
    if (soundstarted)
    {
        SD_Close();
    }
    if (fxmode < 0 || fxmode > 10 || fxcardmap[fxmode] == -1)
    {
        return 0;
    }
    const int32_t device = fxcardmap[fxmode];
    if (device == 0 || device == 6)
    {
        fx_blaster_config config = {};
        return sounddriver->NoBlasterCard(&config);
    }
    fx_device limits = {};
    const int32_t status = sounddriver->SetupCard(device, &limits);
    if (status == FX_Ok)
    {
        *voices = limits.MaxVoices;
        *bits = limits.MaxSampleBits;
        *channels = limits.MaxChannels;
    }
    return status;
}

// Looks the digital lumps up once by name, so a lump of the same name in an earlier file
// takes the bank's place.
static void ConvertDigitalBank()
{
    for (sound_t &sound : sounds)
    {
        if (sound.snds[0] != -1)
        {
            char name[9];
            memcpy(name, W_GetNameForNum(soundbase + sound.snds[0]), 8);
            name[8] = '\0';
            sound.snds[0] = W_GetNumForName(name);
        }
    }
    digitalconverted = 1;
    soundbase = 0;
}

int32_t SD_Startup(int32_t fatal)
{
    if (soundstarted)
    {
        SD_Close();
    }
    if (fxmode < 0 || fxmode > 10)
    {
        return 0;
    }
    const int32_t device = fxcardmap[fxmode];
    switch (device)
    {
    case 0:
    case 1:
    case 2:
    case 6:
    case 8:
    case 9:
    case 10:
    case 11:
        soundbank = 0;
        soundbase = digitalconverted ? 0 : W_GetNumForName("digistrt") + 1;
        if (!digitalconverted)
        {
            ConvertDigitalBank();
        }
        break;
    case 3:
        soundbank = 1;
        soundbase = W_GetNumForName("adstart") + 1;
        break;
    case 12:
        soundbank = 1;
        soundbase = W_GetNumForName("pcstart") + 1;
        break;
    default:
        return 0;
    }

    int32_t voices = numvoices;
    int32_t channels = numchannels;
    int32_t bits = numbits;
    if (is8250option)
    {
        voices = voices < 4 ? voices : 4;
        channels = 1;
        bits = 8;
    }
    const int32_t status = sounddriver->Start(device, voices, channels, bits, 11025);
    if (status != FX_Ok)
    {
        // A missing audio device is the machine's, not the settings': the game plays silent.
        if (fatal && status != FX_NoAudioDevice)
        {
            DeleteSoundSettings();
            FatalError("%s\n", FX_ErrorText(status));
        }
        return status;
    }

    if (stereoreverse == 1)
    {
        sounddriver->SetStereoSwap(!sounddriver->GetStereoSwap());
    }
    sounddriver->SetFinishedCallback(SD_MakeCacheable);
    // Without the remote-sound archive the ridicule sounds stay silent.
    const int32_t remotemarker = W_FindLump("remostrt");
    remotebase = remotemarker >= 0 ? remotemarker + 1 : -1;
    soundstarted = 1;
    sounddriver->SetMasterVolume(fxvolume);
    return 0;
}

void SD_Close()
{
    if (!soundstarted)
    {
        return;
    }
    // Stopping finishes every voice, which brings the play counts back to 0.
    sounddriver->Stop();
    soundstarted = 0;
}

void SD_ServiceSounds()
{
    if (soundstarted)
    {
        sounddriver->ServiceVoices();
    }
}

int32_t SD_SoundLump(soundid_t sound)
{
    if (sound < 0 || sound >= NUMSOUNDS || sounds[sound].snds[soundbank] == -1)
    {
        return -1;
    }
    if (sound >= SD_FIRSTREMOTE && sound < SD_FIRSTREMOTE + SD_NUMREMOTE)
    {
        const int32_t lump = remotebase < 0 ? -1 : remotebase + sound - SD_FIRSTREMOTE;
        return lump < numlumps ? lump : -1;
    }
    return sounds[sound].snds[soundbank] + soundbase;
}

// Whether the sound's last voice is still in use by this sound: a voice it once had may since
// play another.
static bool LastVoicePlays(soundid_t sound)
{
    const int32_t handle = sounds[sound].prevhandle;
    return handle > 0 && sounddriver->VoiceCallbackValue(handle) == sound;
}

bool SD_SoundCanStart(soundid_t sound)
{
    if (!soundstarted)
    {
        return false;
    }
    if (sound >= NUMSOUNDS)
    {
        FatalError("Illegal sound number, sound number = %" PRId32 "\n", sound);
    }
    if (sound < 0 || SD_SoundLump(sound) < 0)
    {
        return false;
    }
    if ((sounds[sound].flags & SD_WAITDONE) && LastVoicePlays(sound))
    {
        return false;
    }
    return true;
}

static int32_t SD_StartVoice(soundid_t sound, int32_t direction, int32_t distance, int32_t pitch)
{
    sound_t &entry = sounds[sound];
    if (!(entry.flags & SD_SEVERAL) && entry.count > 0 && LastVoicePlays(sound))
    {
        // One instance: the nearer play wins.
        if (entry.prevdistance < distance)
        {
            return 0;
        }
        sounddriver->StopVoice(entry.prevhandle);
    }
    if (!sounddriver->CanClaimVoice(entry.priority))
    {
        return 0;
    }

    if (entry.count < 255)
    {
        entry.count++;
    }
    const int32_t lump = SD_SoundLump(sound);
    const uint8_t *data =
        static_cast<const uint8_t *>(W_CacheLumpNum(lump, PU_STATIC, NoOpEndianConverter, 1));
    const int32_t length = W_LumpLength(lump);
    int32_t handle;
    if (length > 0 && data[0] == 'C')
    {
        handle = sounddriver->PlayVOC3D(data, static_cast<uint32_t>(length), pitch, direction,
                                        distance, entry.priority, sound);
    }
    else
    {
        handle = sounddriver->PlayWAV3D(data, static_cast<uint32_t>(length), pitch, direction,
                                        distance, entry.priority, sound);
    }
    if (handle <= 0)
    {
        SD_MakeCacheable(sound);
        return 0;
    }
    if (!(entry.flags & SD_SEVERAL))
    {
        entry.prevhandle = handle;
        entry.prevdistance = distance;
    }
    return handle;
}

static int32_t RandomPitch(soundid_t sound)
{
    if (sounds[sound].flags & SD_FIXEDPITCH)
    {
        return 0;
    }
    return (LocalRandomByte() - 128) >> 1;
}

int32_t SD_PlayFlat(soundid_t sound)
{
    if (!SD_SoundCanStart(sound))
    {
        return 0;
    }
    return SD_StartVoice(sound, 0, 0, RandomPitch(sound));
}

int32_t SD_PlayAtAngle(soundid_t sound, int32_t direction, int32_t distance)
{
    if (!SD_SoundCanStart(sound))
    {
        return 0;
    }
    return SD_StartVoice(sound, direction, distance, RandomPitch(sound));
}

int32_t SD_PlayAtVolumePitch(soundid_t sound, int32_t volume, int32_t pitch)
{
    if (!SD_SoundCanStart(sound))
    {
        return 0;
    }
    return SD_StartVoice(sound, 0, 255 - volume, pitch);
}

// Direction (0..31) and distance (0..255) of a world spot from the local player; false when
// the spot is 16 tiles or more away.
static bool SpotPosition(int32_t x, int32_t y, int32_t *direction, int32_t *distance)
{
    if (localplayer == nullptr)
    {
        *direction = 0;
        *distance = 0;
        return true;
    }
    const int32_t dx = x - localplayer->x;
    const int32_t dy = localplayer->y - y;
    const int32_t d = ApproxDistance(dx, dy);
    if (d >= 0x100000)
    {
        return false;
    }
    // A mask, not a remainder: the angle difference is often negative.
    *direction = d < 4096 ? 0 : ((localplayer->angle - ApproxAngle(dx, dy)) >> 6) & 31;
    *distance = d >> 12;
    return true;
}

int32_t SD_PlayAtSpot(soundid_t sound, int32_t x, int32_t y)
{
    if (!SD_SoundCanStart(sound))
    {
        return 0;
    }
    int32_t direction, distance;
    if (!SpotPosition(x, y, &direction, &distance))
    {
        return 0;
    }
    return SD_StartVoice(sound, direction, distance, RandomPitch(sound));
}

void SD_RepanAtSpot(int32_t handle, int32_t x, int32_t y)
{
    if (!soundstarted || !sounddriver->SoundActive(handle))
    {
        return;
    }
    int32_t direction, distance;
    if (SpotPosition(x, y, &direction, &distance))
    {
        sounddriver->Pan3D(handle, direction, distance);
    }
}

void SD_ChangePan(int32_t handle, int32_t volume, int32_t left, int32_t right)
{
    if (soundstarted && sounddriver->SoundActive(handle))
    {
        sounddriver->SetPan(handle, volume, left, right);
    }
}

void SD_ChangePitch(int32_t handle, int32_t pitch)
{
    if (soundstarted && sounddriver->SoundActive(handle))
    {
        sounddriver->SetPitch(handle, pitch);
    }
}

void SD_HaltSound(int32_t handle)
{
    if (soundstarted)
    {
        sounddriver->StopVoice(handle);
    }
}

bool SD_VoicePlaying(int32_t handle)
{
    return soundstarted && sounddriver->SoundActive(handle);
}

void SD_WaitForSoundEnd(int32_t handle)
{
    IN_ResetKeyStates();
    while (SD_VoicePlaying(handle))
    {
        WaitForNextClockTic();
        if (lastkeycode != 0 || IN_ReadMouseButtons() != 0)
        {
            break;
        }
    }
}

void SD_MakeCacheable(int32_t sound)
{
    if (sound < 0 || sound >= NUMSOUNDS)
    {
        return;
    }
    sound_t &entry = sounds[sound];
    // An end nobody counted must not take the count below zero.
    if (entry.count == 0)
    {
        return;
    }
    entry.count--;
    if (entry.count == 0)
    {
        const int32_t lump = SD_SoundLump(sound);
        if (lump >= 0)
        {
            W_CacheLumpNum(lump, PU_CACHE, NoOpEndianConverter, 1);
        }
    }
}

void SD_CacheSound(soundid_t sound)
{
    if (SD_SoundCanStart(sound))
    {
        AddPreCacheLump(SD_SoundLump(sound), 120 + sounds[sound].priority);
    }
}

void SD_CacheSoundRange(soundid_t first, soundid_t last)
{
    if (!soundstarted)
    {
        return;
    }
    for (soundid_t sound = first; sound <= last; sound++)
    {
        SD_CacheSound(sound);
    }
}
