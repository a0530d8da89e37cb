/*
 * Plays sound samples on SDL_mixer channels and keeps one record per channel with its priority,
 * callback value and decoded chunk. A play call checks that a voice can be had, decodes the data,
 * looks for a voice again, takes it over, sets its levels and starts the channel; the caller gets
 * the channel number plus one as a handle. When a channel ends, the mixer's callback just sets a
 * bit, and FX_ServiceVoices later frees the chunk and runs the game's finished callback. FX_Start
 * has to succeed first, since until then there are no voices to find.
 */
#include "core/kv_fx.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SDL.h"
#include "SDL_mixer.h"

#include "core/kv_music.h"
#include "core/kv_wad.h"

// One record per mixer channel, indexed by channel number; null while stopped. The mixer's
// callback never touches it, so it needs no lock as long as the game thread alone uses it.
voice_t *fxvoices = nullptr;
// 0 while stopped, so the range checks on a voice number reject every handle then.
int32_t fxnumvoices = 0;
int32_t fxstarted = 0;
// Set from what the device really opened with, not from what FX_Start was asked for; doSetPan
// picks panning or plain volume by it.
int32_t fxstereo = 0;
// Indexed by direction, distance step, then 0 for left and 1 for right. Built by FX_Start, so it
// holds only zeros before the first start.
uint8_t pantable[32][64][2];
// Receives the callbackval of each voice that ends; FX_Stop clears it, so it must be set again
// after a restart.
fxcallback_t fxfinishedcallback = nullptr;
char fxerrortext[80];
char fxwarningtext[80];

static int32_t fxstereoswap = 0;
static int32_t fxreverblevel = 0;
static int32_t fxfastreverb = 0;
static int32_t fxreverbdelay = 0;
// Half the sample rate while running, 256 while stopped.
static int32_t fxmaxreverbdelay = 256;
static int32_t fxmastervolume = 255;
// Bytes in one sample frame over all channels of the opened device; loop points are turned into
// byte offsets with it.
static int32_t fxframebytes = 1;
// Decoded chunks not yet freed: DecodeSample adds one, FreeSample takes one off. A count that
// keeps growing means some path drops a chunk without FreeSample.
static int32_t fxheldsamples = 0;

// Channels whose sample ended, one bit each; set on the audio thread, taken on the game thread.
static std::atomic<uint32_t> fxfinishedchannels{0};

static FILE *fxdebuglog = nullptr;
static bool fxdebuglooked = false;

static const char SNDTAG[] = "BRAXSND: ";

// The environment is looked at once per run, on the first call. The value "-" logs to stdout; any
// other value is a file name, and that file is emptied on opening.
void FX_OpenDebugLog()
{
    if (fxdebuglooked)
    {
        return;
    }
    fxdebuglooked = true;
    const char *name = getenv("BRAXSND_DEBUG");
    if (name == nullptr)
    {
        return;
    }
    fxdebuglog = strcmp(name, "-") == 0 ? stdout : fopen(name, "w");
    if (fxdebuglog == nullptr)
    {
        fprintf(stderr, "BRAXSND: -WARNING- Could not open debug file!\n");
        return;
    }
    // Unbuffered, so the last lines before a crash still reach the file.
    setvbuf(fxdebuglog, nullptr, _IONBF, 0);
}

// Does nothing without a log, which includes every call made before FX_OpenDebugLog has run.
void FX_DebugLog(const char *tag, const char *format, ...)
{
    if (fxdebuglog == nullptr)
    {
        return;
    }
    va_list args;
    va_start(args, format);
    fputs(tag, fxdebuglog);
    vfprintf(fxdebuglog, format, args);
    fputc('\n', fxdebuglog);
    fflush(fxdebuglog);
    va_end(args);
}

void FX_SetErrorText(const char *text)
{
    UL_CopyString(fxerrortext, text != nullptr ? text : "");
    FX_DebugLog(SNDTAG, "Error message set to [%s].", fxerrortext);
}

void FX_SetWarningText(const char *text)
{
    UL_CopyString(fxwarningtext, text != nullptr ? text : "");
    FX_DebugLog(SNDTAG, "Warning message set to [%s].", fxwarningtext);
}

// For FX_Warning and FX_Error the result points at the shared text buffer, so the next warning or
// error changes what the caller holds.
const char *FX_ErrorText(int32_t number)
{
    switch (number)
    {
    case FX_Warning:
        return fxwarningtext;
    case FX_Error:
        return fxerrortext;
    case FX_Ok:
        return "OK; no error.";
    case FX_SoundLibVersion:
        return "Incorrect sound library version.";
    case FX_BlasterError:
        return "SoundBlaster Error.";
    case FX_SoundCardError:
        return "General sound card error.";
    case FX_InvalidCard:
        return "Invalid sound card.";
    case FX_MultiVocError:
        return "Multiple voc error.";
    case FX_DPMI_Error:
        return "DPMI error.";
    default:
        return "Unknown error.";
    }
}

static int32_t CardNotFound()
{
    FX_SetErrorText("Card not found.");
    FX_DebugLog(SNDTAG, "We pretend to be an Ensoniq SoundScape only.");
    return FX_Error;
}

int32_t FX_SetupCard(int32_t device, fx_device *limits)
{
    FX_OpenDebugLog();
    if (device != FX_DEVICE)
    {
        return CardNotFound();
    }
    if (limits == nullptr)
    {
        FX_SetErrorText("fx_device is NULL in FX_SetupCard!");
        return FX_Error;
    }
    limits->MaxVoices = FX_MAXVOICES;
    limits->MaxSampleBits = 16;
    limits->MaxChannels = 2;
    return FX_Ok;
}

int32_t FX_ProbeBlasterEnv(fx_blaster_config *)
{
    FX_SetErrorText("No SoundBlaster cards available.");
    return FX_Error;
}

int32_t FX_NoBlasterCard(fx_blaster_config *)
{
    FX_SetErrorText("No SoundBlaster cards available.");
    return FX_Error;
}

// Fills all 32 directions for each distance step. At direction 0 both sides are full, at 8 the
// left is silent, at 16 both are full again, and at 23 and 24 the right is silent.
static void BuildPanTable()
{
    for (int32_t d = 0; d < 64; d++)
    {
        // Loudness of the nearer side, falling evenly with distance: step 0 gives 255, step 25
        // gives 38 * 255 / 63 = 153, step 63 gives 0.
        const int32_t a = (63 - d) * 255 / 63;
        int32_t s[9];
        for (int32_t k = 0; k <= 8; k++)
        {
            // The farther side in eighths of the nearer one: with a = 255, s[0] is 255, s[4] is
            // 128 and s[8] is 0.
            s[k] = a - a * k / 8;
        }
        auto set = [d](int32_t direction, int32_t left, int32_t right)
        {
            pantable[direction][d][0] = static_cast<uint8_t>(left);
            pantable[direction][d][1] = static_cast<uint8_t>(right);
        };
        // Directions 0 to 16: the right stays full while the left fades out up to 8 and comes
        // back. Both calls write row 8 with the same values.
        for (int32_t k = 0; k <= 8; k++)
        {
            set(k, s[k], a);
            set(16 - k, s[k], a);
        }
        // Directions 17 to 22 fade the right out; the last loop fills 25 to 31, bringing it back,
        // so row 31 equals row 0.
        for (int32_t k = 1; k <= 6; k++)
        {
            set(16 + k, a, s[k]);
        }
        set(23, a, 0);
        set(24, a, 0);
        for (int32_t k = 0; k <= 6; k++)
        {
            set(31 - k, a, s[k]);
        }
    }
}

static void LogVersion(const char *library, int32_t major, int32_t minor, int32_t patch,
                       const SDL_version *linked)
{
    FX_DebugLog(SNDTAG,
                "This program was compiled against %s %" PRId32 ".%" PRId32 ".%" PRId32
                ",\n and is dynamically linked to %d.%d.%d.\n",
                library, major, minor, patch, linked->major, linked->minor, linked->patch);
}

// Arguments are checked before anything is opened, so a refused call leaves the device alone.
// FX_NoAudioDevice is returned when SDL cannot open audio, FX_Error for the other failures. The
// voice count and the started flag are set last, so a failed start still looks stopped to the
// other calls.
int32_t FX_Start(int32_t device, int32_t voices, int32_t channels, int32_t bits, uint32_t rate)
{
    FX_OpenDebugLog();
    FX_DebugLog(SNDTAG,
                "INIT! card=>%" PRId32 ", voices=>%" PRId32 ", chan=>%" PRId32 ", bits=>%" PRId32
                ", rate=>%" PRIu32 "u...",
                device, voices, channels, bits, rate);
    if (fxstarted)
    {
        FX_SetErrorText("Sound system is already initialized.");
        return FX_Error;
    }
    if (device != FX_DEVICE)
    {
        return CardNotFound();
    }
    if (voices < 0 || voices > FX_MAXVOICES)
    {
        FX_SetErrorText("Invalid number of voices to mix (must be 0-8).");
        return FX_Error;
    }
    if (channels != 1 && channels != 2)
    {
        FX_SetErrorText("Invalid number of channels (must be 1 or 2).");
        return FX_Error;
    }
    if (bits != 8 && bits != 16)
    {
        FX_SetErrorText("Invalid sample size (must be 8 or 16).");
        return FX_Error;
    }

    BuildPanTable();
    // Drops any older SDL error, so the text reported below belongs to this start.
    SDL_ClearError();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == -1)
    {
        FX_SetErrorText("SDL_Init(SDL_INIT_AUDIO) failed!");
        FX_DebugLog(SNDTAG, "SDL_GetError() reports: [%s].", SDL_GetError());
        return FX_NoAudioDevice;
    }
    const Uint16 format = bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    // The mixing buffer is 256 sample frames, small to keep the delay before a sound is heard
    // short.
    if (Mix_OpenAudio(static_cast<int>(rate), format, channels, 256) == -1)
    {
        FX_SetErrorText(SDL_GetError());
        return FX_NoAudioDevice;
    }

    FX_DebugLog(SNDTAG, "Library check...");
    LogVersion("SDL", 1, 2, 5, SDL_Linked_Version());
    LogVersion("SDL_mixer", 1, 2, 4, Mix_Linked_Version());

    // The mixer answers with the number of channels it really has; fewer than asked would leave
    // voice records without a channel.
    if (Mix_AllocateChannels(voices) != voices)
    {
        FX_SetErrorText(SDL_GetError());
        Mix_CloseAudio();
        return FX_Error;
    }
    // Zeroed memory means no voice in use and no chunk held. At least one record is allocated,
    // because calloc of zero items may return null and would look like a lack of memory.
    fxvoices = static_cast<voice_t *>(calloc(voices > 0 ? voices : 1, sizeof(voice_t)));
    if (fxvoices == nullptr)
    {
        FX_SetErrorText("Out of memory");
        Mix_CloseAudio();
        return FX_Error;
    }
    // Old bits are cleared before the callback is installed; cleared after it, an end already
    // recorded could be lost.
    fxfinishedchannels = 0;
    Mix_ChannelFinished(FX_ChannelDone);
    fxmaxreverbdelay = static_cast<int32_t>(rate / 2);

    int frequency = 0;
    int openedchannels = 0;
    Uint16 openedformat = 0;
    Mix_QuerySpec(&frequency, &openedformat, &openedchannels);
    fxstereo = openedchannels == 2;
    // The low byte of an SDL audio format is its bits per sample: 16-bit stereo gives 16 / 8 * 2 =
    // 4 bytes a frame.
    fxframebytes = ((openedformat & 0xFF) / 8) * (openedchannels > 0 ? openedchannels : 1);
    fxnumvoices = voices;
    fxstarted = 1;
    return FX_Ok;
}

int32_t FX_Stop()
{
    FX_DebugLog(SNDTAG, "shutting down sound subsystem.");
    if (!fxstarted)
    {
        FX_SetErrorText("Sound system is not currently initialized.");
        return FX_Error;
    }
    // Music plays through this device: its song goes before the device does.
    MUSIC_Halt();
    // Every voice still playing is finished here, with the finished callback still set, so the
    // game's play counts come back down.
    Mix_HaltChannel(-1);
    // Has to run before the records are freed and the callback is cleared below, as it needs both;
    // the chunks are also freed while the mixer is still open.
    FX_ServiceVoices();
    Mix_ChannelFinished(nullptr);
    Mix_CloseAudio();
    fxfinishedchannels = 0;
    free(fxvoices);
    fxvoices = nullptr;
    fxnumvoices = 0;
    fxfinishedcallback = nullptr;
    fxstarted = 0;
    fxstereo = 0;
    fxstereoswap = 0;
    fxreverblevel = 0;
    fxfastreverb = 0;
    fxreverbdelay = 0;
    fxmaxreverbdelay = 256;
    return FX_Ok;
}

void FX_SetFinishedCallback(fxcallback_t function)
{
    fxfinishedcallback = function;
}

// Volume runs from 0 to 255 while the mixer's scale ends at 128, so it is halved. The value is
// also kept here for FX_GetMasterVolume to return when the mixer cannot be asked.
void FX_SetMasterVolume(int32_t volume)
{
    FX_DebugLog(SNDTAG, "setting master volume to %f.2 percent.", volume / 255.0 * 100.0);
    fxmastervolume = volume;
    // The mixer divides by its channel count here: with none it must not be asked.
    if (fxstarted && fxnumvoices > 0)
    {
        Mix_Volume(-1, volume / 2);
    }
}

int32_t FX_GetMasterVolume()
{
    if (fxstarted && fxnumvoices > 0)
    {
        // Channel -1 with volume -1 changes nothing and reports the average over all channels.
        // Halving and doubling loses the lowest bit: 255 is set as 127 and read back as 254.
        return Mix_Volume(-1, -1) * 2;
    }
    return fxmastervolume;
}

void FX_SetStereoSwap(int32_t flag)
{
    FX_DebugLog(SNDTAG, "Reverse stereo set to %s.\n", flag ? "ON" : "OFF");
    if (fxstarted)
    {
        // MIX_CHANNEL_POST applies the swap to the finished mix, so it covers every voice and the
        // panning values need no swapping.
        Mix_SetReverseStereo(MIX_CHANNEL_POST, flag);
    }
    fxstereoswap = flag;
}

int32_t FX_GetStereoSwap()
{
    return fxstereoswap;
}

void FX_SetReverbLevel(int32_t level)
{
    fxreverblevel = level;
    fxfastreverb = 0;
    if (level != 0)
    {
        FX_SetWarningText("reverb filter is not yet implemented!");
    }
}

void FX_SetFastReverbLevel(int32_t level)
{
    fxreverblevel = level;
    fxfastreverb = 1;
    if (level != 0)
    {
        FX_SetWarningText("fast reverb filter is not yet implemented!");
    }
}

int32_t FX_GetReverbLevel()
{
    return fxreverblevel;
}

// The lower limit is applied first, so the upper one wins if they ever cross. While stopped both
// are 256 and every delay becomes 256; at a rate of 44100 the upper limit is 22050.
void FX_SetReverbDelay(int32_t delay)
{
    if (delay < 256)
    {
        delay = 256;
    }
    if (delay > fxmaxreverbdelay)
    {
        delay = fxmaxreverbdelay;
    }
    fxreverbdelay = delay;
    FX_SetWarningText("reverb delay is not yet implemented!");
}

int32_t FX_GetReverbDelay()
{
    return fxreverbdelay;
}

int32_t FX_GetMaxReverbDelay()
{
    return fxmaxreverbdelay;
}

// Called by the mixer, often on the audio thread and with its lock held, where calling back into
// SDL_mixer is not allowed. So it records the end and leaves the freeing and the game's callback
// to FX_ServiceVoices.
void FX_ChannelDone(int channel)
{
    // One bit per channel in a 32-bit word; a shift by 32 or more would be undefined.
    if (channel >= 0 && channel < 32)
    {
        fxfinishedchannels.fetch_or(1u << channel);
    }
}

// The one way to free a chunk from DecodeSample, so that fxheldsamples stays right.
static void FreeSample(Mix_Chunk *chunk)
{
    Mix_FreeChunk(chunk);
    fxheldsamples--;
}

int32_t FX_HeldSamples()
{
    return fxheldsamples;
}

// Ends a voice: frees its chunk and tells the game. A second call for the same voice finds no
// chunk and inuse at 0, so nothing is freed or reported twice.
static void FinishVoice(int32_t channel)
{
    if (channel >= fxnumvoices || fxvoices == nullptr)
    {
        return;
    }
    voice_t &voice = fxvoices[channel];
    Mix_Chunk *chunk = voice.chunk;
    const int32_t wasinuse = voice.inuse;
    // The record is cleared before the callback runs, so a callback that asks about this voice or
    // starts a sound finds it free.
    voice.chunk = nullptr;
    voice.inuse = 0;
    if (chunk != nullptr)
    {
        FreeSample(chunk);
    }
    if (wasinuse && fxfinishedcallback != nullptr)
    {
        fxfinishedcallback(voice.callbackval);
    }
}

void FX_ServiceVoices()
{
    // Takes and clears all bits in one atomic step; a channel that ends during the loop sets its
    // bit anew and is handled by the next call.
    uint32_t finished = fxfinishedchannels.exchange(0);
    // Stops once no bits are left: 5 (binary 101) finishes channels 0 and 2.
    for (int32_t channel = 0; finished != 0; channel++, finished >>= 1)
    {
        if (finished & 1)
        {
            FinishVoice(channel);
        }
    }
}

// The voice a claim at this priority would get, or -1; changes nothing.
static int32_t FindVoice(int32_t priority)
{
    // Ended voices are released first, so they count as free below. This can run the game's
    // finished callback, even from FX_CanClaimVoice.
    FX_ServiceVoices();
    int32_t candidate = -1;
    for (int32_t i = 0; i < fxnumvoices; i++)
    {
        const voice_t &voice = fxvoices[i];
        if (!voice.inuse)
        {
            return i;
        }
        // With no free voice, the one started longest ago among those of equal or lower priority
        // is chosen. For a claim at 50 against priorities 80, 50 and 20 started at 100, 300 and
        // 200, the third is taken; the first is older but outranks the claim.
        if (voice.priority <= priority &&
            (candidate < 0 || voice.starttime < fxvoices[candidate].starttime))
        {
            candidate = i;
        }
    }
    return candidate;
}

// Halts a voice and finishes it at once. The halt waits for the mixer, so an end it saw
// before is already recorded; a voice still in use afterwards never had a sample started.
static void HaltVoice(int32_t voice)
{
    Mix_HaltChannel(voice);
    FX_ServiceVoices();
    if (fxvoices[voice].inuse)
    {
        FinishVoice(voice);
    }
}

// Takes a voice over for a new sample. A busy one is halted and its old sample finished first,
// so the old sound is told it ended before the new one starts on the channel.
static void TakeVoice(int32_t voice, int32_t priority, int32_t callbackval, Mix_Chunk *chunk)
{
    if (fxvoices[voice].inuse)
    {
        HaltVoice(voice);
    }
    fxvoices[voice].inuse = 1;
    fxvoices[voice].priority = priority;
    fxvoices[voice].starttime = SDL_GetTicks();
    fxvoices[voice].callbackval = callbackval;
    fxvoices[voice].chunk = chunk;
}

int32_t FX_CanClaimVoice(int32_t priority)
{
    return FindVoice(priority) >= 0;
}

// Reserves a voice without a sample. The result is the voice number counted from 0, or -1, not a
// handle as the play calls return. The voice stays in use until it is stopped or taken over by a
// claim of equal or higher priority.
int32_t FX_ClaimVoice(int32_t priority)
{
    const int32_t voice = FindVoice(priority);
    if (voice >= 0)
    {
        TakeVoice(voice, priority, -1, nullptr);
    }
    return voice;
}

// Takes a voice number, not a handle. In stereo only left and right count, in mono only volume,
// halved for the mixer's scale. Starting a sound passes mustbeplaying as false, because levels are
// set before the channel plays.
static int32_t doSetPan(int32_t voice, int32_t volume, int32_t left, int32_t right,
                        bool mustbeplaying)
{
    if (voice < 0 || voice >= fxnumvoices)
    {
        FX_SetWarningText("Invalid handle in doSetPan().");
        return FX_Warning;
    }
    if (mustbeplaying && !Mix_Playing(voice))
    {
        FX_SetWarningText("voice is no longer playing in doSetPan().");
        return FX_Warning;
    }
    if (fxstereo)
    {
        if (left < 0 || left > 255 || right < 0 || right > 255)
        {
            FX_SetErrorText("Invalid argument to FX_SetPan().");
        }
        else
        {
            Mix_SetPanning(voice, static_cast<Uint8>(left), static_cast<Uint8>(right));
        }
    }
    else
    {
        if (volume < 0 || volume > 255)
        {
            FX_SetErrorText("Invalid argument to FX_SetPan().");
        }
        else
        {
            Mix_Volume(voice, volume / 2);
        }
    }
    return FX_Ok;
}

// Handles are the voice number plus one, so handle 0 becomes -1 and is refused.
int32_t FX_SetPan(int32_t handle, int32_t volume, int32_t left, int32_t right)
{
    return doSetPan(handle - 1, volume, left, right, true);
}

// Turns a direction and a distance into levels. For direction 4 and distance 100 the step is 25,
// giving left 77, right 153 and volume 155. Distance -100 turns this to direction 20, giving left
// 153 and right 77.
void FX_Levels3D(int32_t direction, int32_t distance, int32_t *left, int32_t *right,
                 int32_t *volume)
{
    // Widened to 64 bits so that negating the lowest 32-bit distance cannot overflow.
    int64_t d = distance;
    if (d < 0)
    {
        // Behind the listener.
        d = -d;
        direction += 16;
    }
    // Maps distances 0 to 255 onto the table's 64 steps; 255 * 64 / 256 = 63 is the last one, so
    // farther sounds stay inside the table and are silent.
    const int64_t step = (d < 255 ? d : 255) * 64 / 256;
    // A mask, not a remainder: directions below 0 must wrap into the table too.
    direction &= 31;
    *left = pantable[direction][step][0];
    *right = pantable[direction][step][1];
    *volume = d < 255 ? static_cast<int32_t>(255 - d) : 0;
}

static void Set3DLevels(int32_t voice, int32_t direction, int32_t distance)
{
    int32_t left, right, volume;
    FX_Levels3D(direction, distance, &left, &right, &volume);
    doSetPan(voice, volume, left, right, false);
}

int32_t FX_Pan3D(int32_t handle, int32_t direction, int32_t distance)
{
    const int32_t voice = handle - 1;
    if (voice < 0 || voice >= fxnumvoices)
    {
        FX_SetWarningText("Invalid handle in FX_Pan3D().");
        return FX_Warning;
    }
    if (!Mix_Playing(voice))
    {
        FX_SetWarningText("voice is no longer playing in FX_Pan3D().");
        return FX_Warning;
    }
    Set3DLevels(voice, direction, distance);
    return FX_Ok;
}

int32_t FX_SetPitch(int32_t, int32_t)
{
    FX_DebugLog(SNDTAG, "FX_SetPitch() ... NOT IMPLEMENTED YET!");
    return FX_Ok;
}

int32_t FX_SetFrequency(int32_t, int32_t)
{
    FX_DebugLog(SNDTAG, "FX_SetFrequency() ... NOT IMPLEMENTED YET!");
    return FX_Ok;
}

// Decodes a whole file image into a chunk in the device's format. The caller owns the result and
// must hand it to a voice or to FreeSample. Null or empty data is refused here, which is also how
// a failed length lookup ends up as an error.
static Mix_Chunk *DecodeSample(const uint8_t *data, uint32_t length)
{
    Mix_Chunk *chunk = nullptr;
    if (data != nullptr && length > 0 && length <= INT32_MAX)
    {
        SDL_RWops *stream = SDL_RWFromConstMem(data, static_cast<int>(length));
        if (stream != nullptr)
        {
            // The 1 makes the mixer close the stream, whether or not decoding works.
            chunk = Mix_LoadWAV_RW(stream, 1);
        }
    }
    if (chunk == nullptr)
    {
        FX_SetErrorText("Couldn't decode voice sample.");
        return nullptr;
    }
    fxheldsamples++;
    return chunk;
}

// Asked before decoding, so that no work is spent on a sample that has no voice to play on. It
// reserves nothing; PlayChunk looks again.
static bool VoiceAvailable(int32_t priority)
{
    if (FindVoice(priority) < 0)
    {
        FX_SetErrorText("No available channels");
        return false;
    }
    return true;
}

// Levels for a new sound: threed selects which of the two groups PlayChunk reads.
struct levels_t
{
    bool threed;
    int32_t direction, distance; // 3-D
    int32_t volume, left, right; // 2-D
};

// Starts a decoded sample on the voice a claim gives now (the decode may have let one go).
static int32_t PlayChunk(Mix_Chunk *chunk, int32_t priority, int32_t callbackval, int loops,
                         const levels_t &levels)
{
    // From here on the chunk belongs to this function: each failure path frees it, and on success
    // the voice keeps it until it ends.
    const int32_t voice = FindVoice(priority);
    if (voice < 0)
    {
        FreeSample(chunk);
        FX_SetErrorText("No available channels");
        return FX_Error;
    }
    TakeVoice(voice, priority, callbackval, chunk);
    // After the take-over: ending the old sample drops the channel's panning.
    if (levels.threed)
    {
        Set3DLevels(voice, levels.direction, levels.distance);
    }
    else
    {
        doSetPan(voice, levels.volume, levels.left, levels.right, false);
    }
    // A loops value of 0 plays once and -1 repeats until halted; the final -1 sets no time limit.
    if (Mix_PlayChannelTimed(voice, chunk, loops, -1) == -1)
    {
        FX_SetErrorText(Mix_GetError());
        // The voice is released by hand, without the finished callback, since the caller learns of
        // the failure from the return value. The chunk pointer is cleared so that a later finish
        // cannot free it again.
        fxvoices[voice].inuse = 0;
        fxvoices[voice].chunk = nullptr;
        FreeSample(chunk);
        return FX_Error;
    }
    return voice + 1;
}

static int32_t Play3D(const uint8_t *data, uint32_t length, int32_t direction, int32_t distance,
                      int32_t priority, int32_t callbackval)
{
    FX_DebugLog(SNDTAG,
                "Playing voice at angle (%" PRId32 "), distance (%" PRId32 "), priority (%" PRId32
                ").\n",
                direction, distance, priority);
    if (!VoiceAvailable(priority))
    {
        return FX_Error;
    }
    Mix_Chunk *chunk = DecodeSample(data, length);
    if (chunk == nullptr)
    {
        return FX_Error;
    }
    return PlayChunk(chunk, priority, callbackval, 0, {true, direction, distance, 0, 0, 0});
}

int32_t FX_PlayVOC3D(const uint8_t *data, uint32_t length, int32_t, int32_t direction,
                     int32_t distance, int32_t priority, int32_t callbackval)
{
    return Play3D(data, length, direction, distance, priority, callbackval);
}

int32_t FX_PlayWAV3D(const uint8_t *data, uint32_t length, int32_t, int32_t direction,
                     int32_t distance, int32_t priority, int32_t callbackval)
{
    return Play3D(data, length, direction, distance, priority, callbackval);
}

// Plays without a length are only safe on a cached lump: its own length bounds the read.
static uint32_t CachedLumpLength(const uint8_t *data)
{
    if (data != nullptr && lumpcache != nullptr)
    {
        for (int32_t lump = 0; lump < numlumps; lump++)
        {
            if (lumpcache[lump] == data)
            {
                return static_cast<uint32_t>(lumpentries[lump].size);
            }
        }
    }
    return 0;
}

int32_t FX_Play3D(const uint8_t *data, int32_t, int32_t direction, int32_t distance,
                  int32_t priority, int32_t callbackval)
{
    return Play3D(data, CachedLumpLength(data), direction, distance, priority, callbackval);
}

static void Log2D(int32_t volume, int32_t left, int32_t right, int32_t priority)
{
    FX_DebugLog(SNDTAG,
                "Playing voice: mono (%" PRId32 "), left (%" PRId32 "), right (%" PRId32
                "), priority (%" PRId32 ").\n",
                volume, left, right, priority);
}

int32_t FX_Play2D(const uint8_t *data, int32_t, int32_t volume, int32_t left, int32_t right,
                  int32_t priority, int32_t callbackval)
{
    Log2D(volume, left, right, priority);
    if (!VoiceAvailable(priority))
    {
        return FX_Error;
    }
    Mix_Chunk *chunk = DecodeSample(data, CachedLumpLength(data));
    if (chunk == nullptr)
    {
        return FX_Error;
    }
    return PlayChunk(chunk, priority, callbackval, 0, {false, 0, 0, volume, left, right});
}

// Loops part of a sample by cutting the decoded chunk down to the loop, so what lies before
// loopstart is never heard. Loop points count frames of the decoded sample, in the device's
// format.
int32_t FX_PlayLooped2D(const uint8_t *data, int32_t loopstart, int32_t loopend, int32_t,
                        int32_t volume, int32_t left, int32_t right, int32_t priority,
                        int32_t callbackval)
{
    Log2D(volume, left, right, priority);
    FX_DebugLog(SNDTAG, "Looping: start (%" PRId32 "), end (%" PRId32 ").\n", loopstart, loopend);
    if (!VoiceAvailable(priority))
    {
        return FX_Error;
    }
    Mix_Chunk *chunk = DecodeSample(data, CachedLumpLength(data));
    if (chunk == nullptr)
    {
        return FX_Error;
    }
    const int32_t frames = static_cast<int32_t>(chunk->alen / fxframebytes);
    int32_t start = 0;
    int32_t end = frames;
    // A loopstart outside the sample loops the whole of it and ignores loopend. Otherwise loopend
    // is cut to the sample's length, and a negative one becomes 0 and is refused below.
    if (loopstart >= 0 && loopstart < frames)
    {
        start = loopstart;
        end = loopend < 0 ? 0 : (loopend > frames ? frames : loopend);
    }
    // An empty loop would keep the mixer's loop from ever advancing.
    if (end <= start)
    {
        FreeSample(chunk);
        FX_SetErrorText("Loop end is before loop start.");
        return FX_Error;
    }
    if (start > 0 || end < frames)
    {
        // The loop moves to the front because the mixer plays from abuf and later frees that same
        // pointer; the ranges may overlap, hence memmove. With 4-byte frames, a loop from 200 to
        // 600 moves 1600 bytes from offset 800 and sets alen to 1600.
        memmove(chunk->abuf, chunk->abuf + start * fxframebytes, (end - start) * fxframebytes);
        chunk->alen = static_cast<Uint32>((end - start) * fxframebytes);
    }
    return PlayChunk(chunk, priority, callbackval, -1, {false, 0, 0, volume, left, right});
}

int32_t FX_PlayVOC(const uint8_t *data, int32_t pitch, int32_t volume, int32_t left, int32_t right,
                   int32_t priority, int32_t callbackval)
{
    return FX_Play2D(data, pitch, volume, left, right, priority, callbackval);
}

int32_t FX_PlayLoopedVOC(const uint8_t *data, int32_t loopstart, int32_t loopend, int32_t pitch,
                         int32_t volume, int32_t left, int32_t right, int32_t priority,
                         int32_t callbackval)
{
    return FX_PlayLooped2D(data, loopstart, loopend, pitch, volume, left, right, priority,
                           callbackval);
}

int32_t FX_PlayWAV(const uint8_t *data, int32_t pitch, int32_t volume, int32_t left, int32_t right,
                   int32_t priority, int32_t callbackval)
{
    return FX_Play2D(data, pitch, volume, left, right, priority, callbackval);
}

int32_t FX_PlayLoopedWAV(const uint8_t *data, int32_t loopstart, int32_t loopend, int32_t pitch,
                         int32_t volume, int32_t left, int32_t right, int32_t priority,
                         int32_t callbackval)
{
    return FX_PlayLooped2D(data, loopstart, loopend, pitch, volume, left, right, priority,
                           callbackval);
}

int32_t FX_PlayRaw(const uint8_t *, uint32_t, uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                   int32_t)
{
    FX_SetErrorText("FX_PlayRaw() ... NOT IMPLEMENTED!");
    return FX_Error;
}

int32_t FX_PlayLoopedRaw(const uint8_t *, uint32_t, const uint8_t *, const uint8_t *, uint32_t,
                         int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    FX_SetErrorText("FX_PlayLoopedRaw() ... NOT IMPLEMENTED!");
    return FX_Error;
}

// Tells whether the voice is in use, after releasing those that ended. A voice reserved by
// FX_ClaimVoice counts as active although nothing plays on it.
int32_t FX_SoundActive(int32_t handle)
{
    FX_ServiceVoices();
    const int32_t voice = handle - 1;
    return voice >= 0 && voice < fxnumvoices && fxvoices[voice].inuse;
}

int32_t FX_VoiceCallbackValue(int32_t handle)
{
    // FX_SoundActive also checks the range, so the array is read only for a valid handle. A voice
    // reserved without a sample gives -1 as well.
    return FX_SoundActive(handle) ? fxvoices[handle - 1].callbackval : -1;
}

// Counts channels the mixer is playing, so voices that are only reserved are left out.
int32_t FX_SoundsPlaying()
{
    return fxstarted ? Mix_Playing(-1) : 0;
}

int32_t FX_StopVoice(int32_t handle)
{
    const int32_t voice = handle - 1;
    FX_DebugLog(SNDTAG, "explicitly halting channel (%" PRId32 ").", voice);
    if (voice < 0 || voice >= fxnumvoices)
    {
        FX_SetWarningText("Invalid handle in FX_StopVoice().");
        return FX_Warning;
    }
    // The chunk is freed and the finished callback run before this returns; a voice that is
    // already idle is left as it is.
    HaltVoice(voice);
    return FX_Ok;
}

int32_t FX_StopAllVoices()
{
    FX_DebugLog(SNDTAG, "halting all channels.");
    if (fxstarted)
    {
        // Group -1 takes in all channels, as -1 is the tag they start with and nothing here
        // assigns another.
        Mix_HaltGroup(-1);
    }
    // Ends recorded by the halt are handled at once, so the game's callbacks have run when this
    // returns.
    FX_ServiceVoices();
    return FX_Ok;
}

int32_t FX_StartDemandFeedPlayback(fxdemandfeed_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                   int32_t, int32_t)
{
    FX_SetErrorText("FX_StartDemandFeedPlayback() ... NOT IMPLEMENTED!");
    return FX_Error;
}

int32_t FX_StartRecording(int32_t, fxrecordfeed_t)
{
    FX_SetErrorText("FX_StartRecording() ... NOT IMPLEMENTED!");
    return FX_Error;
}

void FX_StopRecord()
{
    FX_SetErrorText("FX_StopRecord() ... NOT IMPLEMENTED!");
}
