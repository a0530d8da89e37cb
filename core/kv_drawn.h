#pragma once
// The lumps the game draws, each with the kind of picture it is drawn as, in one table: the
// start-up holds a modder's lumps to it, and the tests hold every drawing call to it.
#include <cstdint>

enum drawnkind_t : uint16_t
{
    DRAWN_PLANARPIC = 0x0001,
    DRAWN_LINEARPIC = 0x0002,
    DRAWN_PACKEDPIC = 0x0004,
    DRAWN_SHAPE = 0x0008,
    DRAWN_TRANSSHAPE = 0x0010,
    // A sprite is drawn as whichever of the two shape kinds its actor asks for.
    DRAWN_SPRITE = 0x0020,
    DRAWN_FONT = 0x0040,
    DRAWN_INTENSITYFONT = 0x0080,
    DRAWN_PALETTE = 0x0100,
    // The menu page's background: a header and the 288 by 158 page.
    DRAWN_MENUPLANE = 0x0200,
    DRAWN_WALL = 0x0400,
    DRAWN_FLOOR = 0x0800,
    DRAWN_SKYHALF = 0x1000,
    // An ordering page: a planar picture when its name begins with S, else a shape.
    DRAWN_ORDERPAGE = 0x2000,
};

constexpr int32_t MENUPLANEBYTES = 8 + 288 * 158;
// The weapon frames, counted from the lump after "GUNSTART".
constexpr int32_t WEAPONFRAMES = 92;

// Lumps named by the code: the lump of the name and count - 1 after it, from offset lumps
// past the name; or, with a marker name last, every lump between the two markers.
struct drawnlump_t
{
    const char *name;
    int32_t offset;
    int32_t count;
    const char *last;
    drawnkind_t kind;
};

extern const drawnlump_t drawnlumps[];
extern const int32_t numdrawnlumps;

// The lumps an entry stands for in the open lump files: first < 0 when its name is not there.
// A count may run past the last lump; the members are first .. first + count - 1.
struct drawnrange_t
{
    int32_t named; // the lump of the entry's name
    int32_t first;
    int32_t count;
};
drawnrange_t DrawnRange(const drawnlump_t &entry);

// "a planar picture" and so on.
const char *DrawnKindName(drawnkind_t kind);
// The kind a member of an entry is drawn as (an ordering page resolved by its name).
drawnkind_t DrawnMemberKind(const drawnlump_t &entry, int32_t lump);
// The kinds the table draws a lump of the open files as; 0 for one it does not name.
uint16_t DrawnKindsOf(int32_t lump);

// Every cache of a lump for drawing says so here; the tests hold what is drawn to the table.
typedef void (*drawnlumphook_t)(int32_t lump, drawnkind_t kind);
extern drawnlumphook_t drawnlumphook;
void NoteDrawnLump(int32_t lump, drawnkind_t kind);
