#pragma once
// The actor block of saved games: the level-wide actor record, the player count, the console
// player and one record per actor, with states, links and targets stored as numbers.
#include <cstdint>
#include <vector>

struct actor_t;
struct state_t;
struct static_t;

constexpr int32_t ACTORVARSBYTES = 476;
constexpr int32_t ACTORBLOCKHEADER = ACTORVARSBYTES + 8;
constexpr int32_t ACTORRECORDBYTES = 84;
// Link and target codes: none, an actor number, or a static number with this bit.
constexpr int32_t LINK_NONE = -1;
constexpr int32_t LINK_STATIC = 0x4000;

// The fastest thing in the game, a saucer at its top speed and one step up, moves this far in a
// tic along an axis; a move tries only the tile it ends on, so nothing may go farther.
constexpr int32_t MAXACTORMOVE = 0xFFFF + 512;
// Hits and blasts in one tic add their pushes to a player's or an enemy's momentum, which its
// next move caps before it is tried; they pile up to this along an axis and no further: eight
// of the fastest things in the game striking at once.
constexpr int32_t MAXPUSHEDMOVE = 8 * 0x10000;
// The fastest fall, lift or throw, per tic: a spring under the strongest gravity is below it,
// and the blasts of one tic throw no harder.
constexpr int32_t MAXACTORRISE = 0x2000000;
// Heights: every level is a few floors of 64 high, and what flies leaves it long before this.
constexpr int32_t MAXACTORHEIGHT = 0x10000;

// The loaded actors by actor number, left by the actor block's reader for the touchplate
// reader, which frees it.
extern actor_t **loadedactors;
extern int32_t loadedactorcount;

// Numbers the actors in list order and returns a new SafeMalloc block of them.
void SaveActorBlock(uint8_t **block, int32_t *size);
// Rebuilds every actor of the level from a block, after the statics are loaded; a block that
// CheckActorBlock refuses is fatal.
void LoadActorBlock(const uint8_t *block, int32_t size);
// Null when the block can be loaded into a game of `players` players and `doors` doors, else
// what is wrong with it. Links and targets that name nothing are not wrong: they load as none.
const char *CheckActorBlock(const uint8_t *block, int32_t size, int32_t players, int32_t doors);

// A state's slot, -1 for none; a state of no slot is fatal.
int32_t GetIndexForState(const state_t *state);
// The state of a slot, null for -1 and for a slot the tables do not have.
const state_t *StateAtIndex(int32_t slot);
// The class whose code alone puts an actor in the state of this slot; -1 when the state is
// shared (deaths, effects) or no enemy's own. A saved actor of another class in it is refused.
int32_t OwnerOfState(int32_t slot);
// A class's row of that ownership: its block of slots and the frames its code sets it in
// beside its class's table.
struct ownedblock_t
{
    int32_t obclass;
    int32_t first, last;
    std::vector<int32_t> entries;
};
std::vector<ownedblock_t> OwnedStateBlocks();
// Every state an actor of the class in `state` can come to: its chain, and for an enemy every
// state of its own. Indexed by slot.
std::vector<bool> ReachedStates(const state_t *state, int32_t obclass);
// The most the view adds to a state's picture for the side it shows.
int32_t ShapeSpread(const state_t *state, int32_t obclass);
// The static of a static number in the list of all statics; none is fatal.
static_t *GetStaticForIndex(int32_t number);
