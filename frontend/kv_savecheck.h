#pragma once
// What the owners' blocks of a saved game must hold before their readers run: each index and
// count that the level later uses inside the table it names, so that a damaged or crafted file
// is refused with a message rather than reaching a fatal error or an overrun in play.
#include <cstdint>

struct levelcensus_t;

struct sizedblock_t
{
    const uint8_t *data;
    int32_t size;
};

// The owners' blocks in file order.
enum ownerindex_t
{
    OWNER_DOOR,
    OWNER_ELEVATORS,
    OWNER_PWALL,
    OWNER_MWALL,
    OWNER_SWITCH,
    OWNER_STATIC,
    OWNER_ACTOR,
    OWNER_TOUCH,
    NUMOWNERS
};

// Null when the world's blocks agree with one another, with the level's map as its census
// counts it, and their fields lie in range, else what is wrong. Each block already has whole
// records.
const char *CheckWorldBlocks(const sizedblock_t blocks[NUMOWNERS], const levelcensus_t &census);
