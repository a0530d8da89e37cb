/*
 * Imitates a sound card with a small table of voices and records what the program asks of it. A
 * play takes a voice from FindVoice, ends whatever was on it and returns the voice's index plus
 * one as its handle. A voice ends when it is stopped, replaced or ended by the test, and each of
 * these goes through Finish, which reports to the program's callback. UseFakeSoundDriver has to
 * come first, as it clears the records and sets the number of voices.
 */
#include "kv_fakesound.h"

#include "play/kv_sound.h"

fakesound_t fakesound;

namespace
{

// The first free voice wins. Otherwise it is the one started longest ago among those whose
// priority is not above the asked one: with priorities 5, 9 and 5 started in that order, a request
// at 5 takes the first, and one at 4 gets -1.
int32_t FindVoice(int32_t priority)
{
    int32_t candidate = -1;
    for (int32_t i = 0; i < fakesound.numvoices; i++)
    {
        const fakevoice_t &voice = fakesound.voices[i];
        if (!voice.inuse)
        {
            return i;
        }
        if (voice.priority <= priority &&
            (candidate < 0 || voice.started < fakesound.voices[candidate].started))
        {
            candidate = i;
        }
    }
    return candidate;
}

void Finish(int32_t voice)
{
    fakevoice_t &v = fakesound.voices[voice];
    if (v.inuse)
    {
        // Cleared before the callback runs, so the callback already finds the voice free, and a
        // second end of the same play reports nothing.
        v.inuse = false;
        if (fakesound.finished != nullptr)
        {
            fakesound.finished(v.callbackval);
        }
    }
}

int32_t SetupCard(int32_t device, fx_device *limits)
{
    if (device != FX_DEVICE)
    {
        return FX_Error;
    }
    limits->MaxVoices = 8;
    limits->MaxSampleBits = 16;
    limits->MaxChannels = 2;
    return FX_Ok;
}

int32_t NoBlasterCard(fx_blaster_config *)
{
    return FX_Error;
}

int32_t Start(int32_t device, int32_t voices, int32_t channels, int32_t bits, uint32_t)
{
    fakesound.startdevice = device;
    fakesound.startvoices = voices;
    fakesound.startchannels = channels;
    fakesound.startbits = bits;
    return fakesound.startresult;
}

int32_t Stop()
{
    // The voices end while the callback is still set, so the program hears of each one; only then
    // is the callback dropped.
    for (int32_t i = 0; i < fakesound.numvoices; i++)
    {
        Finish(i);
    }
    fakesound.finished = nullptr;
    return FX_Ok;
}

void SetStereoSwap(int32_t flag)
{
    fakesound.stereoswap = flag;
}

int32_t GetStereoSwap()
{
    return fakesound.stereoswap;
}

void SetFinishedCallback(fxcallback_t function)
{
    fakesound.finished = function;
}

void SetMasterVolume(int32_t volume)
{
    fakesound.mastervolume = volume;
}

int32_t CanClaimVoice(int32_t priority)
{
    return FindVoice(priority) >= 0;
}

int32_t Play(bool voc, const uint8_t *data, uint32_t length, int32_t pitch, int32_t direction,
             int32_t distance, int32_t priority, int32_t callbackval)
{
    // A test can force a failure here: the set result is returned before a voice is taken or the
    // play is recorded.
    if (fakesound.playresult != 0)
    {
        return fakesound.playresult;
    }
    const int32_t voice = FindVoice(priority);
    if (voice < 0)
    {
        return FX_Error;
    }
    // The replaced sound's callback runs before the new play fills the slot; in the other order it
    // would report the new play's value.
    Finish(voice);
    // The rising play count serves as the start time by which FindVoice tells the oldest voice.
    fakesound.voices[voice] = {true, priority, callbackval, ++fakesound.playcount};
    fakesound.plays.push_back(
        {voice + 1, callbackval, direction, distance, priority, pitch, length, voc, data});
    return voice + 1;
}

int32_t PlayVOC3D(const uint8_t *data, uint32_t length, int32_t pitch, int32_t direction,
                  int32_t distance, int32_t priority, int32_t callbackval)
{
    return Play(true, data, length, pitch, direction, distance, priority, callbackval);
}

int32_t PlayWAV3D(const uint8_t *data, uint32_t length, int32_t pitch, int32_t direction,
                  int32_t distance, int32_t priority, int32_t callbackval)
{
    return Play(false, data, length, pitch, direction, distance, priority, callbackval);
}

bool ValidHandle(int32_t handle)
{
    return handle >= 1 && handle <= fakesound.numvoices;
}

int32_t Pan3D(int32_t handle, int32_t, int32_t)
{
    // Only the range of the handle is checked, so an idle voice also answers FX_Ok.
    return ValidHandle(handle) ? FX_Ok : FX_Warning;
}

int32_t SetPan(int32_t handle, int32_t, int32_t, int32_t)
{
    return ValidHandle(handle) ? FX_Ok : FX_Warning;
}

int32_t SetPitch(int32_t handle, int32_t pitch)
{
    fakesound.pitches.push_back({handle, pitch});
    return FX_Ok;
}

int32_t StopVoice(int32_t handle)
{
    if (!ValidHandle(handle))
    {
        return FX_Warning;
    }
    // The stop is recorded even if the voice has already ended; the callback runs only if it was
    // still playing.
    fakesound.stops.push_back(handle);
    Finish(handle - 1);
    return FX_Ok;
}

int32_t SoundActive(int32_t handle)
{
    // The range check comes first because it guards the index into the voices.
    return ValidHandle(handle) && fakesound.voices[handle - 1].inuse;
}

int32_t VoiceCallbackValue(int32_t handle)
{
    return SoundActive(handle) ? fakesound.voices[handle - 1].callbackval : -1;
}

void ServiceVoices()
{
}

int32_t MusicStart(int32_t device, int32_t)
{
    fakesound.musicdevice = device;
    return fakesound.musicstartresult;
}

int32_t MusicClose()
{
    fakesound.musicplaying = false;
    return MUSIC_Ok;
}

int32_t PlayMidi(const uint8_t *song, int32_t length, int32_t loop)
{
    fakesound.songs.push_back({song, length, loop});
    fakesound.musicplaying = true;
    return MUSIC_Ok;
}

int32_t MusicHalt()
{
    fakesound.musicplaying = false;
    return MUSIC_Ok;
}

int32_t MusicIsPlaying()
{
    return fakesound.musicplaying;
}

void SetVolumeLevel(int32_t volume)
{
    fakesound.volumelevel = volume;
}

int32_t FadeOut(int32_t, int32_t)
{
    // The fade is only counted; musicplaying stays set until the music is halted or closed.
    fakesound.fadeouts++;
    return MUSIC_Ok;
}

void GetSongPosition(songposition_t *position)
{
    *position = {};
    position->milliseconds = fakesound.songposition;
}

void SetSongTime(uint32_t milliseconds)
{
    fakesound.songtimes.push_back(milliseconds);
}

// The entries are matched to the driver's members by position. PlayVOC3D and PlayWAV3D have the
// same signature, so swapping them would still compile.
const sounddriver_t fakedriver = {
    SetupCard,
    NoBlasterCard,
    Start,
    Stop,
    SetStereoSwap,
    GetStereoSwap,
    SetFinishedCallback,
    SetMasterVolume,
    CanClaimVoice,
    PlayVOC3D,
    PlayWAV3D,
    Pan3D,
    SetPan,
    SetPitch,
    StopVoice,
    SoundActive,
    VoiceCallbackValue,
    ServiceVoices,
    MusicStart,
    MusicClose,
    PlayMidi,
    MusicHalt,
    MusicIsPlaying,
    SetVolumeLevel,
    FadeOut,
    GetSongPosition,
    SetSongTime,
};

} // namespace

void UseFakeSoundDriver(int32_t voices)
{
    // Everything is reset, including forced results and a callback left by an earlier test, before
    // the program can reach the driver.
    fakesound = fakesound_t{};
    fakesound.numvoices = voices;
    SD_SetSoundDriver(&fakedriver);
}

void RemoveFakeSoundDriver()
{
    SD_SetSoundDriver(nullptr);
}

// Ends a voice as if its sound had run out: the callback runs, but nothing is added to stops.
void FakeVoiceEnds(int32_t handle)
{
    if (ValidHandle(handle))
    {
        Finish(handle - 1);
    }
}

int32_t FakeVoicesInUse()
{
    int32_t n = 0;
    for (int32_t i = 0; i < fakesound.numvoices; i++)
    {
        n += fakesound.voices[i].inuse;
    }
    return n;
}
