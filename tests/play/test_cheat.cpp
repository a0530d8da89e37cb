// Cheat codes: which entries a state lets through, matching the end of the typed-letter ring
// once, and what each action does to the local player and the game.
#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "actors/kv_actor.h"
#include "actors/kv_damage.h"
#include "core/kv_config.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_zone.h"
#include "play/kv_chat.h"
#include "play/kv_cheat.h"
#include "play/kv_demo.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_weapon.h"
#include "play_fixture.h"
#include "view/kv_frame.h"
#include "world/kv_mapfile.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

namespace
{
// Drives the cheat scanner from typed letters to their effects: text goes into the letter ring,
// one ScanCheatEntries call looks for a code, and the tests read the outcome from the player, the
// globals, the active items and the message lines. The table keeps a code's letters last first, so
// the word to type is read backwards from it. An entry is named by its table index, and several
// tests add one to reach its neighbour. Everything runs on global state, so the fixture resets it,
// swaps the callbacks for counters and restores them afterwards.
std::string CodeWord(int32_t entry)
{
    const cheatcode_t &code = cheatcodes[entry];
    const std::string lastfirst(code.letters, code.length);
    return std::string(lastfirst.rbegin(), lastfirst.rend());
}

// What the keyboard layer does with every typed character.
void TypeLetters(const std::string &text)
{
    for (char c : text)
    {
        letterqueue[letterqueuepos] = c;
        // The mask keeps the position between 0 and 31: a letter written at 31 is followed by one
        // at 0, over the oldest.
        letterqueuepos = (letterqueuepos + 1) & 31;
    }
}

// Tells a match from a refusal by the zero the scan leaves over the last letter of a code it
// accepts. The mask makes this work at position 0 too, where -1 & 31 gives 31. Ask only after
// typing something, since a freshly cleared ring also reads as erased.
bool LastLetterErased()
{
    return letterqueue[(letterqueuepos - 1) & 31] == 0;
}

// Queues the press and the release of Escape in advance, so that a prompt waiting for a key gets
// its answer and the test does not hang. The wrap by mask needs KEYQUEUESIZE to be a power of two.
void QueueEscape()
{
    keyqueue[keyqueuehead] = sc_Escape;
    keyqueuehead = (keyqueuehead + 1) & (KEYQUEUESIZE - 1);
    keyqueue[keyqueuehead] = sc_Escape | KEYRELEASE;
    keyqueuehead = (keyqueuehead + 1) & (KEYQUEUESIZE - 1);
}

// Globals, so that the lambdas installed in SetUp can reach them without a capture. A test sets
// levelchoice before the scan to decide what the level menu answers.
int32_t exits, levelchoice, panelvisits;

struct CheatTest : PlayTest
{
    void SetUp() override
    {
        PlayTest::SetUp();
        Room({"#######", "#P....#", "#.....#", "#######"});
        player = Spawn(3, 3);
        localplayer = player;
        ps = PlayerStateOf(player);
        smallfontdata = US_CacheFont("smallfont", PU_STATIC);
        memset(letterqueue, 0, sizeof(letterqueue));
        letterqueuepos = 0;
        // Equal head and tail make an empty queue, so no key from an earlier test can answer a
        // prompt.
        keyqueuehead = keyqueuetail = 0;
        cheatsenabled = 1;
        woundless = 0;
        missilecamcheat = 0;
        showposition = 0;
        RunState = RUN_PLAYING;
        // The copy has to be taken before the callbacks below are replaced, because TearDown puts
        // it back.
        saved = cheatcalls;
        exits = panelvisits = 0;
        // A negative choice stands for a menu left without picking a level.
        levelchoice = -1;
        cheatcalls.exitprogram = [] { exits++; };
        cheatcalls.openpanel = [] { panelvisits++; };
        cheatcalls.chooselevel = [] { return levelchoice; };
        cheatcalls.drawplayscreen = [](uint8_t) {};
    }
    void TearDown() override
    {
        cheatcalls = saved;
        cheatsenabled = woundless = missilecamcheat = showposition = 0;
        // The demo codes are among the entries tried, so a demo may be left over; it is released
        // before the base fixture goes down.
        FreeDemo();
        PlayTest::TearDown();
    }
    // Types an entry's code and lets the frame's scan find it.
    void Cheat(int32_t entry)
    {
        TypeLetters(CodeWord(entry));
        ScanCheatEntries();
    }
    // The item a code left on the player's tile, or null.
    const static_t *ItemAtFeet(int32_t kind) const
    {
        // Walks the active list and compares kind and tile, so an item of the same kind elsewhere
        // in the room does not count. With duplicates on the tile, the first in list order is
        // returned.
        for (const static_t *s = activestatichead; s != nullptr; s = s->nextactive)
        {
            if (s->itemnumber == kind && s->tilex == player->tilex && s->tiley == player->tiley)
            {
                return s;
            }
        }
        return nullptr;
    }
    std::vector<std::string> CheatLines() const
    {
        std::vector<std::string> lines;
        for (int32_t n = 0; n < messagesshown; n++)
        {
            // messageorder turns a display position into a slot number, so the lines come out in
            // the order shown and not in slot order.
            const messageslot_t &m = messageslots[messageorder[n]];
            lines.push_back(m.text);
        }
        return lines;
    }
    actor_t *player = nullptr;
    playerstate_t *ps = nullptr;
    cheatcalls_t saved;
};
} // namespace

// Each row sets the four state flags, types one code and reads the match from the erased letter.
// With cheats disabled the toggle and slacker entries still pass, but recording also shuts out
// slacker. With cheats enabled, recording lets the record and save codes through and refuses the
// play, toggle and woundless ones.
TEST_F(CheatTest, WhichEntriesTheStateLetThrough)
{
    const struct
    {
        const char *state;
        uint8_t enabled, recording, playback, network;
        int32_t entry;
        bool matches;
    } cases[] = {
        {"disabled", 0, 0, 0, 0, CHEAT_TOGGLE, true},
        {"disabled", 0, 0, 0, 0, CHEAT_TOGGLE + 1, true},
        {"disabled", 0, 0, 0, 0, CHEAT_SLACKER + 1, true},
        {"disabled", 0, 0, 0, 0, CHEAT_WOUNDLESS, false},
        {"disabled", 0, 0, 0, 0, CHEAT_REVEALMAP + 1, false},
        {"disabled, recording", 0, 1, 0, 0, CHEAT_TOGGLE, true},
        {"disabled, recording", 0, 1, 0, 0, CHEAT_SLACKER, false},
        {"enabled", 1, 0, 0, 0, CHEAT_WOUNDLESS + 1, true},
        {"enabled", 1, 0, 0, 0, CHEAT_AUTORUN, true},
        {"enabled", 1, 0, 0, 0, CHEAT_REVEALMAP + 1, true},
        {"enabled, recording", 1, 1, 0, 0, CHEAT_RECORDDEMO, true},
        {"enabled, recording", 1, 1, 0, 0, CHEAT_SAVEDEMO, true},
        {"enabled, recording", 1, 1, 0, 0, CHEAT_PLAYDEMO, false},
        {"enabled, recording", 1, 1, 0, 0, CHEAT_TOGGLE, false},
        {"enabled, recording", 1, 1, 0, 0, CHEAT_WOUNDLESS, false},
        {"enabled, playback", 1, 0, 1, 0, CHEAT_WOUNDLESS, false},
        {"disabled, playback", 0, 0, 1, 0, CHEAT_SLACKER, false},
        {"network", 0, 0, 0, 1, CHEAT_TOGGLE, false},
        {"enabled, network", 1, 0, 0, 1, CHEAT_WOUNDLESS, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::string(c.state) + " " + std::to_string(c.entry));
        cheatsenabled = c.enabled;
        demorecording = c.recording;
        demoplayback = c.playback;
        networkgame = c.network;
        woundless = 0;
        QueueEscape(); // for a prompt the code opens
        Cheat(c.entry);
        EXPECT_EQ(LastLetterErased(), c.matches);
        demorecording = demoplayback = networkgame = 0;
        // A code that opened no prompt leaves its Escape unread; emptying the queue keeps it from
        // answering a later row's prompt.
        keyqueuehead = keyqueuetail = 0;
    }
}

TEST_F(CheatTest, ACodeRunsOnceForEachTimeItIsTyped)
{
    // Across the end of the ring, in lower case.
    letterqueuepos = 27;
    std::string word = CodeWord(CHEAT_WOUNDLESS);
    for (char &c : word)
    {
        // Shifts a capital to its small letter, 'W' to 'w' for example. This holds only for words
        // made of capital letters.
        c = static_cast<char>(c - 'A' + 'a');
    }
    // The x goes to slot 27 and the word starts at 28, so a fifth letter lands in slot 0 and the
    // match has to follow the ring round.
    TypeLetters("x" + word);
    ScanCheatEntries();
    EXPECT_EQ(woundless, 1);
    ScanCheatEntries();
    EXPECT_EQ(woundless, 1) << "the ring still ends with most of the code";

    TypeLetters(word);
    ScanCheatEntries();
    EXPECT_EQ(woundless, 0);
    // ElementsAre wants exactly this one line, so nothing from switching the mode on may still be
    // shown.
    EXPECT_THAT(CheatLines(), testing::ElementsAre("Woundless With Weapons \\cOFF"));

    // A code cut by another key does not count.
    TypeLetters(word.substr(0, 3) + " " + word.substr(3));
    ScanCheatEntries();
    EXPECT_EQ(woundless, 0);

    Cheat(CHEAT_TOGGLE + 1);
    EXPECT_EQ(cheatsenabled, 0);
    EXPECT_THAT(CheatLines(), testing::ElementsAre("Cheat Codes \\cDISABLED!"));
    // Cheats are now off, so the word that worked above must leave the setting alone.
    Cheat(CHEAT_WOUNDLESS);
    EXPECT_EQ(woundless, 0);
}

TEST_F(CheatTest, PowerUpCodesLeaveTheirItemAtThePlayersFeetUnlessTheModeIsOn)
{
    const struct
    {
        int32_t entry, kind;
        uint32_t mode;
    } cases[] = {
        {CHEAT_GODMODE, 71, FL_GODMODE}, {CHEAT_DOGMODE, 72, FL_DOGMODE},
        {CHEAT_MERCURY, 73, FL_MERCURY}, {CHEAT_ELASTO, 74, FL_ELASTO},
        {CHEAT_SHROOMS, 75, FL_SHROOMS}, {CHEAT_GASMASK, 76, FL_GASMASK},
        {CHEAT_BULLETPROOF, 77, FL_BPV}, {CHEAT_ASBESTOS, 78, FL_AV},
    };
    // A height other than zero, so that the check on the item's z can tell a copied height from a
    // default.
    player->z = 7;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.kind);
        // The refusal is tried before the gift, because an item once left on the tile would be
        // found by the first check. The refusal uses the first entry of the pair and the gift the
        // second, so both get exercised.
        player->flags |= c.mode;
        Cheat(c.entry);
        EXPECT_EQ(ItemAtFeet(c.kind), nullptr);

        player->flags &= ~c.mode;
        Cheat(c.entry + 1);
        const static_t *item = ItemAtFeet(c.kind);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->z, player->z);
        EXPECT_NE(item->flags & SF_ACTIVE, 0u);
        // Items of earlier rows still lie on this tile, so the newest one must have become the
        // tile's entry.
        EXPECT_EQ(staticat[player->tilex][player->tiley], item) << "where the pick-up finds it";
    }
}

TEST_F(CheatTest, NoItemIsLeftOnATileWithoutAnArea)
{
    Room({"######", "#P._.#", "######"});
    // SetUp's player belongs to the room just replaced, so both pointers must move to the new
    // actor.
    player = Spawn(4, 3);
    localplayer = player;
    Cheat(CHEAT_GODMODE);
    // The code did match; this separates an effect that found no place for its item from a code
    // the state refused.
    EXPECT_TRUE(LastLetterErased());
    EXPECT_EQ(ItemAtFeet(71), nullptr);
}

TEST_F(CheatTest, HealthKeysAndScoreCodes)
{
    const int32_t most = MaxHitPoints(ps);
    const struct
    {
        int32_t entry;
        int32_t health, keys, score, item;
        const char *line;
    } cases[] = {
        {CHEAT_SLACKER, 50, 7, 0, -1, "Slacker pack!"},
        {CHEAT_ITEMS, most < 109 ? most : 109, 15, 100000, 77, "Items Aplenty!"},
        {CHEAT_OUTFIT, most < 109 ? most : 109, 15, 0, 32, "Outfit Player!"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.line);
        ps->health = 10;
        ps->keys = 0;
        // The rows share one player, so without this reset the 100000 points of the items row
        // would show up in the outfit row.
        gamestate.score = 0;
        player->flags |= FL_PROTECTIONS;
        Cheat(c.entry);
        EXPECT_EQ(ps->health, c.health);
        EXPECT_EQ(ps->keys, c.keys);
        EXPECT_EQ(gamestate.score, c.score);
        if (c.item >= 0)
        {
            EXPECT_NE(ItemAtFeet(c.item), nullptr);
        }
        // The items code takes the protections away and the other two leave them, so the two sides
        // must agree in every row.
        EXPECT_EQ((player->flags & FL_PROTECTIONS) == 0, c.entry == CHEAT_ITEMS);
        EXPECT_THAT(CheatLines(), testing::Contains(c.line));
    }
}

TEST_F(CheatTest, BackToNormalTakesThePowerUpsAwayAndTheNewGameCodeAlsoRestarts)
{
    // A braced list in a range loop needs one type for all its elements, so CHEAT_NORMAL is made
    // an int32_t to match the sum beside it.
    for (int32_t entry : {int32_t{CHEAT_NORMAL}, CHEAT_NEWGAME + 1})
    {
        SCOPED_TRACE(entry);
        player->flags |=
            FL_PROTECTIONS | FL_MERCURY | FL_ELASTO | FL_ELASTOAIR | FL_SHROOMS | FL_GODMODE;
        ps->protectiontime = 300;
        ps->poweruptime = 200;
        ps->keys = 15;
        ps->missileweapon = ps->weapon = 5;
        gamestate.level = 6;
        Cheat(entry);
        // God mode is in the mask as well as in the expected value: it has to survive while the
        // other power-ups go.
        EXPECT_EQ(player->flags & (FL_PROTECTIONS | FL_MERCURY | FL_ELASTO | FL_ELASTOAIR |
                                   FL_SHROOMS | FL_GODMODE),
                  FL_GODMODE);
        EXPECT_EQ(ps->protectiontime, 0);
        EXPECT_EQ(ps->poweruptime, 0);
        EXPECT_EQ(ps->keys, 0);
        EXPECT_EQ(ps->missileweapon, -1);
        EXPECT_EQ(ps->weapon, 0);
        const bool restart = entry != CHEAT_NORMAL;
        EXPECT_EQ(gamestate.level, restart ? 0 : 6);
        EXPECT_EQ(RunState, restart ? RUN_WARPED : RUN_PLAYING);
        RunState = RUN_PLAYING;
    }
}

TEST_F(CheatTest, TheHurtCodeTakesATenthUnlessNothingHurts)
{
    gamestate.difficulty = 2;
    const int32_t most = MaxHitPoints(ps);
    for (uint8_t unhurt : {0, 1})
    {
        // The cast makes the trace print a number, as a uint8_t would be printed as a character.
        SCOPED_TRACE(static_cast<int>(unhurt));
        // Clears the OUCH line of the first pass, which would otherwise break the empty list
        // expected in the second.
        InitMessageSystem();
        woundless = unhurt;
        ps->health = most;
        Cheat(CHEAT_HURT);
        // The tenth is an integer division, so a maximum of 109 would lose 10 and leave 99.
        EXPECT_EQ(ps->health, unhurt ? most : most - most / 10);
        EXPECT_EQ(CheatLines(),
                  unhurt ? std::vector<std::string>{} : std::vector<std::string>{"OUCH!!!!"});
    }
}

TEST_F(CheatTest, BulletWeaponsOwnedAndModesGiveNoWeapon)
{
    const struct
    {
        int32_t weapon;
        bool owned;
        uint32_t mode;
        bool gives;
    } cases[] = {
        {1, false, 0, true},  {1, true, 0, false},           {2, true, 0, false},
        {5, true, 0, true},   {9, false, FL_GODMODE, false}, {12, false, FL_DOGMODE, false},
        {12, false, 0, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.weapon);
        const int32_t item = ItemForWeapon(c.weapon);
        ASSERT_GE(item, 0);
        // Removes what earlier rows left. Weapon 1 is given in the first row and refused in the
        // second, where the old item would still be found.
        ResetStatics();
        // Weapons 1 and 2 have an owned flag apiece, while higher numbers share the single
        // missileweapon slot. Owning a bullet weapon blocks its code; holding missile weapon 5
        // does not block another 5.
        if (c.weapon <= 2)
        {
            ps->hasbulletweapon[c.weapon] = c.owned;
        }
        else if (c.owned)
        {
            ps->missileweapon = c.weapon;
        }
        player->flags = (player->flags & ~(FL_GODMODE | FL_DOGMODE)) | c.mode;
        // Weapons take two entries apiece, and this picks the second: weapon 5 gives
        // CHEAT_FIRSTWEAPON + 9.
        Cheat(CHEAT_FIRSTWEAPON + 2 * (c.weapon - 1) + 1);
        EXPECT_EQ(ItemAtFeet(item) != nullptr, c.gives);
    }
}

TEST_F(CheatTest, SwitchCodes)
{
    // Every setting starts at the opposite of the expected value, so a code that did nothing would
    // fail.
    const struct
    {
        int32_t entry;
        int32_t *setting;
        int32_t before, after;
    } settings[] = {
        {CHEAT_AUTORUN, &gamestate.autorun, 0, 1}, {CHEAT_DIMON, &lightdim, 1, 0},
        {CHEAT_DIMOFF + 1, &lightdim, 0, 1},       {CHEAT_FLOOROFF, &floorceiling, 1, 0},
        {CHEAT_FLOORON, &floorceiling, 0, 1},
    };
    for (const auto &c : settings)
    {
        SCOPED_TRACE(c.entry);
        *c.setting = c.before;
        Cheat(c.entry);
        EXPECT_EQ(*c.setting, c.after);
    }

    const struct
    {
        int32_t entry;
        uint8_t *flag;
        const char *on;
    } flips[] = {
        {CHEAT_MISSILECAM, &missilecamcheat, "Missile Cam \\cOn"},
        {CHEAT_POSITION + 1, &showposition, "HUD \\cOn"},
        {CHEAT_EKG, &ekgmode, "EKG mode on!"},
    };
    // The EKG code works at violence 3 only, so the level is raised for this table and lowered
    // again for the refusal below.
    gamestate.violence = 3;
    for (const auto &c : flips)
    {
        SCOPED_TRACE(c.on);
        *c.flag = 0;
        Cheat(c.entry);
        EXPECT_EQ(*c.flag, 1);
        EXPECT_THAT(CheatLines(), testing::Contains(c.on));
        // The same code typed again must switch the flag back off.
        Cheat(c.entry);
        EXPECT_EQ(*c.flag, 0);
    }
    gamestate.violence = 2;
    Cheat(CHEAT_EKG);
    EXPECT_TRUE(LastLetterErased());
    EXPECT_EQ(ekgmode, 0) << "only at the highest violence";

    uint16_t *header = levelplanes[PLANE_SPRITES];
    header[3] = 139;
    Cheat(CHEAT_FOGON);
    EXPECT_EQ(header[2], 105);
    EXPECT_EQ(header[3], 0) << "no light sourcing in the fog";
    // Fog on has just zeroed this word, so it is refilled by hand; the check after fog off shows
    // that the value is kept, not that it is restored.
    header[3] = 139;
    Cheat(CHEAT_FOGOFF);
    EXPECT_EQ(header[2], 104);
    EXPECT_EQ(header[3], 139);
}

TEST_F(CheatTest, CodesThatEndTheLevelOrTheGame)
{
    const struct
    {
        int32_t entry;
        int32_t runstate;
    } cases[] = {
        {CHEAT_ENDLEVEL, RUN_LEVEL_SKIPPED},
        {CHEAT_DIE + 1, RUN_DIED},
        {CHEAT_RESTARTLEVEL, RUN_WARPED},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.entry);
        RunState = RUN_PLAYING;
        gamestate.level = 3;
        Cheat(c.entry);
        EXPECT_EQ(RunState, c.runstate);
        // The codes report through RunState and leave the level number alone, so the warp of the
        // restart code leads back to level 3.
        EXPECT_EQ(gamestate.level, 3);
    }
    Cheat(CHEAT_QUIT);
    // The callback counts and returns, which lets the test go on after a quit.
    EXPECT_EQ(exits, 1);
}

TEST_F(CheatTest, TheWarpMenuMovesToTheChosenLevel)
{
    for (int32_t choice : {-1, 4})
    {
        SCOPED_TRACE(choice);
        RunState = RUN_PLAYING;
        gamestate.level = 2;
        levelchoice = choice;
        Cheat(CHEAT_WARP + 1);
        EXPECT_EQ(RunState, choice < 0 ? RUN_PLAYING : RUN_WARPED);
        EXPECT_EQ(gamestate.level, choice < 0 ? 2 : 4);
    }
    // The panel is opened on both passes, also when no level is chosen.
    EXPECT_EQ(panelvisits, 2);
}
