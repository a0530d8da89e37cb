#pragma once
// The loading screen over the level pre-cache: the backdrop or the battle summary, the level's
// texts, the holiday hat, the lights of the loading bars and the battle-start prompt.
#include <cstdint>

#include "core/kv_util.h"

// The GLUMFINN loading-screen quips.
constexpr int32_t NUMLOADINGQUIPS = 32;
extern const char loadingquips[NUMLOADINGQUIPS][80];

void DrawLoadingScreen();
// The players of a battle on its loading screen.
void DrawBattlePlayerList();
void PromptBattleStart();
// A battle's loading screen waits here for a key or button; tests put their own in its place.
extern void (*battlestartwait)();

// Puts the loading screen into the pre-cache's calls.
void InstallLoadScreen();
