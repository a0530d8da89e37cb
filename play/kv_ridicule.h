#pragma once
// Ridicule sounds, live and remote.
#include <cstdint>

struct actor_t;
struct playerstate_t;

void CheckLiveRidiculeButton(actor_t *actor, playerstate_t *ps);
// A received ridicule command, executed as player's: he is its sender, whatever it says.
void ShowRemoteRidicule(const uint8_t *packet, int32_t player);
// A received control command with a piece of voice: stored as a control command.
void ProcessControlSoundPacket(const uint8_t *packet, int32_t player);
// Recorded voice waits to be sent.
bool VoiceDataPending();
// The next piece of recorded voice: 0 nothing, 1 the first piece, 3 a further one, 2 the end.
int32_t SD_GetSoundData(uint8_t *buffer, int32_t length);

// Somebody holds the live-ridicule button, and who; every node agrees, as all see the buttons.
extern uint8_t voicetalking;
extern int32_t ridiculetalker;
void SetVoiceTalking();
void ClearVoiceTalking();
bool IsVoiceTalking();
