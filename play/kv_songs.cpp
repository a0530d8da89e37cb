/*
 * Chooses, starts and stops the game's MIDI songs through sounddriver, and packs the music state
 * into a block for saved games. MU_Startup turns musicmode into a device; until it has set
 * musicstarted, requests to play, halt or fade do nothing. A request by type or map song becomes
 * an index into songs, and MU_PlaySongNumber loads that lump and hands it to the driver.
 * currentsong keeps the last song started, heldsong the one whose lump must still be released, and
 * the stored position lets a song be resumed.
 */
#include "play/kv_sound.h"

#include "core/kv_bytes.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "world/kv_cache.h"
#include "world/kv_mapfile.h"

// The order matters: MU_GetNumForType takes the first entry of a type, and MU_LevelSongNumber
// walks the unbroken run of SONG_LEVEL entries, here indexes 10 to 28. SaveMusic writes the index
// itself, so moving entries changes what existing saved games refer to.
const song_t songs[NUMSONGS] = {
    {1, SONG_PUBLISHER, "FANFARE2", "Velora Fanfare"},
    {0, SONG_TITLE, "KALO", "Kalo"},
    {0, SONG_MENU, "MMMENU", "MMMenu"},
    {0, SONG_HOLIDAY, "DEADLY", "Deadly Gentlemen"},
    {0, SONG_ELEVATOR, "GOINGUP", "Going up?"},
    {0, SONG_HEADTITLE, "FISHPOLK", "Fish Polka"},
    {0, SONG_TALLY, "HOWDIDO", "How'd I do?"},
    {0, SONG_DEATH, "YOUSUCK", "You Suck"},
    {0, SONG_INTROLOOP, "WATZNEXT", "Watz Next?"},
    {1, SONG_TRAP, "GAZZ!", "Gazz!"},
    {0, SONG_LEVEL, "FASTWAY", "Goin' Down The Fast Way"},
    {0, SONG_LEVEL, "MISTACHE", "Mist Ache"},
    {0, SONG_LEVEL, "OWW", "Oww!!!"},
    {0, SONG_LEVEL, "SMOKE", "Smoke And Mirrors"},
    {0, SONG_LEVEL, "SPRAY", "Spray"},
    {0, SONG_LEVEL, "RUNLIKE", "Run Like Smeg"},
    {0, SONG_LEVEL, "SMOOTH", "Havana Smooth"},
    {0, SONG_LEVEL, "CHANT", "Chant"},
    {0, SONG_LEVEL, "MEDIEV1A", "Funeral of Queen Mary"},
    {0, SONG_LEVEL, "TASKFORC", "Task Force"},
    {0, SONG_LEVEL, "KISSOFF", "KISS Off"},
    {0, SONG_LEVEL, "RADAGIO", "Adagio For Strings"},
    {0, SONG_LEVEL, "SHARDS", "Shards"},
    {0, SONG_LEVEL, "STAIRS", "I Choose the Stairs"},
    {0, SONG_LEVEL, "SUCKTHIS", "Suck This"},
    {0, SONG_LEVEL, "EXCALIBR", "Excalibur"},
    {0, SONG_LEVEL, "CCCOOL", "CCCool"},
    {0, SONG_LEVEL, "WORK_DAY", "Work Day"},
    {0, SONG_LEVEL, "WHERIZIT", "Where Iz It?"},
    {1, SONG_BOSSDEFEATED, "BOSSBLOW", "Boss Blow"},
    {0, SONG_FINALBOSS, "HELLERO", "Hellero"},
    {0, SONG_INTRO, "EVINRUDE", "Evin Rude"},
    {0, SONG_ENDGAME, "VICTORY", "Victory!"},
    {0, SONG_TALLYLOOP, "HERE_BOY", "Here Boy"},
};

// Indexed by musicmode, 0 to 10; -1 means no music device.
const int32_t musiccardmap[11] = {-1, 9, 0, 2, 1, 6, 8, 7, 4, 5, 3};

int32_t musicstarted = 0;
// Halting leaves this set, so it does not tell whether anything is playing. It is -1 until a first
// song starts.
int32_t currentsong = -1;

static int32_t heldsong = -1; // the song whose lump is held in memory
// Set while storedposition, in milliseconds, waits to be returned to.
static int32_t storedpositionset = 0;
static int32_t storedposition = 0;

// Returns 0 also when musicmode is out of range or selects no device, so only MU_IsStarted tells
// whether music runs. A driver failure returns its status, or ends the program when fatal is set.
int32_t MU_Startup(int32_t fatal)
{
    if (musicstarted)
    {
        MU_HaltSong();
        MU_Close();
    }
    if (musicmode < 0 || musicmode > 10)
    {
        return 0;
    }
    const int32_t device = musiccardmap[musicmode];
    if (device == -1)
    {
        return 0;
    }
    if ((device == 0 || device == 6 || device == 7) && !soundstarted)
    {
        fx_blaster_config config = {};
        sounddriver->NoBlasterCard(&config);
    }
    // The lump is written out only when the file is missing, so an existing one keeps its
    // contents.
    if (device == 9)
    {
        char path[KV_MAXPATH];
        JoinPath(path, datadirectory, "gusmidi.ini");
        if (!FileExists(path))
        {
            const int32_t lump = W_GetNumForName("gusmidi");
            const void *text = W_CacheLumpNum(lump, PU_CACHE, NoOpEndianConverter, 1);
            SaveWholeFile(path, text, W_LumpLength(lump));
        }
    }
    const int32_t status = sounddriver->MusicStart(device, midiaddress);
    if (status != MUSIC_Ok)
    {
        if (fatal)
        {
            DeleteSoundSettings();
            FatalError("%s\n", MUSIC_ErrorText(status));
        }
        return status;
    }
    heldsong = -1;
    musicstarted = 1;
    sounddriver->SetVolumeLevel(musicvolume);
    return 0;
}

void MU_Close()
{
    if (!musicstarted)
    {
        return;
    }
    // Must run while musicstarted is still set: otherwise MU_HaltSong returns at once and the held
    // lump stays PU_STATIC.
    MU_HaltSong();
    sounddriver->MusicClose();
    musicstarted = 0;
}

bool MU_IsStarted()
{
    return musicstarted != 0;
}

int32_t MU_GetNumForType(int32_t type)
{
    for (int32_t n = 0; n < NUMSONGS; n++)
    {
        if (songs[n].type == type)
        {
            return n;
        }
    }
    FatalError("MU_GetNumForType: could not find song type in list\n");
}

// Counts mapsong from the first level song and clamps it to the run: 5 gives 10 + 5 = 15, while 30
// exceeds 28 - 10 = 18 and gives 28. A negative number gives the first level song, and a holiday
// overrides the map's choice.
int32_t MU_LevelSongNumber(int32_t mapsong, bool holiday)
{
    if (holiday)
    {
        return MU_GetNumForType(SONG_HOLIDAY);
    }
    const int32_t first = MU_GetNumForType(SONG_LEVEL);
    int32_t last = first;
    while (last + 1 < NUMSONGS && songs[last + 1].type == SONG_LEVEL)
    {
        last++;
    }
    if (mapsong < 0)
    {
        return first;
    }
    return mapsong > last - first ? last : first + mapsong;
}

// A negative number is ignored, but one past the table is fatal. Without music currentsong stays
// unchanged, which LoadMusic has to allow for.
void MU_PlaySongNumber(int32_t number)
{
    if (!musicstarted || number < 0)
    {
        return;
    }
    if (number >= NUMSONGS)
    {
        FatalError("Song number out of range\n");
    }
    MU_HaltSong();
    currentsong = number;
    const int32_t lump = W_GetNumForName(songs[number].lumpname);
    // PU_STATIC keeps the lump in memory while the driver plays from it; MU_HaltSong releases it
    // through heldsong.
    const uint8_t *data =
        static_cast<const uint8_t *>(W_CacheLumpNum(lump, PU_STATIC, NoOpEndianConverter, 1));
    heldsong = number;
    sounddriver->PlayMidi(data, W_LumpLength(lump), !songs[number].playonce);
    // Set again for each song, since MU_FadeAway may have taken the volume down to 0.
    sounddriver->SetVolumeLevel(musicvolume);
}

void MU_HaltSong()
{
    if (!musicstarted)
    {
        return;
    }
    sounddriver->MusicHalt();
    // The driver is halted before the lump is cached again as PU_CACHE, which lets the zone
    // reclaim it. Clearing heldsong makes a second halt harmless.
    if (heldsong >= 0)
    {
        W_CacheLumpByName(songs[heldsong].lumpname, PU_CACHE, NoOpEndianConverter, 1);
        heldsong = -1;
    }
}

void MU_StartSongOfType(int32_t type)
{
    if (!musicstarted)
    {
        return;
    }
    MU_HaltSong();
    const int32_t number = type == SONG_LEVEL ? MU_LevelSongNumber(GetMapSong(), IsChristmasDate())
                                              : MU_GetNumForType(type);
    MU_PlaySongNumber(number);
}

void MU_FadeAway(int32_t milliseconds)
{
    if (musicstarted && sounddriver->MusicIsPlaying())
    {
        sounddriver->FadeOut(0, milliseconds);
    }
}

// Keeps only the time, not the song: the caller must start the right song again before
// MU_ReturnToPosition.
void MU_RememberPosition()
{
    if (!musicstarted)
    {
        return;
    }
    songposition_t position;
    sounddriver->GetSongPosition(&position);
    storedpositionset = 1;
    storedposition = static_cast<int32_t>(position.milliseconds);
}

void MU_ReturnToPosition()
{
    // The position is used once; a second call does nothing until another is remembered.
    if (musicstarted && storedpositionset)
    {
        storedpositionset = 0;
        sounddriver->SetSongTime(static_cast<uint32_t>(storedposition));
    }
}

namespace
{
int32_t NoListMenu(const char *const *, int32_t, int32_t, const char *, void (*)(int32_t),
                   void (*)(int32_t), int32_t)
{
    return -1;
}

void NoInfoLine(const char *)
{
}
} // namespace

// These defaults draw nothing and select nothing, so the jukebox can be run before real menu calls
// are put in.
jukeboxcalls_t jukeboxcalls = {NoListMenu, NoInfoLine};

void MU_JukeboxSelect(int32_t index)
{
    if (musicmode > 0 && musicstarted && index >= 0 && index < NUMSONGS)
    {
        jukeboxcalls.drawinfoline(songs[index].title);
        MU_PlaySongNumber(index);
    }
}

static void JukeboxRedraw(int32_t)
{
    if (currentsong >= 0)
    {
        jukeboxcalls.drawinfoline(songs[currentsong].title);
    }
}

void MU_RunJukebox()
{
    const char *titles[NUMSONGS];
    for (int32_t n = 0; n < NUMSONGS; n++)
    {
        titles[n] = songs[n].title;
    }
    jukeboxcalls.pagedlistmenu(titles, NUMSONGS, currentsong >= 0 ? currentsong : 0, "Jukebox",
                               MU_JukeboxSelect, JukeboxRedraw, 0);
    // A song that plays only once would end in silence, so the level music takes over when the
    // menu closes.
    if (currentsong >= 0 && songs[currentsong].playonce)
    {
        MU_StartSongOfType(SONG_LEVEL);
    }
}

// Allocates the block and passes it to the caller. It holds three little-endian 32-bit values:
// song at 0, position at 4, remembered position at 8, with -1 for none.
void SaveMusic(uint8_t **block, int32_t *size)
{
    int32_t song, position, stored;
    if (currentsong >= 0 && songs[currentsong].type == SONG_MENU)
    {
        // Saved from the control panel: the game comes back to its level song.
        song = MU_LevelSongNumber(GetMapSong(), IsChristmasDate());
        // The remembered position becomes the level song's own, so nothing is left to return to.
        position = storedpositionset ? storedposition : -1;
        stored = -1;
    }
    else
    {
        song = currentsong;
        position = 0;
        if (musicstarted)
        {
            songposition_t now;
            sounddriver->GetSongPosition(&now);
            position = static_cast<int32_t>(now.milliseconds);
        }
        stored = storedpositionset ? storedposition : -1;
    }
    uint8_t *data = static_cast<uint8_t *>(SafeMalloc(SD_SONGBLOCKSIZE));
    WriteLE32(data, static_cast<uint32_t>(song));
    WriteLE32(data + 4, static_cast<uint32_t>(position));
    WriteLE32(data + 8, static_cast<uint32_t>(stored));
    *block = data;
    *size = SD_SONGBLOCKSIZE;
}

void LoadMusic(const uint8_t *block, int32_t size)
{
    if (size != SD_SONGBLOCKSIZE)
    {
        FatalError("LoadMusic: Different number of parameters\n");
    }
    const int32_t song = ReadLES32(block);
    const int32_t position = ReadLES32(block + 4);
    const int32_t stored = ReadLES32(block + 8);
    // A song number from the file that names no song falls through to the level music.
    if (song != currentsong && song >= 0 && song < NUMSONGS)
    {
        MU_PlaySongNumber(song);
        if (musicstarted)
        {
            sounddriver->SetSongTime(static_cast<uint32_t>(position));
        }
    }
    if (stored != -1 && musicstarted)
    {
        storedposition = stored;
        storedpositionset = 1;
    }
    // Equal after a successful start above, so this catches a song that could not be started;
    // without music it does nothing.
    if (currentsong != song)
    {
        MU_StartSongOfType(SONG_LEVEL);
    }
}
