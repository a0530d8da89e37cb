// The network link: packets through the driver's block, and how long each node has been silent.
#include "play/kv_net.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_crc.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_util.h"
#include "play/kv_cmd.h"
#include "play/kv_netsetup.h"
#include "play/kv_netwait.h"
#include "play/kv_playr.h"

// Packets travel through one shared control block: a caller fills it or reads it, and the driver's
// request function moves the data. OpenNetControl has to succeed before the silence clocks mean
// anything. WritePacket puts a CRC behind the payload, and ReceivePacket checks node, length, CRC
// and layout in that order before it leaves the packet in packetbuffer. Both turn node numbers on
// a server, where the driver counts one higher than the players. Silence is measured per node
// against a look time that all nodes share, and LostContact ends the game once a wait gives up.
netcontrol_t *netcontrol = nullptr;
netdriver_t netdriver;
// Called by OpenNetControl only while netcontrol is still null; a false return leaves the link
// unopened.
bool (*netdriverstart)() = nullptr;
uint8_t liveremoteridicule = 0;
uint8_t packetbuffer[NETDATABYTES];
int32_t packetlength = 0;
// Set while ReceivePacket still returns true, so a caller must test it before reading
// packetbuffer.
uint8_t badpacket = 0;
int32_t receivednode = -1;
int32_t droppedpackets = 0;

const char *const CHECKCALL = "Check that it runs there, at that port, with this node's key.";

namespace
{
// A wait that was not looking for this long (a level load) does not count it as silence.
constexpr uint32_t NETBUSYMS = 5000;

struct linkstate_t
{
    bool opened;
    // When each node was last heard, and when a wait last looked.
    uint32_t lastheardms[MAXPLAYERS];
    uint32_t lastlookms;
};
linkstate_t netlink = {false, {}, 0};

// The log line names receivednode, so that has to be set before the call.
void Drop(const char *why)
{
    droppedpackets++;
    LogSoftError("ReceivePacket: dropped a packet from node %" PRId32 ": %s\n", receivednode, why);
    badpacket = 1;
}

// Callers pass a packet byte, so the value is never negative and needs no lower bound.
bool AddresseeIsSound(int32_t addressee)
{
    return addressee < numplayers || addressee == ADDRESSEE_TEAM ||
           addressee == ADDRESSEE_EVERYBODY;
}

// One command packed in a server or fix-up packet; size receives its length.
bool CommandIsSound(const uint8_t *p, int32_t room, int32_t *size)
{
    // The room test comes first, so p[0] is not read when no bytes are left.
    if (room < 1 || !IsCommandType(p[0]))
    {
        return false;
    }
    *size = PacketSizeOfType(p[0]);
    // Only after this test may the fields behind the type byte be read.
    if (*size > room)
    {
        return false;
    }
    if (p[0] == PKT_RIDICULE)
    {
        return p[RIDICULE_SENDER] < numplayers && p[RIDICULE_NUMBER] <= 9 &&
               AddresseeIsSound(p[RIDICULE_ADDRESSEE]);
    }
    if (p[0] == PKT_TEXT)
    {
        return AddresseeIsSound(p[TEXT_ADDRESSEE]);
    }
    return true;
}

// A server packet within room bytes whose count is the players'; size receives its length.
bool ServerPacketIsSound(const uint8_t *p, int32_t room, int32_t *size)
{
    // The length is tested before the type and count bytes are touched. Exactly numplayers
    // commands are walked below, so a packet with another count is refused.
    if (room < PacketSizeOfType(PKT_SERVER) || p[0] != PKT_SERVER || p[SERVER_COUNT] != numplayers)
    {
        return false;
    }
    int32_t offset = PACKED_COMMANDS;
    for (int32_t i = 0; i < numplayers; i++)
    {
        int32_t one = 0;
        if (!CommandIsSound(p + offset, room - offset, &one))
        {
            return false;
        }
        // Commands differ in size by type, so the next one is found only by adding up those before
        // it; one unsound command makes the rest unreadable.
        offset += one;
    }
    *size = offset;
    return true;
}

// A client in network mode gets whole server packets packed in a fix-up, while a server or a modem
// player gets single commands. The same bytes can thus pass on one side and fail on the other.
bool FixupIsSound(const uint8_t *p, int32_t length)
{
    int32_t offset = PACKED_COMMANDS;
    const bool serverpackets = networkmode && !isserver;
    for (int32_t i = 0; i < p[FIXUP_COUNT]; i++)
    {
        int32_t one = 0;
        bool sound = serverpackets ? ServerPacketIsSound(p + offset, length - offset, &one)
                                   : CommandIsSound(p + offset, length - offset, &one);
        if (!sound)
        {
            return false;
        }
        offset += one;
    }
    // Bytes left over after the last entry are tolerated here, unlike in a lone server packet.
    return offset <= length;
}

void NoteHeard(int32_t node)
{
    if (node >= 0 && node < MAXPLAYERS)
    {
        netlink.lastheardms[node] = ReadMilliseconds();
    }
}
} // namespace

bool ModemGame()
{
    return networkgame && !networkmode;
}

bool NetHost()
{
    return isserver || (ModemGame() && consoleplayer == 0);
}

void IdleInNetWait()
{
    IN_CheckQuitSignal();
    IdleBetweenPolls();
}

const char *Calling()
{
    // Null on a server too, which makes LostContact fall back to its general wording.
    return netdriver.calling != nullptr && !isserver ? netdriver.calling() : nullptr;
}

void ResetNetTimeouts()
{
    const uint32_t now = ReadMilliseconds();
    for (uint32_t &heard : netlink.lastheardms)
    {
        heard = now;
    }
    netlink.lastlookms = now;
}

bool NodeTimedOut(int32_t node)
{
    return NodeSilentFor(node, NETTIMEOUTMS);
}

// During play ReceivePacket notes nothing itself, so this call is what keeps a node from timing
// out then.
void NoteNodeProgress(int32_t node)
{
    NoteHeard(node);
}

// Unlike NodeSilentFor this leaves the look time alone; a node out of range counts as just heard.
uint32_t NodeSilenceMs(int32_t node)
{
    return node >= 0 && node < MAXPLAYERS ? ReadMilliseconds() - netlink.lastheardms[node] : 0;
}

bool NodeSilentFor(int32_t node, uint32_t ms)
{
    const uint32_t now = ReadMilliseconds();
    // The unsigned difference stays right when the counter wraps: a last look at 0xFFFFFF00 and a
    // clock of 0x100 give 512 ms.
    if (now - netlink.lastlookms > NETBUSYMS)
    {
        ResetNetTimeouts();
    }
    // The look counts for the whole link, even when the node asked about is out of range.
    netlink.lastlookms = now;
    if (node < 0 || node >= MAXPLAYERS)
    {
        return false;
    }
    return now - netlink.lastheardms[node] > ms;
}

void LostContact(int32_t node)
{
    // A node that gives up before play says so, so the other side waits for it no longer.
    SayLeavingBeforePlay();
    const char *where = Calling();
    if (where != nullptr)
    {
        char first[256];
        UL_FormatString(first, sizeof(first),
                        "The host at %s has not answered for %" PRIu32 " seconds:", where,
                        NETTIMEOUTMS / 1000);
        const char *const lines[] = {first, "the game has ended.", CHECKCALL};
        char text[512];
        UL_FormatString(text, sizeof(text), "%s %s %s\n", lines[0], lines[1], lines[2]);
        SayLastWords(lines, 3);
        EndWithMessage("%s", text);
    }
    char first[96];
    if (ModemGame())
    {
        UL_FormatString(
            first, sizeof(first),
            "The other player has not answered for %" PRIu32 " seconds:", NETTIMEOUTMS / 1000);
    }
    else
    {
        UL_FormatString(first, sizeof(first),
                        "The server (node %" PRId32 ") has not answered for %" PRIu32 " seconds:",
                        node, NETTIMEOUTMS / 1000);
    }
    const char *const lines[] = {first, "the game has ended."};
    // Once the controls run, only the closing message is given.
    if (!controlsstarted)
    {
        SayLastWords(lines, 2);
    }
    EndWithMessage("%s %s\n", lines[0], lines[1]);
}

// Does nothing once the link is open. A failed start leaves opened false, so a later call tries
// again.
void OpenNetControl()
{
    if (netlink.opened)
    {
        return;
    }
    if (netcontrol == nullptr && netdriverstart != nullptr && !netdriverstart())
    {
        return;
    }
    if (netcontrol == nullptr)
    {
        return;
    }
    netlink.opened = true;
    // The remote ridicule setting of the block counts only when ticstep is 1; with any other step
    // it is off.
    liveremoteridicule = netcontrol->ticstep == 1 ? netcontrol->remoteridicule : 0;
    if (!quietstartup)
    {
        if (liveremoteridicule)
        {
            printf("DOVEVIV: LIVE Remote Ridicule Enabled\n");
        }
        printf("DOVEVIV: consoleplayer=%" PRId32 "\n",
               static_cast<int32_t>(netcontrol->consoleplayer));
    }
    // The times start at zero, so silence has to be counted from the opening instead.
    ResetNetTimeouts();
}

void WritePacket(const uint8_t *data, int32_t length, int32_t destination)
{
    if (netcontrol == nullptr || netdriver.request == nullptr)
    {
        return;
    }
    netcontrol->command = NETCMD_SEND;
    netcontrol->remotenode = static_cast<int16_t>(destination);
    // Checked before the copy, because the two CRC bytes must still fit behind the payload.
    if (length > NETPAYLOADBYTES || length < 1)
    {
        FatalError("WritePacket: Overflowed buffer\n");
    }
    memcpy(netcontrol->data, data, static_cast<size_t>(length));
    // The CRC covers the payload alone and goes low byte first: 0x1234 is stored as 0x34, 0x12. A
    // payload of 10 bytes gives a datalength of 12.
    uint16_t crc = Crc16Block(data, length);
    netcontrol->data[length] = static_cast<uint8_t>(crc & 0xFF);
    netcontrol->data[length + 1] = static_cast<uint8_t>(crc >> 8);
    netcontrol->datalength = static_cast<int16_t>(length + 2);
    if (data[0] == 0)
    {
        FatalError("Packet type = 0\n");
    }
    // The driver's number for player 0 is 1 on a server; ReceivePacket takes the one off again.
    if (networkmode && isserver)
    {
        netcontrol->remotenode++;
    }
    netdriver.request(netcontrol);
}

// The length is that of the payload, without the CRC.
bool PacketIsSound(const uint8_t *p, int32_t length)
{
    if (length < 1)
    {
        return false;
    }
    const int32_t type = p[0];
    if (type == PKT_SYNC || type == PKT_START_TIME)
    {
        return length >= SYNCPACKETBYTES;
    }
    // Types out of range are refused before PacketSizeOfType is asked about them.
    if (type < 1 || type > PKT_NO_CONTROL || type == 9 || type == 14)
    {
        return false;
    }
    if (length < PacketSizeOfType(type))
    {
        return false;
    }
    int32_t size = 0;
    switch (type)
    {
    case PKT_SERVER:
        // The commands must fill the packet exactly; a trailing byte fails it.
        return ServerPacketIsSound(p, length, &size) && size == length;
    case PKT_FIXUP:
        return FixupIsSound(p, length);
    case PKT_RIDICULE:
    case PKT_TEXT:
        return CommandIsSound(p, length, &size);
    default:
        return true;
    }
}

// True means that something arrived, sound or not; false means that nothing is waiting or there is
// no driver.
bool ReceivePacket()
{
    if (netcontrol == nullptr || netdriver.request == nullptr)
    {
        return false;
    }
    for (;;)
    {
        netcontrol->command = NETCMD_GET;
        badpacket = 0;
        netdriver.request(netcontrol);
        if (netcontrol->remotenode == -1)
        {
            receivednode = -1;
            return false;
        }
        int32_t node = netcontrol->remotenode;
        // With just one other player, the driver's number is not needed to tell who sent it.
        if (ModemGame())
        {
            node = servernode;
        }
        else if (networkmode && isserver && node > 0)
        {
            node--;
        }
        receivednode = node;
        // A node outside the game cannot even be asked again.
        if (node < 0 || node >= numplayers)
        {
            droppedpackets++;
            LogSoftError("ReceivePacket: dropped a packet from unknown node %" PRId32 "\n",
                         static_cast<int32_t>(netcontrol->remotenode));
            // The next packet is fetched at once, so the caller never sees this one.
            continue;
        }
        const int32_t length = netcontrol->datalength;
        // Clears what a longer earlier packet left behind the new one.
        memset(packetbuffer, 0, sizeof(packetbuffer));
        // The shortest packet is one type byte and two CRC bytes.
        if (length < 3 || length > NETDATABYTES)
        {
            packetlength = 0;
            Drop("bad length");
            return true;
        }
        memcpy(packetbuffer, netcontrol->data, static_cast<size_t>(length));
        // With a datalength of 12 the payload is bytes 0 to 9, and the CRC stands in bytes 10 and
        // 11.
        packetlength = length - 2;
        const uint16_t stored = static_cast<uint16_t>(packetbuffer[packetlength] |
                                                      (packetbuffer[packetlength + 1] << 8));
        // A CRC mismatch is flagged without being logged or added to droppedpackets; receivednode
        // still tells whose packet it was.
        if (Crc16Block(packetbuffer, packetlength) != stored)
        {
            badpacket = 1;
            return true;
        }
        if (!PacketIsSound(packetbuffer, packetlength))
        {
            Drop("does not pass the checks of its type");
            return true;
        }
        // Before play only a packet that passes its type's checks counts as hearing from a node,
        // and in play only a command that moves the game on: a peer that sends anything else
        // would hold every wait for ever.
        if (!controlsstarted)
        {
            NoteHeard(node);
        }
        if (packetbuffer[0] == PKT_TEXT)
        {
            // Ends the text inside its field whatever the sender put there. It comes after the CRC
            // test, which needs the bytes as they were sent.
            packetbuffer[TEXT_TEXT + TEXTBYTES - 1] = 0;
        }
        return true;
    }
}
