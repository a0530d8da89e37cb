#pragma once
// The final boss: b_roboboss and the snake b_darksnake.
#include <cstdint>

struct actor_t;

extern actor_t *snakehead, *snaketail;
// The blast generator left by the snake head's death.
extern actor_t *snakedeatheffect;

void T_RobobossChase(actor_t *actor);
void T_RobobossAttack(actor_t *actor);
void T_RobobossAbsorb(actor_t *actor);
void T_RobobossShoot(actor_t *actor);
void T_RobobossCharge(actor_t *actor);
void T_SnakeGenerator(actor_t *actor);
void T_SnakeHeadPath(actor_t *actor);
void T_SnakeHeadArrows(actor_t *actor);
void T_SnakeHeadFight(actor_t *actor);
void T_SnakeSegment(actor_t *actor);
void T_SnakeDeath(actor_t *actor);
void T_BossDefeated(actor_t *actor);

// The generator of the snake placed by the map, where no roboboss turns into it.
void SpawnRoboboss(int32_t tilex, int32_t tiley);
// A head's step along the arrow tiles, and toward the tile in its destx, desty.
void SnakeArrowSteer(actor_t *head);
void SnakeSteerToTile(actor_t *head);
// The snake fights, glows and can be hurt on every map but the two chase maps (special map
// kinds 1 and 2).
bool SnakeFights();
