/*
 * Feeds key events through the input queue into IN_HandleMessageTyping and checks what typing
 * makes of them: characters, deletions, finished lines, ridicules, recipients and macros. The
 * handler reaches the message lines through the typingcalls table, which the fixture swaps for
 * recorders that write to one shared record. Typing state lives in globals, so ResetTyping has to
 * run before each case, followed by StartTyping where a line is to be open. A press that typing
 * uses is overwritten with 0 in the queue, while its release stays, and many checks rest on that.
 */
#include <cstring>
#include <string>
#include <vector>

#include "core/kv_gamestate.h"
#include "core/kv_launch.h"
#include "core/kv_util.h"
#include "input_fixture.h"
#include "play/kv_chat.h"
#include "play/kv_msg.h"

using ::testing::ElementsAre;

namespace
{

// Stands in for the message lines: keeps the typed text and what typing asked for.
struct typingrecord_t
{
    std::string text;
    std::vector<int32_t> finishes; // the send flag of each finish
    std::vector<std::string> messages;
};
typingrecord_t record;

// The recorders move typedlength themselves, because the tests expect it to follow the text. It is
// one more than the number of characters: 1 for an empty line, 3 after "ab".
void RecordChar(int32_t, char c)
{
    record.text += c;
    typedlength++;
}

void RecordDelete(int32_t)
{
    // Popping from an empty string is undefined, so this relies on the handler not asking for a
    // deletion while typedlength is 1.
    record.text.pop_back();
    typedlength--;
}

void RecordFinish(int32_t, int32_t send)
{
    record.finishes.push_back(send);
}

int32_t RecordMessage(const char *text, int32_t type)
{
    // Type and text are joined into one string, so type 10 with "No macro." is compared as "10 No
    // macro.".
    record.messages.push_back(std::to_string(type) + " " + text);
    return 1;
}

// The input state and the chat line as a fresh start leaves them.
void ResetTyping()
{
    ResetInputState();
    typingmessage = typingdirected = choosingrecipient = 0;
    // -1 means that no ridicule was picked, since 0 is already the one for F1.
    typedridicule = -1;
    typedrecipient = 255;
    typedline = 0;
    typedlength = 1;
    memset(letterqueue, 0, sizeof(letterqueue));
    letterqueuepos = 0;
}

class TypingTest : public InputTest
{
  protected:
    void SetUp() override
    {
        InputTest::SetUp();
        ResetTyping();
        // The real table is kept before it is replaced, so that TearDown can put it back for other
        // tests.
        saved = typingcalls;
        typingcalls = {RecordChar, RecordDelete, RecordFinish, RecordMessage};
        record = {};
        memset(linetext, 0, sizeof(linetext));
        typedline = 3;
        // The slot points into this fixture object, so TearDown must clear it before the object is
        // gone.
        messageslots[3].text = linetext;
        consoleplayer = 0;
        numplayers = 1;
        gamestate.teamplay = 0;
        memset(ridiculemacros, 0, sizeof(ridiculemacros));
    }
    void TearDown() override
    {
        typingcalls = saved;
        messageslots[3].text = nullptr;
        InputTest::TearDown();
    }
    void StartTyping()
    {
        typingmessage = 1;
        typedlength = 1;
        typedline = 3;
    }
    // Queues a press and a release for each key, then runs the handler once over the whole queue.
    // Tests that need only the press, or a look between two keys, call PushKey and the handler
    // themselves.
    void Type(std::initializer_list<SDLKey> keys, int mod = KMOD_NONE)
    {
        for (SDLKey key : keys)
        {
            TapKey(key, mod);
        }
        IN_HandleMessageTyping();
    }
    typingcalls_t saved;
    char linetext[PERMANENTMESSAGEBYTES];
};

} // namespace

TEST_F(TypingTest, CharactersGoToTheLineAndTheirEntriesAreConsumed)
{
    StartTyping();
    Type({SDLK_h, SDLK_i, SDLK_SPACE, SDLK_KP_MINUS});
    EXPECT_EQ(record.text, "hi -");
    EXPECT_THAT(QueuedEntries(),
                ElementsAre(0, 35 + 0x80, 0, 23 + 0x80, 0, 57 + 0x80, 0xE0, 0, 0xE0, 74 + 0x80));
    EXPECT_EQ(std::string(letterqueue, 4), "hi -");
    EXPECT_EQ(letterqueuepos, 4);

    PushKey(SDLK_j, true);
    IN_HandleMessageTyping();
    EXPECT_EQ(eventkeystate[36], 0) << "the poller must not see a typed key";
    EXPECT_EQ(record.text, "hi -j");

    IN_DrainKeyQueue();
    EXPECT_EQ(keystate[36], 0);
    EXPECT_EQ(keystate[0], 1) << "a consumed entry lands on code 0";
    EXPECT_TRUE(record.finishes.empty());
}

TEST_F(TypingTest, ShiftedCharactersUseTheShiftTable)
{
    StartTyping();
    // Shift is taken from the key state, not from the SDL modifier, which Type leaves at KMOD_NONE
    // here.
    keystate[54] = 1;
    Type({SDLK_a, SDLK_1, SDLK_QUOTE, SDLK_BACKQUOTE, SDLK_SLASH});
    EXPECT_EQ(record.text, "A!\"~?");
}

TEST_F(TypingTest, KeysOutsideTypingAreOnlyRecordedForCodes)
{
    Type({SDLK_i, SDLK_d, SDLK_RETURN});
    EXPECT_THAT(QueuedEntries(), ElementsAre(23, 23 + 0x80, 32, 32 + 0x80, 28, 28 + 0x80));
    EXPECT_EQ(std::string(letterqueue, 2), "id");
    EXPECT_EQ(eventkeystate[28], 0);
    EXPECT_TRUE(record.text.empty());
    EXPECT_TRUE(record.finishes.empty());

    // The queue is walked again until it is drained; the ring of typed characters wraps.
    IN_DrainKeyQueue();
    // Starting at the last of the 32 places, x goes to 31, the position wraps to 0, y goes there
    // and the position ends at 1.
    letterqueuepos = 31;
    Type({SDLK_x, SDLK_y});
    EXPECT_EQ(letterqueue[31], 'x');
    EXPECT_EQ(letterqueue[0], 'y');
    EXPECT_EQ(letterqueuepos, 1);
}

TEST_F(TypingTest, LineStopsAtThirtyOneCharactersAndBackspaceStopsAtEmpty)
{
    StartTyping();
    // From 30, a makes the length 31 and b makes it 32, which is 31 characters; c is then refused.
    typedlength = 30;
    Type({SDLK_a, SDLK_b, SDLK_c});
    EXPECT_EQ(record.text, "ab");
    EXPECT_EQ(typedlength, 32);
    EXPECT_EQ(std::string(letterqueue, 3), "abc") << "the dropped character is still recorded";

    ResetTyping();
    StartTyping();
    record.text = "x";
    typedlength = 2;
    PushKey(SDLK_BACKSPACE, true);
    IN_HandleMessageTyping();
    EXPECT_EQ(record.text, "");
    EXPECT_EQ(eventkeystate[14], 0);
    Type({SDLK_BACKSPACE});
    EXPECT_EQ(typedlength, 1);
    // The first 0 is the lone press from before, the second the press on the empty line: Backspace
    // is consumed even when there is nothing to delete.
    EXPECT_THAT(QueuedEntries(), ElementsAre(0, 0, 14 + 0x80));
}

TEST_F(TypingTest, ReturnSendsEscapeCancelsFKeyPicksARidicule)
{
    // An F key sends at once and picks the ridicule one below its number, so F1 gives 0 and F10
    // gives 9.
    const struct
    {
        SDLKey key;
        int32_t send;
        int32_t ridicule;
    } cases[] = {{SDLK_RETURN, 1, -1},
                 {SDLK_KP_ENTER, 1, -1},
                 {SDLK_ESCAPE, 0, -1},
                 {SDLK_F1, 1, 0},
                 {SDLK_F10, 1, 9}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        ResetTyping();
        record = {};
        StartTyping();
        typingdirected = 1;
        // Set beforehand so that the check below can see the handler clear them; a Return or
        // Escape still held would otherwise reach the game.
        keystate[28] = keystate[1] = 1;
        PushKey(c.key, true);
        PushKey(SDLK_z, true); // after the line is finished, an ordinary key again
        IN_HandleMessageTyping();
        EXPECT_EQ(typingmessage, 0);
        EXPECT_THAT(record.finishes, ElementsAre(c.send));
        EXPECT_EQ(typedridicule, c.ridicule);
        // Sending keeps the directed flag for the finish, cancelling drops it; both match the send
        // value of the case.
        EXPECT_EQ(typingdirected, c.send);
        EXPECT_EQ(keystate[28] | keystate[1] | lastkeycode | eventkeystate[28], 0);
        // The finishing key is consumed, but the Z behind it keeps its code 44, because typing
        // ended in the middle of the same walk.
        EXPECT_EQ(QueuedEntries()[0], 0);
        EXPECT_EQ(QueuedEntries()[1], 44);
        EXPECT_EQ(record.text, "");
    }
}

TEST_F(TypingTest, OtherKeysWithoutCharactersAreLeftAlone)
{
    StartTyping();
    // F11 lies beyond the ten ridicule keys, so its press stays in the queue and the line stays
    // open.
    Type({SDLK_TAB, SDLK_UP, SDLK_F11});
    EXPECT_THAT(QueuedEntries(), ElementsAre(15, 15 + 0x80, 72, 72 + 0x80, 87, 87 + 0x80));
    EXPECT_EQ(typingmessage, 1);
}

TEST_F(TypingTest, RecipientKeys)
{
    // Digit n picks the nth of the other players, skipping the console's own number. For console 2
    // of 4, 1 and 2 give players 0 and 1, 3 gives player 3, and 4 finds nobody. Key 0 counts as
    // ten: it gives player 10 among 11, but nothing among 10, where only nine others exist. T
    // needs teamplay.
    const struct
    {
        SDLKey key;
        int32_t console, players;
        uint8_t team;
        int32_t recipient; // -1: no pick
    } cases[] = {
        {SDLK_a, 2, 4, 0, 255}, {SDLK_t, 2, 4, 1, 254}, {SDLK_t, 2, 4, 0, -1},
        {SDLK_1, 2, 4, 0, 0},   {SDLK_2, 2, 4, 0, 1},   {SDLK_3, 2, 4, 0, 3},
        {SDLK_4, 2, 4, 0, -1},  {SDLK_1, 0, 4, 0, 1},   {SDLK_0, 0, 11, 0, 10},
        {SDLK_0, 1, 10, 0, -1}, {SDLK_x, 0, 4, 0, -1},  {SDLK_RETURN, 0, 4, 0, -1},
        {SDLK_F2, 0, 4, 0, -1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.key)) + " of " + std::to_string(c.players));
        ResetTyping();
        record = {};
        StartTyping();
        choosingrecipient = 1;
        typedrecipient = 0;
        consoleplayer = c.console;
        numplayers = c.players;
        gamestate.teamplay = c.team;
        Type({c.key});
        if (c.recipient < 0)
        {
            EXPECT_EQ(typingmessage, 1);
            EXPECT_TRUE(record.finishes.empty());
            EXPECT_EQ(typedrecipient, 0);
        }
        else
        {
            EXPECT_EQ(typingmessage, 0);
            EXPECT_THAT(record.finishes, ElementsAre(1));
            EXPECT_EQ(typedrecipient, c.recipient);
            EXPECT_EQ(lastkeycode, 0);
        }
        // While a recipient is being chosen, F2 picks no ridicule and letters do not reach the
        // line.
        EXPECT_EQ(typedridicule, -1);
        EXPECT_EQ(record.text, "");
    }

    ResetTyping();
    record = {};
    StartTyping();
    choosingrecipient = 1;
    typingdirected = 1;
    Type({SDLK_ESCAPE});
    EXPECT_EQ(typingmessage, 0);
    EXPECT_EQ(typingdirected, 0);
    EXPECT_THAT(record.finishes, ElementsAre(0));
}

TEST_F(TypingTest, AltDigitSendsAMacroOrSaysThereIsNone)
{
    // Digit n uses macro n - 1 and 0 uses the tenth, so these two answer to 3 and 0, while 1 finds
    // an unused entry.
    ridiculemacros[2].used = 1;
    UL_CopyString(ridiculemacros[2].text, "Over here!");
    ridiculemacros[9].used = 1;
    // A macro may be 32 characters long, one more than can be typed, and must arrive whole with a
    // length of 33.
    UL_CopyString(ridiculemacros[9].text, std::string(32, 'w').c_str());

    const struct
    {
        SDLKey key;
        std::string line;
        int32_t length;
        int32_t send;
    } cases[] = {
        {SDLK_3, "Over here!", 11, 1},
        {SDLK_0, std::string(32, 'w'), 33, 1},
        {SDLK_1, "ab", 3, 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        ResetTyping();
        record = {};
        StartTyping();
        Type({SDLK_a, SDLK_b});
        // RecordChar does not write to the slot's text, so the test fills it by hand to see
        // whether a macro replaces it.
        UL_CopyString(linetext, "ab_");
        typingdirected = 1;
        keystate[56] = 1;
        keystate[28] = 1;
        Type({c.key});
        EXPECT_EQ(typingmessage, 0);
        EXPECT_THAT(record.finishes, ElementsAre(c.send));
        EXPECT_EQ(keystate[28], 0);
        EXPECT_EQ(lastkeycode, 0);
        if (c.send)
        {
            EXPECT_EQ(std::string(linetext), c.line);
            EXPECT_EQ(typedlength, c.length);
            EXPECT_TRUE(record.messages.empty());
            EXPECT_EQ(typingdirected, 1);
        }
        else
        {
            // A missing macro leaves the text as it was and finishes without sending, after
            // telling the player.
            EXPECT_EQ(std::string(linetext), "ab_");
            EXPECT_THAT(record.messages, ElementsAre("10 No macro."));
            EXPECT_EQ(typingdirected, 0);
        }
    }
}
