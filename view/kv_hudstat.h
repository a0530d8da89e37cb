#pragma once
// HUD statistics: the player numbers that change a field and redraw it.
#include <cstdint>

struct actor_t;
struct playerstate_t;

void ResetLifePoints(playerstate_t *ps);
void FormatScore(int32_t score);
void FormatLives(int32_t lives);
void AddLifePoints(actor_t *player, int32_t points);

// The texts the score, lives and life-item point fields are drawn from.
extern char scoretext[12];
extern char livestext[12];
extern char lifepointstext[12];

constexpr int32_t MAXSCORE = 999999999;

void HealPlayer(int32_t amount, actor_t *player);
void AddScore(int32_t points);
void GiveKey(int32_t key);
void GiveLives(int32_t n);
// The same for the record of any player actor; its field is redrawn for the local player only.
void GivePlayerKey(actor_t *player, int32_t key);
void GivePlayerLives(actor_t *player, int32_t n);
// The weapon hand-outs of item pick-ups: the held lists, the switch to a better weapon, the copy
// left behind under weapon persistence and the missile weapon dropped for a new one.
void GiveBulletWeapon(actor_t *player, int32_t weapon);
void GiveMissileWeapon(actor_t *player, int32_t weapon);
void StartPowerupBar(int32_t item);
void UpdatePowerupBar(int32_t timeleft, int32_t firstbar);
// The step of the second bar for a player wearing the protections of `flags`: the one its
// pick-up started it with (saved games store only the first bar's step).
int32_t ProtectionBarStep(uint32_t flags);
void DrawLives(int32_t drawpageonly);
void DrawScore(int32_t drawpageonly);
void DrawLifePoints(int32_t drawpageonly);
void DrawKeys(int32_t drawpageonly);
// The 1-based number of a level inside its episode.
int32_t GetLevelInEpisode(int32_t episode, int32_t level);

// The power-up icon (0..7 from "GDMODEP") the player flags choose for the first or the second
// bar, or -1.
int32_t PowerupIcon(uint32_t flags, int32_t firstbar);
// "eraseb" at (x, 0) of the top bar, then the icon from row `shrink` down.
void DrawPowerupBarIcon(int32_t x, int32_t icon, int32_t shrink, int32_t drawpageonly);
