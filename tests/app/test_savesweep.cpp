// Saved games of busy moments with one field at a time set to a boundary value, or a field of two
// records at once, and the CRC made good: each load is refused with a reason or plays 300 tics
// clean, never a fatal error, an overrun or an overflow. Each case runs in a process of its own,
// so one that dies is named.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_actsave.h"
#include "actors/kv_states.h"
#include "core/kv_crc.h"
#include "core/kv_in.h"
#include "core/kv_util.h"
#include "frontend/kv_savegame.h"
#include "kv_gamerun.h"
#include "kv_testlevel.h"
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
    SCENE_PUSHROOM,  // push walls sliding, move walls moving, a door, a plate, an elevator
    SCENE_LEVEL1,    // each level of the sample episode with its doors, cars and plates going
    NUMSCENES = SCENE_LEVEL1 + 10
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
    case SCENE_TRAPS:
        run.maptext = TrapMapText();
        run.keys = {{21, 60, sc_UpArrow}, {40, 55, sc_LeftArrow}, {70, 100, sc_DownArrow}};
        break;
    case SCENE_PUSHROOM:
        run.maptext = PushRoomMapText();
        break;
    default:
        run.level = scene - SCENE_LEVEL1;
        break;
    }
    return run;
}

bool IsMovingScene(scene_t scene)
{
    return scene >= SCENE_PUSHROOM;
}

// The scene saved after `tics` world tics (a moving scene `tics` after it was set going), as
// the file's bytes.
std::vector<uint8_t> SceneSave(scene_t scene, int32_t tics)
{
    gamerun_t run = SceneRun(scene);
    run.saveslot = 0;
    if (IsMovingScene(scene))
    {
        // Set going as the fuzz seeds are, and saved with everything on its way.
        run.ticsperframe = 1;
        run.tics = LEVELMOVINGTIC + tics + 20;
        run.steer = SteerLevelMoving;
        levelmovingsaves = {tics};
        levelmovingsaved = 0;
    }
    else
    {
        run.saveafter = tics;
    }
    RunSampleGame(run);
    EXPECT_TRUE(!IsMovingScene(scene) || levelmovingsaved == 1) << "scene " << scene;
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
    blocks.size["SONG"] = LE32(b, at);
    blocks.at["SONG"] = at + 4;
    at += 4 + LE32(b, at) + 4;
    blocks.at["MISC"] = at;
    return blocks;
}

// `width` bytes at `offset` of the file set to `value`.
struct patch_t
{
    size_t offset;
    int32_t width;
    int64_t value;
};

// The file with its patches, its CRC made good.
std::vector<uint8_t> Patched(std::vector<uint8_t> b, const std::vector<patch_t> &patches)
{
    for (const patch_t &p : patches)
    {
        for (int32_t i = 0; i < p.width; i++)
        {
            b[p.offset + i] = static_cast<uint8_t>(static_cast<uint64_t>(p.value) >> (8 * i));
        }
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
    std::vector<patch_t> patches;
    // Empty: the load plays on clean; else a part of the reason it is refused with.
    const char *refusal;
    std::string what;
};

// A stored field: its offset in the record and its width.
struct field_t
{
    int32_t offset, width;
};

// Each block's record: its fields as the writers store them, the bytes of a record and of
// the block's fixed head.
struct layout_t
{
    const char *block;
    size_t head, bytes;
    std::vector<field_t> fields;
};

std::vector<field_t> Words(int32_t from, int32_t to, int32_t width = 4)
{
    std::vector<field_t> fields;
    for (int32_t offset = from; offset < to; offset += width)
    {
        fields.push_back({offset, width});
    }
    return fields;
}

std::vector<field_t> Joined(std::initializer_list<std::vector<field_t>> parts)
{
    std::vector<field_t> fields;
    for (const std::vector<field_t> &part : parts)
    {
        fields.insert(fields.end(), part.begin(), part.end());
    }
    return fields;
}

const std::vector<layout_t> &Layouts()
{
    static const std::vector<layout_t> layouts = {
        {"DOOR", 0, DOORRECORDBYTES, {{0, 4}, {4, 1}, {5, 1}, {6, 2}, {8, 1}}},
        {"ELEVATORS", 0, ELEVATORRECORDBYTES,
         Joined({Words(0, 20, 2), {{20, 1}}, Words(22, 30, 2)})},
        {"PWALL", 0, PWALLRECORDBYTES, {{0, 4}, {4, 4}, {8, 4}, {12, 1}, {13, 1}, {14, 4}}},
        {"MWALL", 0, 2, {{0, 2}}},
        {"SWITCH", 0, SWITCHRECORDBYTES, {{0, 4}, {4, 1}, {8, 1}, {9, 1}}},
        {"STATIC",
         0,
         STATICRECORDBYTES,
         {{0, 4},
          {4, 4},
          {8, 4},
          {12, 4},
          {16, 1},
          {20, 4},
          {24, 2},
          {26, 1},
          {27, 1},
          {28, 1},
          {30, 2},
          {32, 2},
          {34, 1},
          {36, 4}}},
        {"ACTOR",
         ACTORBLOCKHEADER,
         ACTORRECORDBYTES,
         {{0, 4},  {4, 4},  {8, 4},  {12, 4}, {16, 4}, {20, 4}, {24, 4}, {28, 2}, {30, 2},
          {32, 4}, {36, 4}, {40, 4}, {44, 4}, {48, 4}, {52, 4}, {56, 4}, {60, 4}, {64, 4},
          {68, 4}, {72, 2}, {74, 2}, {76, 2}, {78, 2}, {80, 1}, {81, 1}, {82, 1}, {83, 1}}},
        {"TOUCH",
         TOUCHBLOCKHEADER,
         TOUCHACTIONBYTES,
         {{0, 1}, {1, 1}, {4, 4}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1}}},
        {"PLAYERSTATES",
         0,
         PLAYERSTATEBYTES,
         {{0, 4},   {4, 4},   {8, 4},   {12, 1},  {13, 1},  {14, 2},  {16, 2},  {18, 2},  {20, 4},
          {24, 4},  {28, 4},  {32, 4},  {36, 4},  {40, 1},  {41, 1},  {42, 1},  {43, 1},  {44, 4},
          {48, 4},  {52, 4},  {56, 1},  {57, 1},  {58, 2},  {60, 4},  {64, 4},  {68, 4},  {72, 4},
          {76, 4},  {80, 1},  {90, 1},  {107, 1}, {117, 1}, {134, 2}, {136, 4}, {140, 4}, {144, 2},
          {146, 2}, {148, 2}, {150, 1}, {151, 1}, {152, 2}, {154, 1}, {155, 1}, {156, 4}, {160, 4},
          {164, 2}, {166, 2}, {168, 4}, {172, 4}, {176, 4}, {180, 4}, {184, 1}, {185, 1}, {188, 4},
          {192, 4}, {208, 4}, {212, 4}}},
    };
    return layouts;
}

const layout_t &LayoutOf(const std::string &block)
{
    for (const layout_t &layout : Layouts())
    {
        if (block == layout.block)
        {
            return layout;
        }
    }
    static const layout_t none = {"", 0, 1, {}};
    return none;
}

// The block's heads: the level record of the actors and the touchplates' two tables.
const std::vector<field_t> &ActorVarsFields()
{
    static const std::vector<field_t> fields =
        Joined({Words(0, 92),
                {{92, 1}, {93, 1}},
                Words(96, 452),
                {{452, 1}, {453, 1}},
                {{456, 4}, {460, 4}, {464, 1}, {465, 1}, {468, 4}},
                Words(472, 476, 1),
                {{476, 4}, {480, 4}}});
    return fields;
}

size_t RecordCount(const blocks_t &blocks, const std::string &block)
{
    const layout_t &layout = LayoutOf(block);
    if (block == "PLAYERSTATES")
    {
        return 1;
    }
    const size_t size = blocks.size.count(block) != 0 ? blocks.size.at(block) : 0;
    return size < layout.head ? 0 : (size - layout.head) / layout.bytes;
}

size_t RecordAt(const blocks_t &blocks, const std::string &block, size_t record)
{
    const layout_t &layout = LayoutOf(block);
    return blocks.at.at(block) + layout.head + layout.bytes * record;
}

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

int64_t FieldValue(const std::vector<uint8_t> &save, size_t at, int32_t width)
{
    int64_t value = 0;
    for (int32_t i = 0; i < width; i++)
    {
        value |= static_cast<int64_t>(save[at + i]) << (8 * i);
    }
    return value;
}

// Runs the cases four at a time; the outcomes in the cases' order. Cases of the maps of their
// own share a level file, so each four are of one scene.
std::vector<outcome_t> RunCases(const std::vector<sweepcase_t> &cases,
                                const std::map<scene_t, std::vector<uint8_t>> &saves)
{
    constexpr int32_t WORKERS = 4;
    std::vector<outcome_t> outcomes(cases.size());
    std::vector<pid_t> children(WORKERS, -1);
    std::vector<int> outputs(WORKERS, -1);
    std::vector<size_t> running(WORKERS, 0);
    size_t next = 0;
    for (size_t done = 0; done < cases.size();)
    {
        const scene_t scene = cases[next].scene;
        for (int32_t w = 0; w < WORKERS && next < cases.size() && cases[next].scene == scene; w++)
        {
            const sweepcase_t &c = cases[next];
            running[w] = next++;
            children[w] =
                StartCase(c.scene, Patched(saves.at(c.scene), c.patches), 1 + w, &outputs[w]);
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
    std::string text = "scene " + std::to_string(c.scene) + " " + c.what;
    for (const patch_t &p : c.patches)
    {
        text += " [" + std::to_string(p.offset) + "]=" + std::to_string(p.value);
    }
    return text;
}

// The save of each scene, made once: the crossfire's with fireballs in flight, the push room's
// and the levels' with their doors, walls, cars and plates on their way.
const std::vector<uint8_t> &Save(scene_t scene)
{
    static std::map<scene_t, std::vector<uint8_t>> saves;
    std::vector<uint8_t> &save = saves[scene];
    if (save.empty())
    {
        const int32_t tics = scene == SCENE_CROSSFIRE ? 90 : IsMovingScene(scene) ? 20 : 105;
        save = SceneSave(scene, tics);
    }
    return save;
}

// Every field of a record at each boundary value, the case named by the block and the record.
void AddFields(std::vector<sweepcase_t> *cases, scene_t scene, const blocks_t &blocks,
               const std::string &block, size_t record)
{
    const size_t at = RecordAt(blocks, block, record);
    for (const field_t &f : LayoutOf(block).fields)
    {
        for (int64_t value : BoundaryValues(f.width))
        {
            cases->push_back(
                {scene,
                 {{at + f.offset, f.width, value}},
                 "",
                 block + " " + std::to_string(record) + " +" + std::to_string(f.offset)});
        }
    }
}

// Two records of a block at once: each field of the second made the first's, and the two
// swapped, so that two records name one object, stand on one tile or take each other's place.
void AddPairs(std::vector<sweepcase_t> *cases, scene_t scene, const std::vector<uint8_t> &save,
              const blocks_t &blocks, const std::string &block, size_t a, size_t b)
{
    const size_t at = RecordAt(blocks, block, a);
    const size_t bt = RecordAt(blocks, block, b);
    const std::string what = block + " " + std::to_string(a) + "&" + std::to_string(b);
    for (const field_t &f : LayoutOf(block).fields)
    {
        const int64_t av = FieldValue(save, at + f.offset, f.width);
        const int64_t bv = FieldValue(save, bt + f.offset, f.width);
        if (av == bv)
        {
            continue;
        }
        const std::string field = " +" + std::to_string(f.offset);
        cases->push_back({scene, {{bt + f.offset, f.width, av}}, "", what + field + " shared"});
        cases->push_back({scene,
                          {{at + f.offset, f.width, bv}, {bt + f.offset, f.width, av}},
                          "",
                          what + field + " swapped"});
    }
}

// The whole sweep of a scene. Every field of the first record of each world block and of one
// record of each state a push wall is in; the two first records of each block at once; the
// actors: every field of one of each class not met in a scene before, the level record, and
// two actors that name each other as link and target; the touchplates' tables for each plate
// in use and the first one not; the game record, the player, the music and the closing words
// where the scene is the first.
std::vector<sweepcase_t> WholeSweep(scene_t scene, const std::vector<uint8_t> &save,
                                    std::vector<bool> *classes)
{
    const blocks_t blocks = Blocks(save);
    std::vector<sweepcase_t> cases;
    auto word = [&](const std::string &what, size_t at, int32_t width)
    {
        for (int64_t value : BoundaryValues(width))
        {
            cases.push_back({scene, {{at, width, value}}, "", what});
        }
    };
    for (const char *block : {"DOOR", "ELEVATORS", "MWALL", "SWITCH", "STATIC", "TOUCH"})
    {
        if (RecordCount(blocks, block) > 0)
        {
            AddFields(&cases, scene, blocks, block, 0);
        }
        if (RecordCount(blocks, block) > 1)
        {
            AddPairs(&cases, scene, save, blocks, block, 0, 1);
        }
    }
    std::vector<bool> states(4);
    for (size_t i = 0; i < RecordCount(blocks, "PWALL"); i++)
    {
        const uint32_t state = LE32(save, RecordAt(blocks, "PWALL", i) + 14);
        if (state < states.size() && !states[state])
        {
            states[state] = true;
            AddFields(&cases, scene, blocks, "PWALL", i);
        }
    }
    if (RecordCount(blocks, "PWALL") > 1)
    {
        AddPairs(&cases, scene, save, blocks, "PWALL", 0, 1);
    }
    const size_t actors = RecordCount(blocks, "ACTOR");
    for (size_t i = 0; i < actors; i++)
    {
        const uint8_t obclass = save[RecordAt(blocks, "ACTOR", i) + 81];
        if (!(*classes)[obclass])
        {
            (*classes)[obclass] = true;
            AddFields(&cases, scene, blocks, "ACTOR", i);
        }
    }
    if (actors > 2)
    {
        AddPairs(&cases, scene, save, blocks, "ACTOR", 1, 2);
        const size_t one = RecordAt(blocks, "ACTOR", 1);
        const size_t two = RecordAt(blocks, "ACTOR", 2);
        for (int32_t field : {64, 68})
        {
            const std::string what = "ACTOR 1&2 +" + std::to_string(field);
            cases.push_back(
                {scene, {{one + field, 4, 2}, {two + field, 4, 1}}, "", what + " each other"});
            cases.push_back(
                {scene, {{one + field, 4, 1}, {two + field, 4, 1}}, "", what + " itself"});
            cases.push_back(
                {scene, {{one + field, 4, 0}, {two + field, 4, 0}}, "", what + " the player"});
        }
    }
    if (scene == SCENE_SAMPLE || scene == SCENE_PUSHROOM)
    {
        for (const field_t &f : ActorVarsFields())
        {
            word("ACTOR level +" + std::to_string(f.offset), blocks.at.at("ACTOR") + f.offset,
                 f.width);
        }
    }
    if (blocks.size.at("TOUCH") >= TOUCHBLOCKHEADER)
    {
        const size_t touch = blocks.at.at("TOUCH");
        bool unused = false;
        for (int32_t plate = 0; plate < MAXTOUCHPLATES; plate++)
        {
            const bool used = save[touch + MAXTOUCHPLATES + plate] != 0;
            if (!used && unused)
            {
                continue;
            }
            unused = unused || !used;
            for (int32_t table : {0, MAXTOUCHPLATES})
            {
                for (int64_t value : {0, 1, 2, 0x7F, 0xFF})
                {
                    cases.push_back({scene,
                                     {{touch + table + plate, 1, value}},
                                     "",
                                     "TOUCH head +" + std::to_string(table + plate)});
                }
            }
        }
    }
    if (scene == SCENE_SAMPLE)
    {
        AddFields(&cases, scene, blocks, "PLAYERSTATES", 0);
        for (int32_t offset = 0; offset < 272; offset += 4)
        {
            word("GAMESTATE +" + std::to_string(offset), blocks.at.at("GAMESTATE") + offset, 4);
        }
        for (int32_t offset = 0; offset < 36; offset += 4)
        {
            word("MISC +" + std::to_string(offset), blocks.at.at("MISC") + offset, 4);
        }
        for (size_t offset = 0; offset + 4 <= blocks.size.at("SONG"); offset += 4)
        {
            word("SONG +" + std::to_string(offset), blocks.at.at("SONG") + offset, 4);
        }
    }
    return cases;
}

// The states a chain runs through from `state` on, added to `reach`.
void AddChain(const state_t *state, std::vector<bool> *reach)
{
    for (; state != nullptr && !(*reach)[state - states]; state = NextState(state))
    {
        (*reach)[state - states] = true;
    }
}

// The states of a class's table and the chains they begin, none for a class without one.
std::vector<bool> TableStates(int32_t obclass)
{
    std::vector<bool> reach(NUMSTATES);
    for (int32_t kind = 0; kind < NUMSTATEKINDS; kind++)
    {
        AddChain(ClassState(kind, obclass), &reach);
    }
    return reach;
}

// The class whose table reaches the state, -1 for none.
int32_t TableClass(int32_t slot)
{
    for (int32_t obclass = lowguard; obclass <= wallop; obclass++)
    {
        if (TableStates(obclass)[slot])
        {
            return obclass;
        }
    }
    return -1;
}

// The pictures of the states an actor in `slot` comes to, and the most the view adds to each.
bool ReachedPictures(int32_t slot, int32_t obclass, int32_t *low, int32_t *high)
{
    std::vector<bool> reach = TableStates(obclass);
    AddChain(&states[slot], &reach);
    bool drawn = false;
    for (int32_t i = 0; i < NUMSTATES; i++)
    {
        const state_t &st = states[i];
        if (!reach[i] || st.shapenum == -1 || st.think == TH_ScreenSplat)
        {
            continue;
        }
        int32_t spread = st.rotate == 16 ? 15 : st.rotate != 0 ? 7 : 0;
        spread += obclass == diskobj ? 4 : obclass == pillar ? 1 : 0;
        *low = drawn ? std::min(*low, int32_t{st.shapenum}) : st.shapenum;
        *high = std::max(drawn ? *high : 0, st.shapenum + spread);
        drawn = true;
    }
    return drawn;
}

// The shot a state's frames run on to with no think between that looks for a target, -1 none.
int32_t ShotAhead(int32_t slot)
{
    std::vector<bool> seen(NUMSTATES);
    for (const state_t *st = &states[slot]; st != nullptr && !seen[st - states]; st = NextState(st))
    {
        seen[st - states] = true;
        if (st->think == TH_Shoot)
        {
            return static_cast<int32_t>(st - states);
        }
        if (st->think != TH_NONE && st->think != TH_MoveActor && st->think != TH_BurstRepeat &&
            st->think != TH_MoveOnly && st->think != TH_RollEnd)
        {
            return -1;
        }
    }
    return -1;
}

// What a saved actor can be from what its class reaches: for the first actor of each class,
// every state of its class's table and the first of each other class's, and its picture's
// delta at the class's bound and one past it on either side.
void AddClassCases(std::vector<sweepcase_t> *cases, scene_t scene, const std::vector<uint8_t> &save,
                   const blocks_t &blocks, std::vector<bool> *classes)
{
    for (size_t i = 0; i < RecordCount(blocks, "ACTOR"); i++)
    {
        const size_t at = RecordAt(blocks, "ACTOR", i);
        const int32_t obclass = save[at + 81];
        const int32_t slot = static_cast<int16_t>(FieldValue(save, at + 76, 2));
        if ((*classes)[obclass] || slot < 0 || slot >= NUMSTATES)
        {
            continue;
        }
        (*classes)[obclass] = true;
        const std::string what = "ACTOR " + std::to_string(i) + " class " + std::to_string(obclass);
        const std::vector<bool> table = TableStates(obclass);
        for (int32_t state = 0; state < NUMSTATES; state++)
        {
            if (table[state])
            {
                cases->push_back(
                    {scene, {{at + 76, 2, state}, {at + 72, 2, 1}}, "", what + " state"});
            }
        }
        for (int32_t other = lowguard; other <= wallop; other++)
        {
            const state_t *stand = ClassState(SK_STAND, other);
            const state_t *chase = ClassState(SK_CHASE, other);
            const state_t *first = stand != nullptr ? stand : chase;
            if (other != obclass && first != nullptr)
            {
                cases->push_back({scene,
                                  {{at + 76, 2, first - states}, {at + 72, 2, 1}},
                                  "",
                                  what + " another's state"});
            }
        }
        int32_t low = 0;
        int32_t high = 0;
        if (ReachedPictures(slot, obclass, &low, &high))
        {
            const int32_t top = LASTSPRITESHAPE - high;
            const int32_t bottom = FIRSTSPRITESHAPE - low;
            for (int32_t delta : {top, top + 1, bottom, bottom - 1})
            {
                cases->push_back({scene, {{at + 74, 2, delta}}, "", what + " shape delta"});
            }
        }
    }
}

// Every state that runs on to a shot, taken by the second actor as of the class it belongs to,
// with no target.
void AddShotCases(std::vector<sweepcase_t> *cases, scene_t scene, const blocks_t &blocks)
{
    if (RecordCount(blocks, "ACTOR") < 2)
    {
        return;
    }
    const size_t at = RecordAt(blocks, "ACTOR", 1);
    for (int32_t slot = 0; slot < NUMSTATES; slot++)
    {
        // Of the class whose attack the shot is: a roll runs on into it.
        const int32_t shot = ShotAhead(slot);
        const int32_t obclass = shot >= 0 ? TableClass(shot) : -1;
        if (obclass < 0)
        {
            continue;
        }
        cases->push_back({scene,
                          {{at + 76, 2, slot},
                           {at + 81, 1, obclass},
                           {at + 68, 4, -1},
                           {at + 72, 2, 1},
                           {at + 74, 2, 0}},
                          "",
                          "ACTOR 1 shot state " + std::to_string(slot) + " no target"});
    }
}

// Tiles of the push room by what stands there: open floor, a wall, a door, a masked wall and
// each push wall's own tile in the order the level places them.
struct roomtiles_t
{
    int32_t floor = -1, wall = -1, door = -1, masked = -1;
    std::vector<int32_t> pushwalls;
};

roomtiles_t PushRoomTiles()
{
    const MkMap map = CompileTestMap(PushRoomMapText());
    roomtiles_t tiles;
    for (int32_t at = 0; at < MAPSIZE * MAPSIZE; at++)
    {
        const uint16_t wall = map.planes[0][at];
        const uint16_t sprite = map.planes[1][at];
        const bool pushwall =
            (sprite >= 72 && sprite <= 80) || sprite == 256 || sprite == 300 || sprite == 318;
        if (pushwall && wall != 108)
        {
            tiles.pushwalls.push_back(at);
        }
        int32_t *kind = wall == 108 && sprite == 0 ? &tiles.floor
                        : wall == 1 && sprite == 0 ? &tiles.wall
                        : wall == 90               ? &tiles.door
                        : wall == 158              ? &tiles.masked
                                                   : nullptr;
        if (kind != nullptr && *kind < 0 && at % MAPSIZE > 0 && at / MAPSIZE > 0)
        {
            *kind = at;
        }
    }
    return tiles;
}

// Each push wall of the push room put on each kind of tile, and on the first one's own tile.
void AddPushWallTileCases(std::vector<sweepcase_t> *cases, const blocks_t &blocks)
{
    const roomtiles_t tiles = PushRoomTiles();
    std::vector<std::pair<std::string, int32_t>> kinds = {{"floor", tiles.floor},
                                                          {"wall", tiles.wall},
                                                          {"door", tiles.door},
                                                          {"masked wall", tiles.masked}};
    for (size_t w = 0; w < tiles.pushwalls.size(); w++)
    {
        kinds.push_back({"push wall " + std::to_string(w) + "'s tile", tiles.pushwalls[w]});
    }
    for (size_t i = 0; i < RecordCount(blocks, "PWALL"); i++)
    {
        const size_t at = RecordAt(blocks, "PWALL", i);
        for (const auto &kind : kinds)
        {
            if (kind.second < 0)
            {
                continue;
            }
            const int64_t x = ((kind.second % MAPSIZE) << 16) + 0x8000;
            const int64_t y = ((kind.second / MAPSIZE) << 16) + 0x8000;
            cases->push_back({SCENE_PUSHROOM,
                              {{at + 4, 4, x}, {at + 8, 4, y}},
                              "",
                              "PWALL " + std::to_string(i) + " on " + kind.first});
        }
    }
}

// A case of a field of one record: the scene, the block, the record, the field and its value.
sweepcase_t FieldCase(scene_t scene, const char *block, size_t record, int32_t offset,
                      int32_t width, int64_t value, const char *refusal)
{
    const blocks_t blocks = Blocks(Save(scene));
    return {scene,
            {{RecordAt(blocks, block, record) + offset, width, value}},
            refusal,
            std::string(block) + " " + std::to_string(record) + " +" + std::to_string(offset)};
}

// The first record of a block whose field at `offset` holds `value`, -1 when none does.
int32_t FindRecord(scene_t scene, const char *block, int32_t offset, int32_t width, int64_t value)
{
    const std::vector<uint8_t> &save = Save(scene);
    const blocks_t blocks = Blocks(save);
    for (size_t i = 0; i < RecordCount(blocks, block); i++)
    {
        if (FieldValue(save, RecordAt(blocks, block, i) + offset, width) == value)
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The fields that once loaded and then ended the game, and their neighbours.
std::vector<sweepcase_t> QuickCases()
{
    std::vector<sweepcase_t> cases = {
        FieldCase(SCENE_SAMPLE, "PLAYERSTATES", 0, 154, 1, 0x80, "net"),
        FieldCase(SCENE_SAMPLE, "PLAYERSTATES", 0, 154, 1, 6, "net"),
        FieldCase(SCENE_SAMPLE, "PLAYERSTATES", 0, 154, 1, 254, ""),
        FieldCase(SCENE_SAMPLE, "PLAYERSTATES", 0, 154, 1, 1, ""),
        FieldCase(SCENE_SAMPLE, "ACTOR", 0, 76, 2, -1, "player"),
        FieldCase(SCENE_SAMPLE, "PLAYERSTATES", 0, 4, 4, INT32_MAX, "health"),
        FieldCase(SCENE_SAMPLE, "PLAYERSTATES", 0, 4, 4, INT32_MIN, "health"),
        FieldCase(SCENE_SAMPLE, "PLAYERSTATES", 0, 136, 4, INT32_MAX, "horizon"),
        FieldCase(SCENE_SAMPLE, "PLAYERSTATES", 0, 136, 4, INT32_MIN, "horizon"),
        FieldCase(SCENE_SAMPLE, "ACTOR", 0, 8, 4, INT32_MAX, "height"),
        FieldCase(SCENE_SAMPLE, "ACTOR", 0, 8, 4, INT32_MIN, "height"),
        FieldCase(SCENE_SAMPLE, "ACTOR", 0, 40, 4, INT32_MAX, "momentum"),
        FieldCase(SCENE_SAMPLE, "ACTOR", 0, 44, 4, INT32_MIN, "momentum"),
        FieldCase(SCENE_SAMPLE, "ACTOR", 0, 48, 4, INT32_MAX, "momentum"),
        FieldCase(SCENE_SAMPLE, "ACTOR", 0, 36, 4, INT32_MAX, "speed"),
        FieldCase(SCENE_SAMPLE, "GAMESTATE", 0, 8, 4, INT32_MAX, "game record"),
        FieldCase(SCENE_SAMPLE, "GAMESTATE", 0, 12, 4, INT32_MAX, "game record"),
        FieldCase(SCENE_SAMPLE, "GAMESTATE", 0, 8, 4, -1, "game record"),
        FieldCase(SCENE_SAMPLE, "GAMESTATE", 0, 8, 4, 0x7FFF, ""),
        // A player in an enemy's death or an effect's last frames is removed by his tic.
        FieldCase(SCENE_SAMPLE, "ACTOR", 0, 76, 2, 127, "player"),
        FieldCase(SCENE_SAMPLE, "ACTOR", 0, 76, 2, 255, "player"),
        FieldCase(SCENE_SAMPLE, "ACTOR", 0, 76, 2, 469, ""),
        // The kills are counted on from the file's count.
        FieldCase(SCENE_SAMPLE, "GAMESTATE", 0, 36, 4, INT32_MAX, "statistics"),
        FieldCase(SCENE_SAMPLE, "GAMESTATE", 0, 36, 4, -1, "statistics"),
        FieldCase(SCENE_SAMPLE, "GAMESTATE", 0, 36, 4, 0x7FFF, ""),
        // The score is kept to its counter's digits; the tally's bonuses are added to it.
        FieldCase(SCENE_SAMPLE, "GAMESTATE", 0, 96, 4, INT32_MAX, "score"),
        FieldCase(SCENE_SAMPLE, "GAMESTATE", 0, 96, 4, 999999999, ""),
        // The four-way gun looks about only with no target.
        FieldCase(SCENE_TRAPS, "ACTOR", 4, 68, 4, 0, "gun"),
        FieldCase(SCENE_TRAPS, "ACTOR", 4, 68, 4, -1, ""),
        // The boulder dropper drops its boulders on its own tile, which must be floor.
        FieldCase(SCENE_TRAPS, "ACTOR", 6, 0, 4, 0, "floor"),
        FieldCase(SCENE_TRAPS, "ACTOR", 6, 4, 4, 0x7FFFFF, "floor"),
    };
    // Sixth level: a guard in his attack with the player for a target beside one without a
    // target; given the first's attack, or the second's target, a guard would shoot at no one.
    {
        const scene_t level6 = static_cast<scene_t>(SCENE_LEVEL1 + 5);
        const std::vector<uint8_t> &save = Save(level6);
        const blocks_t blocks = Blocks(save);
        const size_t one = RecordAt(blocks, "ACTOR", 1);
        const size_t two = RecordAt(blocks, "ACTOR", 2);
        const int64_t state = FieldValue(save, one + 76, 2);
        cases.push_back({level6, {{two + 76, 2, state}}, "no target", "ACTOR 1&2 +76 shared"});
        // Swapped, the two guards are of two classes: the first stands in the other's frame.
        cases.push_back({level6,
                         {{one + 76, 2, FieldValue(save, two + 76, 2)}, {two + 76, 2, state}},
                         "another class",
                         "ACTOR 1&2 +76 swapped"});
        cases.push_back({level6,
                         {{one + 68, 4, FieldValue(save, two + 68, 4)},
                          {two + 68, 4, FieldValue(save, one + 68, 4)}},
                         "no target",
                         "ACTOR 1&2 +68 swapped"});
    }
    // Ninth level, saved from its map as the test runs: the dark monk's body, or one of its
    // parts, in the body's death with the player for its target. The death would throw or
    // remove the player; the dark monk's own check refuses it.
    {
        const scene_t level9 = static_cast<scene_t>(SCENE_LEVEL1 + 8);
        const int32_t body = FindRecord(level9, "ACTOR", 81, 1, b_darkmonk);
        EXPECT_GE(body, 0) << "no dark monk on the ninth level";
        for (int32_t record = body; body >= 0 && record < body + 3; record++)
        {
            const size_t at = RecordAt(Blocks(Save(level9)), "ACTOR", record);
            cases.push_back({level9,
                             {{at + 76, 2, S_DARKMONK_DEATH}, {at + 68, 4, 0}},
                             "dark monk",
                             "ACTOR " + std::to_string(record) + " in the death at the player"});
        }
    }
    // A touchplate action without actions names a static or an actor only as a light or a
    // trap would: the loader looks them up all the same.
    for (const int64_t object : {0xFFFF, 0x7FFF, 0x8000, 0x4000})
    {
        sweepcase_t c = FieldCase(SCENE_PUSHROOM, "TOUCH", 0, 4, 4, object, "no action of its");
        const size_t at = c.patches[0].offset - 4;
        c.patches.push_back({at, 1, TA_NONE});
        c.patches.push_back({at + 1, 1, TA_NONE});
        cases.push_back(c);
    }
    // The move wall circling its loop of arrows, put beside the map's edge heading off it or
    // along it: it stops on its tile. Its tics are those of one step at most.
    const int32_t moving = FindRecord(SCENE_PUSHROOM, "PWALL", 14, 4, PW_MOVING);
    const int32_t sliding = FindRecord(SCENE_PUSHROOM, "PWALL", 14, 4, PW_PUSHED);
    EXPECT_GE(moving, 0);
    EXPECT_GE(sliding, 0);
    constexpr int64_t LASTCENTRE = ((MAPSIZE - 2) << 16) + 0x8000;
    for (const int32_t wall : {moving, sliding})
    {
        for (int32_t dir = 0; dir < 8 && wall >= 0; dir++)
        {
            sweepcase_t c = FieldCase(SCENE_PUSHROOM, "PWALL", wall, 4, 4, LASTCENTRE, "");
            c.patches.push_back({c.patches[0].offset + 8, 1, dir});
            c.what += " dir " + std::to_string(dir);
            cases.push_back(c);
            // Past the middle of the tile, on its way off the map.
            c.patches[0].value = LASTCENTRE + 0x4000;
            cases.push_back(c);
        }
    }
    if (moving >= 0)
    {
        cases.push_back(FieldCase(SCENE_PUSHROOM, "PWALL", moving, 0, 4, INT32_MIN, "push wall"));
        cases.push_back(FieldCase(SCENE_PUSHROOM, "PWALL", moving, 0, 4, 33, "push wall"));
        cases.push_back(FieldCase(SCENE_PUSHROOM, "PWALL", moving, 0, 4, 32, ""));
        cases.push_back(FieldCase(SCENE_PUSHROOM, "PWALL", moving, 0, 4, 0, ""));
    }
    if (sliding >= 0)
    {
        cases.push_back(FieldCase(SCENE_PUSHROOM, "PWALL", sliding, 0, 4, INT32_MIN, "push wall"));
        cases.push_back(FieldCase(SCENE_PUSHROOM, "PWALL", sliding, 0, 4, 65, "push wall"));
        cases.push_back(FieldCase(SCENE_PUSHROOM, "PWALL", sliding, 0, 4, 64, ""));
    }
    // What a class cannot reach: a following state's picture past the sprites, a shot at the
    // end of a roll without a target, another class's state, a push wall on a fixed tile.
    struct actorcase_t
    {
        scene_t scene;
        size_t actor;
        int32_t obclass, state, delta, target; // -2 keeps the class, state or target
        const char *refusal;
    } const actorcases[] = {
        {SCENE_SAMPLE, 1, -2, S_BLITZGUARD_CHASE - 13, 2684, -2, "shape"},
        {SCENE_SAMPLE, 1, -2, S_BLITZGUARD_CHASE - 13, 2500, -2, ""},
        {SCENE_CROSSFIRE, 1, fireball, S_FIREBALL_FLIGHT - 4, 1117, -2, "shape"},
        {SCENE_SAMPLE, 1, strikeguard, 62, 0, -1, "no target"},
        {SCENE_SAMPLE, 1, strikeguard, S_STRIKEGUARD_ROLLRIGHT, 0, -1, "no target"},
        {SCENE_SAMPLE, 1, strikeguard, S_STRIKEGUARD_ROLLLEFT, 0, -1, "no target"},
        {SCENE_SAMPLE, 1, -2, 62, 0, 0, "another class"},
        {SCENE_CROSSFIRE, 1, dfiremonk, S_DARKMONK_DEATH, 0, 0, "another class"},
        {static_cast<scene_t>(SCENE_LEVEL1 + 5), 3, diskobj, S_WALLOP_STAND, 0, -2,
         "another class"},
        // Inside the sprites at the class's top, yet on a static's picture of another form.
        {static_cast<scene_t>(SCENE_LEVEL1 + 1), 4, -2, -2, 2773, -2, "no sprite"},
    };
    for (const actorcase_t &c : actorcases)
    {
        const size_t at = RecordAt(Blocks(Save(c.scene)), "ACTOR", c.actor);
        sweepcase_t sc = {c.scene,
                          {{at + 74, 2, c.delta}, {at + 72, 2, 1}},
                          c.refusal,
                          "ACTOR " + std::to_string(c.actor) + " state " + std::to_string(c.state)};
        if (c.state != -2)
        {
            sc.patches.push_back({at + 76, 2, c.state});
        }
        if (c.obclass != -2)
        {
            sc.patches.push_back({at + 81, 1, c.obclass});
        }
        if (c.target != -2)
        {
            sc.patches.push_back({at + 68, 4, c.target});
        }
        cases.push_back(sc);
    }
    const roomtiles_t tiles = PushRoomTiles();
    const struct
    {
        int32_t tile;
        const char *refusal;
    } walltiles[] = {
        {tiles.masked, "push wall"}, {tiles.door, "push wall"}, {tiles.wall, "push wall"}};
    for (const auto &t : walltiles)
    {
        EXPECT_GE(t.tile, 0);
        sweepcase_t c = FieldCase(SCENE_PUSHROOM, "PWALL", 0, 4, 4,
                                  ((t.tile % MAPSIZE) << 16) + 0x8000, t.refusal);
        c.patches.push_back({c.patches[0].offset + 4, 4, ((t.tile / MAPSIZE) << 16) + 0x8000});
        cases.push_back(c);
    }
    return cases;
}

TEST(SaveSweep, AFieldAtItsBoundaryIsRefusedWithAReasonOrPlaysOnClean)
{
    const std::vector<sweepcase_t> cases = QuickCases();
    std::map<scene_t, std::vector<uint8_t>> saves;
    for (const sweepcase_t &c : cases)
    {
        saves[c.scene] = Save(c.scene);
    }
    const std::vector<outcome_t> outcomes = RunCases(cases, saves);
    for (size_t i = 0; i < cases.size(); i++)
    {
        const sweepcase_t &c = cases[i];
        const outcome_t &o = outcomes[i];
        SCOPED_TRACE(Describe(c));
        if (o.kind != outcome_t::REFUSED && o.kind != outcome_t::CLEAN)
        {
            ADD_FAILURE() << (o.kind == outcome_t::FATAL ? "fatal: " : "crashed: ") << o.text;
            continue;
        }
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

// The whole sweep over every scene, thousands of loads: make sweep runs it.
TEST(SaveSweep, DISABLED_EveryFieldOfEveryScene)
{
    std::vector<sweepcase_t> cases;
    std::map<scene_t, std::vector<uint8_t>> saves;
    std::vector<bool> classes(256);
    std::vector<bool> stateclasses(256);
    // KORV_SWEEP_EVERY=n takes every n-th of the field cases, for a quicker look.
    const char *every = getenv("KORV_SWEEP_EVERY");
    const size_t step = every != nullptr && atoi(every) > 1 ? static_cast<size_t>(atoi(every)) : 1;
    for (int32_t s = 0; s < NUMSCENES; s++)
    {
        const scene_t scene = static_cast<scene_t>(s);
        saves[scene] = Save(scene);
        const std::vector<sweepcase_t> more = WholeSweep(scene, saves[scene], &classes);
        for (size_t i = 0; i < more.size(); i += step)
        {
            cases.push_back(more[i]);
        }
        const blocks_t blocks = Blocks(saves[scene]);
        AddClassCases(&cases, scene, saves[scene], blocks, &stateclasses);
        if (scene == SCENE_SAMPLE)
        {
            AddShotCases(&cases, scene, blocks);
        }
        if (scene == SCENE_PUSHROOM)
        {
            AddPushWallTileCases(&cases, blocks);
        }
    }
    const std::vector<outcome_t> outcomes = RunCases(cases, saves);
    // The outcomes of each kind of case and of all of them.
    const char *const groups[] = {"class state",           "another class's state", "shape delta",
                                  "shot without a target", "push wall on a tile",   "field"};
    auto group = [](const std::string &what)
    {
        const char *const marks[] = {" class ", " another's state", " shape delta", " no target",
                                     " on "};
        for (int32_t g = 4; g >= 0; g--)
        {
            if (what.find(marks[g]) != std::string::npos)
            {
                return g;
            }
        }
        return 5;
    };
    int32_t counts[7][4] = {};
    std::map<std::string, int32_t> reasons[6];
    for (size_t i = 0; i < cases.size(); i++)
    {
        counts[group(cases[i].what)][outcomes[i].kind]++;
        if (outcomes[i].kind == outcome_t::REFUSED)
        {
            reasons[group(cases[i].what)][outcomes[i].text]++;
        }
        counts[6][outcomes[i].kind]++;
        if (outcomes[i].kind == outcome_t::FATAL || outcomes[i].kind == outcome_t::CRASHED)
        {
            ADD_FAILURE() << Describe(cases[i]) << ": " << outcomes[i].text;
        }
    }
    for (int32_t g = 0; g < 7; g++)
    {
        const int32_t *c = counts[g];
        printf("%-22s %6d files: %5d refused, %5d played %d tics clean, %d fatal, %d crashed\n",
               g < 6 ? groups[g] : "all", c[0] + c[1] + c[2] + c[3], c[0], c[1], PLAYTICS, c[2],
               c[3]);
        for (const auto &[reason, count] : g < 5 ? reasons[g] : std::map<std::string, int32_t>())
        {
            printf("    %5d %s\n", count, reason.c_str());
        }
    }
}
} // namespace
