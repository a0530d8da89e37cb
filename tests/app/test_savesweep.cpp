// Saved games of busy moments with one field at a time set to a boundary value and the CRC
// made good: each load is refused with a reason or plays 300 tics clean, never a fatal error,
// an overrun or an overflow. Each case runs in a process of its own, so one that dies is named.
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_actsave.h"
#include "core/kv_crc.h"
#include "core/kv_in.h"
#include "core/kv_util.h"
#include "frontend/kv_savegame.h"
#include "kv_gamerun.h"
#include "kv_testsupport.h"
#include "play/kv_playsave.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_light.h"
#include "world/kv_pushwall.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

namespace
{
constexpr int32_t PLAYTICS = 300;

enum scene_t
{
    SCENE_SAMPLE,    // the sample's first level, its guards shot at
    SCENE_CROSSFIRE, // fireballs, grenades and bullets in flight
    SCENE_TRAPS,     // floor plates, spears, a column, fire, a dropper and wall guns
    NUMSCENES
};

gamerun_t SceneRun(scene_t scene)
{
    gamerun_t run;
    run.tics = 200;
    run.ticsperframe = 5;
    run.randomindex = 0;
    switch (scene)
    {
    case SCENE_SAMPLE:
        run.keys = {{21, 70, sc_Control}, {30, 45, sc_LeftArrow}, {90, 130, sc_Control}};
        break;
    case SCENE_CROSSFIRE:
        run.maptext = CrossfireMapText();
        run.violence = 3;
        run.keys = {{21, 60, sc_Control}};
        break;
    default:
        run.maptext = TrapMapText();
        run.keys = {{21, 60, sc_UpArrow}, {40, 55, sc_LeftArrow}, {70, 100, sc_DownArrow}};
        break;
    }
    return run;
}

// The scene saved after `tics` world tics, as the file's bytes.
std::vector<uint8_t> SceneSave(scene_t scene, int32_t tics)
{
    gamerun_t run = SceneRun(scene);
    run.saveafter = tics;
    run.saveslot = 0;
    RunSampleGame(run);
    const std::string text = ReadTextFile(GameRunDirectory(run) + "/korvgam0.kor");
    return std::vector<uint8_t>(text.begin(), text.end());
}

uint32_t LE32(const std::vector<uint8_t> &b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Where each block's contents begin, by tag; the sizes of the sized ones.
struct blocks_t
{
    std::map<std::string, size_t> at;
    std::map<std::string, size_t> size;
};

blocks_t Blocks(const std::vector<uint8_t> &b)
{
    blocks_t blocks;
    size_t at = 4 + SAVEHEADERBYTES;
    for (const char *tag :
         {"DOOR", "ELEVATORS", "PWALL", "MWALL", "SWITCH", "STATIC", "ACTOR", "TOUCH"})
    {
        at += strlen(tag);
        blocks.size[tag] = LE32(b, at);
        blocks.at[tag] = at + 4;
        at += 4 + blocks.size[tag];
    }
    at += 9;
    blocks.at["GAMESTATE"] = at;
    at += 272 + 12;
    blocks.at["PLAYERSTATES"] = at;
    at += PLAYERSTATEBYTES + 7 + MAPSIZE * MAPSIZE + 4;
    at += 4 + LE32(b, at) + 4;
    blocks.at["MISC"] = at;
    return blocks;
}

// The file with `width` bytes at `offset` set to `value`, its CRC made good.
std::vector<uint8_t> Patched(std::vector<uint8_t> b, size_t offset, int32_t width, int64_t value)
{
    for (int32_t i = 0; i < width; i++)
    {
        b[offset + i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    }
    const uint16_t crc = Crc16Block(b.data(), static_cast<int32_t>(b.size() - 4));
    b[b.size() - 4] = static_cast<uint8_t>(crc);
    b[b.size() - 3] = static_cast<uint8_t>(crc >> 8);
    b[b.size() - 2] = b[b.size() - 1] = 0;
    return b;
}

struct outcome_t
{
    enum kind_t
    {
        REFUSED,
        CLEAN,
        FATAL,
        CRASHED
    } kind;
    std::string text; // the reason, the fatal message or the sanitizer's report
};

[[noreturn]] void ChildFatal(const char *message)
{
    fprintf(stderr, "\nSWEEP FATAL %s\n", message);
    fflush(stderr);
    _exit(3);
}

// Loads the file in a process of its own in slot `slot` of the scene's directory and plays on.
pid_t StartCase(scene_t scene, const std::vector<uint8_t> &file, int32_t slot, int *output)
{
    int pipefd[2];
    if (pipe(pipefd) != 0)
    {
        return -1;
    }
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child != 0)
    {
        close(pipefd[1]);
        *output = pipefd[0];
        return child;
    }
    close(pipefd[0]);
    dup2(pipefd[1], 2);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    fatalhooks.escape = ChildFatal;
    gamerun_t run = SceneRun(scene);
    char name[32];
    snprintf(name, sizeof(name), "/korvgam%x.kor", slot);
    WriteTextFile(GameRunDirectory(run) + name, std::string(file.begin(), file.end()));
    run.keys.clear();
    run.fromsave = true;
    run.saveslot = slot;
    run.refusalok = true;
    run.tics = PLAYTICS;
    RunSampleGame(run);
    if (!gamerunrefusal.empty())
    {
        fprintf(stderr, "\nSWEEP REFUSED %s\n", gamerunrefusal.c_str());
    }
    else
    {
        fprintf(stderr, "\nSWEEP CLEAN\n");
    }
    fflush(stderr);
    _exit(0);
}

outcome_t FinishCase(pid_t child, int output)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(output, buffer, sizeof(buffer))) > 0;)
    {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(output);
    int status = 0;
    waitpid(child, &status, 0);
    auto after = [&text](const char *mark)
    {
        size_t at = text.rfind(mark);
        std::string rest = at == std::string::npos ? "" : text.substr(at + strlen(mark));
        return rest.substr(0, rest.find('\n'));
    };
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && text.find("SWEEP REFUSED ") != text.npos)
    {
        return {outcome_t::REFUSED, after("SWEEP REFUSED ")};
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && text.find("SWEEP CLEAN") != text.npos)
    {
        return {outcome_t::CLEAN, ""};
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
    {
        return {outcome_t::FATAL, after("SWEEP FATAL ")};
    }
    size_t report = text.find("runtime error");
    report = report == text.npos ? text.find("ERROR: ") : report;
    return {outcome_t::CRASHED,
            report == text.npos ? text.substr(0, 400) : text.substr(report, 300)};
}

struct sweepcase_t
{
    scene_t scene;
    const char *block;
    int32_t record; // of the block's records; the actor and player records as stored
    int32_t offset; // within the record
    int32_t width;
    int64_t value;
    // Empty: the load plays on clean; else a part of the reason it is refused with.
    const char *refusal;
};

size_t RecordBytes(const std::string &block)
{
    if (block == "ACTOR")
    {
        return ACTORRECORDBYTES;
    }
    if (block == "PLAYERSTATES")
    {
        return PLAYERSTATEBYTES;
    }
    if (block == "STATIC")
    {
        return STATICRECORDBYTES;
    }
    return block == "TOUCH" ? TOUCHACTIONBYTES : 0;
}

size_t RecordHeader(const std::string &block)
{
    if (block == "ACTOR")
    {
        return ACTORBLOCKHEADER;
    }
    return block == "TOUCH" ? TOUCHBLOCKHEADER : 0;
}

size_t FieldOffset(const blocks_t &blocks, const sweepcase_t &c)
{
    return blocks.at.at(c.block) + RecordHeader(c.block) + RecordBytes(c.block) * c.record +
           c.offset;
}

// Runs the cases four at a time; the outcomes in the cases' order.
std::vector<outcome_t> RunCases(const std::vector<sweepcase_t> &cases,
                                const std::vector<uint8_t> saves[NUMSCENES])
{
    blocks_t blocks[NUMSCENES];
    for (int32_t s = 0; s < NUMSCENES; s++)
    {
        if (!saves[s].empty())
        {
            blocks[s] = Blocks(saves[s]);
        }
    }
    constexpr int32_t WORKERS = 4;
    std::vector<outcome_t> outcomes(cases.size());
    std::vector<pid_t> children(WORKERS, -1);
    std::vector<int> outputs(WORKERS, -1);
    std::vector<size_t> running(WORKERS, 0);
    size_t next = 0;
    for (size_t done = 0; done < cases.size();)
    {
        for (int32_t w = 0; w < WORKERS; w++)
        {
            if (children[w] < 0 && next < cases.size())
            {
                const sweepcase_t &c = cases[next];
                const std::vector<uint8_t> file =
                    Patched(saves[c.scene], FieldOffset(blocks[c.scene], c), c.width, c.value);
                running[w] = next++;
                children[w] = StartCase(c.scene, file, 1 + w, &outputs[w]);
            }
        }
        for (int32_t w = 0; w < WORKERS; w++)
        {
            if (children[w] >= 0)
            {
                outcomes[running[w]] = FinishCase(children[w], outputs[w]);
                children[w] = -1;
                done++;
            }
        }
    }
    return outcomes;
}

std::string Describe(const sweepcase_t &c)
{
    return std::string("scene ") + std::to_string(c.scene) + " " + c.block + " record " +
           std::to_string(c.record) + " +" + std::to_string(c.offset) + " = " +
           std::to_string(c.value);
}

// The actor record's fields and the player record's, as stored.
constexpr int32_t actorfields[][2] = {{0, 4},  {4, 4},  {8, 4},  {12, 4}, {16, 4}, {20, 4}, {24, 4},
                                      {28, 2}, {30, 2}, {32, 4}, {36, 4}, {40, 4}, {44, 4}, {48, 4},
                                      {52, 4}, {56, 4}, {60, 4}, {64, 4}, {68, 4}, {72, 2}, {74, 2},
                                      {76, 2}, {78, 2}, {80, 1}, {81, 1}, {82, 1}, {83, 1}};
constexpr int32_t playerfields[][2] = {
    {0, 4},   {4, 4},   {8, 4},   {12, 1},  {13, 1},  {14, 2},  {16, 2},  {18, 2},  {20, 4},
    {24, 4},  {28, 4},  {32, 4},  {36, 4},  {40, 1},  {41, 1},  {42, 1},  {43, 1},  {44, 4},
    {48, 4},  {52, 4},  {56, 1},  {57, 1},  {58, 2},  {60, 4},  {64, 4},  {68, 4},  {72, 4},
    {76, 4},  {80, 1},  {90, 1},  {107, 1}, {117, 1}, {134, 2}, {136, 4}, {140, 4}, {144, 2},
    {146, 2}, {148, 2}, {150, 1}, {151, 1}, {152, 2}, {154, 1}, {155, 1}, {156, 4}, {160, 4},
    {164, 2}, {166, 2}, {168, 4}, {172, 4}, {176, 4}, {180, 4}, {184, 1}, {185, 1}, {188, 4},
    {192, 4}, {208, 4}, {212, 4}};

std::vector<int64_t> BoundaryValues(int32_t width)
{
    switch (width)
    {
    case 1:
        return {0, 1, 2, 0x7F, 0x80, 0xFE, 0xFF};
    case 2:
        return {0, 1, -1, 0x7F, 0x80, 0xFF, 0x7FFF, -0x8000};
    default:
        return {0,      1,      -1,       0x7F,      0x80,      0xFF,          0x7FFF,
                0x8000, 0xFFFF, 0x7FFFFF, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1};
    }
}

// Every field of the player's records, of one actor of each class, of the game record and the
// closing words, and every word of the first record of the other blocks.
std::vector<sweepcase_t> WholeSweep(scene_t scene, const std::vector<uint8_t> &save)
{
    const blocks_t blocks = Blocks(save);
    std::vector<sweepcase_t> cases;
    auto add = [&](const char *block, int32_t record, int32_t offset, int32_t width)
    {
        for (int64_t value : BoundaryValues(width))
        {
            cases.push_back({scene, block, record, offset, width, value, ""});
        }
    };
    const int32_t actors =
        static_cast<int32_t>((blocks.size.at("ACTOR") - ACTORBLOCKHEADER) / ACTORRECORDBYTES);
    std::vector<bool> seen(256);
    for (int32_t i = 0; i < actors; i++)
    {
        const uint8_t obclass = save[blocks.at.at("ACTOR") + ACTORBLOCKHEADER +
                                     static_cast<size_t>(i) * ACTORRECORDBYTES + 81];
        if (seen[obclass])
        {
            continue;
        }
        seen[obclass] = true;
        for (const auto &f : actorfields)
        {
            add("ACTOR", i, f[0], f[1]);
        }
    }
    for (const auto &f : playerfields)
    {
        add("PLAYERSTATES", 0, f[0], f[1]);
    }
    for (int32_t offset = 0; offset < 272; offset += 4)
    {
        add("GAMESTATE", 0, offset, 4);
    }
    for (int32_t offset = 0; offset < 36; offset += 4)
    {
        add("MISC", 0, offset, 4);
    }
    for (const char *block : {"DOOR", "ELEVATORS", "PWALL", "SWITCH", "STATIC"})
    {
        const size_t size = blocks.size.at(block);
        for (size_t offset = 0; offset + 4 <= size && offset < 40; offset += 4)
        {
            add(block, 0, static_cast<int32_t>(offset), 4);
        }
    }
    for (size_t offset = 0;
         offset + 4 <= blocks.size.at("TOUCH") - TOUCHBLOCKHEADER && offset < TOUCHACTIONBYTES;
         offset += 4)
    {
        add("TOUCH", 0, static_cast<int32_t>(offset), 4);
    }
    return cases;
}

// The save of each scene, made once: the crossfire's with fireballs in flight.
const std::vector<uint8_t> *Saves()
{
    static std::vector<uint8_t> saves[NUMSCENES];
    if (saves[0].empty())
    {
        saves[SCENE_SAMPLE] = SceneSave(SCENE_SAMPLE, 105);
        saves[SCENE_CROSSFIRE] = SceneSave(SCENE_CROSSFIRE, 90);
        saves[SCENE_TRAPS] = SceneSave(SCENE_TRAPS, 105);
    }
    return saves;
}

// The fields that once loaded and then ended the game, and their neighbours.
const sweepcase_t sweepcases[] = {
    {SCENE_SAMPLE, "PLAYERSTATES", 0, 154, 1, 0x80, "net"},
    {SCENE_SAMPLE, "PLAYERSTATES", 0, 154, 1, 6, "net"},
    {SCENE_SAMPLE, "PLAYERSTATES", 0, 154, 1, 254, ""},
    {SCENE_SAMPLE, "PLAYERSTATES", 0, 154, 1, 1, ""},
    {SCENE_SAMPLE, "ACTOR", 0, 76, 2, -1, "player"},
    {SCENE_SAMPLE, "PLAYERSTATES", 0, 4, 4, INT32_MAX, "health"},
    {SCENE_SAMPLE, "PLAYERSTATES", 0, 4, 4, INT32_MIN, "health"},
    {SCENE_SAMPLE, "PLAYERSTATES", 0, 136, 4, INT32_MAX, "horizon"},
    {SCENE_SAMPLE, "PLAYERSTATES", 0, 136, 4, INT32_MIN, "horizon"},
    {SCENE_SAMPLE, "ACTOR", 0, 8, 4, INT32_MAX, "height"},
    {SCENE_SAMPLE, "ACTOR", 0, 8, 4, INT32_MIN, "height"},
    {SCENE_SAMPLE, "ACTOR", 0, 40, 4, INT32_MAX, "momentum"},
    {SCENE_SAMPLE, "ACTOR", 0, 44, 4, INT32_MIN, "momentum"},
    {SCENE_SAMPLE, "ACTOR", 0, 48, 4, INT32_MAX, "momentum"},
    {SCENE_SAMPLE, "ACTOR", 0, 36, 4, INT32_MAX, "speed"},
    {SCENE_SAMPLE, "GAMESTATE", 0, 8, 4, INT32_MAX, "game record"},
    {SCENE_SAMPLE, "GAMESTATE", 0, 12, 4, INT32_MAX, "game record"},
    {SCENE_SAMPLE, "GAMESTATE", 0, 8, 4, -1, "game record"},
    {SCENE_SAMPLE, "GAMESTATE", 0, 8, 4, 0x7FFF, ""},
    // A player in an enemy's death or an effect's last frames is removed by his tic.
    {SCENE_SAMPLE, "ACTOR", 0, 76, 2, 127, "player"},
    {SCENE_SAMPLE, "ACTOR", 0, 76, 2, 255, "player"},
    {SCENE_SAMPLE, "ACTOR", 0, 76, 2, 469, ""},
    // The kills are counted on from the file's count.
    {SCENE_SAMPLE, "GAMESTATE", 0, 36, 4, INT32_MAX, "statistics"},
    {SCENE_SAMPLE, "GAMESTATE", 0, 36, 4, -1, "statistics"},
    {SCENE_SAMPLE, "GAMESTATE", 0, 36, 4, 0x7FFF, ""},
    // The score is kept to its counter's digits; the tally's bonuses are added to it.
    {SCENE_SAMPLE, "GAMESTATE", 0, 96, 4, INT32_MAX, "score"},
    {SCENE_SAMPLE, "GAMESTATE", 0, 96, 4, 999999999, ""},
    // The four-way gun looks about only with no target.
    {SCENE_TRAPS, "ACTOR", 4, 68, 4, 0, "gun"},
    {SCENE_TRAPS, "ACTOR", 4, 68, 4, -1, ""},
    // The boulder dropper drops its boulders on its own tile, which must be floor.
    {SCENE_TRAPS, "ACTOR", 6, 0, 4, 0, "floor"},
    {SCENE_TRAPS, "ACTOR", 6, 4, 4, 0x7FFFFF, "floor"},
};

TEST(SaveSweep, AFieldAtItsBoundaryIsRefusedWithAReasonOrPlaysOnClean)
{
    const std::vector<uint8_t> *saves = Saves();
    const std::vector<sweepcase_t> cases(std::begin(sweepcases), std::end(sweepcases));
    const std::vector<outcome_t> outcomes = RunCases(cases, saves);
    for (size_t i = 0; i < cases.size(); i++)
    {
        const sweepcase_t &c = cases[i];
        const outcome_t &o = outcomes[i];
        SCOPED_TRACE(Describe(c));
        ASSERT_TRUE(o.kind == outcome_t::REFUSED || o.kind == outcome_t::CLEAN) << o.text;
        if (c.refusal[0] != '\0')
        {
            EXPECT_EQ(o.kind, outcome_t::REFUSED);
            EXPECT_NE(o.text.find(c.refusal), std::string::npos) << o.text;
        }
        else
        {
            EXPECT_EQ(o.kind, outcome_t::CLEAN) << o.text;
        }
    }
}

// The whole sweep, some thousands of loads: run by hand with --gtest_also_run_disabled_tests.
TEST(SaveSweep, DISABLED_EveryFieldOfEveryScene)
{
    const std::vector<uint8_t> *saves = Saves();
    std::vector<sweepcase_t> cases;
    for (int32_t s = 0; s < NUMSCENES; s++)
    {
        const std::vector<sweepcase_t> scene = WholeSweep(static_cast<scene_t>(s), saves[s]);
        cases.insert(cases.end(), scene.begin(), scene.end());
    }
    const std::vector<outcome_t> outcomes = RunCases(cases, saves);
    int32_t counts[4] = {};
    for (size_t i = 0; i < cases.size(); i++)
    {
        counts[outcomes[i].kind]++;
        if (outcomes[i].kind == outcome_t::FATAL || outcomes[i].kind == outcome_t::CRASHED)
        {
            ADD_FAILURE() << Describe(cases[i]) << ": " << outcomes[i].text;
        }
    }
    printf("%zu cases: %d refused, %d clean, %d fatal, %d crashed\n", cases.size(), counts[0],
           counts[1], counts[2], counts[3]);
}
} // namespace
