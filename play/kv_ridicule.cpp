// Remote ridicule and the live voice that travels in the control commands. Recording goes
// through the sound layer, which on this system reports that it cannot record, so live voice
// stays dormant: the button sets the talking flag and nothing is sent.
#include "play/kv_ridicule.h"

#include <cstring>

#include "core/kv_fx.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "play/kv_battle.h"
#include "play/kv_cmd.h"
#include "play/kv_msg.h"
#include "play/kv_net.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"

uint8_t voicetalking = 0;
// Player number of the talker, or -1 while nobody holds the button.
int32_t ridiculetalker = -1;

namespace
{
constexpr int32_t VOICERINGBYTES = 16384;
constexpr int32_t VOICERATE = 7000;
constexpr int32_t LIVEBUTTON = 15;
constexpr int32_t RIDICULECOUNT = 10;

uint8_t *recordring = nullptr;
int32_t recordwrite = 0;
// -1 until SD_GetSoundData fetches the first piece, which is how that piece is told from later
// ones.
int32_t recordread = -1;
uint8_t recording = 0;
// Stays set after recording stops, until SD_GetSoundData has reported the end and freed the ring.
uint8_t recordpending = 0;

uint8_t *playbackring = nullptr;
int32_t playbackwrite = 0;
int32_t playbackread = -1;
// Pieces are still expected. Playback can outlast this flag while the ring drains.
uint8_t playbackreceiving = 0;
// Set once the first piece is queued; until then the feed callback has nothing to hand out.
uint8_t playbackstarted = 0;
int32_t playbackvoice = 0;

void FreeRing(uint8_t *&ring)
{
    if (ring != nullptr)
    {
        delete[] ring;
        ring = nullptr;
    }
}

void RecordVoiceCallback(char *data, int32_t length)
{
    if (!recording || recordring == nullptr || length < 0)
    {
        return;
    }
    for (int32_t i = 0; i < length; i++)
    {
        recordring[recordwrite] = static_cast<uint8_t>(data[i]);
        // Wraps to the start of the ring: after index 16383 comes 16384 % 16384 = 0.
        recordwrite = (recordwrite + 1) % VOICERINGBYTES;
    }
    recordpending = 1;
    // Meeting the reader right after a write means the ring is full, so recording ends before
    // unsent samples are overwritten.
    if (recordwrite == recordread)
    {
        recording = 0;
    }
}

// Called by the sound layer whenever it wants more data. A null pointer with length 0 means
// nothing is ready now.
void FeedVoicePlayback(char **data, uint32_t *length)
{
    *data = nullptr;
    *length = 0;
    if (!playbackstarted)
    {
        return;
    }
    if (playbackread == playbackwrite)
    {
        // An empty ring ends the voice only once no more pieces are expected; otherwise the voice
        // stays open and waits for the next one.
        if (!playbackreceiving)
        {
            FX_StopVoice(playbackvoice);
            FreeRing(playbackring);
            playbackstarted = 0;
        }
        return;
    }
    *data = reinterpret_cast<char *>(playbackring + playbackread);
    *length = VOICEPIECEBYTES;
    // Each piece is handed out as one unbroken run, so VOICEPIECEBYTES must divide the ring size
    // evenly.
    playbackread = (playbackread + VOICEPIECEBYTES) % VOICERINGBYTES;
}

bool StartVoiceRecording()
{
    // Recording and receiving exclude each other, and an earlier recording must be fetched to its
    // end first, because its ring is still in use.
    if (!soundstarted || !liveremoteridicule || recording || playbackreceiving || recordpending)
    {
        return false;
    }
    // Set before the device starts, since RecordVoiceCallback discards samples while this is
    // clear.
    recording = 1;
    recordring = new uint8_t[VOICERINGBYTES];
    recordpending = 0;
    recordread = -1;
    recordwrite = 0;
    if (FX_StartRecording(VOICERATE, RecordVoiceCallback) != 0)
    {
        recording = 0;
        FreeRing(recordring);
        return false;
    }
    return true;
}

// Leaves the ring and recordpending alone, so samples already recorded can still be fetched.
void StopVoiceRecording()
{
    if (recording)
    {
        FX_StopRecord();
        recording = 0;
    }
}

void StartVoicePlayback()
{
    if (!soundstarted || recording || playbackreceiving)
    {
        return;
    }
    playbackreceiving = 1;
    FreeRing(playbackring);
    playbackring = new uint8_t[VOICERINGBYTES];
    playbackstarted = 0;
    playbackread = -1;
    playbackwrite = 0;
    playbackvoice =
        FX_StartDemandFeedPlayback(FeedVoicePlayback, VOICERATE, 0, 255, 255, 255, 255, 0);
    // Without a voice, clearing the receiving flag makes QueueIncomingVoice ignore the pieces that
    // follow.
    if (playbackvoice <= 0)
    {
        FreeRing(playbackring);
        playbackreceiving = 0;
    }
}

void QueueIncomingVoice(const uint8_t *data, int32_t length)
{
    if (!playbackreceiving || playbackring == nullptr)
    {
        return;
    }
    for (int32_t i = 0; i < length; i++)
    {
        playbackring[playbackwrite] = data[i];
        playbackwrite = (playbackwrite + 1) % VOICERINGBYTES;
    }
    // The read index leaves -1 only now, when there is data behind it for the feed callback.
    if (!playbackstarted)
    {
        playbackstarted = 1;
        playbackread = 0;
    }
    // Equal indexes after a write mean a full ring, yet the feed callback reads them as empty:
    // with receiving off, its next call ends the voice.
    if (playbackwrite == playbackread)
    {
        playbackreceiving = 0;
    }
}

// Only marks the end; FeedVoicePlayback plays what is queued, then stops the voice and frees the
// ring.
void EndVoicePlayback()
{
    playbackreceiving = 0;
}
} // namespace

void SetVoiceTalking()
{
    voicetalking = 1;
}

void ClearVoiceTalking()
{
    voicetalking = 0;
}

bool IsVoiceTalking()
{
    return voicetalking != 0;
}

void ShowRemoteRidicule(const uint8_t *packet, int32_t player)
{
    // The sender byte is the sender's own word: the seat that sent the command is the one shown,
    // as for a typed line, so nobody taunts in another player's name.
    const int32_t sender = player;
    const int32_t number = packet[RIDICULE_NUMBER];
    const int32_t addressee = packet[RIDICULE_ADDRESSEE];
    // The number is added to SD_FIRSTREMOTE below, so only 0 to 9 may pass.
    if (sender < 0 || sender >= numplayers || number >= RIDICULECOUNT)
    {
        return;
    }
    const bool forme =
        addressee == consoleplayer || addressee == ADDRESSEE_EVERYBODY ||
        (addressee == ADDRESSEE_TEAM && playerteam[sender] == playerteam[consoleplayer]);
    if (!forme)
    {
        return;
    }
    // The extra zero byte ends the name even when codename fills its whole field.
    char name[sizeof(playerstate_t::codename) + 1] = {};
    memcpy(name, playerstates[sender].codename, sizeof(playerstate_t::codename));
    StripMessageText(name);
    char line[64];
    UL_FormatString(line, sizeof(line), "(%c RR from %s)", static_cast<char>(129), name);
    AddMessage(line, MSG_REMOTE_RIDICULE);
    SD_PlayFlat(SD_FIRSTREMOTE + number);
}

// Acts on the press and the release, not on the hold. ps must point into playerstates, as its
// position there gives the player number.
void CheckLiveRidiculeButton(actor_t *, playerstate_t *ps)
{
    if (!networkgame || !networkmode || ps == nullptr)
    {
        return;
    }
    const int32_t player = static_cast<int32_t>(ps - playerstates);
    const bool down = ps->buttonstate[LIVEBUTTON] && !ps->buttonheld[LIVEBUTTON];
    const bool up = ps->buttonheld[LIVEBUTTON] && !ps->buttonstate[LIVEBUTTON];
    if (down)
    {
        // One talker at a time: a press while somebody talks is ignored, and only the talker's own
        // release ends it.
        if (voicetalking)
        {
            return;
        }
        SetVoiceTalking();
        ridiculetalker = player;
        // The flag and talker are set for any player's press, but only the presser's own node
        // records.
        if (player == consoleplayer)
        {
            StartVoiceRecording();
            UpdateClientControls();
        }
    }
    else if (up && voicetalking && ridiculetalker == player)
    {
        if (player == consoleplayer)
        {
            StopVoiceRecording();
        }
        ClearVoiceTalking();
        ridiculetalker = -1;
        UpdateClientControls();
    }
}

// Splits the command in two: its leading control part is stored under the plain control type, and
// its voice part goes to playback.
void ProcessControlSoundPacket(const uint8_t *packet, int32_t player)
{
    uint8_t control[CONTROLPACKETBYTES];
    memcpy(control, packet, sizeof(control));
    control[0] = PKT_CONTROL;
    AddClientPacket(control, player);
    // The local player's own voice is not played back to him.
    if (player == consoleplayer)
    {
        return;
    }
    switch (packet[CONTROLSOUND_CODE])
    {
    // The first packet both opens playback and carries data, so the ring must exist before the
    // piece is queued.
    case VOICEPIECE_FIRST:
        StartVoicePlayback();
        QueueIncomingVoice(packet + CONTROLSOUND_DATA, VOICEPIECEBYTES);
        break;
    case VOICEPIECE_MORE:
        QueueIncomingVoice(packet + CONTROLSOUND_DATA, VOICEPIECEBYTES);
        break;
    // The end marker's data bytes are not queued.
    case VOICEPIECE_LAST:
        EndVoicePlayback();
        break;
    default:
        break;
    }
}

bool VoiceDataPending()
{
    return recordpending != 0;
}

int32_t SD_GetSoundData(uint8_t *buffer, int32_t length)
{
    if (!recordpending || recordring == nullptr)
    {
        return 0;
    }
    // Having caught up with the writer means a pause while recording goes on, but the end once it
    // has stopped. The end is reported once: the ring is freed and the next call returns 0.
    if (recordread == recordwrite)
    {
        if (recording)
        {
            return 0;
        }
        FreeRing(recordring);
        recordpending = 0;
        return 2;
    }
    int32_t result = 3;
    if (recordread == -1)
    {
        recordread = 0;
        result = 1;
    }
    for (int32_t i = 0; i < length; i++)
    {
        buffer[i] = recordring[recordread];
        recordread = (recordread + 1) % VOICERINGBYTES;
    }
    return result;
}
