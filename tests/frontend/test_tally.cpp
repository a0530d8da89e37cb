// The level tally: its bonus lines on statistics of a level's end, the screens that follow,
// and waits that end without sound; the battle statistics' rows.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "core/kv_clock.h"
#include "core/kv_draw.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_screen.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_tally.h"
#include "kv_fakeclock.h"
#include "kv_fakesound.h"
#include "kv_testlevel.h"
#include "menu_fixture.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "view/kv_bosslevel.h"
#include "view/kv_hudstat.h"
#include "world/kv_light.h"
#include "world/kv_mapfile.h"
#include "world/kv_setup.h"

namespace
{
// Statistics by slot, as pairs of a total and its count.
struct pair_t
{
    int32_t total, count;
};
constexpr pair_t STATICS = {1, 4}, ENEMIES = {2, 5}, POWERUPS = {6, 9}, HEALTH = {7, 10},
                 MISSILES = {8, 11}, OBJECTS = {13, 15}, ITEMS = {12, 14};

tallyfacts_t Facts(std::initializer_list<std::pair<pair_t, std::pair<int32_t, int32_t>>> stats)
{
    tallyfacts_t facts = {};
    facts.health = 100;
    facts.maxhealth = 100;
    for (const auto &[slot, value] : stats)
    {
        facts.levelstats[slot.total] = value.first;
        facts.levelstats[slot.count] = value.second;
    }
    return facts;
}

tallyfacts_t AllBonuses()
{
    tallyfacts_t facts = Facts({{STATICS, {4, 4}},
                                {ENEMIES, {9, 9}},
                                {POWERUPS, {2, 2}},
                                {HEALTH, {3, 3}},
                                {MISSILES, {1, 1}},
                                {OBJECTS, {5, 5}},
                                {ITEMS, {6, 6}}});
    facts.health = 10;
    facts.curiosity = true;
    facts.groundzerohit = 1;
    facts.pistolsunfired = 1;
    return facts;
}

std::vector<std::string> Texts(const tallyfacts_t &facts, int32_t *points, int32_t *bonuslines)
{
    tallyline_t lines[MAXTALLYLINES];
    const int32_t n = PlanTallyLines(&facts, lines, bonuslines);
    std::vector<std::string> texts;
    *points = 0;
    for (int32_t i = 0; i < n; i++)
    {
        texts.push_back(std::string(lines[i].text) + "|" + lines[i].second);
        *points += lines[i].points;
    }
    return texts;
}

TEST(TallyBonuses, EachPairAtAHundredPercentGivesItsLine)
{
    struct bonuscase_t
    {
        const char *name;
        tallyfacts_t facts;
        std::vector<std::string> lines;
        int32_t points;
    };
    tallyfacts_t hurt = Facts({});
    hurt.health = 10;
    tallyfacts_t scratched = Facts({});
    scratched.health = 11;
    tallyfacts_t curious = Facts({});
    curious.curiosity = true;
    tallyfacts_t blast = Facts({});
    blast.groundzerohit = 1;
    tallyfacts_t unfired = Facts({});
    unfired.pistolsunfired = 1;
    const bonuscase_t cases[] = {
        {"nothing", Facts({}), {"NO BONUS!|"}, 0},
        {"a level without enemies", Facts({{ENEMIES, {0, 0}}}), {"NO BONUS!|"}, 0},
        {"one enemy left", Facts({{ENEMIES, {200, 199}}}), {"NO BONUS!|"}, 0},
        {"every enemy", Facts({{ENEMIES, {3, 3}}}), {"ADRENALINE BONUS|10000 POINTS"}, 10000},
        {"low health", hurt, {"SKIN OF YOUR TEETH|100% HEALTH"}, 0},
        {"health 11", scratched, {"NO BONUS!|"}, 0},
        {"statics", Facts({{STATICS, {4, 4}}}), {"BULL IN CHINA SHOP|10000 POINTS"}, 10000},
        {"power-ups", Facts({{POWERUPS, {1, 1}}}), {"SUPERCHARGE BONUS|10000 POINTS"}, 10000},
        {"health items", Facts({{HEALTH, {2, 2}}}), {"BLEEDER BONUS|10000 POINTS"}, 10000},
        {"curiosity", curious, {"CURIOSITY BONUS|10000 POINTS"}, 10000},
        {"ground zero", blast, {"GROUND ZERO BONUS|10000 POINTS"}, 10000},
        {"missiles", Facts({{MISSILES, {2, 2}}}), {"REPUBLICAN BONUS 1| 5000 POINTS"}, 5000},
        {"objects", Facts({{OBJECTS, {7, 7}}}), {"REPUBLICAN BONUS 2| 5000 POINTS"}, 5000},
        {"pistols unfired", unfired, {"DEMOCRATIC BONUS 1| 5000 POINTS"}, 5000},
        {"items", Facts({{ITEMS, {1, 1}}}), {"DEMOCRATIC BONUS 2| 5000 POINTS"}, 5000},
        {"two at once, in the table's order",
         Facts({{ITEMS, {1, 1}}, {STATICS, {2, 2}}}),
         {"BULL IN CHINA SHOP|10000 POINTS", "DEMOCRATIC BONUS 2| 5000 POINTS"},
         15000},
        {"every one",
         AllBonuses(),
         {"SKIN OF YOUR TEETH|100% HEALTH", "BULL IN CHINA SHOP|10000 POINTS",
          "SUPERCHARGE BONUS|10000 POINTS", "BLEEDER BONUS|10000 POINTS",
          "ADRENALINE BONUS|10000 POINTS", "CURIOSITY BONUS|10000 POINTS",
          "GROUND ZERO BONUS|10000 POINTS", "REPUBLICAN BONUS 1| 5000 POINTS",
          "REPUBLICAN BONUS 2| 5000 POINTS", "DEMOCRATIC BONUS 1| 5000 POINTS",
          "DEMOCRATIC BONUS 2| 5000 POINTS"},
         80000},
    };
    for (const bonuscase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t points = 0;
        int32_t bonuslines = 0;
        EXPECT_EQ(Texts(c.facts, &points, &bonuslines), c.lines);
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(bonuslines,
                  c.lines[0] == "NO BONUS!|" ? 0 : static_cast<int32_t>(c.lines.size()));
    }
}

TEST(TallyBonuses, TheEndOfTheGameCountsLivesAndTheBonusItemsInstead)
{
    struct endcase_t
    {
        int32_t lives;
        int32_t bonusitems;
        std::vector<std::string> lines;
        int32_t points;
    };
    const endcase_t cases[] = {
        {0, 0, {"NO BONUS!|"}, 0},
        {0, 2, {"NO BONUS!|"}, 0},
        {0, 3, {"QVN BONUS|100000 POINTS"}, 100000},
        {2, 0, {"EXTRA LIVES BONUS|", "|2 EXTRA LIVES =", "|2 X 10000 = 20000 POINTS"}, 20000},
        {1,
         3,
         {"QVN BONUS|100000 POINTS", "EXTRA LIVES BONUS|",
          "|1 EXTRA LIVES =", "|1 X 10000 = 10000 POINTS"},
         110000},
    };
    for (const endcase_t &c : cases)
    {
        SCOPED_TRACE(c.lives);
        // The level's own bonuses are not looked at.
        tallyfacts_t facts = AllBonuses();
        facts.gamecompleted = true;
        facts.curiosity = false;
        facts.lives = c.lives;
        facts.bonusitems = c.bonusitems;
        int32_t points = 0;
        int32_t bonuslines = 0;
        EXPECT_EQ(Texts(facts, &points, &bonuslines), c.lines);
        EXPECT_EQ(points, c.points);
    }
}

TEST(TallyBonuses, PercentagesAreWholeAndZeroWithoutATotal)
{
    const int32_t cases[][3] = {
        {0, 0, 0}, {5, 0, 0}, {3, 4, 75}, {1, 3, 33}, {5, 5, 100}, {INT32_MAX, INT32_MAX, 100},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(TallyPercent(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
    }
}

// A level with switches, pillars and secret walls in the globals the condition reads.
struct CuriosityTest : ::testing::Test
{
    void SetUp() override
    {
        gamestate = {};
        nextswitch = switches;
        actorlisthead = nullptr;
    }
    void TearDown() override
    {
        gamestate = {};
        nextswitch = switches;
        actorlisthead = nullptr;
    }
    void AddSwitchRecord(uint8_t flags)
    {
        *nextswitch = {1, static_cast<uint8_t>(SWF_SWITCH | flags), 1, 1};
        nextswitch++;
    }
    void LinkActors(std::vector<actor_t> &actors)
    {
        for (size_t i = 0; i < actors.size(); i++)
        {
            actors[i].next = i + 1 < actors.size() ? &actors[i + 1] : nullptr;
        }
        actorlisthead = actors.empty() ? nullptr : &actors[0];
    }
};

TEST_F(CuriosityTest, EverySwitchPillarAndSecretWallMustBeFound)
{
    struct curiositycase_t
    {
        const char *name;
        std::vector<uint8_t> switchflags;
        std::vector<uint32_t> pillarflags;
        int32_t secretwalls, found;
        bool met;
    };
    const curiositycase_t cases[] = {
        {"an empty level", {}, {}, 0, 0, true},
        {"no secret walls, all thrown and moved", {SWF_USED}, {FL_MOVINGPILLAR}, 0, 0, true},
        {"a switch not thrown", {SWF_USED, SWF_ON}, {}, 0, 0, false},
        {"a pillar never moved", {}, {FL_MOVINGPILLAR, 0}, 0, 0, false},
        {"a secret wall missed", {SWF_USED}, {}, 2, 1, false},
        {"every secret wall", {SWF_USED}, {}, 2, 2, true},
    };
    for (const curiositycase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        for (uint8_t flags : c.switchflags)
        {
            AddSwitchRecord(flags);
        }
        std::vector<actor_t> actors(c.pillarflags.size() + 1);
        actors[0].obclass = lowguard; // other classes do not count
        for (size_t i = 0; i < c.pillarflags.size(); i++)
        {
            actors[i + 1].obclass = pillar;
            actors[i + 1].flags = c.pillarflags[i];
        }
        LinkActors(actors);
        gamestate.levelstats[0] = c.secretwalls;
        gamestate.levelstats[3] = c.found;
        EXPECT_EQ(CuriosityConditionsMet(), c.met);
        actorlisthead = nullptr;
    }
}

// The whole tally on the sample archive with the fake clock and sounds: a room whose exit
// leads on (or ends the game), a local player with a record.
struct RunTallyTest : MenuTest
{
    void SetUp() override
    {
        MenuTest::SetUp();
        gamestate = {};
        gamestate.episode = 1;
        gamestate.level = 1;
        memset(playerstates, 0, sizeof(playerstates));
        localplayerstate = &playerstates[0];
        playerstates[0].health = 100;
        playerstates[0].lives = 2;
        playerstates[0].character = 2;
        hero = {};
        hero.obclass = player;
        localplayer = &hero;
        nextswitch = switches;
        actorlisthead = nullptr;
        UseRoom("0xE203");
    }
    void TearDown() override
    {
        localplayer = nullptr;
        nextswitch = switches;
        gamestate = {};
        for (uint16_t *&plane : levelplanes)
        {
            if (plane != nullptr)
            {
                Z_Free(plane);
            }
            plane = nullptr;
        }
        MenuTest::TearDown();
    }
    void UseRoom(const char *exitinfo)
    {
        LoadTestPlanes(
            CompileTestMap(MapText(std::string("X  wall 108 sprite 107 info ") + exitinfo + "\n",
                                   "#####\n#P.X#\n#####\n")));
    }
    actor_t hero;
};

// A reader who presses a key only once this much fake time has passed, and what had been
// played by then.
uint32_t latepressat = 0;
size_t playsatlatepress = 0;

void PressLate()
{
    if (latepressat != 0 && fakeclock.now >= latepressat)
    {
        lastkeycode = sc_Space;
        playsatlatepress = fakesound.plays.size();
        latepressat = 0;
    }
}

TEST_F(RunTallyTest, SoundsThatNeverEndStillLeaveTheTallyToThePlayersPress)
{
    // The fake's voices play until told to stop: only the caps end the sounds' waits, and all
    // of them are over before the reader's key, which ends the last wait.
    gamestate.levelstats[2] = 4;
    gamestate.levelstats[5] = 4;
    gamestate.levelstats[12] = 2;
    gamestate.levelstats[14] = 2;
    gamestate.score = 1234;
    *nextswitch++ = {1, SWF_SWITCH, 1, 1}; // never thrown: no curiosity, no extra screen
    const uint32_t start = fakeclock.now;
    void (*typist)() = fakeclock.onsleep;
    fakeclock.onsleep = PressLate;
    latepressat = start + 60 * 1000;
    playsatlatepress = 0;
    RunLevelTally(RUN_LEVEL_COMPLETED);
    fakeclock.onsleep = typist;
    EXPECT_EQ(latepressat, 0u) << "the tally waited for the key";
    EXPECT_LT(fakeclock.now - start, 61u * 1000);
    EXPECT_EQ(gamestate.score, 1234 + 10000 + 5000);
    const std::vector<int32_t> sounds = Sounds();
    const std::vector<int32_t> expected = {SND_LEVELDONE, SND_MESSAGE, SND_MESSAGE,
                                           SND_FIRSTPLAYERVOICE + 2};
    EXPECT_EQ(sounds, expected);
    EXPECT_EQ(playsatlatepress, expected.size());
}

TEST_F(RunTallyTest, WithoutSoundNothingWaitsForOne)
{
    SD_Close();
    gamestate.levelstats[2] = 4;
    gamestate.levelstats[5] = 4;
    // Only the press waits are left: three of them at most (a line, the extra screen, the end),
    // each ended by the next key.
    Type({{SDLK_RETURN, 0}, {SDLK_RETURN, 0}, {SDLK_RETURN, 0}, {SDLK_RETURN, 0}});
    const uint32_t start = fakeclock.now;
    RunLevelTally(RUN_LEVEL_COMPLETED);
    EXPECT_FALSE(typisthung);
    EXPECT_LT(fakeclock.now - start, 10u * 1000) << "shorter than one sound's cap";
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(gamestate.score, 20000) << "every enemy, and the curiosity of an empty level";
}

// Nobody is at the keys of a DEMOEXIT run, and nobody is waited for.
TEST_F(RunTallyTest, ADemoExitRunGoesOnWithoutAPress)
{
    SD_Close();
    gamestate.levelstats[2] = 4;
    gamestate.levelstats[5] = 4;
    demoexitoption = 1;
    Type({});
    const uint32_t start = fakeclock.now;
    RunLevelTally(RUN_LEVEL_COMPLETED);
    demoexitoption = 0;
    EXPECT_FALSE(typisthung);
    EXPECT_LT(fakeclock.now - start, 1000u);
    EXPECT_EQ(gamestate.score, 20000) << "the same tally, unread";
}

TEST_F(RunTallyTest, TheScreensAfterTheBonusesAndWhatTheTallyChanges)
{
    struct aftercase_t
    {
        const char *name;
        bool all;         // every bonus
        bool toast;       // every enemy and the curiosity conditions, not every bonus
        const char *exit; // the exit's info word
        int32_t score;
        int32_t lastsound;
    };
    const aftercase_t cases[] = {
        {"every bonus", true, false, "0xE203", 80000 + 1000000, SND_THUNDER},
        {"a level made toast", false, true, "0xE203", 20000, SND_TALLYDONE},
        {"the last level: no extra screen", false, true, "0xE2FF", 20000, SND_FIRSTPLAYERVOICE + 2},
    };
    for (const aftercase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        UseRoom(c.exit);
        gamestate = {};
        gamestate.episode = 1;
        memset(gamestate.levelstats, 0, sizeof(gamestate.levelstats));
        playerstates[0].health = c.all ? 5 : 100;
        playerstates[0].lives = 2;
        hero.flags = FL_ELASTO | FL_ELASTOAIR | FL_GODMODE | FL_SHOOTABLE;
        gamestate.levelstats[2] = gamestate.levelstats[5] = 3;
        if (c.all)
        {
            for (int32_t slot : {1, 6, 7, 8, 12, 13})
            {
                gamestate.levelstats[slot] = 2;
            }
            for (int32_t slot : {4, 9, 10, 11, 14, 15})
            {
                gamestate.levelstats[slot] = 2;
            }
            gamestate.groundzerohit = 1;
            gamestate.pistolsunfired = 1;
        }
        // With the game completed the two lives give 20000 and the level's bonuses nothing.
        canquickload = 1;
        fakesound.plays.clear();
        // A key for each wait for the reader, and one that a sound's wait may take.
        Type({{SDLK_RETURN, 0}, {SDLK_RETURN, 0}, {SDLK_RETURN, 0}, {SDLK_RETURN, 0}});
        RunLevelTally(c.all ? RUN_LEVEL_COMPLETED : RUN_SECRET_EXIT);
        EXPECT_FALSE(typisthung);
        EXPECT_EQ(gamestate.score, c.score);
        ASSERT_FALSE(Sounds().empty());
        EXPECT_EQ(Sounds().back(), c.lastsound);
        EXPECT_EQ(playerstates[0].health, c.all ? MaxHitPoints(&playerstates[0]) : 100);
        EXPECT_EQ(hero.flags, FL_SHOOTABLE) << "the timed modes end, with elasto's air";
        EXPECT_EQ(canquickload, 0);
    }
}

// The chase is the level where the serpent flees while watched, which the sample episode has
// not got: its fight whose exit lies past the boss is an area like any other. The last level has
// no number.
TEST(TallyHeader, TheAreaLineFollowsTheEpisodesBossLevels)
{
    struct areacase_t
    {
        int32_t runstate;
        int32_t level;
        const char *label;
        bool number;
    };
    const areacase_t cases[] = {
        {RUN_LEVEL_COMPLETED, 0, "AREA", true},
        {RUN_LEVEL_COMPLETED, bosslevels[0].level, "AREA", true},
        {RUN_LEVEL_COMPLETED, 8, "AREA", true},
        {RUN_BOSS_DEFEATED, 8, "BOSS AREA", true},
        {RUN_SECRET_LEVEL_DONE, 3, "SECRET AREA", true},
        {RUN_BOSS_DEFEATED, LASTBOSSLEVEL, "BOSS AREA", false},
        {RUN_LEVEL_COMPLETED, LASTBOSSLEVEL, "AREA", false},
        {RUN_LEVEL_COMPLETED, 30, "AREA", true},
        {RUN_LEVEL_COMPLETED, 32, "CHASE AREA", true},
        {RUN_BOSS_DEFEATED, 32, "BOSS AREA", true},
        {RUN_LEVEL_COMPLETED, 33, "AREA", true},
    };
    for (const areacase_t &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.runstate << " on level " << c.level);
        EXPECT_STREQ(TallyAreaLabel(c.runstate, c.level), c.label);
        EXPECT_EQ(TallyShowsAreaNumber(c.level), c.number);
    }
}

// Each map of the sample episode names itself by the episode and area its tally shows, as its
// first line: "episode 2, area 1", and for the last level, whose tally gives no number, "the
// last area".
TEST(TallyHeader, TheSampleMapsNameTheEpisodeAndAreaTheirTallyShows)
{
    const std::string dir = std::string(KORV_SOURCE_DIR) + "/data/maps/episode";
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
    {
        if (entry.path().extension() == ".map")
        {
            files.push_back(entry.path().string());
        }
    }
    ASSERT_GE(files.size(), 8u);
    for (const std::string &file : files)
    {
        std::ifstream in(file);
        std::string first;
        std::string line;
        std::getline(in, first);
        int32_t slot = -1;
        while (std::getline(in, line))
        {
            if (line.rfind("slot", 0) == 0)
            {
                slot = std::atoi(line.c_str() + 4);
            }
        }
        ASSERT_GE(slot, 0) << file;
        SetEpisodeFromLevel(slot);
        std::string words = "episode " + std::to_string(gamestate.episode) + ", ";
        words += TallyShowsAreaNumber(slot)
                     ? "area " + std::to_string(GetLevelInEpisode(gamestate.episode, slot))
                     : std::string("the last area");
        EXPECT_NE(first.find(words + "."), std::string::npos)
            << file << " begins \"" << first << "\", not \"" << words << "\"";
    }
}

// Four players in two teams (0 and 2 against 1 and 3) or each on its own.
struct StatsTest : ::testing::Test
{
    void SetUp() override
    {
        memset(killmatrix, 0, sizeof(killmatrix));
        memset(playerstates, 0, sizeof(playerstates));
        battleplayers = 4;
        gamestate.teamplay = 0;
    }
    void TearDown() override
    {
        memset(killmatrix, 0, sizeof(killmatrix));
        battleplayers = 0;
        numteams = 0;
        gamestate = {};
    }
    void Teams(bool teamplay)
    {
        gamestate.teamplay = teamplay ? 1 : 0;
        numteams = teamplay ? 2 : 4;
        for (int16_t p = 0; p < 4; p++)
        {
            playerteam[p] = teamplay ? p % 2 : p;
            teamfirstplayer[p] = p;
        }
    }
    std::vector<std::string> Column(int32_t page, int32_t viewer)
    {
        statsrow_t rows[MAXPLAYERS];
        const int32_t n = BattleStatsRows(page, viewer, rows);
        std::vector<std::string> shown;
        for (int32_t i = 0; i < n; i++)
        {
            shown.push_back(std::string(rows[i].place) + " " + std::to_string(rows[i].who) + " " +
                            std::to_string(rows[i].first) + " " + std::to_string(rows[i].second));
        }
        return shown;
    }
};

TEST_F(StatsTest, KillsAndDeathsPagesRankPlayersAndTieEqualTotals)
{
    Teams(false);
    killmatrix[0][1] = 2;
    killmatrix[0][0] = 1; // a suicide is no kill of another team
    killmatrix[1][0] = 3;
    killmatrix[2][1] = 3;
    killmatrix[3][3] = 4;
    // Place, player, total, the viewer's column ("-1" is the viewer's own row).
    EXPECT_EQ(Column(2, 1),
              (std::vector<std::string>{"1 1 3 -1", "Tie 2 3 0", "3 0 2 3", "4 3 0 0"}));
    // Deaths: player 1 died 5 times (3 of them after killing the viewer 3 times), 0 four
    // times (one his own), 3 four times by himself.
    EXPECT_EQ(Column(3, 0),
              (std::vector<std::string>{"1 1 5 3", "2 0 4 1", "Tie 3 4 0", "4 2 0 0"}));
}

TEST_F(StatsTest, TheScoresPageListsTeamsByRankWithOwnAndOtherKills)
{
    Teams(true);
    killmatrix[0][1] = 2; // team 0 on team 1
    killmatrix[2][3] = 1;
    killmatrix[0][2] = 1; // team 0 on itself
    killmatrix[3][0] = 4;
    teamranking[0] = 1;
    teamranking[1] = 0;
    teampoints[0] = 7;
    teampoints[1] = 7;
    // Place, team, kills of the other team, kills in its own team.
    EXPECT_EQ(Column(1, 0), (std::vector<std::string>{"1 1 4 0", "Tie 0 3 1"}));
    teampoints[1] = 9;
    EXPECT_EQ(Column(1, 0)[1], "2 0 3 1");
    numteams = 0;
    EXPECT_TRUE(Column(1, 0).empty()) << "no teams, no rows";
}

// A seat the host started without (its first command of the battle was its quit) is ranked on
// no page, alone or in a team; one who played and left keeps his row.
TEST_F(StatsTest, ASeatThatNeverJoinedIsNotRanked)
{
    for (bool teamplay : {false, true})
    {
        SCOPED_TRACE(teamplay ? "teams" : "each on his own");
        Teams(teamplay);
        memset(seatplayed, SEAT_PLAYED, sizeof(seatplayed));
        seatplayed[3] = SEAT_NEVER_JOINED;
        killmatrix[0][1] = 2;
        for (int32_t t = 0; t < 4; t++)
        {
            teamranking[t] = static_cast<int16_t>(t);
            teampoints[t] = 0;
        }
        teampoints[0] = 2;
        for (int32_t page = 1; page <= 3; page++)
        {
            SCOPED_TRACE(page);
            for (const std::string &row : Column(page, 0))
            {
                // Place, then whose row: without teams, team 3 is player 3.
                const std::string who = row.substr(row.find(' ') + 1, 2);
                EXPECT_TRUE(teamplay || who != "3 ") << "the seat that never joined: " << row;
            }
        }
        const std::vector<std::string> scores = Column(1, 0);
        if (teamplay)
        {
            // Team 1 still holds player 1, who played.
            EXPECT_EQ(scores.size(), 2u);
        }
        else
        {
            EXPECT_EQ(scores, (std::vector<std::string>{"1 0 2 0", "2 1 0 0", "Tie 2 0 0"}));
        }
        seatplayed[1] = SEAT_NEVER_JOINED;
        if (teamplay)
        {
            EXPECT_EQ(Column(1, 0), (std::vector<std::string>{"1 0 2 0"}))
                << "team 1 holds seats 1 and 3, and neither played";
        }
        memset(seatplayed, SEAT_NOT_YET, sizeof(seatplayed));
        memset(killmatrix, 0, sizeof(killmatrix));
    }
}

struct ShowStatsTest : MenuTest
{
    void SetUp() override
    {
        MenuTest::SetUp();
        memset(killmatrix, 0, sizeof(killmatrix));
        memset(playerstates, 0, sizeof(playerstates));
        battleplayers = 2;
        numteams = 2;
        for (int16_t p = 0; p < 2; p++)
        {
            playerteam[p] = p;
            teamfirstplayer[p] = p;
            teamranking[p] = p;
            UL_CopyString(playerstates[p].codename, p == 0 ? "Ash" : "Birch");
        }
        killmatrix[0][1] = 3;
        gamestate.leveltime = 35 * 75;
    }
    void TearDown() override
    {
        battleplayers = 0;
        numteams = 0;
        gamestate = {};
        MenuTest::TearDown();
    }
    std::vector<uint8_t> ShowStatsOverBackdrop();
};

// The columns of a heading strip that hold its light lettering.
std::vector<bool> LetteredColumns(const char *name)
{
    const planarpic_t *strip = CachePlanarPic(name, PU_CACHE);
    const uint8_t *pixels = PlanarPicPixels(strip);
    const uint8_t *palette =
        static_cast<const uint8_t *>(W_CacheLumpByName("pal", PU_CACHE, nullptr, 1));
    const int32_t w = strip->width, h = strip->height;
    std::vector<bool> lettered(4 * w, false);
    for (int32_t x = 0; x < 4 * w; x++)
    {
        for (int32_t y = 0; y < h; y++)
        {
            const uint8_t *rgb = palette + 3 * pixels[((x & 3) * h + y) * w + x / 4];
            lettered[x] = lettered[x] || (rgb[0] > 180 && rgb[1] > 160 && rgb[2] > 100);
        }
    }
    return lettered;
}

TEST_F(ShowStatsTest, TheDeathsPageHeadingsStandApart)
{
    // Runs of lettered columns; a gap of five blank columns or more parts two headings.
    const std::vector<bool> lettered = LetteredColumns("t_perkil");
    std::vector<std::pair<int32_t, int32_t>> words;
    int32_t blank = 99;
    for (int32_t x = 0; x < static_cast<int32_t>(lettered.size()); x++)
    {
        if (!lettered[x])
        {
            blank++;
            continue;
        }
        if (blank >= 5)
        {
            words.push_back({x, x});
        }
        words.back().second = x;
        blank = 0;
    }
    ASSERT_EQ(words.size(), 2u) << "DEATHS and the other heading, each whole";
    // Each ends over its numbers' column: 169 and 231 on the page, the strip at 136.
    EXPECT_NEAR(words[0].second + 136, 169, 6);
    EXPECT_NEAR(words[1].second + 136, 231, 6);
}

std::vector<uint8_t> firstshown;
// The layout on the page when it is first shown (a larger screen shows it scaled).
void KeepFirstShown(const uint8_t *, const uint8_t *)
{
    if (firstshown.empty())
    {
        firstshown.assign(drawpagestart, drawpagestart + pagebytes);
    }
}

// Shows the statistics over the backdrop until Esc; returns the backdrop alone, and leaves the
// first page shown in `firstshown`.
std::vector<uint8_t> ShowStatsTest::ShowStatsOverBackdrop()
{
    DrawScreenLump(W_GetNumForName("vxllogo"));
    std::vector<uint8_t> backdrop(drawpagestart, drawpagestart + pagebytes);
    firstshown.clear();
    VL_SetPresentHook(KeepFirstShown);
    Type({{SDLK_ESCAPE, 150}});
    ShowBattleStats(0);
    VL_SetPresentHook(nullptr);
    return backdrop;
}

TEST_F(ShowStatsTest, NothingOfThePagesLandsOutsideTheirLayout)
{
    // The backdrop alone, then the first page as it is shown.
    const std::vector<uint8_t> backdrop = ShowStatsOverBackdrop();
    ASSERT_EQ(static_cast<int32_t>(firstshown.size()), pagebytes);
    int32_t outside = 0, x0 = SCREENWIDTH, y0 = SCREENHEIGHT, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < SCREENHEIGHT; y++)
    {
        for (int32_t x = 0; x < SCREENWIDTH; x++)
        {
            // Below the layout only what hangs under the info line's letters at row 192.
            if ((x >= 320 || y >= 208) &&
                firstshown[y * rowbytes + x] != backdrop[y * rowbytes + x])
            {
                outside++;
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    }
    EXPECT_EQ(outside, 0) << "from " << x0 << ", " << y0 << " to " << x1 << ", " << y1;
}

// The clock is the status bar's digits: its separators are the status bar's too, between the
// hours, the minutes and the seconds.
TEST_F(ShowStatsTest, TheBattleClockShowsItsSeparators)
{
    const planarpic_t *bar = CachePlanarPic("stat_bar", PU_CACHE);
    auto barpixel = [&](int32_t x, int32_t y)
    { return PlanarPicPixels(bar)[((x & 3) * bar->height + y) * bar->width + x / 4]; };
    ShowStatsOverBackdrop();
    ASSERT_EQ(static_cast<int32_t>(firstshown.size()), pagebytes);
    // On the status bar the clock stands at 88; on the pages at (130, 8).
    for (int32_t x : {109, 110, 130, 131})
    {
        for (int32_t y : {4, 5, 9, 10})
        {
            EXPECT_EQ(firstshown[(8 + y) * rowbytes + 130 + x - 88], barpixel(x, y))
                << x << ", " << y;
        }
    }
}

TEST_F(ShowStatsTest, APlaceEndsBeforeTheNameBesideIt)
{
    // Tied teams: whatever the row draws between the place and the name is the place running
    // on.
    for (int16_t p = 0; p < 2; p++)
    {
        playerstates[p].codename[0] = 0;
        teampoints[p] = 5;
    }
    killmatrix[0][1] = 0;
    const std::vector<uint8_t> backdrop = ShowStatsOverBackdrop();
    ASSERT_EQ(static_cast<int32_t>(firstshown.size()), pagebytes);
    const int32_t step = US_CacheIntensityFont("sifont", PU_CACHE)->height;
    // "1" on the first row, "Tie" on the second.
    for (int32_t row = 0; row < 2; row++)
    {
        SCOPED_TRACE(row);
        int32_t place = 0, beyond = 0;
        for (int32_t y = 43 + step * row; y < 43 + step * (row + 1); y++)
        {
            for (int32_t x = 0; x < 30; x++)
            {
                if (firstshown[y * rowbytes + x] != backdrop[y * rowbytes + x])
                {
                    (x < 28 ? place : beyond)++;
                }
            }
        }
        EXPECT_GT(place, 0) << "the place is drawn";
        EXPECT_EQ(beyond, 0) << "drawn at 28 or after, where the name begins at 30";
    }
}

// A player who never chose a code name (a fresh settings file) has a row that reads as his
// seat's: the same as one named so.
TEST_F(ShowStatsTest, APlayerWithoutACodeNameHasHisSeatsRow)
{
    playerstates[0].codename[0] = 0;
    playerstates[1].codename[0] = 0;
    ShowStatsOverBackdrop();
    const std::vector<uint8_t> nameless = firstshown;
    UL_CopyString(playerstates[0].codename, sizeof(playerstates[0].codename), "Player 1");
    UL_CopyString(playerstates[1].codename, sizeof(playerstates[1].codename), "Player 2");
    ShowStatsOverBackdrop();
    ASSERT_EQ(static_cast<int32_t>(nameless.size()), pagebytes);
    EXPECT_TRUE(nameless == firstshown);
}

TEST_F(ShowStatsTest, ArrowsTurnThePagesAndEscLeaves)
{
    Type({{SDLK_RIGHT, 0}, {SDLK_RIGHT, 0}, {SDLK_RIGHT, 150}, {SDLK_LEFT, 0}, {SDLK_ESCAPE, 150}});
    ShowBattleStats(0);
    EXPECT_FALSE(typisthung);
    EXPECT_EQ(Sounds(),
              (std::vector<int32_t>{SND_MENUMOVE, SND_MENUMOVE, SND_MENUMOVE, SND_MENUBACK}))
        << "no page after the third";
}
// A reader is never hurried off the pages; a DEMOEXIT run, with nobody at the keys, shows the
// first page and goes on.
TEST_F(ShowStatsTest, ThePagesWaitForEscUnlessNobodyIsAtTheKeys)
{
    for (uint8_t demoexit : {1, 0})
    {
        SCOPED_TRACE(static_cast<int>(demoexit));
        demoexitoption = demoexit;
        fakesound.plays.clear();
        Type({});
        const uint32_t start = fakeclock.now;
        const uint64_t before = ScreenHash();
        ShowBattleStats(0);
        EXPECT_EQ(typisthung, demoexit == 0) << "only the typist's last-resort Esc ends the wait";
        if (demoexit)
        {
            EXPECT_NE(ScreenHash(), before) << "the first page is shown";
            EXPECT_LT(fakeclock.now - start, 1000u);
        }
        else
        {
            EXPECT_GT(fakeclock.now - start, 2u * 60 * 1000) << "far past any time-out";
        }
    }
    demoexitoption = 0;
}
} // namespace
