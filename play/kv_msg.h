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

struct messageslot_t
{
    uint8_t active;
    uint8_t type;
    int32_t remaining;
    char *text;
};

extern messageslot_t messageslots[MAXMESSAGES];

int32_t AddMessage(const char *text, int32_t type);
void AddTypedMessageChar(int32_t slot, char c);
void DeleteTypedMessageChar(int32_t slot);
void FinishTypedMessage(int32_t slot, int32_t send);

void InitMessageSystem();
void ResetMessageClock();
void DeleteMessagesOfType(int32_t type);
// Refills the strips of message lines that went away, before a frame is drawn.
void RestoreMessageBackground();
void DrawMessages();
