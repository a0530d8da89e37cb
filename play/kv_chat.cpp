/*
 * Turns queued key presses into edits of the chat line, a recipient choice, a macro, a ridicule or
 * a cancelled message. A press takes one path if it yields a character and another if it does not,
 * and the shared typing flags decide what it does there. Typed characters and deletions go through
 * typingcalls, and the flags and picks are set before finish is told to send (1) or drop (0) the
 * line. Characters also enter letterqueue, which the cheat codes are matched against.
 */
#include "play/kv_chat.h"

#include <cstring>

#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_launch.h"
#include "core/kv_util.h"
#include "play/kv_msg.h"

uint8_t typingmessage, typingdirected, choosingrecipient;
int32_t typedridicule = -1, typedrecipient = 255, typedline, typedlength;
char letterqueue[32];
int32_t letterqueuepos;

typingcalls_t typingcalls = {AddTypedMessageChar, DeleteTypedMessageChar, FinishTypedMessage,
                             AddMessage};

namespace
{
// Return or Escape may still be held down when the line closes; left set, they could be read as
// fresh presses by whatever looks at the key states next.
void ClearReturnAndEscape()
{
    keystate[sc_Return] = 0;
    keystate[sc_Escape] = 0;
    lastkeycode = 0;
}

void FinishTyping(int32_t send)
{
    typingcalls.finish(typedline, send);
}

void CancelTyping(int32_t position)
{
    typingmessage = 0;
    typingdirected = 0;
    keyqueue[position] = 0;
    ClearReturnAndEscape();
    FinishTyping(0);
}

// A recipient key while the recipient menu is shown; false when the key picks nobody.
bool PickRecipient(char c)
{
    int32_t recipient;
    if (c == 'A' || c == 'a')
    {
        recipient = 255;
    }
    else if ((c == 'T' || c == 't') && gamestate.teamplay)
    {
        recipient = 254;
    }
    else if (c >= '0' && c <= '9')
    {
        // The menu numbers the other players from 1 and goes on at 0 for the tenth.
        recipient = c == '0' ? 9 : c - '1';
        // The menu leaves out the local player, so numbers from his upward move by one: with
        // consoleplayer 2, key 2 gives player 1 and key 3 gives player 3.
        if (recipient >= consoleplayer)
        {
            recipient++;
        }
        if (recipient >= numplayers)
        {
            return false;
        }
    }
    else
    {
        return false;
    }
    typedrecipient = recipient;
    return true;
}

void UseMacro(int32_t number)
{
    const ridiculemacro_t &macro = ridiculemacros[number];
    typingmessage = 0;
    if (macro.used)
    {
        // A macro read from a file need not end in a zero; a text command holds 32 characters.
        static_assert(sizeof(macro.text) >= MAXTYPEDLENGTH);
        char text[MAXTYPEDLENGTH + 1] = {};
        memcpy(text, macro.text, MAXTYPEDLENGTH);
        if (typedline >= 0 && typedline < MAXMESSAGES && messageslots[typedline].text != nullptr)
        {
            UL_CopyString(messageslots[typedline].text, PERMANENTMESSAGEBYTES, text);
        }
        // The length counts the cursor too, so HELLO gives 6.
        typedlength = static_cast<int32_t>(strlen(text)) + 1;
        FinishTyping(1);
    }
    else
    {
        typingdirected = 0;
        FinishTyping(0);
        typingcalls.addmessage("No macro.", MSG_MACRO);
    }
    ClearReturnAndEscape();
}

void TypeCharacter(int32_t position, int32_t code, char c)
{
    // The ring takes the character whether or not a message is open, and wraps from slot 31 to 0.
    letterqueue[letterqueuepos] = c;
    letterqueuepos = (letterqueuepos + 1) & 31;
    if (!typingmessage)
    {
        return;
    }
    eventkeystate[code] = 0;
    keyqueue[position] = 0;
    if (choosingrecipient)
    {
        if (PickRecipient(c))
        {
            typingmessage = 0;
            keystate[code] = 0;
            lastkeycode = 0;
            FinishTyping(1);
        }
        return;
    }
    if (keystate[sc_Alt] && code >= sc_1 && code <= sc_0)
    {
        // Alt+1 is macro 0 and Alt+0 is macro 9, since the scan code of 0 follows that of 9.
        UseMacro(code - sc_1);
        return;
    }
    if (typedlength < MAXTYPEDLENGTH)
    {
        typingcalls.addchar(typedline, c);
    }
}

void TypeOtherKey(int32_t position, int32_t code)
{
    if (choosingrecipient)
    {
        if (code == sc_Escape)
        {
            CancelTyping(position);
        }
        return;
    }
    if (code >= sc_F1 && code <= sc_F10)
    {
        // F1 gives ridicule 0 and F10 gives 9; finish is called after this is set.
        typedridicule = code - sc_F1;
        typingmessage = 0;
        keyqueue[position] = 0;
        ClearReturnAndEscape();
        FinishTyping(1);
    }
    else if (code == sc_BackSpace)
    {
        keyqueue[position] = 0;
        // A length of 1 is the cursor alone, with nothing left to delete.
        if (typedlength > 1)
        {
            typingcalls.deletechar(typedline);
        }
        eventkeystate[sc_BackSpace] = 0;
    }
    else if (code == sc_Return)
    {
        typingmessage = 0;
        keyqueue[position] = 0;
        ClearReturnAndEscape();
        eventkeystate[sc_Return] = 0;
        FinishTyping(1);
    }
    else if (code == sc_Escape)
    {
        CancelTyping(position);
    }
}
} // namespace

void IN_HandleMessageTyping()
{
    IN_PumpEventsBeforeDrain();
    for (int32_t position = keyqueuetail; position != keyqueuehead;
         position = (position + 1) & (KEYQUEUESIZE - 1))
    {
        int32_t code = keyqueue[position];
        // Releases stay in the queue, so a key held since before typing can still be let go.
        if ((code & KEYRELEASE) != 0)
        {
            continue;
        }
        bool shifted = keystate[sc_RShift] || keystate[sc_LShift];
        char c = IN_ScanCodeToAscii(code, shifted);
        if (c != 0)
        {
            TypeCharacter(position, code, c);
        }
        else if (typingmessage)
        {
            TypeOtherKey(position, code);
        }
    }
}
