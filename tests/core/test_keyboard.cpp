/*
 * Checks how SDL key events become scan codes and key states. IN_PumpEvents updates eventkeystate
 * and lastkeycode at once and appends entries to a ring queue; keystate changes only when
 * IN_DrainKeyQueue or IN_NextPressedKey takes those entries out again. Draining pumps first,
 * asking for the next pressed key does not. The tests push made-up events, pump or drain, and
 * compare the queue with both states.
 */
#include <vector>

#include "input_fixture.h"
#include "kv_fakeclock.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using KeyboardTest = InputTest;

struct keycase_t
{
    SDLKey key;
    int32_t code; // 0: ignored
};

TEST_F(KeyboardTest, KeysGiveTheirScanCodesOnPressAndRelease)
{
    const keycase_t cases[] = {
        {SDLK_ESCAPE, 1},
        {SDLK_1, 2},
        {SDLK_0, 11},
        {SDLK_BACKSPACE, 14},
        {SDLK_q, 16},
        {SDLK_RETURN, 28},
        {SDLK_a, 30},
        {SDLK_BACKQUOTE, 41},
        {SDLK_BACKSLASH, 43},
        {SDLK_SLASH, 53},
        {SDLK_SPACE, 57},
        {SDLK_CAPSLOCK, 58},
        {SDLK_F1, 59},
        {SDLK_F10, 68},
        {SDLK_F11, 87},
        {SDLK_F12, 88},
        {SDLK_NUMLOCK, 69},
        {SDLK_HOME, 71},
        {SDLK_KP7, 71},
        {SDLK_UP, 72},
        {SDLK_PAGEUP, 73},
        {SDLK_LEFT, 75},
        {SDLK_KP5, 76},
        {SDLK_RIGHT, 77},
        {SDLK_END, 79},
        {SDLK_DOWN, 80},
        {SDLK_PAGEDOWN, 81},
        {SDLK_INSERT, 82},
        {SDLK_DELETE, 83},
        // Left and right of a pair are the same key to the game.
        {SDLK_LSHIFT, 54},
        {SDLK_RSHIFT, 54},
        {SDLK_LCTRL, 29},
        {SDLK_RCTRL, 29},
        {SDLK_LALT, 56},
        {SDLK_RALT, 56},
        // Keypad keys that share a main-keyboard code.
        {SDLK_KP_DIVIDE, 53},
        {SDLK_KP_PLUS, 13},
        {SDLK_KP_ENTER, 28},
        // Keys the table does not list.
        {SDLK_KP_PERIOD, 0},
        {SDLK_KP_MULTIPLY, 0},
        {SDLK_F13, 0},
        {SDLK_PRINT, 0},
        {SDLK_LSUPER, 0},
    };
    for (const keycase_t &c : cases)
    {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        // lastkeycode would otherwise keep the code of the key before, and the check for ignored
        // keys expects 0.
        ResetInputState();
        TapKey(c.key);
        IN_PumpEvents();
        if (c.code == 0)
        {
            EXPECT_THAT(QueuedEntries(), IsEmpty());
            EXPECT_EQ(lastkeycode, 0);
        }
        else
        {
            // A release is the press code with 0x80 added: A queues 30 and then 158.
            EXPECT_THAT(QueuedEntries(), ElementsAre(c.code, c.code + 0x80));
            EXPECT_EQ(lastkeycode, c.code);
        }
    }
}

TEST_F(KeyboardTest, KeypadMinusQueuesPrefixThenCode)
{
    PushKey(SDLK_KP_MINUS, true);
    IN_PumpEvents();
    EXPECT_THAT(QueuedEntries(), ElementsAre(0xE0, 74));
    EXPECT_EQ(lastkeycode, 74);
    EXPECT_EQ(eventkeystate[74], 1);

    PushKey(SDLK_KP_MINUS, false);
    IN_PumpEvents();
    // Nothing was drained, so the entries of the press are still in front. The release repeats the
    // prefix, and 202 is 74 + 0x80.
    EXPECT_THAT(QueuedEntries(), ElementsAre(0xE0, 74, 0xE0, 202));
    EXPECT_EQ(lastkeycode, 74);
    EXPECT_EQ(eventkeystate[74], 0);
}

TEST_F(KeyboardTest, EventStateFollowsEventsKeyStateFollowsTheQueue)
{
    PushKey(SDLK_a, true);
    IN_PumpEvents();
    EXPECT_EQ(eventkeystate[30], 1);
    EXPECT_EQ(keystate[30], 0);

    IN_DrainKeyQueue();
    EXPECT_EQ(keystate[30], 1);
    EXPECT_THAT(QueuedEntries(), IsEmpty());

    PushKey(SDLK_a, false);
    IN_PumpEvents();
    EXPECT_EQ(eventkeystate[30], 0);
    EXPECT_EQ(keystate[30], 1);
    EXPECT_EQ(lastkeycode, 30) << "a release is never the last key";

    IN_DrainKeyQueue(); // pumps by itself
    EXPECT_EQ(keystate[30], 0);

    keystate[5] = 1;
    // The reset clears lastkeycode too, which still held the 30 from above.
    IN_ResetKeyStates();
    EXPECT_EQ(keystate[5], 0);
    EXPECT_EQ(lastkeycode, 0);
}

TEST_F(KeyboardTest, ATapBetweenTwoDrainsIsHeldUntilTheClockMovesOn)
{
    // With a clock that moves only by hand, both drains fall in the same tic however slow the
    // machine is.
    StartFakeClock();
    TapKey(SDLK_RETURN);
    IN_DrainKeyQueue();
    EXPECT_EQ(keystate[28], 1) << "the first read sees the tap";
    IN_DrainKeyQueue();
    EXPECT_EQ(keystate[28], 1) << "and every read in the same tic";
    fakeclock.now += 30;
    IN_DrainKeyQueue();
    EXPECT_EQ(keystate[28], 0);

    // A press that is still down is never let go by the late release of an earlier tap.
    TapKey(SDLK_a);
    // One drain now sees press, release and press of the same key. The release held back for the
    // tap has to be dropped, or it would clear a key that is still down.
    PushKey(SDLK_a, true);
    IN_DrainKeyQueue();
    fakeclock.now += 30;
    IN_DrainKeyQueue();
    EXPECT_EQ(keystate[30], 1);
    StopFakeClock();
}

TEST_F(KeyboardTest, DrainPumpsPendingEvents)
{
    PushKey(SDLK_s, true);
    IN_DrainKeyQueue();
    EXPECT_EQ(keystate[31], 1);
}

TEST_F(KeyboardTest, NextPressedKeySkipsReleasesAndDoesNotPump)
{
    TapKey(SDLK_a);
    PushKey(SDLK_b, true);
    IN_PumpEvents();
    PushKey(SDLK_c, true); // still in SDL's queue

    EXPECT_EQ(IN_NextPressedKey(), 30);
    EXPECT_EQ(keystate[30], 1);
    // The release of A is passed over as a result but still applied, which is why keystate[30] is
    // 0 afterwards.
    EXPECT_EQ(IN_NextPressedKey(), 48);
    EXPECT_EQ(keystate[30], 0);
    EXPECT_EQ(keystate[48], 1);
    // 0 means that no press is left in the key queue. C would have given 46, but its event has not
    // been pumped.
    EXPECT_EQ(IN_NextPressedKey(), 0);
    EXPECT_EQ(eventkeystate[46], 0);
}

TEST_F(KeyboardTest, CtrlGTogglesGrabAndQueuesOnlyTheRelease)
{
    PushKey(SDLK_g, true, KMOD_LCTRL);
    PushKey(SDLK_g, false, KMOD_LCTRL);
    IN_PumpEvents();
    // The fixture starts with the input grabbed, so the first toggle lets go. The release that
    // does get queued is harmless, as it clears a key that was never set.
    EXPECT_EQ(inputgrabbed, 0);
    EXPECT_THAT(QueuedEntries(), ElementsAre(34 + 0x80));
    EXPECT_EQ(eventkeystate[34], 0);
    EXPECT_EQ(lastkeycode, 0);

    PushKey(SDLK_g, true, KMOD_RCTRL);
    IN_PumpEvents();
    EXPECT_EQ(inputgrabbed, 1);

    PushKey(SDLK_g, true);
    IN_PumpEvents();
    EXPECT_EQ(inputgrabbed, 1) << "G alone is an ordinary key";
    EXPECT_EQ(lastkeycode, 34);
}

TEST_F(KeyboardTest, AltEnterQueuesNothing)
{
    PushKey(SDLK_RETURN, true, KMOD_LALT);
    PushKey(SDLK_KP_ENTER, true, KMOD_RALT);
    IN_PumpEvents();
    EXPECT_THAT(QueuedEntries(), IsEmpty());
    EXPECT_EQ(lastkeycode, 0);
    // Both presses are handled as a command, and there must still be a video surface after the
    // second.
    EXPECT_NE(SDL_GetVideoSurface(), nullptr);
}

TEST_F(KeyboardTest, PauseAndScrollLockSetFlagsAndQueueNothing)
{
    PushKey(SDLK_PAUSE, true);
    IN_PumpEvents();
    EXPECT_EQ(pausekeyhit, 1);
    EXPECT_EQ(scrolllockhit, 0);
    // The pause is toggled by its reader, so the release must not ask for a second toggle.
    pausekeyhit = 0;
    PushKey(SDLK_PAUSE, false);
    IN_PumpEvents();
    EXPECT_EQ(pausekeyhit, 0);
    TapKey(SDLK_SCROLLOCK);
    IN_PumpEvents();
    EXPECT_EQ(scrolllockhit, 1);
    EXPECT_THAT(QueuedEntries(), IsEmpty());
}

// SDL's own event queue holds fewer events than the key queue, so fill it in batches.
static void QueuePresses(int32_t count)
{
    for (int32_t i = 0; i < count; i++)
    {
        PushKey(SDLK_a, true);
        if (i % 50 == 49)
        {
            IN_PumpEvents();
        }
    }
    // Takes in what the last full batch left over: 254 presses are five batches of 50 and 4 more.
    IN_PumpEvents();
}

TEST_F(KeyboardTest, FullQueueDropsNewEntriesAndKeepsTheOld)
{
    // The queue holds 255 entries at most, so this leaves exactly one place.
    QueuePresses(254);
    EXPECT_EQ(QueuedEntries().size(), 254u);

    // One free place is not enough for the keypad minus: neither byte goes in.
    PushKey(SDLK_KP_MINUS, true);
    IN_PumpEvents();
    EXPECT_EQ(QueuedEntries().size(), 254u);
    EXPECT_EQ(eventkeystate[74], 1) << "the event state does not depend on the queue";

    PushKey(SDLK_b, true);
    PushKey(SDLK_c, true);
    IN_PumpEvents();
    std::vector<int32_t> entries = QueuedEntries();
    ASSERT_EQ(entries.size(), 255u);
    EXPECT_EQ(entries.back(), 48);
    // B took the last place and C was dropped, yet lastkeycode is C's 46. Like eventkeystate, it
    // follows the events and not the queue.
    EXPECT_EQ(lastkeycode, 46);

    IN_DrainKeyQueue();
    EXPECT_EQ(keystate[30], 1);
    EXPECT_EQ(keystate[48], 1);
    // A dropped press is lost for good to code that reads keystate.
    EXPECT_EQ(keystate[46], 0);
    EXPECT_THAT(QueuedEntries(), IsEmpty());

    // Wrapped round the ring, the queue still fills to the same limit.
    QueuePresses(300);
    // 45 of the 300 presses are dropped. The drain before left the ring's positions away from its
    // start, so these entries run across its end.
    EXPECT_EQ(QueuedEntries().size(), 255u);
}
