// Writes the seeds that only the game can make into OUTDIR/<target>/: saved games and demos of
// busy moments (shots, kills, things in flight), the settings files the game writes, small
// archives cut from the sample one, the sample level files and maps, the title scripts, and
// what nodes of a network game send, as packets and as datagrams. The same build always writes
// the same bytes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_actsave.h"
#include "actors/kv_states.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_crc.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_rand.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_savegame.h"
#include "fuzznet.h"
#include "fuzzsupport.h"
#include "kv_fakeclock.h"
#include "kv_fakenet.h"
#include "kv_gamerun.h"
#include "kv_testarchive.h"
#include "kv_testreset.h"
#include "kv_testsupport.h"
#include "kv_viewscene.h"
#include "play/kv_clocksync.h"
#include "play/kv_cmd.h"
#include "play/kv_control.h"
#include "play/kv_net.h"
#include "play/kv_netdrv.h"
#include "play/kv_netsetup.h"
#include "play/kv_playr.h"
#include "play/kv_server.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_light.h"
#include "world/kv_mapfile.h"
#include "world/kv_pushwall.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

namespace
{
std::string out;

void Put(const char *target, const std::string &name, const std::vector<uint8_t> &bytes)
{
    std::string directory = out + "/" + target;
    mkdir(directory.c_str(), 0755);
    WriteTextFile(directory + "/" + name, std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> Bytes(const std::string &path, uint8_t prefix = 0, bool prefixed = false)
{
    std::string text = ReadTextFile(path);
    std::vector<uint8_t> bytes;
    if (prefixed)
    {
        bytes.push_back(prefix);
    }
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// The guards of the first room shot at while turning; their shots and the player's fly.
const std::vector<scriptkey_t> shooting = {
    {21, 70, sc_Control}, {30, 45, sc_LeftArrow}, {50, 65, sc_RightArrow},
    {80, 82, sc_1},       {90, 130, sc_Control},  {100, 120, sc_UpArrow},
};

// Forward, a turn, a run with a strafe and a look up, past the traps.
const std::vector<scriptkey_t> walking = {
    {21, 60, sc_UpArrow},   {40, 55, sc_LeftArrow},    {70, 100, sc_DownArrow},
    {75, 90, sc_RShift},    {80, 95, sc_Period},       {100, 110, sc_PgUp},
    {110, 130, sc_UpArrow}, {115, 125, sc_RightArrow},
};

std::vector<uint8_t> Prefixed(uint8_t scene, const std::string &path)
{
    return Bytes(path, scene, true);
}

// Each scene recorded as a demo, and saved at tics of its busiest moments: with projectiles in
// the air beside explosions or debris where the scene has them, else through its shooting.
void GameSeeds()
{
    const std::vector<scriptkey_t> scripts[NUMFUZZSCENES] = {
        shooting, {{21, 60, sc_Control}}, walking, walking};
    for (uint8_t scene = 0; scene < NUMFUZZSCENES; scene++)
    {
        const std::string directory = FuzzSceneDirectory(scene);
        const std::string tag = "scene" + std::to_string(scene);
        gamerun_t run;
        SetFuzzScene(&run, scene);
        run.tics = 200;
        run.keys = scripts[scene];
        run.mode = GAMERUN_RECORD;
        RunSampleGame(run);
        const std::vector<uint8_t> flight = gamerunflight;
        const int32_t violence = run.violence < 0 ? 0 : run.violence;
        Put("fuzz_demo", tag,
            Prefixed(scene, directory + "/demo1_" + std::to_string(violence) + ".dmo"));

        std::vector<int32_t> moments;
        for (uint8_t wanted :
             {FLIGHT_PROJECTILE | FLIGHT_EFFECT, FLIGHT_PROJECTILE | FLIGHT_PARTICLE, 0})
        {
            size_t tic = 66;
            while (wanted != 0 && tic < flight.size() && (flight[tic] & wanted) != wanted)
            {
                tic++;
            }
            if (wanted != 0 && tic < flight.size())
            {
                moments.push_back(static_cast<int32_t>(tic) + 1);
            }
        }
        if (moments.empty())
        {
            moments = {30, 75, 105, 135};
        }
        for (int32_t after : moments)
        {
            gamerun_t saving = run;
            saving.saveafter = after;
            RunSampleGame(saving);
            Put("fuzz_savegame", tag + "tic" + std::to_string(after),
                Prefixed(scene, directory + "/korvgam0.kor"));
        }
    }
}

// A level set going and saved at these tics after: at once, with its plates fired and nothing
// moved yet; doors and push walls half-way and cars on their way; later the move walls still
// going and the rest at rest. The saves are "<tag>tic<n>".
void MovingSaves(uint8_t scene, gamerun_t run, const std::string &tag)
{
    levelmovingsaves = {0, 3, 20, 60};
    levelmovingsaved = 0;
    run.tics = LEVELMOVINGTIC + 80;
    run.randomindex = 0;
    run.steer = SteerLevelMoving;
    RunSampleGame(run);
    if (levelmovingsaved != (1 << levelmovingsaves.size()) - 1)
    {
        fprintf(stderr, "fuzzseeds: %s was not saved at every moment\n", tag.c_str());
        exit(1);
    }
    for (size_t i = 0; i < levelmovingsaves.size(); i++)
    {
        char name[16];
        snprintf(name, sizeof(name), "/korvgam%zu.kor", i);
        Put("fuzz_savegame", tag + "tic" + std::to_string(levelmovingsaves[i]),
            Prefixed(scene, GameRunDirectory(run) + name));
    }
}

uint32_t LE32(const std::string &b, size_t at)
{
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
           static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// Where the actor block's contents begin in a seed (its scene byte first) and their size.
std::pair<size_t, size_t> ActorBlockOf(const std::string &b)
{
    size_t at = 1 + 4 + SAVEHEADERBYTES;
    for (const char *tag : {"DOOR", "ELEVATORS", "PWALL", "MWALL", "SWITCH", "STATIC", "ACTOR"})
    {
        at += strlen(tag);
        if (at + 4 > b.size())
        {
            return {0, 0};
        }
        const size_t size = LE32(b, at);
        if (strcmp(tag, "ACTOR") == 0)
        {
            return {at + 4, size};
        }
        at += 4 + size;
    }
    return {0, 0};
}

void PutLE(std::string *b, size_t at, uint32_t value, int32_t width)
{
    for (int32_t i = 0; i < width; i++)
    {
        (*b)[at + i] = static_cast<char>(value >> (8 * i));
    }
}

// The ninth level's saves with the dark monk's body, or one of its parts, put in the body's
// death with the player for its target: the death would throw or remove the player, and the
// load refuses it by the dark monk's own check. Made from the maps of this build, so a change
// of the map leaves them saves of the map as it is; one that no longer reaches that check ends
// the build.
void DarkmonkDeathSeeds(const std::string &tag)
{
    const std::string path = out + "/fuzz_savegame/" + tag;
    const std::string saved = ReadTextFile(path);
    const auto [block, size] = ActorBlockOf(saved);
    const size_t count =
        size >= ACTORBLOCKHEADER ? (size - ACTORBLOCKHEADER) / ACTORRECORDBYTES : 0;
    int32_t body = -1;
    for (size_t i = 0; i + 2 < count; i++)
    {
        if (body < 0 &&
            static_cast<uint8_t>(saved[block + ACTORBLOCKHEADER + i * ACTORRECORDBYTES + 81]) ==
                b_darkmonk)
        {
            body = static_cast<int32_t>(i);
        }
    }
    if (body < 0)
    {
        fprintf(stderr, "fuzzseeds: %s holds no dark monk\n", tag.c_str());
        exit(1);
    }
    const char *const names[3] = {"body", "link", "target"};
    for (int32_t part = 0; part < 3; part++)
    {
        std::string b = saved;
        const size_t record = block + ACTORBLOCKHEADER + (body + part) * ACTORRECORDBYTES;
        PutLE(&b, record + 76, S_DARKMONK_DEATH, 2);
        PutLE(&b, record + 68, 0, 4);
        // The CRC of the file, the scene byte left out, made good.
        PutLE(&b, b.size() - 4, Crc16Block(b.data() + 1, static_cast<int32_t>(b.size() - 5)), 4);
        const std::string name = tag + "-darkmonk-" + names[part] + "-death-at-player";
        Put("fuzz_savegame", name, std::vector<uint8_t>(b.begin(), b.end()));
        WriteTextFile(FuzzSceneDirectory(0) + "/korvgam0.kor", b.substr(1));
        gamerun_t run;
        SetFuzzScene(&run, 0);
        run.fromsave = true;
        run.refusalok = true;
        run.loadonly = true;
        RunSampleGame(run);
        if (gamerunrefusal.find("dark monk") == std::string::npos)
        {
            fprintf(stderr, "fuzzseeds: %s is not refused by the dark monk's check: %s\n",
                    name.c_str(), gamerunloaded ? "it loads" : gamerunrefusal.c_str());
            exit(1);
        }
    }
}

// Each level of the sample episode, and the push room of the test maps, set going: between them
// they hold doors, elevators, push walls sliding and moving, masked walls, switches, statics,
// touchplates and actors.
void LevelSaveSeeds()
{
    for (int32_t level = 0; level < 10; level++)
    {
        gamerun_t run;
        SetFuzzScene(&run, 0);
        run.level = level;
        MovingSaves(0, run, "level" + std::to_string(level + 1));
    }
    for (const char *tag : {"level9tic20", "level9tic60"})
    {
        DarkmonkDeathSeeds(tag);
    }
    gamerun_t room;
    SetFuzzScene(&room, 3);
    MovingSaves(3, room, "pushroom");
}

// Fails the build unless the saved-game seeds hold a record of every block kind, and of each
// kind of motion those records keep: a door and an elevator on their way, a push wall sliding
// and a move wall moving, a touchplate firing, a switch on, an actor beside the players.
void CheckSaveSeedKinds()
{
    struct kind_t
    {
        const char *what;
        bool found;
    };
    enum
    {
        DOORS,
        DOORMOVING,
        ELEVATORS,
        ELEVATORMOVING,
        PUSHWALLS,
        PUSHWALLSLIDING,
        MOVEWALLMOVING,
        MASKEDWALLS,
        SWITCHES,
        SWITCHON,
        STATICS,
        ACTORS,
        TOUCHACTIONS,
        TOUCHFIRING,
        NUMKINDS
    };
    kind_t kinds[NUMKINDS] = {
        {"a door", false},
        {"a door opening or closing", false},
        {"an elevator", false},
        {"an elevator on its way", false},
        {"a push wall", false},
        {"a push wall sliding", false},
        {"a move wall moving", false},
        {"a masked wall", false},
        {"a switch", false},
        {"a switch on", false},
        {"a static", false},
        {"an actor that is no player", false},
        {"a touchplate action", false},
        {"a touchplate firing", false},
    };
    const std::string directory = out + "/fuzz_savegame";
    for (const auto &entry : std::filesystem::directory_iterator(directory))
    {
        const std::string b = ReadTextFile(entry.path().string());
        // The scene byte, the magic and the header; then the sized blocks.
        size_t at = 1 + 4 + SAVEHEADERBYTES;
        std::map<std::string, std::pair<size_t, size_t>> blocks;
        for (const char *tag :
             {"DOOR", "ELEVATORS", "PWALL", "MWALL", "SWITCH", "STATIC", "ACTOR", "TOUCH"})
        {
            at += strlen(tag);
            if (at + 4 > b.size())
            {
                fprintf(stderr, "fuzzseeds: %s is cut short\n", entry.path().c_str());
                exit(1);
            }
            const size_t size = LE32(b, at);
            blocks[tag] = {at + 4, size};
            at += 4 + size;
        }
        auto records = [&](const char *tag, size_t fixed, size_t bytes)
        { return blocks[tag].second < fixed ? 0 : (blocks[tag].second - fixed) / bytes; };
        auto byte = [&](const char *tag, size_t offset)
        { return static_cast<uint8_t>(b[blocks[tag].first + offset]); };
        for (size_t i = 0; i < records("DOOR", 0, DOORRECORDBYTES); i++)
        {
            kinds[DOORS].found = true;
            kinds[DOORMOVING].found |= (byte("DOOR", i * DOORRECORDBYTES) & 3) >= DOOR_OPENING;
        }
        for (size_t i = 0; i < records("ELEVATORS", 0, ELEVATORRECORDBYTES); i++)
        {
            const int32_t state = byte("ELEVATORS", i * ELEVATORRECORDBYTES + 20);
            kinds[ELEVATORS].found = true;
            kinds[ELEVATORMOVING].found |= state == EL_TOA || state == EL_TOB;
        }
        for (size_t i = 0; i < records("PWALL", 0, PWALLRECORDBYTES); i++)
        {
            const int32_t state = byte("PWALL", i * PWALLRECORDBYTES + 14);
            kinds[PUSHWALLS].found = true;
            kinds[PUSHWALLSLIDING].found |= state == PW_PUSHED;
            kinds[MOVEWALLMOVING].found |= state == PW_MOVING;
        }
        kinds[MASKEDWALLS].found |= records("MWALL", 0, 2) > 0;
        for (size_t i = 0; i < records("SWITCH", 0, SWITCHRECORDBYTES); i++)
        {
            kinds[SWITCHES].found = true;
            kinds[SWITCHON].found |= (byte("SWITCH", i * SWITCHRECORDBYTES + 4) & SWF_ON) != 0;
        }
        kinds[STATICS].found |= records("STATIC", 0, STATICRECORDBYTES) > 0;
        kinds[ACTORS].found |=
            records("ACTOR", ACTORBLOCKHEADER, ACTORRECORDBYTES) >
            (blocks["ACTOR"].second >= ACTORBLOCKHEADER ? LE32(b, blocks["ACTOR"].first + 476) : 0);
        kinds[TOUCHACTIONS].found |= records("TOUCH", TOUCHBLOCKHEADER, TOUCHACTIONBYTES) > 0;
        for (int32_t plate = 0; plate < MAXTOUCHPLATES && blocks["TOUCH"].second > 0; plate++)
        {
            kinds[TOUCHFIRING].found |= byte("TOUCH", plate) != 0;
        }
    }
    bool all = true;
    for (const kind_t &kind : kinds)
    {
        if (!kind.found)
        {
            fprintf(stderr, "fuzzseeds: no saved game of the seeds holds %s\n", kind.what);
            all = false;
        }
    }
    if (!all)
    {
        exit(1);
    }
}

void SettingsSeeds()
{
    DefaultSoundSettings();
    DefaultMainSettings();
    DefaultBattleSettings();
    WriteSoundSettings();
    WriteMainSettings();
    WriteBattleSettings();
    SaveHighScores();
    const char *const names[] = {"sound.kor", "config.kor", "battle.kor", "scores.kor"};
    for (uint8_t i = 0; i < 4; i++)
    {
        Put("fuzz_settings", names[i], Bytes(names[i], i, true));
    }
}

void DataSeeds()
{
    StartViewSceneData();
    for (const char *name : {"ASHFALL.KVL", "KORVCD.KVC"})
    {
        Put("fuzz_levelfile", name, Bytes(std::string(KORV_DATA_DIR) + "/" + name));
        // Each map's used corner, as the level set-up target takes it.
        maplist_t list = {};
        std::string path = std::string(KORV_DATA_DIR) + "/" + name;
        ReadMapDirectory(&list, path.c_str());
        for (int i = 0; i < list.count && i < 4; i++)
        {
            ReadKORVMap(path.c_str(), list.maps[i].mapnumber);
            int32_t width = 1;
            int32_t height = 1;
            for (int32_t y = 0; y < MAPSIZE; y++)
            {
                for (int32_t x = 0; x < MAPSIZE; x++)
                {
                    if (levelplanes[0][y * MAPSIZE + x] != 0)
                    {
                        width = std::max(width, x + 1);
                        height = std::max(height, y + 1);
                    }
                }
            }
            std::vector<uint8_t> bytes = {static_cast<uint8_t>(width - 1),
                                          static_cast<uint8_t>(height - 1)};
            for (int32_t y = 0; y < height; y++)
            {
                for (int32_t x = 0; x < width; x++)
                {
                    for (int plane = 0; plane < 3; plane++)
                    {
                        uint16_t word = levelplanes[plane][y * MAPSIZE + x];
                        bytes.push_back(static_cast<uint8_t>(word));
                        bytes.push_back(static_cast<uint8_t>(word >> 8));
                    }
                }
            }
            Put("fuzz_levelsetup", std::string(name) + "." + std::to_string(i), bytes);
        }
    }
    for (const char *name : {"SHARTITL", "SHARTIT2"})
    {
        int32_t lump = W_GetNumForName(name);
        const uint8_t *text =
            static_cast<const uint8_t *>(W_CacheLumpNum(lump, PU_CACHE, NoOpEndianConverter, 1));
        Put("fuzz_cinematic", name, std::vector<uint8_t>(text, text + W_LumpLength(lump)));
    }
    // Small archives of the sample's first lumps and of a few of its short ones.
    std::vector<MkLump> lumps = SampleArchiveLumps();
    TempDir scratch;
    std::vector<MkLump> first(lumps.begin(), lumps.begin() + 6);
    std::vector<MkLump> small;
    for (const MkLump &lump : lumps)
    {
        if (lump.data.size() <= 64 && small.size() < 12)
        {
            small.push_back(lump);
        }
    }
    // Pictures, shapes, a font and a palette the game draws by name, its runs whole, as a
    // modder replaces them.
    std::vector<MkLump> drawn;
    const struct
    {
        const char *first;
        size_t count;
    } drawnruns[] = {{"ERASE", 2},  {"TMNUM0", 10}, {"KEY1", 4},     {"SMALLC01", 9}, {"SND_ON", 1},
                     {"BLOCK1", 1}, {"LED1", 1},    {"TINYFONT", 1}, {"PAL", 1}};
    for (size_t i = 0; i < lumps.size(); i++)
    {
        for (const auto &run : drawnruns)
        {
            if (lumps[i].name == run.first && i + run.count <= lumps.size())
            {
                drawn.insert(drawn.end(), lumps.begin() + i, lumps.begin() + i + run.count);
            }
        }
    }
    Put("fuzz_archive", "first", Bytes(WriteTestArchive(scratch, "first.wad", first)));
    Put("fuzz_archive", "small", Bytes(WriteTestArchive(scratch, "small.wad", small)));
    Put("fuzz_archive", "drawn", Bytes(WriteTestArchive(scratch, "drawn.wad", drawn)));
}
// A node of a game that sends for the seeds, on a game clock at tic 0.
void StartSender(int32_t gametype, int32_t players, int32_t driverplayer, bool client)
{
    ResetGameGlobals();
    SetGameClock(0);
    StartFakeNet(gametype, players, driverplayer, client);
    networkgame = 1;
    networkmode = gametype == NETGAME_NETWORK;
    numplayers = players;
    InitCommandRings();
    ResetNetTimeouts();
    for (int32_t &last : lastcommandtime)
    {
        last = -1;
    }
}

void StopSender()
{
    StopControlClock();
    FreeCommandRings();
    StopFakeNet();
    networkgame = networkmode = 0;
    isserver = standaloneserver = serveractive = 0;
    numplayers = 1;
    consoleplayer = 0;
}

std::vector<uint8_t> Input(uint8_t choice, const std::vector<fuzzpacket_t> &packets)
{
    std::vector<uint8_t> bytes = {choice};
    for (const fuzzpacket_t &packet : packets)
    {
        WriteFuzzPacket(&bytes, packet, (choice & FUZZNODE_SYNC) != 0);
    }
    return bytes;
}

// What a sender sent to driver number `to` (any, when -1), as packets from driver number `from`.
std::vector<fuzzpacket_t> From(int32_t from, const std::vector<fakepacket_t> &sent, int32_t to = -1)
{
    std::vector<fuzzpacket_t> packets;
    for (const fakepacket_t &packet : sent)
    {
        if (to < 0 || packet.node == to)
        {
            packets.push_back({from, 0, SentPayload(packet)});
        }
    }
    return packets;
}

// Game packets as the driver carries them, for the datagram seeds.
std::vector<std::vector<uint8_t>> gameblocks;

// What our own nodes send in the set-up, and a few commands, as the packets of a peer: each
// role's input is what the other roles of its game sent.
void SetupPacketSeeds()
{
    struct sender_t
    {
        uint8_t role; // as fuzz_packets numbers them
        int32_t gametype, players, driverplayer;
        bool client;
    };
    const sender_t senders[] = {
        {0, 1, 3, 2, true}, {1, 1, 3, 1, false}, {2, 2, 2, 0, false}, {3, 2, 2, 1, false}};
    for (const sender_t &s : senders)
    {
        StartSender(s.gametype, s.players, s.driverplayer, s.client);
        SendGameDescription();
        SendGameAcknowledgement();
        if (!s.client)
        {
            SendGameMasterPacket();
            SendStartGamePacket();
        }
        const std::vector<fakepacket_t> setup = fakenet.sent;
        fakenet.sent.clear();
        AddPauseCommand(PKT_PAUSE);
        AddTextCommand("Over here", 10, 255);
        AddRespawnCommand();
        AddQuitCommand();
        const std::vector<fakepacket_t> play = fakenet.sent;
        StopSender();
        for (const fakepacket_t &packet : setup)
        {
            gameblocks.push_back(packet.data);
        }
        for (int inplay = 0; inplay < 2; inplay++)
        {
            // Another role of the same game receives them: a client's come from the server's
            // node and back.
            const uint8_t role = static_cast<uint8_t>((s.role ^ 1) | (inplay ? FUZZNODE_PLAY : 0));
            Put("fuzz_packets", "from" + std::to_string(s.role) + (inplay ? "play" : "setup"),
                Input(role, From(s.driverplayer, inplay ? play : setup)));
        }
    }
}

// One command of each kind a player sends in play, one tic each from tic 0: a move, a text, a
// sync check of tic 0 (agreeing with a node whose players have no actors, or not), a ridicule,
// a pause and its end, a respawn and three tics without a change.
void SendPlayCommands(bool agree)
{
    // The command clock runs for the move's tic, so the game's own builder packs it.
    controlsstarted = 1;
    controlx = 96;
    controly = -40;
    controlangle = 3 << 11;
    controlbuttons = 1 << 2;
    lastcontrols[0] = lastcontrols[1] = lastcontrols[2] = lastbuttons = -1;
    lastpolltime = 0;
    UpdateClientControls();
    controlsstarted = 0;
    AddTextCommand("Over here", 10, ADDRESSEE_EVERYBODY);
    AddSyncCheckCommand(0, agree ? 0 : 0x10000, 0, 0, 0, GetGameRandomIndex());
    AddRemoteRidiculeCommand(consoleplayer, ADDRESSEE_EVERYBODY, 3);
    AddPauseCommand(PKT_PAUSE);
    AddPauseCommand(PKT_UNPAUSE);
    AddRespawnCommand();
    for (int i = 0; i < 3; i++)
    {
        SendCurrentCommand();
    }
}

// Play as the packet readers of each node meet it: a client gets the server packets that the
// server built of its players' commands, in order, and with the first three tics lost and sent
// again in the server's answer to the request the gap draws; the server gets its clients'
// commands; a modem player gets his peer's.
void PlayPacketSeeds()
{
    std::vector<fakepacket_t> clients[2];
    std::vector<fakepacket_t> requests;
    for (int32_t c = 0; c < 2; c++)
    {
        StartSender(NETGAME_NETWORK, 3, 2 + c, true);
        SendPlayCommands(c == 0);
        clients[c] = fakenet.sent;
        fakenet.sent.clear();
        RequestPackets(0, servernode, 3);
        if (c == 0)
        {
            requests = fakenet.sent;
        }
        StopSender();
    }
    std::vector<fuzzpacket_t> commands = From(2, clients[0]);
    for (const std::vector<fuzzpacket_t> &more : {From(3, clients[1]), From(2, requests)})
    {
        commands.insert(commands.end(), more.begin(), more.end());
    }
    Put("fuzz_packets", "clientcommands", Input(1 | FUZZNODE_PLAY, commands));

    StartSender(NETGAME_NETWORK, 3, 1, false);
    SendPlayCommands(true);
    fakenet.sent.clear();
    for (int32_t c = 0; c < 2; c++)
    {
        for (const fakepacket_t &packet : clients[c])
        {
            const std::vector<uint8_t> payload = SentPayload(packet);
            DeliverFake(2 + c, payload.data(), static_cast<int32_t>(payload.size()));
        }
    }
    ReadIncomingPackets();
    serveractive = 1;
    SetGameClock(controlupdatetime);
    UpdateGameServer();
    const std::vector<fuzzpacket_t> serverpackets = From(1, fakenet.sent, 2);
    fakenet.sent.clear();
    for (const fakepacket_t &packet : requests)
    {
        const std::vector<uint8_t> payload = SentPayload(packet);
        DeliverFake(2, payload.data(), static_cast<int32_t>(payload.size()));
    }
    ReadIncomingPackets();
    const std::vector<fuzzpacket_t> fixup = From(1, fakenet.sent, 2);
    StopSender();
    if (serverpackets.size() < 4 || fixup.empty())
    {
        fprintf(stderr, "fuzzseeds: the server built %zu server packets and %zu fix-ups\n",
                serverpackets.size(), fixup.size());
        exit(1);
    }
    for (const fuzzpacket_t &packet : serverpackets)
    {
        gameblocks.push_back(packet.payload);
    }
    Put("fuzz_packets", "serverpackets", Input(0 | FUZZNODE_PLAY, serverpackets));
    std::vector<fuzzpacket_t> late(serverpackets.begin() + 3, serverpackets.end());
    late.insert(late.end(), fixup.begin(), fixup.end());
    Put("fuzz_packets", "serverfixup", Input(0 | FUZZNODE_PLAY, late));

    for (int32_t player = 0; player < 2; player++)
    {
        StartSender(NETGAME_MODEM, 2, player, false);
        SendPlayCommands(true);
        const std::vector<fakepacket_t> sent = fakenet.sent;
        StopSender();
        Put("fuzz_packets", "modemcommands" + std::to_string(player),
            Input(static_cast<uint8_t>((3 - player) | FUZZNODE_PLAY), From(player, sent)));
    }
}

size_t echoed = 0;

// The other end of a clock sync, as the seeds' first run plays it: each sync packet comes
// back two tics later as it was.
void EchoSyncPackets()
{
    for (; echoed < fakenet.sent.size(); echoed++)
    {
        const fakepacket_t &packet = fakenet.sent[echoed];
        const std::vector<uint8_t> payload = SentPayload(packet);
        if (payload[0] == PKT_SYNC)
        {
            AddFuzzDelivery(fakeclock.now + 2 * 1000 / TICRATE, packet.node, payload);
        }
    }
}

// What a node of the target sent to driver number `to`, arriving two tics later from `from`.
std::vector<fuzzpacket_t> Timed(const std::vector<fuzzsent_t> &sent, int32_t to, int32_t from)
{
    std::vector<fuzzpacket_t> packets;
    int64_t last = 0;
    for (const fuzzsent_t &s : sent)
    {
        if (s.node != to)
        {
            continue;
        }
        const int64_t tic = (static_cast<int64_t>(s.ms) - 1000) * TICRATE / 1000 + 2;
        packets.push_back(
            {from, static_cast<int32_t>(std::min<int64_t>(tic - last, 255)), s.payload});
        last = tic;
    }
    return packets;
}

// The clock sync from both ends, each the game's own: a master (the network server, the modem
// game's player 0) syncs a peer that echoes; its packets, at the times it sent them, sync the
// target's slave, and what that slave sent back at its times is the master's seed.
void SyncPacketSeeds()
{
    struct game_t
    {
        uint8_t master, slave;
        int32_t masterdriver, slavedriver;
    };
    const game_t games[] = {{1, 0, 1, 2}, {2, 3, 0, 1}};
    for (const game_t &g : games)
    {
        const uint8_t master = g.master | FUZZNODE_SYNC;
        const uint8_t slave = g.slave | FUZZNODE_SYNC;
        StartFuzzNode(master);
        echoed = 0;
        fuzzpeer = EchoSyncPackets;
        RunFuzzNode(master, {});
        const std::vector<fuzzpacket_t> toslave =
            Timed(FuzzNodeSent(), g.slavedriver, g.masterdriver);
        LeaveFuzzNode();
        Put("fuzz_packets", "syncslave" + std::to_string(g.slave), Input(slave, toslave));

        StartFuzzNode(slave);
        RunFuzzNode(slave, toslave);
        const bool synced = gamestarttime > 0;
        const std::vector<fuzzpacket_t> tomaster =
            Timed(FuzzNodeSent(), g.masterdriver, g.slavedriver);
        LeaveFuzzNode();
        if (!synced)
        {
            fprintf(stderr, "fuzzseeds: node %d ended its clock sync without a start\n", g.slave);
            exit(1);
        }
        Put("fuzz_packets", "syncmaster" + std::to_string(g.master), Input(master, tomaster));
    }
}

// The four steps of the handshake and game packets both ways, without a key and with one:
// their MACs hold, so the fuzzer starts past them.
void DatagramSeeds()
{
    const char *const steps[] = {"hello", "challenge", "answer", "welcome"};
    static datagramgame_t game;
    static fuzzend_t from;
    for (int keyed = 0; keyed < 2; keyed++)
    {
        StartDatagramGame(&game, keyed != 0);
        const std::string tag = keyed ? "keyed" : "plain";
        for (int s = 0; s < 4; s++)
        {
            Put("fuzz_datagram", tag + steps[s], game.steps[s]);
        }
        // The fourth datagram of a way carries the three before it as copies.
        for (int way = 0; way < 2; way++)
        {
            from = way == 0 ? game.node[DATAGRAMSTATES - 1] : game.host[DATAGRAMSTATES - 1];
            const int32_t to = way == 0 ? from.peers.hostsender : game.node[0].config.player;
            for (size_t i = 0; i < 4; i++)
            {
                const std::vector<uint8_t> &block = gameblocks[i % gameblocks.size()];
                std::vector<uint8_t> d(MAXDATAGRAMBYTES);
                d.resize(static_cast<size_t>(NET_PackDatagram(&from.peers, &from.config, d.data(),
                                                              DG_DATA, to, block.data(),
                                                              static_cast<int32_t>(block.size()))));
                if (i == 0 || i == 3)
                {
                    Put("fuzz_datagram",
                        tag + (way == 0 ? "tohost" : "fromhost") + std::to_string(i + 1), d);
                }
            }
        }
        // Under a key, a probe of the host and the node's answer to it.
        if (keyed)
        {
            from = game.host[DATAGRAMSTATES - 1];
            static fuzzend_t node;
            node = game.node[DATAGRAMSTATES - 1];
            const uint8_t nonce[NONCEBYTES] = {7, 6, 5, 4, 3, 2, 1, 0, 7, 6, 5, 4, 3, 2, 1, 0};
            std::vector<uint8_t> probe(MAXDATAGRAMBYTES), answer(MAXDATAGRAMBYTES);
            probe.resize(static_cast<size_t>(
                NET_PackDatagram(&from.peers, &from.config, probe.data(), DG_PROBE,
                                 node.config.player, nonce, NONCEBYTES)));
            netdelivery_t delivery;
            int32_t answerlength = 0;
            NET_AcceptDatagram(&node.peers, &node.config, from.address, probe.data(),
                               static_cast<int32_t>(probe.size()), &delivery, answer.data(),
                               &answerlength);
            answer.resize(static_cast<size_t>(answerlength));
            Put("fuzz_datagram", tag + "probe", probe);
            Put("fuzz_datagram", tag + "probeanswer", answer);
        }
    }
}

void PacketSeeds()
{
    StartFakeClock(1000);
    SetupPacketSeeds();
    PlayPacketSeeds();
    StopFakeClock();
    SyncPacketSeeds();
    DatagramSeeds();
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: fuzzseeds OUTDIR\n");
        return 2;
    }
    out = argv[1];
    // Only this build's seeds: none left from an older generator.
    std::error_code error;
    std::filesystem::remove_all(out, error);
    mkdir(out.c_str(), 0755);
    StartFuzzing();
    // A fatal error here is a fault of the seeds: it ends the program.
    fatalhooks.escape = nullptr;
    SettingsSeeds();
    DataSeeds();
    PacketSeeds();
    GameSeeds();
    LevelSaveSeeds();
    CheckSaveSeedKinds();
    return 0;
}
