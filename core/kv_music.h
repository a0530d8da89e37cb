#pragma once
// The music manager: the MIDI card library's calls, carried out over SDL_mixer's music player.
#include <cstdint>

enum
{
    MUSIC_Warning = -2,
    MUSIC_Error = -1,
    MUSIC_Ok = 0,
};

enum
{
    MUSIC_ASSVersion = 1,
    MUSIC_SoundCardError = 2,
    MUSIC_MPU401Error = 3,
    MUSIC_InvalidCard = 4,
    MUSIC_MidiError = 5,
    MUSIC_TaskManError = 6,
    MUSIC_FMNotDetected = 7,
    MUSIC_DPMI_Error = 8,
};

struct songposition_t
{
    uint32_t tickposition;
    uint32_t milliseconds; // the field the song layer keeps
    uint32_t measure;
    uint32_t beat;
    uint32_t tick;
};

extern int32_t musiclibstarted;

int32_t MUSIC_Start(int32_t device, int32_t address);
int32_t MUSIC_Close();
const char *MUSIC_ErrorText(int32_t number);

// Writes the song to "tmpsong.mid" in the data directory and plays it from there. The bytes
// stay the caller's.
int32_t MUSIC_PlayMidi(const uint8_t *song, int32_t length, int32_t loop);
int32_t MUSIC_Halt();
void MUSIC_PauseSong();
void MUSIC_Resume();
int32_t MUSIC_IsPlaying();
// A song is loaded (playing, paused or left silent by a resume).
int32_t MUSIC_SongLoaded();

void MUSIC_SetVolumeLevel(int32_t volume);
int32_t MUSIC_GetVolumeLevel();
int32_t MUSIC_FadeOut(int32_t volume, int32_t milliseconds);
int32_t MUSIC_IsFading();

void MUSIC_SetContext(int32_t context);
int32_t MUSIC_GetContext();
void MUSIC_SetLoopFlag(int32_t loop);

void MUSIC_SetMaxFMMidiChannel(int32_t channel);
void MUSIC_SetMidiChannelVolume(int32_t channel, int32_t volume);
void MUSIC_ResetMidiChannelVolumes();
void MUSIC_SetSongTick(uint32_t tick);
void MUSIC_SetSongTime(uint32_t milliseconds);
void MUSIC_SetSongPosition(int32_t measure, int32_t beat, int32_t tick);
void MUSIC_GetSongPosition(songposition_t *position);
void MUSIC_GetSongLength(songposition_t *length);
void MUSIC_StopFade();
void MUSIC_RerouteMidiChannel(int32_t channel, int32_t (*function)(int32_t, int32_t, int32_t));
void MUSIC_RegisterTimbreBank(const uint8_t *timbres);
