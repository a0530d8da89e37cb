// Writes the seeds that only the game can make into OUTDIR/<target>/: saved games and demos of
// busy moments (shots, kills, things in flight), the settings files the game writes, small
// archives cut from the sample one, the sample level files and maps, the title scripts. The
// same build always writes the same bytes.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "fuzzsupport.h"
#include "kv_fakeclock.h"
#include "kv_fakenet.h"
#include "kv_gamerun.h"
#include "kv_testarchive.h"
#include "kv_testreset.h"
#include "kv_testsupport.h"
#include "kv_viewscene.h"
#include "play/kv_cmd.h"
#include "play/kv_net.h"
#include "play/kv_playr.h"
#include "world/kv_mapfile.h"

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
        shooting, {{21, 60, sc_Control}}, walking};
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

// Each level of the sample episode saved soon after its start: between them they hold push
// walls, elevators, masked walls, switches and touchplates of every kind the maps place.
void LevelSaveSeeds()
{
    for (int32_t level = 0; level < 10; level++)
    {
        gamerun_t run;
        SetFuzzScene(&run, 0);
        run.level = level;
        run.tics = 60;
        run.randomindex = 0;
        run.keys = {{21, 50, sc_UpArrow}};
        run.saveafter = 45;
        RunSampleGame(run);
        if (gamerunlevels.empty())
        {
            continue;
        }
        Put("fuzz_savegame", "level" + std::to_string(level + 1),
            Prefixed(0, FuzzSceneDirectory(0) + "/korvgam0.kor"));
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
    Put("fuzz_archive", "first", Bytes(WriteTestArchive(scratch, "first.wad", first)));
    Put("fuzz_archive", "small", Bytes(WriteTestArchive(scratch, "small.wad", small)));
}
// What our own nodes send in the set-up and in play, as the packets of a peer: each role's
// input is what the other roles of its game sent.
void PacketSeeds()
{
    struct sender_t
    {
        uint8_t role; // as fuzz_packets numbers them
        int32_t gametype, players, driverplayer;
        bool client;
    };
    const sender_t senders[] = {
        {0, 1, 3, 2, true}, {1, 1, 3, 1, false}, {2, 2, 2, 0, false}, {3, 2, 2, 1, false}};
    StartFakeClock(1000);
    for (const sender_t &s : senders)
    {
        ResetGameGlobals();
        StartFakeNet(s.gametype, s.players, s.driverplayer, s.client);
        networkgame = 1;
        networkmode = s.gametype == 1;
        numplayers = s.players;
        InitCommandRings();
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
        FreeCommandRings();
        StopFakeNet();
        networkgame = networkmode = 0;
        numplayers = 1;
        for (int inplay = 0; inplay < 2; inplay++)
        {
            // Another role of the same game receives them: a client's come from the server's
            // node and back.
            const uint8_t role = static_cast<uint8_t>((s.role ^ 1) | (inplay ? 4 : 0));
            std::vector<uint8_t> bytes = {role};
            for (const fakepacket_t &packet : inplay ? play : setup)
            {
                const std::vector<uint8_t> payload = SentPayload(packet);
                bytes.push_back(static_cast<uint8_t>(s.driverplayer));
                bytes.push_back(static_cast<uint8_t>(payload.size()));
                bytes.push_back(static_cast<uint8_t>(payload.size() >> 8));
                bytes.insert(bytes.end(), payload.begin(), payload.end());
            }
            Put("fuzz_packets", "from" + std::to_string(s.role) + (inplay ? "play" : "setup"),
                bytes);
        }
    }
    StopFakeClock();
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
    return 0;
}
