/*
 * Plays one song at a time through SDL_mixer behind the calls of a MIDI card library. A song
 * handed over as bytes is written to a file in the data directory, loaded from there and started;
 * the loaded handle then stands for the song until a halt frees it. Playback depends on fxstarted,
 * shared with the effects layer, while musiclibstarted only guards starting and closing. Failures
 * return a code and leave their text with the effects layer's error text. The calls for channels,
 * ticks and positions only log a line, or hand back zeros.
 */
#include "core/kv_music.h"

#include <cinttypes>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "SDL.h"
#include "SDL_mixer.h"

#include "core/kv_fx.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"

int32_t musiclibstarted = 0;

static int32_t musiccontext = 0;
static int32_t musicloop = 0;
static const uint8_t *songdata = nullptr;
// Owned here: non-null from a successful load until MUSIC_Halt frees it, also while the song is
// paused or has run out.
static Mix_Music *songmusic = nullptr;

static const char MUSTAG[] = "BRAXMUS: ";

// Opens no audio: success only sets the flag. A second start without a close in between fails, and
// so does any device but FX_DEVICE.
int32_t MUSIC_Start(int32_t device, int32_t address)
{
    FX_OpenDebugLog();
    FX_DebugLog(MUSTAG, "INIT! card=>%" PRId32 ", address=>%" PRId32 "...", device, address);
    if (musiclibstarted)
    {
        FX_SetErrorText("Music system is already initialized.");
        return MUSIC_Error;
    }
    if (device != FX_DEVICE)
    {
        FX_SetErrorText("Card not found.");
        FX_DebugLog(MUSTAG, "We pretend to be an Ensoniq SoundScape only.");
        return MUSIC_Error;
    }
    musiclibstarted = 1;
    return MUSIC_Ok;
}

int32_t MUSIC_Close()
{
    FX_DebugLog(MUSTAG, "shutting down sound subsystem.");
    if (!musiclibstarted)
    {
        FX_SetErrorText("Music system is not currently initialized.");
        return MUSIC_Error;
    }
    // The result of the halt is not looked at, so closing succeeds even when the effects system is
    // down.
    MUSIC_Halt();
    musiccontext = 0;
    musiclibstarted = 0;
    musicloop = 0;
    return MUSIC_Ok;
}

// Warnings and errors yield the effects layer's current text, which describes the latest failure
// and not necessarily the one that returned the number.
const char *MUSIC_ErrorText(int32_t number)
{
    switch (number)
    {
    case MUSIC_Warning:
        return fxwarningtext;
    case MUSIC_Error:
        return fxerrortext;
    case MUSIC_Ok:
        return "OK; no error.";
    case MUSIC_ASSVersion:
        return "Incorrect sound library version.";
    case MUSIC_SoundCardError:
        return "General sound card error.";
    case MUSIC_MPU401Error:
        return "MPU401 error.";
    case MUSIC_InvalidCard:
        return "Invalid sound card.";
    case MUSIC_MidiError:
        return "MIDI error.";
    case MUSIC_TaskManError:
        return "Task Manager error.";
    case MUSIC_FMNotDetected:
        return "FM not detected error.";
    case MUSIC_DPMI_Error:
        return "DPMI error.";
    default:
        return "Unknown error.";
    }
}

// Fails before touching the song when the effects system is down. With nothing loaded it still
// succeeds, so callers may halt at any time.
int32_t MUSIC_Halt()
{
    if (!fxstarted)
    {
        FX_SetErrorText("Need FX system initialized, too. Sorry.");
        return MUSIC_Error;
    }
    if (Mix_PlayingMusic() || Mix_PausedMusic())
    {
        Mix_HaltMusic();
    }
    if (songmusic != nullptr)
    {
        Mix_FreeMusic(songmusic);
    }
    // Cleared so that a second halt cannot free the same song twice and MUSIC_SongLoaded turns
    // false.
    songmusic = nullptr;
    songdata = nullptr;
    return MUSIC_Ok;
}

// Unlike the program's other files this one is not worth ending the game for: a directory
// that cannot be written only costs the music.
static bool WriteSongFile(const char *path, const uint8_t *song, int32_t length)
{
    if (song == nullptr || length <= 0)
    {
        return false;
    }
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
    {
        return false;
    }
    int32_t written = 0;
    // write may take fewer bytes than asked, so each turn goes on where the last one stopped: of
    // 5000 bytes with 4096 taken, the next call asks for 904.
    while (written < length)
    {
        const ssize_t n = write(fd, song + written, static_cast<size_t>(length - written));
        if (n <= 0)
        {
            break;
        }
        written += static_cast<int32_t>(n);
    }
    // close stands first so that the descriptor is released after a short write too; an error it
    // reports also counts as a failed write.
    return close(fd) == 0 && written == length;
}

int32_t MUSIC_PlayMidi(const uint8_t *song, int32_t length, int32_t loop)
{
    // Every song reuses the same file name, so the previous song is stopped and freed before the
    // file is overwritten.
    MUSIC_Halt();
    char path[KV_MAXPATH];
    JoinPath(path, datadirectory, "tmpsong.mid");
    if (!WriteSongFile(path, song, length))
    {
        FX_SetErrorText("Could not write tmpsong.mid.");
        return MUSIC_Error;
    }
    if (!fxstarted)
    {
        // No audio device: the halt above has said so.
        return MUSIC_Error;
    }
    songmusic = Mix_LoadMUS(path);
    if (songmusic == nullptr)
    {
        FX_SetErrorText(Mix_GetError());
        return MUSIC_Error;
    }
    songdata = song;
    // Any nonzero loop becomes -1, which repeats the song until it is halted; 0 plays it once.
    if (Mix_PlayMusic(songmusic, loop ? -1 : 0) == -1)
    {
        FX_SetErrorText(Mix_GetError());
        // Frees the song that would not start. The halt leaves the SDL text in place, because
        // fxstarted is known to be set here.
        MUSIC_Halt();
        return MUSIC_Error;
    }
    return MUSIC_Ok;
}

void MUSIC_PauseSong()
{
    if (fxstarted)
    {
        Mix_PauseMusic();
    }
}

// Only a paused song goes on. One that is loaded but not paused is stopped, and stays loaded for
// MUSIC_SongLoaded.
void MUSIC_Resume()
{
    if (!fxstarted)
    {
        return;
    }
    if (Mix_PausedMusic())
    {
        Mix_ResumeMusic();
    }
    else if (songmusic != nullptr)
    {
        // Kept loaded but silent.
        Mix_HaltMusic();
    }
}

int32_t MUSIC_IsPlaying()
{
    // Mix_PlayingMusic does not look at pausing, so a paused song still counts as playing.
    return fxstarted && Mix_PlayingMusic() != 0;
}

int32_t MUSIC_SongLoaded()
{
    return songmusic != nullptr;
}

void MUSIC_SetVolumeLevel(int32_t volume)
{
    // SDL_mixer's scale ends at 128, hence the halving: 255 becomes 127 and reads back as 254.
    Mix_VolumeMusic(volume / 2);
}

int32_t MUSIC_GetVolumeLevel()
{
    // -1 asks for the volume without changing it.
    return Mix_VolumeMusic(-1) * 2;
}

// The target volume is ignored: the song fades to silence and stops. The call returns at once, and
// MUSIC_IsFading tells whether the fade is still running.
int32_t MUSIC_FadeOut(int32_t, int32_t milliseconds)
{
    if (fxstarted)
    {
        Mix_FadeOutMusic(milliseconds);
    }
    return MUSIC_Ok;
}

int32_t MUSIC_IsFading()
{
    return fxstarted && Mix_FadingMusic() == MIX_FADING_OUT;
}

void MUSIC_SetContext(int32_t context)
{
    FX_DebugLog(MUSTAG, "STUB ... MUSIC_SetContext().\n");
    musiccontext = context;
}

int32_t MUSIC_GetContext()
{
    return musiccontext;
}

void MUSIC_SetLoopFlag(int32_t loop)
{
    musicloop = loop;
}

void MUSIC_SetMaxFMMidiChannel(int32_t channel)
{
    FX_DebugLog(MUSTAG, "STUB ... MUSIC_SetMaxFMMidiChannel(%" PRId32 ").\n", channel);
}

void MUSIC_SetMidiChannelVolume(int32_t channel, int32_t volume)
{
    FX_DebugLog(MUSTAG, "STUB ... MUSIC_SetMidiChannelVolume(%" PRId32 ", %" PRId32 ").\n", channel,
                volume);
}

void MUSIC_ResetMidiChannelVolumes()
{
    FX_DebugLog(MUSTAG, "STUB ... MUSIC_ResetMidiChannelVolumes().\n");
}

void MUSIC_SetSongTick(uint32_t)
{
    FX_DebugLog(MUSTAG, "STUB ... MUSIC_SetSongTick().\n");
}

void MUSIC_SetSongTime(uint32_t)
{
    FX_DebugLog(MUSTAG, "STUB ... MUSIC_SetSongTime().\n");
}

void MUSIC_SetSongPosition(int32_t, int32_t, int32_t)
{
    FX_DebugLog(MUSTAG, "STUB ... MUSIC_SetSongPosition().\n");
}

void MUSIC_GetSongPosition(songposition_t *position)
{
    FX_DebugLog(MUSTAG, "STUB ... MUSIC_GetSongPosition().\n");
    // No position is tracked, so the caller gets zeros instead of an unfilled structure; null is
    // accepted.
    if (position != nullptr)
    {
        memset(position, 0, sizeof(*position));
    }
}

void MUSIC_GetSongLength(songposition_t *length)
{
    FX_DebugLog(MUSTAG, "STUB ... MUSIC_GetSongLength().\n");
    if (length != nullptr)
    {
        memset(length, 0, sizeof(*length));
    }
}

void MUSIC_StopFade()
{
    FX_DebugLog(MUSTAG, "STUB ... MUSIC_StopFade().\n");
}

void MUSIC_RerouteMidiChannel(int32_t, int32_t (*)(int32_t, int32_t, int32_t))
{
    FX_DebugLog(MUSTAG, "STUB ... MUSIC_RerouteMidiChannel().\n");
}

void MUSIC_RegisterTimbreBank(const uint8_t *)
{
    FX_DebugLog(MUSTAG, "STUB ... MUSIC_RegisterTimbreBank().\n");
}
