#pragma once
// The chat line: typing a message, its recipient, a macro or a ridicule over the key queue.
#include <cstdint>

// The chat line being typed, shared with the message lines.
constexpr int32_t MAXTYPEDLENGTH = 32; // 31 characters and the cursor
extern uint8_t typingmessage, typingdirected, choosingrecipient;
extern int32_t typedridicule, typedrecipient, typedline, typedlength;
extern char letterqueue[32];
extern int32_t letterqueuepos;

// The message-line calls typing makes; tests replace them to watch what typing does.
struct typingcalls_t
{
    void (*addchar)(int32_t slot, char c);
    void (*deletechar)(int32_t slot);
    void (*finish)(int32_t slot, int32_t send);
    int32_t (*addmessage)(const char *text, int32_t type);
};
extern typingcalls_t typingcalls;

// Walks the keys queued since the last drain: while a line is typed, its keys are taken out of
// the queue (their entries become 0) so the controls do not see them.
void IN_HandleMessageTyping();
