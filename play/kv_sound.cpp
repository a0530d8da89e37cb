/*
 * Plays the game's numbered sounds through a replaceable driver, from one table that holds each
 * sound's lump, priority, flags and playing count. SD_Startup picks a bank for the configured
 * card, then starts the driver and registers SD_MakeCacheable as the callback for finished voices.
 * A play call asks SD_SoundCanStart, works out direction, distance and pitch, and hands over to
 * SD_StartVoice, which locks the lump in memory and starts the voice. When a voice ends, the
 * callback lowers the count, and at 0 the lump may be purged again. Bank, base and table are
 * shared state that is only meaningful for the current start-up, so voices must finish before the
 * bank changes.
 */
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

// The initializers are positional and must keep the member order of sounddriver_t. Neighbours with
// the same signature, such as FX_StopVoice and FX_SoundActive, would still compile if swapped.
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

// Only the pointer is kept, so the driver must outlive its use. Switch while sound is closed, or
// SD_Close will stop a different driver from the one that was started.
void SD_SetSoundDriver(const sounddriver_t *driver)
{
    sounddriver = driver != nullptr ? driver : &mixersounddriver;
}

namespace
{

// One table row: the value applies to every sound number from first to last, both ends included.
struct soundrange_t
{
    int16_t first, last;
    uint8_t value;
};

// Together the rows must cover every number from 0 to NUMSOUNDS - 1, because BuildSoundTable uses
// the found row without a null test. The static_assert below builds the table at compile time, so
// a gap stops the build. Where rows overlap, the first one wins.
constexpr soundrange_t soundpriorities[] = {
    {SND_MENUFLIP, SND_UNUSED7, 1},
    {SND_FIRSTQUIT, SND_LASTQUIT, 2},
    {SND_UNUSED15, SND_TALLYDONE, 15},
    {SND_PLAYERBUMP, SND_PLAYERBUMP, 5},
    {SND_WEAPONSELECT, SND_WEAPONSELECT, 15},
    {SND_PLAYERNOWAY, SND_NOWAY, 16},
    {SND_HEARTBEAT, SND_HEARTBEAT, 6},
    {SND_FIRSTPLAYERDEATH, SND_LASTPLAYERDEATH, 15},
    {SND_FIRSTPLAYERPAIN, SND_LASTPLAYERPAIN, 16},
    {SND_FIRSTPLAYERVOICE, SND_LASTPLAYERVOICE, 6},
    {SND_WALLBURN, SND_WALLBURN, 16},
    {SND_PLAYERLAND, SND_OVERPATROLEXTRA2, 6},
    {SND_PISTOL, SND_TWOPISTOLS, 12},
    {SND_MP40, SND_MP40, 10},
    {SND_RICOCHET1, SND_RICOCHET3, 5},
    {SND_BAZOOKAFIRE, SND_SPLITMISSILESPLIT, 13},
    {SND_DARKSTAFF, SND_DARKSTAFF, 6},
    {SND_KESFIRE, SND_KESFLIGHT, 13},
    {SND_KESIMPACT, SND_FIREWALLIMPACT, 14},
    {SND_MISSILEFLIGHT, SND_MISSILEFLIGHT, 5},
    {SND_MISSILEIMPACT, SND_MISSILEIMPACT, 14},
    {SND_UNUSED69, SND_EXCALIBATSWING, 13},
    {SND_EXCALIBATHIT, SND_EXCALIBATHIT, 14},
    {SND_EXCALIBATCHARGE, SND_EXCALIBATCHARGE, 6},
    {SND_EXCALIBATBLAST, SND_EXCALIBATBLAST, 13},
    {SND_GODBALLFIRE, SND_UNUSED89, 15},
    {SND_MASKEDWALLBREAK, SND_MASKEDWALLBREAK, 8},
    {SND_SHOOTSTATIC, SND_ITEMDROP, 14},
    {SND_TRIGGERDOWN, SND_TRIGGERUP, 16},
    {SND_MINEEXPLOSION, SND_EXPLOSION, 14},
    {SND_GASSTART, SND_GASSTART, 16},
    {SND_GASHISS, SND_GASHISS, 3},
    {SND_GASEND, SND_GASEND, 16},
    {SND_GASMASKBREATH, SND_HEAL, 15},
    {SND_EXPLOSIVETRIGGER, SND_EXPLOSIVETRIGGER, 16},
    {SND_WEAPONPICKUP, SND_UNUSED116, 15},
    {SND_OTHERPICKUP, SND_OTHERPICKUP, 16},
    {SND_EXTRALIFE, SND_PLAYERRESPAWN, 15},
    {SND_LOWGUARDSIGHT1, SND_LOWGUARDALTSIGHT3, 4},
    {SND_LOWGUARDFIRE, SND_LOWGUARDFIRE, 11},
    {SND_LOWGUARDPAIN, SND_LOWGUARDPAIN, 9},
    {SND_LOWGUARDDEATH, SND_LOWGUARDALTRISE, 14},
    {SND_HIGHGUARDSIGHT1, SND_HIGHGUARDSIGHT2, 4},
    {SND_HIGHGUARDFIRE, SND_HIGHGUARDFIRE, 11},
    {SND_HIGHGUARDPAIN, SND_HIGHGUARDPAIN, 9},
    {SND_HIGHGUARDDEATH, SND_HIGHGUARDDEATH, 14},
    {SND_OVERPATROLSIGHT1, SND_OVERPATROLSIGHT2, 4},
    {SND_OVERPATROLFIRE, SND_OVERPATROLFIRE, 11},
    {SND_OVERPATROLNET, SND_OVERPATROLNET, 14},
    {SND_OVERPATROLPAIN, SND_OVERPATROLPAIN, 9},
    {SND_OVERPATROLDEATH, SND_OVERPATROLDEATH, 14},
    {SND_STRIKEGUARDSIGHT1, SND_STRIKEGUARDSIGHT2, 4},
    {SND_STRIKEGUARDFIRE, SND_STRIKEGUARDFIRE, 11},
    {SND_STRIKEGUARDROLL, SND_STRIKEGUARDROLL, 14},
    {SND_STRIKEGUARDPAIN, SND_STRIKEGUARDPAIN, 9},
    {SND_STRIKEGUARDDEATH, SND_STRIKEGUARDDEATH, 14},
    {SND_BLITZGUARDSIGHT1, SND_BLITZGUARDSIGHT2, 4},
    {SND_BLITZGUARDFIRE, SND_BLITZGUARDFIRE, 11},
    {SND_BLITZGUARDSTEAL, SND_BLITZGUARDSTEAL, 14},
    {SND_BLITZGUARDPAIN, SND_BLITZGUARDPAIN, 9},
    {SND_BLITZGUARDDEATH, SND_BLITZGUARDDEATH, 14},
    {SND_BLITZGUARDGROAN1, SND_ENFORCERSIGHT, 4},
    {SND_ENFORCERFIRE, SND_ENFORCERFIRE, 11},
    {SND_ENFORCERGRENADE, SND_ENFORCERGRENADE, 14},
    {SND_ENFORCERPAIN, SND_ENFORCERPAIN, 9},
    {SND_ENFORCERDEATH, SND_ENFORCERDEATH, 14},
    {SND_DEATHMONKSIGHT, SND_DEATHMONKSIGHT, 4},
    {SND_DEATHMONKDRAIN, SND_DEATHMONKDRAIN, 11},
    {SND_DEATHMONKPAIN, SND_DEATHMONKPAIN, 9},
    {SND_DEATHMONKDEATH, SND_DEATHMONKDEATH, 14},
    {SND_FIREMONKSIGHT, SND_FIREMONKSIGHT, 4},
    {SND_FIREMONKFIRE, SND_FIREMONKFIRE, 11},
    {SND_FIREMONKPAIN, SND_FIREMONKPAIN, 9},
    {SND_FIREMONKDEATH, SND_FIREMONKDEATH, 14},
    {SND_ROBOGUARDSIGHT, SND_ROBOGUARDSIGHT, 4},
    {SND_ROBOGUARDFIRE, SND_ROBOGUARDFIRE, 11},
    {SND_ROBOGUARDDEATH, SND_ROBOGUARDDEATH, 14},
    {SND_ROBOGUARDPATROL, SND_ROBOGUARDPATROL, 3},
    {SND_UNUSED177, SND_UNUSED177, 4},
    {SND_UNUSED178, SND_UNUSED178, 11},
    {SND_CORVELSIGHT, SND_DARKSNAKEAMBIENT3, 15},
    {SND_PATROLGUNSIGHT, SND_PATROLGUNSIGHT, 4},
    {SND_PATROLGUNFIRE, SND_PATROLGUNSHOT, 11},
    {SND_DOOROPEN, SND_DOORSHUT, 5},
    {SND_WALLFIRELAUNCH, SND_BLADE, 3},
    {SND_PUSHWALLSLIDE, SND_PUSHWALLSLIDE, 16},
    {SND_PUSHWALLREVERSE, SND_BOULDERFALL, 3},
    {SND_PITCOVER, SND_PITCOVER, 16},
    {SND_FIREJET, SND_FIREJET, 3},
    {SND_SQUISH, SND_SQUISH, 14},
    {SND_BURNDEATH, SND_PLAYERDYING, 9},
    {SND_SPEAR, SND_CRUSHCOLUMN, 3},
    {SND_ELEVATORDEPART, SND_UNUSED254, 5},
    {SND_BODYLAND, SND_UNUSED257, 3},
    {SND_LOADINGLIGHT, SND_UNUSED273, 16},
};

// Unlike the priorities, these rows add up: a sound in several rows gets all their flags, and a
// sound in none gets 0.
constexpr soundrange_t soundflags[] = {
    {SND_PISTOL, SND_FIREWALLFIRE, SD_SEVERAL},
    {SND_MESSAGE, SND_MESSAGE, SD_FIXEDPITCH},
    {SND_HEARTBEAT, SND_HEARTBEAT, SD_FIXEDPITCH},
    {SND_EXTRALIFE, SND_PLAYERRESPAWN, SD_FIXEDPITCH},
    {SND_FIRSTPLAYERPAIN, SND_LASTPLAYERPAIN, SD_WAITDONE},
    {SND_WALLBURN, SND_WALLBURN, SD_WAITDONE},
    {SND_BLITZGUARDGROAN1, SND_BLITZGUARDGROAN3, SD_WAITDONE},
    {SND_ROBOGUARDPATROL, SND_ROBOGUARDPATROL, SD_WAITDONE},
};

// Sounds without a lump in the digital bank. Only membership counts here and in nobankone; the
// value is not read.
constexpr soundrange_t nodigital[] = {{SND_UNUSED254, SND_UNUSED254, 0},
                                      {SND_UNUSED273, SND_UNUSED273, 0}};

// Sounds that the AdLib and PC speaker banks lack. The last row also takes in the remote sounds,
// so those are silent on these cards.
constexpr soundrange_t nobankone[] = {
    {SND_PLAYERCOUGH, SND_OVERPATROLEXTRA1, 0},
    {SND_KESFLIGHT, SND_KESFLIGHT, 0},
    {SND_MISSILEFLIGHT, SND_MISSILEFLIGHT, 0},
    {SND_UNUSED69, SND_UNUSED69, 0},
    {SND_GODIDLE1, SND_GODIDLE3, 0},
    {SND_DOGLICK, SND_DOGLICK, 0},
    {SND_DOGCHARGE, SND_UNUSED89, 0},
    {SND_GASHISS, SND_GASHISS, 0},
    {SND_GASMASKBREATH, SND_GASMASKBREATH, 0},
    {SND_BLITZGUARDGROAN1, SND_BLITZGUARDGROAN3, 0},
    {SND_ROBOGUARDPATROL, SND_ROBOGUARDPATROL, 0},
    {SND_DRAVOSNEWDIRECTION, SND_DRAVOSNEWDIRECTION, 0},
    {SND_UNUSED211, SND_UNUSED211, 0},
    {SND_DOORSHUT, SND_DOORSHUT, 0},
    {SND_WALLFIREFLIGHT, SND_WALLFIREFLIGHT, 0},
    {SND_PLAYERDYING, SND_PLAYERDYING, 0},
    {SND_ELEVATORARRIVE, SND_ELEVATORARRIVE, 0},
    {SND_THUNDER, SND_UNUSED273, 0},
};

// Linear search for the first row that holds n, or null if there is none. It is constexpr so that
// the sound table can be built at compile time.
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

// Walks the sounds in order with one running index per bank; a sound that a bank lacks gets -1 and
// uses up no index. Bank 1 lacks 44 to 46, so sound 47 gets index 44 there, while in the digital
// bank it keeps 47.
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

// Sound 272 is the last with a digital lump, and only 254 is missing before it, so its index must
// be 271. A wrong row in nodigital would shift every later sound to its neighbour's lump.
static_assert(BuildSoundTable().entries[NUMSOUNDS - 2].snds[0] == SD_NUMDIGITAL - 1);

// Not const: playing changes the counts and last voices, and ConvertDigitalBank overwrites the
// digital indices with lump numbers.
soundtable_t soundtable = BuildSoundTable();

} // namespace

sound_t (&sounds)[NUMSOUNDS] = soundtable.entries;

// Indexed by fxmode, 0 to 10, and gives the driver's device number; -1 means no sound card.
const int32_t fxcardmap[11] = {-1, 9, 0, 2, 1, 6, 8, 3, 10, 11, 12};

int32_t soundstarted = 0;

// Which column of snds is in use: 0 for digital, 1 for AdLib or PC speaker.
static int32_t soundbank = 0;
// Added to a sound's snds entry to get its lump. It is the lump after the bank's marker, or 0 once
// the digital entries are lump numbers themselves.
static int32_t soundbase = 0;
// Set once snds[0] holds absolute lump numbers instead of indices into the bank. It outlives
// SD_Close, so a restart does not convert twice.
static int32_t digitalconverted = 0;
// Lump of the first remote sound, or -1 when the marker was not found.
static int32_t remotebase = -1;

// Asks the driver what the configured card can do. The three outputs are written only when
// SetupCard succeeds; with no card, or on the NoBlasterCard path, they keep the caller's values.
int32_t SD_SetupFXCard(int32_t *voices, int32_t *bits, int32_t *channels)
{
    if (soundstarted)
    {
        SD_Close();
    }
    // The range test has to come first, as it guards the array index.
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
            // Lump names take up to 8 characters and need not end in a zero, so the terminator is
            // added by hand.
            memcpy(name, W_GetNameForNum(soundbase + sound.snds[0]), 8);
            name[8] = '\0';
            sound.snds[0] = W_GetNumForName(name);
        }
    }
    digitalconverted = 1;
    // The entries are now full lump numbers, so SD_SoundLump must add nothing to them.
    soundbase = 0;
}

void SD_ForgetDigitalBank()
{
    // While sound runs, soundbase is 0 and the entries must stay lump numbers; putting the indices
    // back now would make every sound play a wrong lump.
    if (soundstarted)
    {
        return;
    }
    const soundtable_t original = BuildSoundTable();
    for (int32_t i = 0; i < NUMSOUNDS; i++)
    {
        sounds[i].snds[0] = original.entries[i].snds[0];
    }
    digitalconverted = 0;
}

// Returns 0 on success, but also when fxmode selects no card, so callers must look at soundstarted
// to learn whether sound is on. Driver errors come back as their status.
int32_t SD_Startup(int32_t fatal)
{
    if (soundstarted)
    {
        // Closing must come before the bank is switched: the voices it finishes call
        // SD_MakeCacheable, which finds their lumps through the old bank and base.
        SD_Close();
    }
    if (fxmode < 0 || fxmode > 10)
    {
        return 0;
    }
    const int32_t device = fxcardmap[fxmode];
    // The device decides the bank: fxmode 7 maps to device 3 and uses the lumps after "adstart",
    // fxmode 10 maps to 12 and uses those after "pcstart". The devices listed first share the
    // digital bank.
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
    // Caps the local copies and leaves the settings alone: 8 voices become 4, while 2 stay 2.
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
    // The driver hands back the callback value given at play time, which SD_StartVoice sets to the
    // sound number.
    sounddriver->SetFinishedCallback(SD_MakeCacheable);
    // Without the remote-sound archive the ridicule sounds stay silent.
    const int32_t remotemarker = W_FindLump("remostrt");
    // The sounds start right after the marker: with the marker at lump 900, sound 263 is lump 901
    // and sound 265 is lump 903.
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

// Turns a sound number into a lump for the current bank, or -1 if the number is out of range or
// the bank has no such sound.
int32_t SD_SoundLump(soundid_t sound)
{
    if (sound < 0 || sound >= NUMSOUNDS || sounds[sound].snds[soundbank] == -1)
    {
        return -1;
    }
    if (sound >= SD_FIRSTREMOTE && sound < SD_FIRSTREMOTE + SD_NUMREMOTE)
    {
        const int32_t lump = remotebase < 0 ? -1 : remotebase + sound - SD_FIRSTREMOTE;
        // An archive with fewer lumps than there are remote sounds must not lead past the end of
        // the lump list.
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

// The common gate of the play calls. A number that is too high is a fatal error, but only while
// sound is on; a negative one just means no sound.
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

// Starts the voice and returns its handle, or 0 if nothing was started. Callers must have passed
// SD_SoundCanStart first, since neither the number nor the lump is checked here.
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
    // Checked before the lump is loaded and counted, so a refused play leaves nothing to undo.
    if (!sounddriver->CanClaimVoice(entry.priority))
    {
        return 0;
    }

    // Counted before the voice starts, so that another voice of this sound ending in the meantime
    // cannot bring the count to 0 and release the data about to be played. The cap keeps the 8-bit
    // count from wrapping to 0.
    if (entry.count < 255)
    {
        entry.count++;
    }
    const int32_t lump = SD_SoundLump(sound);
    // PU_STATIC keeps the data in memory while voices read from it; SD_MakeCacheable takes that
    // back.
    const uint8_t *data =
        static_cast<const uint8_t *>(W_CacheLumpNum(lump, PU_STATIC, NoOpEndianConverter, 1));
    const int32_t length = W_LumpLength(lump);
    int32_t handle;
    // VOC files begin with the text "Creative Voice File", so a first byte of 'C' tells them from
    // WAV files, which begin with "RIFF". The length test guards the read of an empty lump.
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
        // No voice exists to report an end, so the count is taken back here, and the lump is
        // released if nothing else plays it.
        SD_MakeCacheable(sound);
        return 0;
    }
    // Sounds that may overlap have no single last voice, so their prevhandle stays 0 and
    // LastVoicePlays is false for them.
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
    // Centres a random byte on zero and halves it: 0 gives -64, 128 gives 0 and 255 gives 63.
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
    // Volume is turned into distance: 255 becomes 0, the nearest, and 55 becomes 200. The caller's
    // pitch is used as it is, even for sounds flagged SD_FIXEDPITCH.
    return SD_StartVoice(sound, 0, 255 - volume, pitch);
}

// Direction (0..31) and distance (0..255) of a world spot from the local player; false when
// the spot is 16 tiles or more away.
static bool SpotPosition(int32_t x, int32_t y, int32_t *direction, int32_t *distance)
{
    // Without a player there is no listener to measure from, so the sound is placed as SD_PlayFlat
    // places it.
    if (localplayer == nullptr)
    {
        *direction = 0;
        *distance = 0;
        return true;
    }
    const int32_t dx = x - localplayer->x;
    const int32_t dy = localplayer->y - y;
    const int32_t d = ApproxDistance(dx, dy);
    // One tile is 0x10000 units, so this is the 16-tile limit. It also keeps d >> 12 within 255:
    // four tiles, 0x40000, give 64. The outputs are not set on this path.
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

// Moves a playing voice to a new spot. Once the spot is out of range the voice plays on with its
// last pan. The stored prevdistance does not change, so SD_StartVoice goes on comparing with the
// distance at the start.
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

void SD_StopSound(soundid_t sound)
{
    // LastVoicePlays matters here: the old handle may belong to another sound by now, and stopping
    // it blindly would cut that one off.
    if (soundstarted && sound >= 0 && sound < NUMSOUNDS && LastVoicePlays(sound))
    {
        sounddriver->StopVoice(sounds[sound].prevhandle);
    }
}

bool SD_VoicePlaying(int32_t handle)
{
    return soundstarted && sounddriver->SoundActive(handle);
}

// Returns when the voice ends, or on a key or mouse button. With sound off it returns at once,
// though the key states are still reset.
void SD_WaitForSoundEnd(int32_t handle)
{
    // Clears earlier key presses, so that only a key pressed during the wait ends it.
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

// Called for each finished voice, and by SD_StartVoice when a start fails. With two voices
// counted, the first end leaves the lump locked and the second releases it.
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
            // Asking for the lump again with PU_CACHE changes its tag, so the zone memory may
            // reuse the space when it needs it.
            W_CacheLumpNum(lump, PU_CACHE, NoOpEndianConverter, 1);
        }
    }
}

void SD_CacheSound(soundid_t sound)
{
    if (SD_SoundCanStart(sound))
    {
        // The sound's priority is added to a base of 120, so a sound of priority 14 is queued at
        // 134 and one of priority 4 at 124.
        AddPreCacheLump(SD_SoundLump(sound), 120 + sounds[sound].priority);
    }
}

void SD_CacheSoundRange(soundid_t first, soundid_t last)
{
    if (!soundstarted)
    {
        return;
    }
    // Both ends are included, and nothing happens if first is above last. Sounds that the current
    // bank lacks are skipped by SD_CacheSound.
    for (soundid_t sound = first; sound <= last; sound++)
    {
        SD_CacheSound(sound);
    }
}
