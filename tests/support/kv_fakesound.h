#pragma once
// A fake effects and music layer below the game's sound layer: voices claimed by the same rule
// as the real one, every play, stop and song recorded, no audio device.
#include <cstdint>
#include <vector>

struct fakevoice_t
{
    bool inuse;
    int32_t priority;
    int32_t callbackval;
    uint32_t started; // order of the plays
};

struct fakeplay_t
{
    int32_t handle;
    int32_t sound; // the callback value
    int32_t direction;
    int32_t distance;
    int32_t priority;
    int32_t pitch;
    uint32_t length;
    bool voc;
    const uint8_t *data;
};

struct fakepitch_t
{
    int32_t handle;
    int32_t pitch;
};

struct fakesong_t
{
    const uint8_t *data;
    int32_t length;
    int32_t loop;
};

struct fakesound_t
{
    int32_t numvoices;
    fakevoice_t voices[8];
    uint32_t playcount;
    std::vector<fakeplay_t> plays;
    std::vector<int32_t> stops;
    std::vector<fakepitch_t> pitches; // every pitch change of a voice
    void (*finished)(int32_t);
    int32_t startresult; // what the effects start returns
    int32_t playresult;  // 0: plays normally, else the play returns it
    int32_t startdevice, startvoices, startchannels, startbits;
    int32_t mastervolume;
    int32_t stereoswap;

    int32_t musicstartresult;
    int32_t musicdevice;
    bool musicplaying;
    std::vector<fakesong_t> songs;
    std::vector<uint32_t> songtimes;
    uint32_t songposition; // what the position query reports
    int32_t volumelevel;
    int32_t fadeouts;
};

extern fakesound_t fakesound;

// Clears the fake and puts it below the sound layer.
void UseFakeSoundDriver(int32_t voices = 8);
// Puts the real managers back.
void RemoveFakeSoundDriver();
// The sample on a voice ends by itself.
void FakeVoiceEnds(int32_t handle);
int32_t FakeVoicesInUse();
