#pragma once
// HUD statistics: the player numbers that change a field and redraw it.
#include <cstdint>

struct actor_t;
struct playerstate_t;

void ResetLifePoints(playerstate_t *ps);
void FormatScore(int32_t score);
void FormatLives(int32_t lives);
void AddLifePoints(actor_t *player, int32_t points);
