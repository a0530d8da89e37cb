#pragma once
// Sprite-plane placement: statics, actors, players, hazards and lofted statics.
#include <cstdint>

extern int32_t pathpointcount;
extern int32_t spawnpointcount;

void PlaceStatics();
void PlaceActors();
void PlaceRandomActors();
void PlacePlayers();
void PlaceHazards();
void CollectPathPoints();
void LoftStatics();
