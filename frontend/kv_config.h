#pragma once
// The settings files and the settings they hold.
#include <cstdint>

extern uint8_t mouseenabled;

extern int32_t musicmode;
extern int32_t fxmode;
extern int32_t musicvolume;
extern int32_t fxvolume;
extern int32_t numvoices;
extern int32_t numchannels;
extern int32_t numbits;
extern int32_t midiaddress;
extern uint8_t stereoreverse;

void DeleteSoundSettings();
