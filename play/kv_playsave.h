#pragma once
// The stored form of the player record: 216 bytes, little-endian, in the layout saved games
// keep, written and read field by field.
#include <cstdint>

struct playerstate_t;
struct state_t;

constexpr int32_t PLAYERSTATEBYTES = 216;

// The guided target is a pointer and is not stored; the net escape takes its bytes and the
// padding.
void WritePlayerStateRecord(const playerstate_t *ps, uint8_t *out);
// The guided target comes back as none; the name is always terminated.
void ReadPlayerStateRecord(const uint8_t *in, playerstate_t *ps);
// Null when every field that the game uses as a table index is in range, else what is wrong.
const char *CheckPlayerStateRecord(const playerstate_t *ps);
// Null when the record's attack step lies inside the step table that the player actor's state
// runs (the weapon's, the knife's or the dog's), else what is wrong.
const char *CheckPlayerAttack(const playerstate_t *ps, const state_t *state);
