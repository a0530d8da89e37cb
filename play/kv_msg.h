#pragma once
// Message lines at the top of the play screen, and the chat line being typed.
#include <cstdint>

enum messagetype_t : int32_t
{
    MSG_SYSTEM = 2,
    MSG_REMOTE_RIDICULE = 3,
    MSG_DOOR = 6,
    MSG_CHEAT = 7,
    MSG_QUESTION = 9,
    MSG_MACRO = 10,
    MSG_SPECIAL_BONUS = 11,
    MSG_BONUS = 12,
    MSG_MESSAGES_TOGGLE = 13,
    MSG_CHAT = 68,
    MSG_GAME = 69,
    MSG_TYPED = 129,
    MSG_RECIPIENT_MENU = 200,
};

constexpr int32_t MSG_KEEP_SAME_TYPE = 0x40;
constexpr int32_t MSG_PERMANENT = 0x80;
constexpr int32_t MAXMESSAGES = 15;
constexpr int32_t PERMANENTMESSAGEBYTES = 34;
// Tics an ordinary line stays.
constexpr int32_t MESSAGETIME = 210;
// Frames a moved or removed line's strip is refilled.
constexpr uint8_t MESSAGEREPAINTS = 3;

struct messageslot_t
{
    uint8_t active;
    uint8_t type;
    int32_t remaining; // tics left; negative for permanent lines, which it orders
    char *text;
};

extern messageslot_t messageslots[MAXMESSAGES];
// The slot shown on each screen line, top first (-1 none), and how many lines are shown.
extern int32_t messageorder[MAXMESSAGES];
extern int32_t messagesshown;
// The game-clock tic at which the lines were last aged.
extern int32_t messageclock;
// Frames for which screen line n still needs its background refilled, and their sum.
extern uint8_t messagerepaint[MAXMESSAGES];
extern int32_t messagerepainttotal;
// The ordering value of the next permanent line.
extern int32_t permanentorder;
extern uint8_t messagesystemstarted;

// The slot of the new line, or -1 when every slot holds a permanent line.
int32_t AddMessage(const char *text, int32_t type);
// As AddMessage, but the lines of its type stay: the next line of a text of several.
int32_t AddMessageLine(const char *text, int32_t type);
void DeleteMessage(int32_t slot);
void DeleteMessagesOfType(int32_t type);
void UpdateMessages();
void InitMessageSystem();
void ResetMessageClock();
// The length of a text with its terminating zero.
int32_t MessageTextSize(const char *text);
// Removes colour escapes and bytes the message font does not draw from a text that came from
// another node, so that it shows as it was typed.
void StripMessageText(char *text);

void AddTypedMessageChar(int32_t slot, char c);
void DeleteTypedMessageChar(int32_t slot);
void FinishTypedMessage(int32_t slot, int32_t send);
void ShowMessageRecipientMenu();
