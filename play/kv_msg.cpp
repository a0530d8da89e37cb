// Message lines: the store of up to 15 lines, their ageing and order, and the chat line typed.
#include "play/kv_msg.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/kv_clock.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_zone.h"
#include "play/kv_chat.h"
#include "play/kv_cmd.h"
#include "play/kv_playr.h"

messageslot_t messageslots[MAXMESSAGES];
int32_t messageorder[MAXMESSAGES];
int32_t messagesshown = 0;
int32_t messageclock = 0;
uint8_t messagerepaint[MAXMESSAGES];
int32_t messagerepainttotal = 0;
int32_t permanentorder = 0;
uint8_t messagesystemstarted = 0;

namespace
{
// The clock of the last ageing fell in a pause: the time since then was spent paused too.
bool pausedatlastupdate = false;

// With the typed line, at most 14 permanent lines stand at once: an ordinary slot is left.
constexpr int32_t MAXMENULINES = 13;
constexpr int32_t SORTLIMIT = 1000;

bool ValidSlot(int32_t slot)
{
    return slot >= 0 && slot < MAXMESSAGES && messageslots[slot].active &&
           messageslots[slot].text != nullptr;
}

bool IsTypedLine(int32_t slot)
{
    return ValidSlot(slot) && messageslots[slot].type == static_cast<uint8_t>(MSG_TYPED);
}

void MarkRepaint(int32_t line)
{
    if (line < 0 || line >= MAXMESSAGES)
    {
        return;
    }
    messagerepainttotal += MESSAGEREPAINTS - messagerepaint[line];
    messagerepaint[line] = MESSAGEREPAINTS;
}

int32_t ScreenLineOf(int32_t slot)
{
    for (int32_t n = 0; n < messagesshown; n++)
    {
        if (messageorder[n] == slot)
        {
            return n;
        }
    }
    return -1;
}

void SortMessages()
{
    messagesshown = 0;
    for (int32_t &slot : messageorder)
    {
        slot = -1;
    }
    // An insertion by remaining tics; a later slot goes after an earlier one of equal value.
    for (int32_t slot = 0; slot < MAXMESSAGES; slot++)
    {
        const messageslot_t &m = messageslots[slot];
        if (!m.active || m.remaining >= SORTLIMIT)
        {
            continue;
        }
        int32_t n = messagesshown;
        while (n > 0 && messageslots[messageorder[n - 1]].remaining > m.remaining)
        {
            messageorder[n] = messageorder[n - 1];
            n--;
        }
        messageorder[n] = slot;
        messagesshown++;
    }
}

void ClearSlot(messageslot_t &m)
{
    if (m.text != nullptr)
    {
        SafeFree(m.text);
    }
    m = {};
}

// The slot for a new line: a free one, else the ordinary line closest to its end.
int32_t PickSlot()
{
    for (int32_t slot = 0; slot < MAXMESSAGES; slot++)
    {
        if (!messageslots[slot].active)
        {
            return slot;
        }
    }
    int32_t oldest = -1;
    for (int32_t slot = 0; slot < MAXMESSAGES; slot++)
    {
        const messageslot_t &m = messageslots[slot];
        if ((m.type & MSG_PERMANENT) == 0 &&
            (oldest < 0 || m.remaining < messageslots[oldest].remaining))
        {
            oldest = slot;
        }
    }
    if (oldest >= 0)
    {
        DeleteMessage(oldest);
    }
    return oldest;
}

// The chat line's text, or null when its slot was lost.
char *TypedText(int32_t slot)
{
    return IsTypedLine(slot) ? messageslots[slot].text : nullptr;
}

void CopyPlayerName(int32_t player, char *name, size_t size)
{
    char raw[sizeof(playerstate_t::codename) + 1];
    memcpy(raw, playerstates[player].codename, sizeof(playerstates[player].codename));
    raw[sizeof(raw) - 1] = '\0';
    StripMessageText(raw);
    UL_CopyString(name, size, raw);
}

void AddMenuLine(const char *text, int32_t *lines)
{
    AddMessage(text, MSG_RECIPIENT_MENU);
    permanentorder++;
    (*lines)++;
}
} // namespace

int32_t MessageTextSize(const char *text)
{
    return static_cast<int32_t>(strlen(text)) + 1;
}

void StripMessageText(char *text)
{
    char *out = text;
    for (const char *p = text; *p != '\0'; p++)
    {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= ' ' && c <= '~' && c != '\\' && c != '`')
        {
            *out++ = static_cast<char>(c);
        }
    }
    *out = '\0';
}

void InitMessageSystem()
{
    if (!messagesystemstarted)
    {
        memset(messageslots, 0, sizeof(messageslots));
        memset(messagerepaint, 0, sizeof(messagerepaint));
        messagerepainttotal = 0;
        messagesystemstarted = 1;
        if (!quietstartup)
        {
            printf("KV_MSG: Message System Started\n");
        }
    }
    else
    {
        // The lines on the screen go with their slots: the next frame paints their rows over,
        // else a wait that goes on drawing frames keeps their pixels under its own lines.
        for (int32_t line = 0; line < messagesshown; line++)
        {
            MarkRepaint(line);
        }
    }
    for (messageslot_t &m : messageslots)
    {
        if (m.active)
        {
            ClearSlot(m);
        }
    }
    typingmessage = 0;
    messageclock = 0;
    messagesshown = 0;
    permanentorder = 0;
    pausedatlastupdate = false;
    for (int32_t &slot : messageorder)
    {
        slot = -1;
    }
}

void ResetMessageClock()
{
    messageclock = ReadGameClock();
}

namespace
{
int32_t AddLine(const char *text, uint8_t kind)
{
    int32_t slot = PickSlot();
    if (slot < 0)
    {
        return -1;
    }
    messageslot_t &m = messageslots[slot];
    m.active = 1;
    m.type = kind;
    if (kind & MSG_PERMANENT)
    {
        // Permanent lines are edited in place, so they get the whole buffer.
        m.text = static_cast<char *>(SafeMalloc(PERMANENTMESSAGEBYTES));
        memset(m.text, 0, PERMANENTMESSAGEBYTES);
        UL_CopyString(m.text, PERMANENTMESSAGEBYTES, text);
        m.remaining = permanentorder - 100;
    }
    else
    {
        int32_t size = MessageTextSize(text);
        m.text = static_cast<char *>(SafeMalloc(size));
        memcpy(m.text, text, size);
        m.remaining = MESSAGETIME;
    }
    SortMessages();
    // The lines below the new one moved down and leave their old text behind.
    for (int32_t n = ScreenLineOf(slot); n >= 0 && n < messagesshown - 1; n++)
    {
        MarkRepaint(n);
    }
    return slot;
}
} // namespace

int32_t AddMessage(const char *text, int32_t type)
{
    if (!messagesystemstarted)
    {
        FatalError("Called AddMessage without starting Message system\n");
    }
    const uint8_t kind = static_cast<uint8_t>(type);
    if ((kind & MSG_KEEP_SAME_TYPE) == 0)
    {
        DeleteMessagesOfType(kind);
    }
    return AddLine(text, kind);
}

int32_t AddMessageLine(const char *text, int32_t type)
{
    if (!messagesystemstarted)
    {
        FatalError("Called AddMessage without starting Message system\n");
    }
    return AddLine(text, static_cast<uint8_t>(type));
}

void DeleteMessage(int32_t slot)
{
    if (slot < 0 || slot >= MAXMESSAGES || !messageslots[slot].active)
    {
        return;
    }
    int32_t line = ScreenLineOf(slot);
    for (int32_t n = line; n >= 0 && n < messagesshown; n++)
    {
        MarkRepaint(n);
    }
    ClearSlot(messageslots[slot]);
    SortMessages();
}

void DeleteMessagesOfType(int32_t type)
{
    const uint8_t kind = static_cast<uint8_t>(type);
    for (int32_t slot = 0; slot < MAXMESSAGES; slot++)
    {
        if (messageslots[slot].active && messageslots[slot].type == kind)
        {
            DeleteMessage(slot);
        }
    }
}

void UpdateMessages()
{
    int32_t now = ReadGameClock();
    int32_t elapsed = now - messageclock;
    messageclock = now;
    // A pause long enough for the screen saver draws no frames; its time must not count either.
    bool paused = gamepaused || pausedatlastupdate;
    pausedatlastupdate = gamepaused != 0;
    if (paused)
    {
        return;
    }
    for (int32_t slot = 0; slot < MAXMESSAGES; slot++)
    {
        messageslot_t &m = messageslots[slot];
        if (!m.active || (m.type & MSG_PERMANENT))
        {
            continue;
        }
        m.remaining -= elapsed;
        if (m.remaining <= 0)
        {
            DeleteMessage(slot);
        }
    }
}

void AddTypedMessageChar(int32_t slot, char c)
{
    char *text = TypedText(slot);
    // Room for the character, the cursor and the terminator.
    if (text == nullptr || typedlength < 1 || typedlength >= MAXTYPEDLENGTH)
    {
        return;
    }
    text[typedlength - 1] = c;
    text[typedlength] = '_';
    text[typedlength + 1] = '\0';
    typedlength++;
    MarkRepaint(ScreenLineOf(slot));
}

void DeleteTypedMessageChar(int32_t slot)
{
    char *text = TypedText(slot);
    if (text == nullptr || typedlength <= 1 || typedlength > MAXTYPEDLENGTH)
    {
        return;
    }
    typedlength--;
    text[typedlength] = '\0';
    text[typedlength - 1] = '_';
    MarkRepaint(ScreenLineOf(slot));
}

void FinishTypedMessage(int32_t slot, int32_t send)
{
    char *text = TypedText(slot);
    if (text == nullptr)
    {
        typedlength = 0;
    }
    if (typedlength > PERMANENTMESSAGEBYTES - 1)
    {
        typedlength = PERMANENTMESSAGEBYTES - 1;
    }
    if (!choosingrecipient && typedlength > 0)
    {
        typedlength--;
        text[typedlength] = '\0';
    }
    if (send && (typedlength > 0 || typedridicule != -1))
    {
        if (typingdirected && !choosingrecipient)
        {
            ShowMessageRecipientMenu();
            typingmessage = 1;
            choosingrecipient = 1;
            return;
        }
        if (typedridicule != -1)
        {
            AddRemoteRidiculeCommand(consoleplayer, typedrecipient, typedridicule);
        }
        if (typedlength > 0)
        {
            AddTextCommand(text, typedlength, typedrecipient);
        }
    }
    if (choosingrecipient)
    {
        DeleteMessagesOfType(MSG_RECIPIENT_MENU);
        choosingrecipient = 0;
    }
    // Without its line nothing more can be typed, whoever finished it.
    typingmessage = 0;
    DeleteMessage(slot);
}

void ShowMessageRecipientMenu()
{
    int32_t lines = 0;
    permanentorder = 1;
    AddMenuLine("Press a key from 0 to 9 to select", &lines);
    AddMenuLine("who to send your message to:", &lines);
    int32_t digit = 1;
    for (int32_t player = 0; player < numplayers && player < MAXPLAYERS; player++)
    {
        if (player == consoleplayer)
        {
            continue;
        }
        char name[sizeof(playerstate_t::codename) + 1];
        CopyPlayerName(player, name, sizeof(name));
        char line[PERMANENTMESSAGEBYTES];
        UL_FormatString(line, sizeof(line), "%" PRId32 " - %s", digit, name);
        AddMenuLine(line, &lines);
        digit = digit == 9 ? 0 : digit + 1;
    }
    if (gamestate.teamplay && lines < MAXMENULINES)
    {
        AddMenuLine("T - All team members", &lines);
    }
    if (lines < MAXMENULINES)
    {
        AddMenuLine("A - All players", &lines);
    }
    permanentorder = 0;
}
