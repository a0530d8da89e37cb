#pragma once
// The message lines drawn on the play screen, and the strips they leave behind refilled.
#include <cstdint>

// Rows of one message line's strip.
constexpr int32_t MESSAGELINEHEIGHT = 9;

// The top row of screen line n of the message lines.
int32_t MessageLineY(int32_t line);
// Refills the strips of message lines that moved or went away, before a frame is drawn.
void RestoreMessageBackground();
void DrawMessages();
