/*
 * Plays the network driver inside the test: the program fills the shared control block and makes a
 * request, and the fake either keeps the packet in sent or hands over the oldest one from inbound.
 * StartFakeNet must run first, since it empties both queues, clears the fault rules and puts the
 * block and driver in place.
 */
#include "kv_fakenet.h"

#include <cstring>

#include "core/kv_crc.h"

fakenet_t fakenet;

namespace
{
void FakeRequest(netcontrol_t *b)
{
    if (fakenet.onrequest != nullptr)
    {
        fakenet.onrequest();
    }
    if (b->command == NETCMD_SEND)
    {
        // Dropped packets are counted too, and counting starts at 1, so a dropnth of 0 never
        // matches.
        fakenet.sentcount++;
        if (fakenet.sentcount == fakenet.dropnth ||
            (fakenet.droptype != 0 && b->data[0] == fakenet.droptype))
        {
            return;
        }
        fakenet.sent.push_back(
            {b->remotenode, std::vector<uint8_t>(b->data, b->data + b->datalength)});
        return;
    }
    if (fakenet.inbound.empty())
    {
        // Node -1 tells the caller that nothing has arrived.
        b->remotenode = -1;
        return;
    }
    fakepacket_t next = fakenet.inbound.front();
    fakenet.inbound.pop_front();
    b->remotenode = static_cast<int16_t>(next.node);
    b->datalength = static_cast<int16_t>(next.data.size());
    if (!next.data.empty())
    {
        memcpy(b->data, next.data.data(), next.data.size() < 2048 ? next.data.size() : 2048);
    }
}
bool FakeHostPlays()
{
    return fakenet.hostplays;
}
const char *FakeCalling()
{
    return fakenet.calling;
}
} // namespace

void StartFakeNet(int32_t gametype, int32_t players, int32_t driverplayer, bool client)
{
    fakenet.block = {};
    fakenet.sent.clear();
    fakenet.inbound.clear();
    fakenet.onrequest = nullptr;
    fakenet.dropnth = fakenet.droptype = fakenet.sentcount = 0;
    fakenet.block.gametype = static_cast<int16_t>(gametype);
    fakenet.block.numplayers = static_cast<int16_t>(players);
    fakenet.block.consoleplayer = static_cast<int16_t>(driverplayer);
    fakenet.block.client = client ? 1 : 0;
    fakenet.block.ticstep = 1;
    // A network game's player 0 is a standalone server, whose first client is player 1; any
    // other host plays. A test of a later client behind a standalone server says so.
    fakenet.hostplays = gametype != 1 || (client ? driverplayer != 1 : driverplayer != 0);
    netcontrol = &fakenet.block;
    fakenet.calling = nullptr;
    netdriver = {FakeRequest, nullptr, FakeHostPlays, FakeCalling};
}

void StopFakeNet()
{
    netcontrol = nullptr;
    netdriver = {};
}

void DeliverFake(int32_t node, const uint8_t *payload, int32_t length, bool damage)
{
    std::vector<uint8_t> data(payload, payload + length);
    uint16_t crc = Crc16Block(payload, length);
    // The low byte goes first: a CRC of 0x1234 is appended as 0x34, 0x12.
    data.push_back(static_cast<uint8_t>(crc & 0xFF));
    data.push_back(static_cast<uint8_t>(crc >> 8));
    if (damage)
    {
        // The bit is flipped after the CRC was computed, so the two no longer agree.
        data[0] ^= 0x40;
    }
    fakenet.inbound.push_back({node, data});
}

std::vector<uint8_t> SentPayload(const fakepacket_t &packet)
{
    return std::vector<uint8_t>(packet.data.begin(), packet.data.end() - 2);
}
