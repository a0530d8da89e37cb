/*
 * Turns a player record into a fixed 216-byte little-endian image and back, and judges whether a
 * record can be used. The writer and the reader mirror each other offset by offset, so a change to
 * one needs the same change in the other. The reader accepts whatever the bytes hold, and judging
 * them is left to the two checks. The first looks at the record alone, while the second also needs
 * the state of the player's actor, because that state decides which step table the attack step
 * indexes. Both return null for a good record, or the message for the first test that fails.
 */
#include "play/kv_playsave.h"

#include <cstring>

#include "actors/kv_states.h"
#include "core/kv_bytes.h"
#include "play/kv_playr.h"
#include "play/kv_weapon.h"
#include "world/kv_place.h"

namespace
{
// The unsigned cast keeps the bit pattern, so -1 is stored as four bytes of 0xFF.
void Put32(uint8_t *out, int32_t offset, int32_t value)
{
    WriteLE32(out + offset, static_cast<uint32_t>(value));
}

// Keeps only the low 16 bits of the value, which lets a caller store the upper half of an int32 by
// passing it shifted right by 16.
void Put16(uint8_t *out, int32_t offset, int32_t value)
{
    WriteLE16(out + offset, static_cast<uint16_t>(value));
}

// Accepts -1 as "no weapon", so a true result alone does not make the value fit to index
// `weaponinfo`.
bool IsWeaponOrNone(int32_t weapon)
{
    return weapon >= -1 && weapon < NUMWEAPONS;
}

// The highest weapon frame any step table shows: the overlay adds the frame to its first shape.
int32_t HighestWeaponFrame()
{
    // Starting from 0 keeps frame 0 valid whatever the tables hold.
    int32_t highest = 0;
    auto take = [&highest](const weaponinfo_t &info)
    {
        for (int32_t i = 0; i < info.numattacks && i < MAXATTACKSTEPS; i++)
        {
            highest = info.attacks[i].frame > highest ? info.attacks[i].frame : highest;
        }
    };
    for (const weaponinfo_t &info : weaponinfo)
    {
        take(info);
    }
    // The knife and the dog's two attacks have tables outside `weaponinfo` but show their frames
    // through the same `weaponframe` field.
    take(knifeinfo);
    take(dogscratchinfo);
    take(doglickinfo);
    return highest;
}

bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}
} // namespace

void WritePlayerStateRecord(const playerstate_t *ps, uint8_t *out)
{
    // Clearing first gives the bytes that no field takes, 186 and 187, a fixed value, so equal
    // records give equal images.
    memset(out, 0, PLAYERSTATEBYTES);
    Put32(out, 0, ps->lives);
    Put32(out, 4, ps->health);
    Put32(out, 8, ps->lifepoints);
    out[12] = ps->ammo;
    Put16(out, 14, ps->poweruptime);
    Put16(out, 16, ps->protectiontime);
    Put32(out, 20, ps->newweapon);
    Put32(out, 24, ps->keys);
    Put32(out, 28, ps->weapon);
    Put32(out, 32, ps->missileweapon);
    Put32(out, 36, ps->bulletweapon);
    memcpy(out + 40, ps->hasbulletweapon, sizeof(ps->hasbulletweapon));
    Put32(out, 44, ps->attackframe);
    Put32(out, 48, ps->attackcount);
    Put32(out, 52, ps->weaponframe);
    out[56] = ps->character;
    Put32(out, 60, ps->topspeed);
    Put32(out, 64, ps->dmx);
    Put32(out, 68, ps->dmy);
    Put32(out, 72, ps->da);
    Put32(out, 76, ps->anglefrac);
    memcpy(out + 80, ps->buttonheld, NUMPLAYERBUTTONS);
    // The two 27-byte button arrays lie back to back, 80 to 106 and 107 to 133, which leaves 134
    // and 135 free for half of the escape wait.
    memcpy(out + 107, ps->buttonstate, NUMPLAYERBUTTONS);
    Put32(out, 136, ps->horizon);
    Put32(out, 140, ps->lastmomz);
    Put16(out, 144, ps->height);
    Put16(out, 146, ps->heightoffset);
    Put16(out, 148, ps->weaponheight);
    out[150] = ps->droppedx;
    out[151] = ps->droppedy;
    Put16(out, 152, ps->chargecount);
    out[154] = ps->netstate;
    out[155] = ps->hasknife;
    Put32(out, 156, ps->savedweapon);
    Put32(out, 160, ps->savedmissileweapon);
    Put16(out, 164, ps->weapondowntics);
    Put16(out, 166, ps->weaponuptics);
    Put32(out, 168, ps->idlesoundcount);
    Put32(out, 172, ps->heartbeatcount);
    // 176: the guided target, a pointer, stays 0.
    Put32(out, 180, ps->guidedtime);
    out[184] = ps->pitfall;
    Put32(out, 188, ps->savedshapeoffset);
    Put32(out, 192, ps->uniformcolor);
    memcpy(out + 196, ps->codename, sizeof(ps->codename));
    Put32(out, 208, ps->oldheightoffset);
    Put32(out, 212, ps->team);
    // The net escape lives in bytes the layout leaves over, so the record keeps its size and
    // every other byte its meaning: two int32 are split over the padding.
    out[13] = ps->netescapeset;
    // The low half goes to 18 and the high half to 134: 140 is stored as 0x008C and 0, and -1 as
    // 0xFFFF in both.
    Put16(out, 18, ps->netescapewait);
    Put16(out, 134, ps->netescapewait >> 16);
    out[43] = static_cast<uint8_t>(ps->netlastwiggle);
    // The right energy is cut into one, two and one bytes: 0x12345678 puts 0x78 at 57, 0x3456 at
    // 58 and 0x12 at 185.
    out[57] = static_cast<uint8_t>(ps->netrightenergy);
    Put16(out, 58, ps->netrightenergy >> 8);
    out[185] = static_cast<uint8_t>(ps->netrightenergy >> 24);
    Put32(out, 176, ps->netleftenergy);
}

void ReadPlayerStateRecord(const uint8_t *in, playerstate_t *ps)
{
    memset(ps, 0, sizeof(*ps));
    ps->lives = ReadLES32(in);
    ps->health = ReadLES32(in + 4);
    ps->lifepoints = ReadLES32(in + 8);
    ps->ammo = in[12];
    ps->poweruptime = ReadLES16(in + 14);
    ps->protectiontime = ReadLES16(in + 16);
    ps->newweapon = ReadLES32(in + 20);
    ps->keys = ReadLES32(in + 24);
    ps->weapon = ReadLES32(in + 28);
    ps->missileweapon = ReadLES32(in + 32);
    ps->bulletweapon = ReadLES32(in + 36);
    memcpy(ps->hasbulletweapon, in + 40, sizeof(ps->hasbulletweapon));
    ps->attackframe = ReadLES32(in + 44);
    ps->attackcount = ReadLES32(in + 48);
    ps->weaponframe = ReadLES32(in + 52);
    ps->character = in[56];
    ps->topspeed = ReadLES32(in + 60);
    ps->dmx = ReadLES32(in + 64);
    ps->dmy = ReadLES32(in + 68);
    ps->da = ReadLES32(in + 72);
    ps->anglefrac = ReadLES32(in + 76);
    memcpy(ps->buttonheld, in + 80, NUMPLAYERBUTTONS);
    memcpy(ps->buttonstate, in + 107, NUMPLAYERBUTTONS);
    ps->horizon = ReadLES32(in + 136);
    ps->lastmomz = ReadLES32(in + 140);
    ps->height = ReadLES16(in + 144);
    ps->heightoffset = ReadLES16(in + 146);
    ps->weaponheight = ReadLES16(in + 148);
    ps->droppedx = in[150];
    ps->droppedy = in[151];
    // Read unsigned, unlike its 16-bit neighbours, because `chargecount` is a uint16_t.
    ps->chargecount = ReadLE16(in + 152);
    ps->netstate = in[154];
    ps->hasknife = in[155];
    ps->savedweapon = ReadLES32(in + 156);
    ps->savedmissileweapon = ReadLES32(in + 160);
    ps->weapondowntics = ReadLES16(in + 164);
    ps->weaponuptics = ReadLES16(in + 166);
    ps->idlesoundcount = ReadLES32(in + 168);
    ps->heartbeatcount = ReadLES32(in + 172);
    // An address from an earlier run means nothing now, and bytes 176 to 179 hold the left net
    // energy instead.
    ps->guidedtarget = nullptr;
    ps->guidedtime = ReadLES32(in + 180);
    ps->pitfall = in[184];
    ps->savedshapeoffset = ReadLES32(in + 188);
    ps->uniformcolor = ReadLES32(in + 192);
    // Copies 11 of the 12 bytes, so the last one keeps the zero from the memset and ends the
    // string.
    memcpy(ps->codename, in + 196, sizeof(ps->codename) - 1);
    ps->oldheightoffset = ReadLES32(in + 208);
    ps->team = ReadLES32(in + 212);
    ps->netescapeset = in[13];
    // Both halves are read unsigned. A sign-extended low half would fill the upper 16 bits with
    // ones and spoil the join.
    ps->netescapewait =
        static_cast<int32_t>(ReadLE16(in + 18) | (uint32_t{ReadLE16(in + 134)} << 16));
    // The signed byte cast brings a stored 255 back as -1.
    ps->netlastwiggle = static_cast<int8_t>(in[43]);
    ps->netrightenergy = static_cast<int32_t>(in[57] | (uint32_t{ReadLE16(in + 58)} << 8) |
                                              (uint32_t{in[185]} << 24));
    ps->netleftenergy = ReadLES32(in + 176);
}

const char *CheckPlayerStateRecord(const playerstate_t *ps)
{
    // The field is unsigned, so the upper bound alone is enough.
    if (ps->character >= NUMCHARACTERS)
    {
        return "a player's character is unknown";
    }
    if (ps->uniformcolor < 0 || ps->uniformcolor >= NUMUNIFORMCOLOURS)
    {
        return "a player's uniform colour is unknown";
    }
    if (ps->team < 0 || ps->team >= MAXTEAMS)
    {
        return "a player's team is unknown";
    }
    const int32_t weapons[] = {ps->newweapon, ps->weapon, ps->missileweapon, ps->savedweapon,
                               ps->savedmissileweapon};
    for (int32_t weapon : weapons)
    {
        if (!IsWeaponOrNone(weapon))
        {
            return "a player holds an unknown weapon";
        }
    }
    if (ps->bulletweapon < -1 || ps->bulletweapon > 2)
    {
        return "a player holds an unknown bullet weapon";
    }
    // Here the attack step is held only to the table size. The tighter limit depends on which
    // table is running and is left to CheckPlayerAttack.
    if (!InRange(ps->attackframe, 0, MAXATTACKSTEPS - 1) || !InRange(ps->attackcount, 0, 255) ||
        !InRange(ps->weaponframe, 0, HighestWeaponFrame()))
    {
        return "a player's attack step is damaged";
    }
    // T_Player takes any count other than 0 as a weapon still moving and does not fire, so a
    // negative count must not get in.
    if (ps->weapondowntics < 0 || ps->weaponuptics < 0)
    {
        return "a player's weapon moves for a negative time";
    }
    if (!InRange(ps->savedshapeoffset, 0, MAXPLAYERSHAPEDELTA))
    {
        return "a player's kept shapes are unknown";
    }
    // Free, netted, drawing the knife, stowing it.
    if (ps->netstate != 0 && ps->netstate != 1 && ps->netstate != 254 && ps->netstate != 255)
    {
        return "a player's net state is unknown";
    }
    // The actor's hit points hold the health in 16 bits.
    if (!InRange(ps->health, INT16_MIN, INT16_MAX))
    {
        return "a player's health is damaged";
    }
    // Every look, aim and fall keeps the horizon in its range; a record never played holds 0.
    if (ps->horizon != 0 && !InRange(ps->horizon, HORIZONLOW, HORIZONHIGH))
    {
        return "a player's horizon is outside the view";
    }
    // Counted up a tic at a time, with room for a long game.
    if (!InRange(ps->idlesoundcount, 0, INT32_MAX / 2) ||
        !InRange(ps->heartbeatcount, 0, INT32_MAX / 2))
    {
        return "a player's sound counters are damaged";
    }
    // These are the limits NetWiggle keeps: the wait starts at NETESCAPEDELAY and stops at -1, and
    // the energies stay between 0 and the cap.
    if (ps->netescapeset > 1 || !InRange(ps->netlastwiggle, -1, 1) ||
        !InRange(ps->netescapewait, -1, NETESCAPEDELAY) ||
        !InRange(ps->netleftenergy, 0, NETENERGYCAP) ||
        !InRange(ps->netrightenergy, 0, NETENERGYCAP))
    {
        return "a player's net escape is damaged";
    }
    return nullptr;
}

const char *CheckPlayerAttack(const playerstate_t *ps, const state_t *state)
{
    const weaponinfo_t *steps = nullptr;
    // A missing state is treated as TH_NONE, which runs no step table and so passes.
    switch (state != nullptr ? state->think : static_cast<uint8_t>(TH_NONE))
    {
    case TH_Attack:
    case TH_BatBlast:
        // The extra test for 0 or more keeps a weapon of -1 from indexing the table. With no table
        // chosen, the step is not judged.
        steps = IsWeaponOrNone(ps->weapon) && ps->weapon >= 0 ? &weaponinfo[ps->weapon] : nullptr;
        break;
    case TH_KnifeAttack:
        steps = &knifeinfo;
        break;
    case TH_DogScratch:
        steps = &dogscratchinfo;
        break;
    case TH_DogLick:
        steps = &doglickinfo;
        break;
    default:
        break;
    }
    // Steps count from 0, so a table of 3 attacks allows 0 to 2.
    if (steps != nullptr && ps->attackframe >= steps->numattacks)
    {
        return "a player's attack step lies past its weapon's steps";
    }
    return nullptr;
}
