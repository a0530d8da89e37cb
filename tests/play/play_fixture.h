#pragma once
// A small room for the player tests, drawn as text rows and built by the real level set-up.
#include <cstdint>
#include <string>
#include <vector>

#include "kv_testsupport.h"

struct actor_t;

struct PlayTest : ::testing::Test
{
    void SetUp() override;
    void TearDown() override;
    // '#' wall, '.' floor of area 1, ',' floor of area 2, 'D' a closed door, '_' nothing (no
    // area), 'P' the player start the set-up asks for. Row r, column c is tile (1 + c, 2 + r).
    // The set-up places no player: each test places its own.
    // legend adds lines of its own to the room's.
    void Room(const std::vector<std::string> &rows, const std::string &legend = "");
    // The console player's actor on a tile, facing by the spawn direction 0..3.
    actor_t *Spawn(int32_t tilex, int32_t tiley, int32_t direction = 1, int32_t player = 0);
};

void SetTestTic(int32_t tic);

// What the player's pick-ups, uses and contacts played and said since RecordNotices; PlayTest
// puts the real notices back when a test ends.
struct noticelog_t
{
    std::vector<int32_t> sounds;
    std::vector<std::string> messages;
    int32_t noways = 0;
};
extern noticelog_t noticelog;
void RecordNotices();

// The battle events and kills reported since RecordBattleReports; events answer `eventresult`.
struct battlereport_t
{
    int32_t kind; // the event, or the kind of kill
    int32_t player, victim;
};
struct battlelog_t
{
    std::vector<battlereport_t> events;
    std::vector<battlereport_t> kills;
    int32_t eventresult = 0;
};
extern battlelog_t battlelog;
void RecordBattleReports();
