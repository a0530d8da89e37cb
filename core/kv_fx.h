#pragma once
// The sound-effects manager: the card library's calls, carried out over SDL_mixer.
#include <cstdint>

#include "core/kv_util.h"

struct Mix_Chunk;

enum
{
    // A start found no audio device to open; the stored error text (of FX_Error) says why.
    FX_NoAudioDevice = -3,
    FX_Warning = -2,
    FX_Error = -1,
    FX_Ok = 0,
};

enum
{
    FX_SoundLibVersion = 1,
    FX_BlasterError = 2,
    FX_SoundCardError = 3,
    FX_InvalidCard = 4,
    FX_MultiVocError = 5,
    FX_DPMI_Error = 6,
};

// The only device the library accepts.
constexpr int32_t FX_DEVICE = 8;
constexpr int32_t FX_MAXVOICES = 8;

struct voice_t
{
    int32_t inuse;
    int32_t priority;
    uint32_t starttime;  // SDL_GetTicks when claimed
    int32_t callbackval; // the caller's number for this play
    Mix_Chunk *chunk;    // the decoded sample, freed when the voice finishes
};

struct fx_device
{
    int32_t MaxVoices;
    int32_t MaxSampleBits;
    int32_t MaxChannels;
};

struct fx_blaster_config
{
    int32_t Address;
    int32_t Type;
    int32_t Interrupt;
    int32_t Dma8;
    int32_t Dma16;
    int32_t Midi;
    int32_t Emu;
};

typedef void (*fxcallback_t)(int32_t callbackval);

extern voice_t *fxvoices;
extern int32_t fxnumvoices;
extern int32_t fxstarted;
extern int32_t fxstereo;
extern uint8_t pantable[32][64][2]; // direction, distance step, left and right level
extern fxcallback_t fxfinishedcallback;
extern char fxerrortext[80];
extern char fxwarningtext[80];

int32_t FX_SetupCard(int32_t device, fx_device *limits);
int32_t FX_ProbeBlasterEnv(fx_blaster_config *config);
int32_t FX_NoBlasterCard(fx_blaster_config *config);
int32_t FX_Start(int32_t device, int32_t voices, int32_t channels, int32_t bits, uint32_t rate);
int32_t FX_Stop();

const char *FX_ErrorText(int32_t number);
void FX_SetErrorText(const char *text);
void FX_SetWarningText(const char *text);

void FX_SetFinishedCallback(fxcallback_t function);
void FX_SetMasterVolume(int32_t volume);
int32_t FX_GetMasterVolume();
void FX_SetStereoSwap(int32_t flag);
int32_t FX_GetStereoSwap();
void FX_SetReverbLevel(int32_t level);
void FX_SetFastReverbLevel(int32_t level);
void FX_SetReverbDelay(int32_t delay);
int32_t FX_GetReverbDelay();
int32_t FX_GetMaxReverbDelay();
int32_t FX_GetReverbLevel();

int32_t FX_CanClaimVoice(int32_t priority);
int32_t FX_ClaimVoice(int32_t priority);

int32_t FX_SetPan(int32_t handle, int32_t volume, int32_t left, int32_t right);
int32_t FX_Pan3D(int32_t handle, int32_t direction, int32_t distance);
int32_t FX_SetPitch(int32_t handle, int32_t pitch);
int32_t FX_SetFrequency(int32_t handle, int32_t rate);
// The levels a 3-D play gives: stereo left and right, and the mono volume.
void FX_Levels3D(int32_t direction, int32_t distance, int32_t *left, int32_t *right,
                 int32_t *volume);

int32_t FX_PlayVOC3D(const uint8_t *data, uint32_t length, int32_t pitch, int32_t direction,
                     int32_t distance, int32_t priority, int32_t callbackval);
int32_t FX_PlayWAV3D(const uint8_t *data, uint32_t length, int32_t pitch, int32_t direction,
                     int32_t distance, int32_t priority, int32_t callbackval);
// These take no length: the data must be a cached lump, whose length is used.
int32_t FX_Play3D(const uint8_t *data, int32_t pitch, int32_t direction, int32_t distance,
                  int32_t priority, int32_t callbackval);
int32_t FX_Play2D(const uint8_t *data, int32_t pitch, int32_t volume, int32_t left, int32_t right,
                  int32_t priority, int32_t callbackval);
int32_t FX_PlayLooped2D(const uint8_t *data, int32_t loopstart, int32_t loopend, int32_t pitch,
                        int32_t volume, int32_t left, int32_t right, int32_t priority,
                        int32_t callbackval);
int32_t FX_PlayVOC(const uint8_t *data, int32_t pitch, int32_t volume, int32_t left, int32_t right,
                   int32_t priority, int32_t callbackval);
int32_t FX_PlayLoopedVOC(const uint8_t *data, int32_t loopstart, int32_t loopend, int32_t pitch,
                         int32_t volume, int32_t left, int32_t right, int32_t priority,
                         int32_t callbackval);
int32_t FX_PlayWAV(const uint8_t *data, int32_t pitch, int32_t volume, int32_t left, int32_t right,
                   int32_t priority, int32_t callbackval);
int32_t FX_PlayLoopedWAV(const uint8_t *data, int32_t loopstart, int32_t loopend, int32_t pitch,
                         int32_t volume, int32_t left, int32_t right, int32_t priority,
                         int32_t callbackval);
int32_t FX_PlayRaw(const uint8_t *data, uint32_t length, uint32_t rate, int32_t pitch,
                   int32_t volume, int32_t left, int32_t right, int32_t priority,
                   int32_t callbackval);
int32_t FX_PlayLoopedRaw(const uint8_t *data, uint32_t length, const uint8_t *loopstart,
                         const uint8_t *loopend, uint32_t rate, int32_t pitch, int32_t volume,
                         int32_t left, int32_t right, int32_t priority, int32_t callbackval);

int32_t FX_SoundActive(int32_t handle);
int32_t FX_SoundsPlaying();
// The callback value of a voice that is in use, else -1.
int32_t FX_VoiceCallbackValue(int32_t handle);
// Decoded samples not yet freed: one per voice in use.
int32_t FX_HeldSamples();
int32_t FX_StopVoice(int32_t handle);
int32_t FX_StopAllVoices();

typedef void (*fxdemandfeed_t)(char **data, uint32_t *length);
typedef void (*fxrecordfeed_t)(char *data, int32_t length);
int32_t FX_StartDemandFeedPlayback(fxdemandfeed_t function, int32_t rate, int32_t pitch,
                                   int32_t volume, int32_t left, int32_t right, int32_t priority,
                                   int32_t callbackval);
int32_t FX_StartRecording(int32_t rate, fxrecordfeed_t function);
void FX_StopRecord();

// Registered with Mix_ChannelFinished. Runs on the audio thread (or inside a halt), so it only
// records that the channel finished; FX_ServiceVoices does the rest on the game thread.
void FX_ChannelDone(int channel);
// Finishes the voices whose channels ended: frees their samples, calls the finished callback
// and frees the voice. Every claim, stop and query runs it first; call it once a frame too.
void FX_ServiceVoices();

// The "BRAXSND: " / "BRAXMUS: " debug log of BRAXSND_DEBUG, shared with the music manager.
void FX_OpenDebugLog();
void FX_DebugLog(const char *tag, const char *format, ...) KV_PRINTF(2, 3);
