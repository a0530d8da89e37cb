/*
 * Holds the table of lumps that code names for drawing, and answers which kinds of picture a lump
 * number is drawn as. Small building functions write the rows, and DrawnRange turns a row into
 * lump numbers of the open files by looking its names up. The first question put to DrawnKindsOf
 * walks the table and stores a mask of kinds for each lump; later questions read that store until
 * the set of open files changes. NoteDrawnLump stands apart from the store and passes a lump with
 * its kind to a hook when one is set.
 */
#include "core/kv_drawn.h"

#include <cctype>
#include <vector>

#include "core/kv_wad.h"

namespace
{
// One lump found by its own name: offset 0, count 1 and no closing marker.
constexpr drawnlump_t One(const char *name, drawnkind_t kind)
{
    return {name, 0, 1, nullptr, kind};
}

// A run counted from its first lump: only the first is found by name.
constexpr drawnlump_t Run(const char *name, int32_t count, drawnkind_t kind)
{
    return {name, 0, count, nullptr, kind};
}

// Counts from a named lump that need not belong to the run itself. With "GUNSTART" at lump 200,
// offset 1 and count 92 give lumps 201 to 292. Offset 0 takes in the named lump too.
constexpr drawnlump_t After(const char *name, int32_t offset, int32_t count, drawnkind_t kind)
{
    return {name, offset, count, nullptr, kind};
}

// The lumps strictly between two markers. Offset 1 steps over the first marker; the count stays 0
// here because DrawnRange works it out from where the second marker lies.
constexpr drawnlump_t Between(const char *first, const char *last, drawnkind_t kind)
{
    return {first, 1, 0, last, kind};
}

constexpr drawnkind_t PLANAR = DRAWN_PLANARPIC;
constexpr drawnkind_t SHAPE = DRAWN_SHAPE;
constexpr drawnkind_t GLASS = DRAWN_TRANSSHAPE;
} // namespace

// The order of the rows has no effect on the marks, because kinds that meet on one lump are
// combined. A counted row finds just its named lump and trusts the order of the lumps after it, so
// a lump put into the middle of a run shifts what the later members stand for. The rows for
// "HMSKSTRT" leave out offsets 6, 9, 11 and 13, which get no mark from them.
const drawnlump_t drawnlumps[] = {
    // Fonts and palettes.
    One("smallfont", DRAWN_FONT),
    One("tinyfont", DRAWN_FONT),
    One("newfnt1", DRAWN_FONT),
    One("ifnt", DRAWN_INTENSITYFONT),
    One("sifont", DRAWN_INTENSITYFONT),
    One("itnyfont", DRAWN_INTENSITYFONT),
    One("lifont", DRAWN_INTENSITYFONT),
    One("pal", DRAWN_PALETTE),
    One("vl_pal", DRAWN_PALETTE),
    One("mempal", DRAWN_PALETTE),
    One("findrpal", DRAWN_PALETTE),
    One("finfrpal", DRAWN_PALETTE),
    // The text window's frame, each piece found by its own name.
    One("window1", PLANAR),
    One("window2", PLANAR),
    One("window3", PLANAR),
    One("window4", PLANAR),
    One("window5", PLANAR),
    One("window6", PLANAR),
    One("window7", PLANAR),
    One("window8", PLANAR),
    One("window9", PLANAR),

    // The play screen: the border, the status bar and the overlays on the view.
    One("backtile", PLANAR),
    One("stat_bar", PLANAR),
    One("bottbar", PLANAR),
    One("erase", PLANAR),
    One("eraseb", PLANAR),
    One("demo", PLANAR),
    One("paused", PLANAR),
    One("wait", PLANAR),
    One("battp", PLANAR),
    One("tnumb", PLANAR),
    One("smalltri", PLANAR),
    One("minus", PLANAR),
    One("botpic0", PLANAR),
    One("teampic", PLANAR),
    One("teamnpic", PLANAR),
    One("t_friend", PLANAR),
    One("t_enemy", PLANAR),
    Run("tmnum0", 10, PLANAR),
    Run("lfnum0", 10, PLANAR),
    Run("lvnum0", 10, PLANAR),
    Run("scnum0", 10, PLANAR),
    Run("kilnum0", 10, PLANAR),
    Run("health1b", 6, PLANAR),
    Run("key1", 4, PLANAR),
    // By character.
    Run("MAN1", 5, PLANAR),
    Run("negman1", 5, PLANAR),
    Run("botpic1", 5, PLANAR),
    Run("botopic1", 5, PLANAR),
    Run("botnpic1", 5, PLANAR),
    // The power-up icons and the weapon and ammunition icons.
    Run("GDMODEP", 8, PLANAR),
    Run("INF_B", 26, PLANAR),
    One("net1", SHAPE),
    One("p_gmask", SHAPE),
    After("GUNSTART", 1, WEAPONFRAMES, SHAPE),
    Between("SHAPSTRT", "SHAPSTOP", DRAWN_SPRITE),

    // The world: masked walls (their glass bottoms with the frames they break through), the
    // frames of the doors moving (the closed door is a wall), the floors and the skies.
    One("PEEPMASK", GLASS),
    One("DOGMASK", GLASS),
    One("EXITARCH", GLASS),
    One("EXITARCA", GLASS),
    One("ENTRARCH", GLASS),
    One("RAILING", GLASS),
    Run("MULTI1", 10, GLASS),
    Run("MULTI2", 10, GLASS),
    Run("MULTI3", 10, GLASS),
    Run("MASKED1", 10, GLASS),
    Run("MASKED2", 10, GLASS),
    Run("MASKED3", 10, GLASS),
    Run("MASKED4", 10, GLASS),
    One("ABOVEM4", SHAPE),
    One("ABOVEM4A", SHAPE),
    One("ABOVEM5", SHAPE),
    One("ABOVEM5A", SHAPE),
    One("ABOVEM5B", SHAPE),
    One("ABOVEM5C", SHAPE),
    One("ABOVEM9", SHAPE),
    After("HMSKSTRT", 0, 1, GLASS),
    After("HMSKSTRT", 1, 3, SHAPE),
    After("HMSKSTRT", 4, 1, GLASS),
    After("HMSKSTRT", 5, 1, SHAPE),
    After("HMSKSTRT", 7, 1, SHAPE),
    After("HMSKSTRT", 8, 1, GLASS),
    After("HMSKSTRT", 10, 1, SHAPE),
    After("HMSKSTRT", 12, 1, GLASS),
    After("HMSKSTRT", 14, 1, GLASS),
    After("HMSKSTRT", 15, 1, SHAPE),
    After("RAMDOOR1", 1, 8, SHAPE),
    After("DOOR2", 1, 8, SHAPE),
    After("VXLDOOR1", 1, 8, SHAPE),
    After("SDOOR4", 1, 8, SHAPE),
    After("EDOOR", 1, 8, SHAPE),
    After("SNDOOR", 1, 8, SHAPE),
    After("SNADOOR", 1, 8, SHAPE),
    After("SNKDOOR", 1, 8, SHAPE),
    After("TNDOOR", 1, 8, SHAPE),
    After("TNADOOR", 1, 8, SHAPE),
    After("TNKDOOR", 1, 8, SHAPE),
    One("ABOVEW3", DRAWN_WALL),
    One("ABOVEW16", DRAWN_WALL),
    One("ABOVEW17", DRAWN_WALL),
    One("FLRCL1", DRAWN_FLOOR),
    One("FLRCL2", DRAWN_FLOOR),
    One("FLRCL3", DRAWN_FLOOR),
    One("FLRCL4", DRAWN_FLOOR),
    One("FLRCL5", DRAWN_FLOOR),
    One("FLRCL6", DRAWN_FLOOR),
    One("FLRCL7", DRAWN_FLOOR),
    One("FLRCL8", DRAWN_FLOOR),
    One("FLRCL9", DRAWN_FLOOR),
    One("FLRCL10", DRAWN_FLOOR),
    One("FLRCL11", DRAWN_FLOOR),
    One("FLRCL12", DRAWN_FLOOR),
    One("FLRCL13", DRAWN_FLOOR),
    One("FLRCL14", DRAWN_FLOOR),
    One("FLRCL15", DRAWN_FLOOR),
    One("FLRCL16", DRAWN_FLOOR),
    After("SKYSTART", 1, 12, DRAWN_SKYHALF),

    // The menus.
    One("plane", DRAWN_MENUPLANE),
    One("vxllogo", DRAWN_LINEARPIC),
    One("quitpic", PLANAR),
    One("vxl1pic", PLANAR),
    One("vxl2pic", PLANAR),
    Run("QUIT01", 11, PLANAR),
    Run("info1", 9, PLANAR),
    Run("NEWG1", 12, PLANAR),
    Run("PLAYER1", 5, PLANAR),
    One("new11", SHAPE),
    One("new12", SHAPE),
    One("new13", SHAPE),
    One("new14", SHAPE),
    One("new21", SHAPE),
    One("new22", SHAPE),
    One("new23", SHAPE),
    One("new24", SHAPE),
    One("new31", SHAPE),
    One("new32", SHAPE),
    One("new33", SHAPE),
    One("new34", SHAPE),
    Run("cursor01", 9, SHAPE),
    Run("smallc01", 9, SHAPE),
    One("snd_on", SHAPE),
    One("snd_off", SHAPE),
    One("block1", SHAPE),
    One("block2", SHAPE),
    One("block3", SHAPE),
    Run("pfigure1", 5, SHAPE),
    One("help", SHAPE),
    Between("ORDRSTRT", "ORDRSTOP", DRAWN_ORDERPAGE),

    // The loading screen, the tally and the battle statistics.
    One("mmbk", PLANAR),
    One("cachebar", SHAPE),
    One("led1", SHAPE),
    One("led2", SHAPE),
    One("santahat", SHAPE),
    One("sombrero", SHAPE),
    One("amflag", SHAPE),
    One("witchhat", SHAPE),
    One("esterhat", SHAPE),
    One("t_bar", PLANAR),
    One("t_name", PLANAR),
    One("t_kcount", PLANAR),
    One("t_suicid", PLANAR),
    One("t_score", PLANAR),
    One("t_blnk", PLANAR),
    One("t_kilper", PLANAR),
    One("t_perkil", PLANAR),

    // Titles, story pages, the boss screens, the death and the end of the game.
    One("vl_titl", SHAPE),
    One("vl_wrld", DRAWN_LINEARPIC),
    One("titlhead", SHAPE),
    One("binoculr", SHAPE),
    One("binosee", SHAPE),
    One("boatgard", SHAPE),
    One("boatblow", SHAPE),
    One("epi12", SHAPE),
    One("epi23", SHAPE),
    One("epi34", SHAPE),
    One("deadboss", DRAWN_PACKEDPIC),
    One("deadkolb", SHAPE),
    One("deadruk", SHAPE),
    One("deadrobo", SHAPE),
    One("deadfen", SHAPE),
    One("bootnorm", DRAWN_PACKEDPIC),
    One("bootblod", DRAWN_PACKEDPIC),
    One("memoria", SHAPE),
    One("oneyear", SHAPE),
    One("rsac", SHAPE),
    One("finldoor", SHAPE),
    One("transmit", SHAPE),
    One("finlfire", SHAPE),
    One("finale", SHAPE),
    One("budgcut", SHAPE),
    One("grouppic", SHAPE),
    One("ourearth", SHAPE),
    One("player1", PLANAR),
    One("player2", PLANAR),
    One("player3", PLANAR),
    One("player4", PLANAR),
    One("player5", PLANAR),
    Run("EXPLOS1", 20, SHAPE),
    Run("EXP1", 20, SHAPE),
    Run("GREXP1", 25, SHAPE),
    Run("PART1", 12, SHAPE),
};

// The header declares the array without its size, so code elsewhere needs this count to walk it.
const int32_t numdrawnlumps = sizeof(drawnlumps) / sizeof(drawnlumps[0]);

// Null means that nobody listens, and NoteDrawnLump then does nothing.
drawnlumphook_t drawnlumphook = nullptr;

namespace
{
// The kinds of each lump of the open files, made when first asked for.
std::vector<uint16_t> drawnmarks;
// The file set number that drawnmarks was built for; -1 until the first build.
int32_t markedfiles = -1;

// Rebuilds the marks from nothing, so no mark of an earlier file set survives. It needs the lump
// files open, since each row is looked up by name and numlumps sets the size.
void MarkDrawnLumps()
{
    drawnmarks.assign(static_cast<size_t>(numlumps), 0);
    for (int32_t e = 0; e < numdrawnlumps; e++)
    {
        const drawnrange_t range = DrawnRange(drawnlumps[e]);
        // A row whose name is not in the open files has first below 0 and is passed over without
        // an error.
        for (int32_t i = 0; range.first >= 0 && i < range.count; i++)
        {
            const int32_t lump = range.first + i;
            // A counted run may reach past the last lump: with 1000 lumps, a run of 10 from lump
            // 995 marks 995 to 999 and drops the other five.
            if (lump < numlumps)
            {
                // Combined with OR because several rows may cover one lump, which then carries the
                // bit of each. The kind is asked for each lump and not once for the row, as the
                // members of an ordering page row can differ.
                drawnmarks[static_cast<size_t>(lump)] |= DrawnMemberKind(drawnlumps[e], lump);
            }
        }
    }
    markedfiles = W_FileSetNumber();
}
} // namespace

// Looks the names up afresh at each call, so the result holds just for the files open at that
// moment. For a counted row the count is passed on unchecked, and the caller must keep the members
// below numlumps.
drawnrange_t DrawnRange(const drawnlump_t &entry)
{
    const int32_t named = W_FindLump(entry.name);
    if (named < 0)
    {
        return {-1, -1, 0};
    }
    if (entry.last == nullptr)
    {
        return {named, named + entry.offset, entry.count};
    }
    const int32_t last = W_FindLump(entry.last);
    const int32_t first = named + entry.offset;
    // With markers at 100 and 105, first is 101 and the count is 4, lumps 101 to 104. Markers side
    // by side, a second marker that comes before the first, or one that is not found give a count
    // of 0.
    return {named, first, last > first ? last - first : 0};
}

// The names carry their article so that they can stand inside a sentence. The switch matches one
// kind at a time: a mask with two bits set, as DrawnKindsOf may return, falls through to "a
// picture".
const char *DrawnKindName(drawnkind_t kind)
{
    switch (kind)
    {
    case DRAWN_PLANARPIC:
        return "a planar picture";
    case DRAWN_LINEARPIC:
        return "a linear picture";
    case DRAWN_PACKEDPIC:
        return "a packed picture";
    case DRAWN_SHAPE:
        return "a shape";
    case DRAWN_TRANSSHAPE:
        return "a translucent shape";
    case DRAWN_SPRITE:
        return "a sprite";
    case DRAWN_FONT:
        return "a font";
    case DRAWN_INTENSITYFONT:
        return "an intensity font";
    case DRAWN_PALETTE:
        return "a palette";
    case DRAWN_MENUPLANE:
        return "the menu page's background";
    case DRAWN_WALL:
        return "a wall texture";
    case DRAWN_FLOOR:
        return "a floor or ceiling";
    case DRAWN_SKYHALF:
        return "half a sky";
    case DRAWN_ORDERPAGE:
        return "an ordering page";
    }
    return "a picture";
}

// Settles an ordering page to a planar picture or a shape, so DRAWN_ORDERPAGE itself is not
// returned and does not turn up in the marks. A sprite stays DRAWN_SPRITE. The lump must be a
// valid number when the entry is an ordering page, since its name is read.
drawnkind_t DrawnMemberKind(const drawnlump_t &entry, int32_t lump)
{
    if (entry.kind != DRAWN_ORDERPAGE)
    {
        return entry.kind;
    }
    const char first = W_GetNameForNum(lump)[0];
    // The cast keeps a name byte above 127 from reaching toupper as a negative number, which the C
    // library does not define.
    return toupper(static_cast<unsigned char>(first)) == 'S' ? DRAWN_PLANARPIC : DRAWN_SHAPE;
}

// Returns a mask of drawnkind_t bits, not a single kind, so test it with & and not with ==. A
// number outside the open files gives 0, just as an unnamed lump does.
uint16_t DrawnKindsOf(int32_t lump)
{
    // Either sign of change forces a rebuild: another file set number, or a store whose size no
    // longer matches numlumps. The size test also keeps the index below inside the vector.
    if (markedfiles != W_FileSetNumber() || static_cast<int32_t>(drawnmarks.size()) != numlumps)
    {
        MarkDrawnLumps();
    }
    return lump >= 0 && lump < numlumps ? drawnmarks[static_cast<size_t>(lump)] : 0;
}

// The kind is the one the caller is about to draw with; it is neither checked against the table
// nor stored.
void NoteDrawnLump(int32_t lump, drawnkind_t kind)
{
    if (drawnlumphook != nullptr)
    {
        drawnlumphook(lump, kind);
    }
}
