// The message lines: replacement, eviction, ageing and order, the typed chat line, the
// recipient menu and lines that come from other nodes.
#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "core/kv_clock.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "play/kv_chat.h"
#include "play/kv_cmd.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play_fixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
// The shown lines, top first, as "type text".
std::vector<std::string> Shown()
{
    // messageorder holds slot numbers in drawing order and its first messagesshown entries are in
    // use, so this walk gives the screen order whatever slots the lines landed in. With the type
    // in front, one comparison checks kind, text and position.
    std::vector<std::string> lines;
    for (int32_t n = 0; n < messagesshown; n++)
    {
        const messageslot_t &m = messageslots[messageorder[n]];
        lines.push_back(std::to_string(m.type) + " " + m.text);
    }
    return lines;
}

// The pause flag is global, so it is cleared on both sides of a test. A test that fails while
// paused would otherwise hand the pause to the next one, whose lines would then not age.
struct MsgTest : PlayTest
{
    void SetUp() override
    {
        PlayTest::SetUp();
        gamepaused = 0;
        ResetMessageClock();
    }
    void TearDown() override
    {
        gamepaused = 0;
        PlayTest::TearDown();
    }
    // The clock is moved first, and UpdateMessages then charges the elapsed tics to the lines. A
    // test that moves the clock directly can therefore choose when the lines notice.
    void Age(int32_t tics)
    {
        SetGameClock(ReadGameClock() + tics);
        UpdateMessages();
    }
};
} // namespace

TEST_F(MsgTest, ALineReplacesItsTypeUnlessTheTypeKeepsEarlierLines)
{
    const struct
    {
        int32_t type;
        bool replaces;
    } cases[] = {{MSG_BONUS, true}, {MSG_DOOR, true},  {MSG_SYSTEM, true},
                 {MSG_CHAT, false}, {MSG_GAME, false}, {MSG_RECIPIENT_MENU, false},
                 {MSG_TYPED, true}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.type);
        // Each case needs an empty store, or lines kept by the case before would be counted in
        // messagesshown.
        InitMessageSystem();
        AddMessage("first", c.type);
        // A line of another type sits between the two, so replacement has to go by type and not
        // just hit the latest line. A replacing type ends with this line and "second", 2 shown; a
        // keeping type ends with all 3.
        AddMessage("other kind", MSG_CHEAT);
        AddMessage("second", c.type);
        int32_t same = 0;
        for (const messageslot_t &m : messageslots)
        {
            // The slots are read directly here, free ones included, so a type counts only where
            // the slot is active.
            same += m.active && m.type == c.type;
        }
        EXPECT_EQ(same, c.replaces ? 1 : 2);
        EXPECT_EQ(messagesshown, c.replaces ? 2 : 3);
    }
}

TEST_F(MsgTest, OrderIsPermanentLinesOnTopThenByTimeLeft)
{
    AddMessage("old", MSG_BONUS);
    Age(50);
    AddMessage("newer", MSG_DOOR);
    AddMessage("also newer", MSG_GAME);
    // The menu lines are added in reverse, which shows that permanentorder decides their place and
    // not the time of adding. Setting it back to 0 puts the typed line above both, though it is
    // added last.
    permanentorder = 2;
    AddMessage("menu two", MSG_RECIPIENT_MENU);
    permanentorder = 1;
    AddMessage("menu one", MSG_RECIPIENT_MENU);
    permanentorder = 0;
    AddMessage("typed_", MSG_TYPED);
    // Equal times keep slot order; the older line has the least time left.
    EXPECT_THAT(Shown(), ElementsAre("129 typed_", "200 menu one", "200 menu two", "12 old",
                                     "6 newer", "69 also newer"));
}

TEST_F(MsgTest, LinesAgeByPlayTimeOnly)
{
    // The bonus line lasts 210 tics of play. The first 200 leave it 10, the two pauses must take
    // none of them, and the 9 and the 1 at the end use them up exactly.
    AddMessage("picked up", MSG_BONUS);
    AddMessage("_", MSG_TYPED);
    Age(200);
    ASSERT_EQ(messagesshown, 2);

    // A paused minute, drawn frame by frame.
    gamepaused = 1;
    // The 60 frames of 35 tics make 2100 tics. The line has 10 left, so even one frame charged by
    // mistake would end it.
    for (int32_t frame = 0; frame < 60; frame++)
    {
        Age(35);
    }
    // A pause under the screen saver draws no frame at all, up to the one after it.
    SetGameClock(ReadGameClock() + 35 * 60);
    // The flag is already clear when UpdateMessages runs, so looking at it in that call is not
    // enough: the 2100 tics that passed under the pause still must not be charged.
    gamepaused = 0;
    UpdateMessages();
    EXPECT_EQ(messagesshown, 2);

    Age(9);
    EXPECT_EQ(messagesshown, 2);
    Age(1);
    EXPECT_THAT(Shown(), ElementsAre("129 _")) << "a permanent line never ages";
}

TEST_F(MsgTest, AFullStoreDropsTheOrdinaryLineNearestItsEnd)
{
    AddMessage("_", MSG_TYPED);
    // The typed line takes slot 0 and the chat lines slots 1 to 14. The tic after each of them
    // leaves it with less time than the next one, so chat 0 in slot 1 is nearest its end.
    for (int32_t i = 0; i < MAXMESSAGES - 1; i++)
    {
        AddMessage(("chat " + std::to_string(i)).c_str(), MSG_CHAT);
        Age(1);
    }
    // Two later lines are brought level with the oldest one, in slot 1.
    messageslots[4].remaining = messageslots[1].remaining;
    // With slots 1, 4 and 5 level, the choice between equals becomes visible: slot 1 is reused and
    // chat 3 in slot 4 survives. The typed line in slot 0 is passed over because it is permanent.
    messageslots[5].remaining = messageslots[1].remaining;
    int32_t slot = AddMessage("sixteenth", MSG_GAME);
    EXPECT_EQ(slot, 1) << "the lowest slot among the lines nearest their end";
    EXPECT_EQ(messagesshown, MAXMESSAGES);
    EXPECT_EQ(messageslots[0].type, MSG_TYPED);
    EXPECT_STREQ(messageslots[4].text, "chat 3");
}

TEST_F(MsgTest, WithEverySlotPermanentTheNewLineIsDropped)
{
    for (int32_t i = 0; i < MAXMESSAGES; i++)
    {
        permanentorder = i;
        AddMessage("menu", MSG_RECIPIENT_MENU);
    }
    permanentorder = 0;
    // Permanent lines are not evicted, so a store full of them has no slot to give and AddMessage
    // returns -1. A caller must expect that value in place of a slot number.
    EXPECT_EQ(AddMessage("no room", MSG_BONUS), -1);
    EXPECT_EQ(messagesshown, MAXMESSAGES);
    for (const messageslot_t &m : messageslots)
    {
        EXPECT_EQ(m.type, MSG_RECIPIENT_MENU);
    }
}

TEST_F(MsgTest, APermanentLineHoldsAtMostThirtyThreeCharacters)
{
    // Sixty characters exceed the limit of a permanent line but not that of an ordinary one. The
    // permanent copy is cut to PERMANENTMESSAGEBYTES - 1, which leaves the last byte for the
    // terminator.
    const std::string longtext(60, 'x');
    int32_t slot = AddMessage(longtext.c_str(), MSG_TYPED);
    EXPECT_EQ(std::string(messageslots[slot].text), std::string(PERMANENTMESSAGEBYTES - 1, 'x'));
    slot = AddMessage(longtext.c_str(), MSG_GAME);
    EXPECT_EQ(std::string(messageslots[slot].text), longtext) << "ordinary lines keep their size";
}

// Lines cleared all at once, at a new level or before the clock sync, leave their strips to be
// repainted as a deleted line does: a wait that draws frames would keep their pixels.
TEST_F(MsgTest, ClearedLinesAskForTheirStripsRepainted)
{
    AddMessage("a", MSG_SYSTEM);
    AddMessage("b", MSG_CHAT);
    // The counters and their total are zeroed together, so what is checked below is the work of
    // InitMessageSystem alone.
    memset(messagerepaint, 0, sizeof(messagerepaint));
    messagerepainttotal = 0;
    InitMessageSystem();
    EXPECT_EQ(messagesshown, 0);
    EXPECT_THAT(messagerepaint, ElementsAreArray({3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The total is the sum of the counters, here 3 + 3 for the two rows that held lines.
    EXPECT_EQ(messagerepainttotal, 6);
}

TEST_F(MsgTest, MovedAndRemovedLinesAskForTheirStripsRepainted)
{
    AddMessage("a", MSG_CHAT);
    AddMessage("b", MSG_CHAT);
    AddMessage("c", MSG_CHAT);
    memset(messagerepaint, 0, sizeof(messagerepaint));
    messagerepainttotal = 0;

    // On top: the two lines under it moved down; the new bottom line covered nothing.
    AddMessage("_", MSG_TYPED);
    // The rows were a, b, c and are now typed, a, b, c. Rows 0 to 2 show another line than before
    // and get 3 each, 9 in all, while row 3 was empty and has no old pixels to remove.
    EXPECT_THAT(messagerepaint, ElementsAreArray({3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(messagerepainttotal, 9);

    // Row 3 is given a partly used count. Deleting b moves c from row 3 up to row 2, so both rows
    // change. Row 3 is raised to 3, not by 3, and the total grows by the 2 really added, from 10
    // to 12.
    messagerepaint[3] = 1;
    messagerepainttotal = 10;
    DeleteMessage(messageorder[2]);
    EXPECT_THAT(messagerepaint, ElementsAreArray({3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(messagerepainttotal, 12);
}

using MsgDeathTest = MsgTest;

// The alias gives the suite a name ending in DeathTest, which GoogleTest runs ahead of the other
// suites, while the fixture stays the same.
TEST_F(MsgDeathTest, AddingBeforeTheSystemStartsIsFatal)
{
    messagesystemstarted = 0;
    EXPECT_FATAL(AddMessage("early", MSG_SYSTEM),
                 "Called AddMessage without starting Message system");
    messagesystemstarted = 1;
}

TEST(MessageText, StrippingLeavesWhatTheFontDrawsWithoutEscapes)
{
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"plain text 1-2", "plain text 1-2"},
        {"\\Nred\\O", "NredO"},
        {"`hi", "hi"},
        {"tab\there\n", "tabhere"},
        {"\x7f\x80\xff"
         "ok",
         "ok"},
        {"", ""},
    };
    for (const auto &c : cases)
    {
        // Stripping works in place, so each literal is first copied to a writable buffer. It drops
        // single characters and not whole escapes: a backslash goes but the letter after it stays,
        // so an escaped N leaves a plain N in the text.
        char text[32];
        UL_CopyString(text, c.in);
        StripMessageText(text);
        EXPECT_STREQ(text, c.out) << c.in;
    }
    // The size includes the terminator, 4 + 1.
    EXPECT_EQ(MessageTextSize("four"), 5);
}

namespace
{
// Sets up a line that has just been begun: its text is the cursor alone, and typedlength counts
// the cursor, so it starts at 1 and not at 0. typedline keeps the slot that AddMessage chose,
// which the edit calls need.
struct TypedLineTest : MsgTest
{
    void SetUp() override
    {
        MsgTest::SetUp();
        typingmessage = 1;
        typingdirected = choosingrecipient = 0;
        // With -1 no ridicule goes out with the line.
        typedridicule = -1;
        typedrecipient = ADDRESSEE_EVERYBODY;
        typedline = AddMessage("_", MSG_TYPED);
        typedlength = 1;
    }
    void Type(const char *text)
    {
        for (const char *p = text; *p; p++)
        {
            AddTypedMessageChar(typedline, *p);
        }
    }
    std::string Line() const
    {
        return messageslots[typedline].text;
    }
};
} // namespace

TEST_F(TypedLineTest, CharactersGoBeforeTheCursorAndBackspaceTakesThemBack)
{
    Type("hey");
    EXPECT_EQ(Line(), "hey_");
    EXPECT_EQ(typedlength, 4);
    DeleteTypedMessageChar(typedline);
    EXPECT_EQ(Line(), "he_");
    DeleteTypedMessageChar(typedline);
    DeleteTypedMessageChar(typedline);
    EXPECT_EQ(Line(), "_");
    EXPECT_EQ(typedlength, 1);

    // At the empty line nothing is written, before the buffer least of all.
    DeleteTypedMessageChar(typedline);
    EXPECT_EQ(Line(), "_");
    EXPECT_EQ(typedlength, 1);
}

TEST_F(TypedLineTest, TheLineStopsAtThirtyOneCharacters)
{
    Type(std::string(40, 'k').c_str());
    // Of the 40 characters 31 are taken and 9 ignored, since the cursor counts towards
    // MAXTYPEDLENGTH.
    EXPECT_EQ(Line(), std::string(MAXTYPEDLENGTH - 1, 'k') + "_");
    EXPECT_EQ(typedlength, MAXTYPEDLENGTH);
    EXPECT_EQ(messageslots[typedline].text[PERMANENTMESSAGEBYTES - 1], '\0');
}

TEST_F(TypedLineTest, EditsOfALostLineChangeNothing)
{
    // A line that could not be added (every slot was permanent), or one gone meanwhile.
    for (int32_t slot : {-1, MAXMESSAGES, 5})
    {
        // The typed line is in slot 0, so -1 lies below the store, MAXMESSAGES just past it, and 5
        // is a free slot inside it. A length of 3 leaves room for both edits, so it is the slot
        // that has to stop them.
        typedlength = 3;
        AddTypedMessageChar(slot, 'x');
        DeleteTypedMessageChar(slot);
        EXPECT_EQ(typedlength, 3);
        FinishTypedMessage(slot, 1);
    }
    EXPECT_EQ(Line(), "_");
    EXPECT_EQ(messagesshown, 1);
}

namespace
{
// The recipient menu's lines, top first.
std::vector<std::string> MenuLines()
{
    std::vector<std::string> lines;
    for (int32_t n = 0; n < messagesshown; n++)
    {
        const messageslot_t &m = messageslots[messageorder[n]];
        // The lines are picked by type because the typed line is permanent as well and stands
        // above the menu.
        if (m.type == MSG_RECIPIENT_MENU)
        {
            lines.push_back(m.text);
        }
    }
    return lines;
}

void NamePlayers(int32_t count)
{
    numplayers = count;
    for (int32_t p = 0; p < count; p++)
    {
        UL_FormatString(playerstates[p].codename, sizeof(playerstates[p].codename), "P%d",
                        static_cast<int>(p));
    }
}
} // namespace

TEST_F(TypedLineTest, RecipientMenuListsTheOtherPlayers)
{
    NamePlayers(4);
    // The keys number the other players in order, with the console player left out. For player 1,
    // key 1 is player 0, while keys 2 and 3 are players 2 and 3, so a key is not simply a player
    // number.
    consoleplayer = 1;
    ShowMessageRecipientMenu();
    EXPECT_THAT(MenuLines(), ElementsAre("Press a key from 0 to 9 to select",
                                         "who to send your message to:", "1 - P0", "2 - P2",
                                         "3 - P3", "A - All players"));
    // permanentorder has to be back at 0 after the menu is built, or the next typed line would
    // take its place by the leftover value and no longer stand on top.
    EXPECT_EQ(permanentorder, 0);
    EXPECT_EQ(messageslots[messageorder[0]].type, MSG_TYPED) << "the typed line stays on top";
}

TEST_F(TypedLineTest, ElevenPlayersInTeamsFillTheMenuWithoutTheAllLine)
{
    NamePlayers(MAXPLAYERS);
    consoleplayer = 0;
    gamestate.teamplay = 1;
    ShowMessageRecipientMenu();
    std::vector<std::string> lines = MenuLines();
    // Two heading lines, ten other players and one closing line make 13, and the typed line makes
    // 14. The tenth player gets key 0, and the team line stands where the line for all players
    // would be.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[2], "1 - P1");
    EXPECT_EQ(lines[10], "9 - P9");
    EXPECT_EQ(lines[11], "0 - P10");
    EXPECT_EQ(lines[12], "T - All team members");
    EXPECT_EQ(messagesshown, 14);
}

TEST_F(TypedLineTest, NamesInTheMenuShowWithoutTheirEscapes)
{
    NamePlayers(2);
    // Twelve bytes take in just one of the two trailing x's. The backslash, the backtick and the
    // control byte are then dropped, which leaves the 9 characters expected below.
    memcpy(playerstates[1].codename, "\\Ebad`name\x01xx", 12); // no terminator
    ShowMessageRecipientMenu();
    EXPECT_EQ(MenuLines()[2], "1 - Ebadnamex");
}

namespace
{
// The typed line sent through the command rings of single play.
struct SendTest : TypedLineTest
{
    void SetUp() override
    {
        TypedLineTest::SetUp();
        Room({"#####", "#P..#", "#####"});
        actor = Spawn(2, 2);
        InitCommandRings();
        StartControlClock();
        // The typed line was started before the level was built.
        InitMessageSystem();
        // Clearing the store removed the line the base fixture had added, so a new one is started
        // and its slot taken over.
        typingmessage = 1;
        typedline = AddMessage("_", MSG_TYPED);
        // Sent begins at this tic, so commands from before the test are not reported.
        first = controlupdatetime;
    }
    void TearDown() override
    {
        StopControlClock();
        FreeCommandRings();
        TypedLineTest::TearDown();
    }
    // The action commands sent since the set-up, as "type addressee text".
    std::vector<std::string> Sent() const
    {
        // controlupdatetime is the tic the next command will get, so the range ends before it.
        // Commands other than texts and ridicules are skipped.
        std::vector<std::string> sent;
        for (int32_t t = first; t < controlupdatetime; t++)
        {
            const uint8_t *c = PlayerCommand(consoleplayer, t);
            if (c[0] == PKT_TEXT)
            {
                sent.push_back("text " + std::to_string(c[TEXT_ADDRESSEE]) + " " +
                               reinterpret_cast<const char *>(c + TEXT_TEXT));
            }
            else if (c[0] == PKT_RIDICULE)
            {
                sent.push_back("ridicule " + std::to_string(c[RIDICULE_ADDRESSEE]) + " " +
                               std::to_string(c[RIDICULE_NUMBER]));
            }
        }
        return sent;
    }
    // Runs the world tics up to the last command sent.
    void RunSentTics()
    {
        // oldpolltime moves on last, so both calls run while it still names the tic being played.
        while (oldpolltime < controlupdatetime)
        {
            ApplyPlayerCommand(actor);
            ConsumeTicCommands();
            oldpolltime++;
        }
    }
    actor_t *actor = nullptr;
    int32_t first = 0;
};
} // namespace

TEST_F(SendTest, FinishingSendsWhatWasTyped)
{
    // The number 255 in the expected strings is the addressee for everybody. An empty line sends
    // nothing, and if directed it does not open the menu either; a ridicule goes out even without
    // text, and ahead of the text if there is one.
    const struct
    {
        const char *name;
        const char *typed;
        uint8_t directed;
        int32_t ridicule;
        int32_t send;
        std::vector<std::string> sent;
    } cases[] = {
        {"to all", "hi all", 0, -1, 1, {"text 255 hi all"}},
        {"cancelled", "hi all", 0, -1, 0, {}},
        {"empty", "", 0, -1, 1, {}},
        {"empty and directed", "", 1, -1, 1, {}},
        {"ridicule only", "", 0, 4, 1, {"ridicule 255 4"}},
        {"ridicule and text", "ha", 0, 2, 1, {"ridicule 255 2", "text 255 ha"}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        DeleteMessagesOfType(MSG_TYPED);
        typedline = AddMessage("_", MSG_TYPED);
        typedlength = 1;
        typingmessage = 1;
        typingdirected = c.directed;
        typedridicule = c.ridicule;
        typedrecipient = ADDRESSEE_EVERYBODY;
        // The start is moved up for each case, so Sent does not return the commands of the cases
        // before it.
        first = controlupdatetime;
        Type(c.typed);
        FinishTypedMessage(typedline, c.send);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(typingmessage, 0);
        EXPECT_EQ(messagesshown, 0) << "no line and no menu is left";
    }
}

TEST_F(SendTest, ADirectedLineAsksForItsRecipientFirst)
{
    NamePlayers(3);
    typingdirected = 1;
    typedrecipient = 0;
    Type("psst");
    // The first finish only takes the cursor off and opens the menu: two headings, two other
    // players and the line for all make 5. The text stays in its slot, since it has yet to be
    // sent.
    FinishTypedMessage(typedline, 1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(typingmessage, 1);
    EXPECT_EQ(choosingrecipient, 1);
    EXPECT_EQ(Line(), "psst");
    EXPECT_EQ(MenuLines().size(), 5u);

    // The choice is made by setting the recipient and clearing typingmessage. Finishing the same
    // slot a second time then sends the text and removes line and menu together.
    typedrecipient = 2;
    typingmessage = 0;
    FinishTypedMessage(typedline, 1);
    EXPECT_THAT(Sent(), ElementsAre("text 2 psst"));
    EXPECT_EQ(messagesshown, 0);
    EXPECT_EQ(choosingrecipient, 0);
}

TEST_F(SendTest, AReceivedLineShowsWithoutTheSendersEscapes)
{
    DeleteMessage(typedline);
    memcpy(playerstates[0].codename, "\\Fboss`", 8);
    AddTextCommand("\\N1red\x02 `text", 20, ADDRESSEE_EVERYBODY);
    // Queueing the text shows nothing yet; the line appears when the tic that carries it is
    // played. Sender name and text lose their backslashes and backticks but keep the letters,
    // hence "Fboss" and "N1red text".
    RunSentTics();
    // The line's own escapes colour the name and the text.
    EXPECT_THAT(Shown(), ElementsAre("68 \\N9Fboss:\\NFN1red text"));
}
