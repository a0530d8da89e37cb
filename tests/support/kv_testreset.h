#pragma once
// One reset of the game's globals for every fixture: a plain single-player game between
// levels, nothing on the grids, no player, no device input. A module whose globals a test
// must see fresh adds them here.
void ResetGameGlobals();
