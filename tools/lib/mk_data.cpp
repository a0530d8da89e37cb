/*
 * Builds the game's data set, two lump archives and a series of level files, and prints listings
 * of finished files. For an archive, a table of group functions runs in order over one growing
 * lump list, all sharing a context with the palette, and the finished list must pass a layout
 * check before it is written. Level files come from folders of map sources, compiled and sorted by
 * slot. Listing goes the other way, reading files back through the game's own lump and map code,
 * which needs the zones started first. Failures travel up as a bool and a text, to which the
 * callers add the group or file name.
 */
#include "mk_data.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/kv_bytes.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "mk_battleart.h"
#include "mk_cine.h"
#include "mk_ending.h"
#include "mk_floors.h"
#include "mk_fonts.h"
#include "mk_hud.h"
#include "mk_mapsrc.h"
#include "mk_mwalls.h"
#include "mk_pics.h"
#include "mk_sound.h"
#include "mk_sprites.h"
#include "mk_story.h"
#include "mk_viewart.h"
#include "mk_wad.h"

namespace
{
// Filled once per archive by MakeLumps and passed on as const, so the groups of an archive draw
// with the same colours.
struct mkcontext_t
{
    std::string datadir;
    std::vector<uint8_t> palette;
};

// One group of lumps of an archive. Groups are written in table order; a new kind of lump
// gets its own group at the place its lookups need.
typedef bool (*mkgroupfn_t)(const mkcontext_t &context, std::vector<MkLump> *lumps,
                            std::string *error);
// A group function adds its lumps at the end of the list. If it returns false it must have set the
// error text, because MakeLumps puts the group's name in front of whatever is there.
struct mkgroup_t
{
    const char *name;
    mkgroupfn_t add;
};

// Runs first on the emptied list, so its first lump is number 0. The error parameter is unnamed
// here and in other groups whose makers report no failure.
bool AddWallLumps(const mkcontext_t &context, std::vector<MkLump> *lumps, std::string *)
{
    std::vector<MkLump> walls = MakeWallLumps(context.palette);
    lumps->insert(lumps->end(), walls.begin(), walls.end());
    return true;
}

// The colour maps are worked out from the same palette bytes that go into "PAL", so the two can't
// drift apart within an archive.
bool AddPaletteLumps(const mkcontext_t &context, std::vector<MkLump> *lumps, std::string *)
{
    lumps->push_back({"PAL", context.palette});
    lumps->push_back({"TABLES", MakeTablesLump()});
    lumps->push_back({"COLORMAP", MakeColormap(context.palette)});
    lumps->push_back({"MENUCMAP", MakeMenuColormap(context.palette)});
    return true;
}

// The order in which MakeShadeLumps returns its lumps is kept as it is, since some are looked up
// by their distance from a named one.
bool AddViewShadeLumps(const mkcontext_t &context, std::vector<MkLump> *lumps, std::string *)
{
    std::vector<MkLump> maps = MakeShadeLumps(context.palette);
    lumps->insert(lumps->end(), maps.begin(), maps.end());
    return true;
}

// Floors go in before the skies. The sky block is inserted in one piece, so nothing comes between
// its marker and the halves counted from it.
bool AddFloorAndSkyLumps(const mkcontext_t &context, std::vector<MkLump> *lumps, std::string *)
{
    std::vector<MkLump> floors = MakeFloorLumps(context.palette);
    std::vector<MkLump> skies = MakeSkyLumps(context.palette);
    lumps->insert(lumps->end(), floors.begin(), floors.end());
    lumps->insert(lumps->end(), skies.begin(), skies.end());
    return true;
}

bool AddFontLumps(const mkcontext_t &context, std::vector<MkLump> *lumps, std::string *)
{
    std::vector<MkLump> fonts = MakeFontLumps(context.palette);
    lumps->insert(lumps->end(), fonts.begin(), fonts.end());
    return true;
}

bool AddScreenPictureLumps(const mkcontext_t &context, std::vector<MkLump> *lumps, std::string *)
{
    std::vector<MkLump> windows = MakeWindowLumps(context.palette);
    std::vector<MkLump> pictures = MakeMenuPictureLumps(context.palette);
    lumps->insert(lumps->end(), windows.begin(), windows.end());
    lumps->insert(lumps->end(), pictures.begin(), pictures.end());
    return true;
}

// MakeViewLumps gets the shared list itself, so it has to add to what earlier groups put there and
// not clear it.
bool AddViewLumps(const mkcontext_t &context, std::vector<MkLump> *lumps, std::string *error)
{
    return MakeViewLumps(context.palette, lumps, error);
}

bool AddSoundLumps(const mkcontext_t &, std::vector<MkLump> *lumps, std::string *)
{
    std::vector<MkLump> sounds = MakeSoundLumps();
    lumps->insert(lumps->end(), sounds.begin(), sounds.end());
    return true;
}

bool AddSongLumps(const mkcontext_t &, std::vector<MkLump> *lumps, std::string *)
{
    std::vector<MkLump> songlumps = MakeSongLumps();
    lumps->insert(lumps->end(), songlumps.begin(), songlumps.end());
    return true;
}

// The sole group of the second archive, whose lump numbers start again from 0.
bool AddRemoteSoundLumps(const mkcontext_t &, std::vector<MkLump> *lumps, std::string *)
{
    std::vector<MkLump> remote = MakeRemoteSoundLumps();
    lumps->insert(lumps->end(), remote.begin(), remote.end());
    return true;
}

bool AddCinematicLumps(const mkcontext_t &context, std::vector<MkLump> *lumps, std::string *error)
{
    return MakeCinematicLumps(context.palette, lumps, error);
}

// Builds into a list of its own, so a failure leaves the shared list as the earlier groups left
// it.
bool AddStoryLumps(const mkcontext_t &context, std::vector<MkLump> *lumps, std::string *error)
{
    std::vector<MkLump> story;
    if (!MakeStoryLumps(context.palette, &story, error))
    {
        return false;
    }
    lumps->insert(lumps->end(), story.begin(), story.end());
    return true;
}

// Like the story group, adds nothing to the shared list unless the whole set was made.
bool AddEndingLumps(const mkcontext_t &context, std::vector<MkLump> *lumps, std::string *error)
{
    std::vector<MkLump> ending;
    if (!MakeEndingLumps(context.palette, &ending, error))
    {
        return false;
    }
    lumps->insert(lumps->end(), ending.begin(), ending.end());
    return true;
}

// The whole sprite range, "SHAPSTRT" to "SHAPSTOP", in shape-number order.
bool AddSpriteLumps(const mkcontext_t &, std::vector<MkLump> *lumps, std::string *)
{
    std::vector<MkLump> sprites = MakeSpriteLumps();
    lumps->insert(lumps->end(), sprites.begin(), sprites.end());
    return true;
}

// "GUNSTART" and the weapon frames, which the view counts from it.
bool AddGunLumps(const mkcontext_t &, std::vector<MkLump> *lumps, std::string *)
{
    std::vector<MkLump> guns = MakeGunLumps();
    lumps->insert(lumps->end(), guns.begin(), guns.end());
    return true;
}

bool AddLoadingLumps(const mkcontext_t &context, std::vector<MkLump> *lumps, std::string *)
{
    std::vector<MkLump> loading = MakeLoadingLumps(context.palette);
    std::vector<MkLump> holidays = MakeHolidayLumps();
    lumps->insert(lumps->end(), loading.begin(), loading.end());
    lumps->insert(lumps->end(), holidays.begin(), holidays.end());
    return true;
}

// Masked walls come before animated ones; swapping the two inserts would renumber both sets.
bool AddMaskedWallLumps(const mkcontext_t &, std::vector<MkLump> *lumps, std::string *)
{
    std::vector<MkLump> masked = MakeMaskedWallLumps();
    std::vector<MkLump> animated = MakeAnimatedWallLumps();
    lumps->insert(lumps->end(), masked.begin(), masked.end());
    lumps->insert(lumps->end(), animated.begin(), animated.end());
    return true;
}

bool AddPanelPictureLumps(const mkcontext_t &context, std::vector<MkLump> *lumps, std::string *)
{
    std::vector<MkLump> panel = MakePanelPictureLumps(context.palette);
    lumps->insert(lumps->end(), panel.begin(), panel.end());
    return true;
}

bool AddMenuShapeLumps(const mkcontext_t &context, std::vector<MkLump> *lumps, std::string *)
{
    std::vector<MkLump> shapes = MakeMenuShapeLumps(context.palette);
    lumps->insert(lumps->end(), shapes.begin(), shapes.end());
    return true;
}

bool AddBattleMenuLumps(const mkcontext_t &, std::vector<MkLump> *lumps, std::string *)
{
    std::vector<MkLump> figures = MakeBattleMenuLumps();
    lumps->insert(lumps->end(), figures.begin(), figures.end());
    return true;
}

// Wall textures first: wall words hold lump numbers below 1024.
bool AddHudLumps(const mkcontext_t &, std::vector<MkLump> *lumps, std::string *)
{
    std::vector<MkLump> hud = MakeHudLumps();
    lumps->insert(lumps->end(), hud.begin(), hud.end());
    return true;
}

// A lump's number is its position in the finished list, so the order here is part of the data
// format. Inserting a group, or adding a lump to one, shifts the number of every lump behind it.
const std::vector<mkgroup_t> mainarchivegroups = {
    {"walls", AddWallLumps},
    {"palette, tables and colour maps", AddPaletteLumps},
    // The lump after "specmaps" and the eleven after "playmaps" are found by position.
    {"tint and uniform colour maps", AddViewShadeLumps},
    // Skies are counted from "SKYSTART": six pairs of halves follow it.
    {"floors, ceilings and skies", AddFloorAndSkyLumps},
    {"fonts", AddFontLumps},
    {"text windows and menu pictures", AddScreenPictureLumps},
    {"view background, overlays and doors", AddViewLumps},
    {"sounds", AddSoundLumps},
    {"songs", AddSongLumps},
    {"sprites", AddSpriteLumps},
    {"weapon frames", AddGunLumps},
    {"title plaque, memorial page and boss screens", AddStoryLumps},
    {"publisher title, title head and end-game scenes", AddEndingLumps},
    {"loading screen and holiday pictures", AddLoadingLumps},
    {"status bar, HUD and automap pictures", AddHudLumps},
    // Last, so that adding them moved no lump the golden frames were drawn with.
    {"masked and animated walls", AddMaskedWallLumps},
    {"menu cursors, lamps and slider knobs", AddMenuShapeLumps},
    {"control panel pictures and pages", AddPanelPictureLumps},
    {"battle menu figures", AddBattleMenuLumps},
    {"title cinematics", AddCinematicLumps},
};

const std::vector<mkgroup_t> remotearchivegroups = {
    {"remote-ridicule sounds", AddRemoteSoundLumps},
};

// Empties the list first, so a caller can use one vector for several archives. After a failure the
// list holds the groups added so far and shouldn't be written.
bool MakeLumps(const std::vector<mkgroup_t> &groups, const std::string &datadir,
               std::vector<MkLump> *lumps, std::string *error)
{
    mkcontext_t context;
    context.datadir = datadir;
    context.palette = MakePalette();
    lumps->clear();
    for (const mkgroup_t &group : groups)
    {
        // Callers add their own prefix in turn, so a failed group reads like "ashfall.wad: title
        // cinematics: " followed by the cause.
        if (!group.add(context, lumps, error))
        {
            *error = std::string(group.name) + ": " + *error;
            return false;
        }
    }
    // Checked once the list is complete, because positions depend on all the groups before them.
    // An error from here carries no group name.
    return CheckArchiveLayout(*lumps, error);
}

// Opened as binary so that line ends reach the map compiler unchanged. The text is left alone when
// the file can't be opened.
bool ReadFile(const std::string &path, std::string *text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return false;
    }
    std::stringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

// The length is passed on as a 32-bit signed number, so a file has to stay below 2 GiB.
void WriteFile(const std::string &directory, const char *name, const std::vector<uint8_t> &bytes)
{
    std::string path = directory + "/" + name;
    SaveWholeFile(path.c_str(), bytes.data(), static_cast<int32_t>(bytes.size()));
}

// Only a forward slash separates folders here: "out/ashfall.wad" gives "ashfall.wad", and a path
// without a slash comes back whole.
std::string BaseName(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void AppendLine(std::string *out, const char *format, ...) KV_PRINTF(2, 3);
// Each call formats into a buffer of 256 bytes with its terminator, so longer text has to be split
// over several calls.
void AppendLine(std::string *out, const char *format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    UL_FormatStringV(line, sizeof(line), format, args);
    va_end(args);
    *out += line;
}

const char *Plural(int count)
{
    return count == 1 ? "" : "s";
}

// The header is only asked whether there are lumps at all. The count shown is numlumps, which the
// lump manager sets when it opens the file.
void ListArchive(const std::string &path, const uint8_t *header, std::string *listing)
{
    // An empty archive adds nothing, and a table without lumps is fatal to the lump manager.
    int32_t count = 0;
    if (ReadLES32(header + 4) != 0)
    {
        const char *files[] = {path.c_str(), nullptr};
        W_InitFiles(files);
        count = numlumps;
    }
    AppendLine(listing, "%s: lump archive, %d lump%s\n", BaseName(path).c_str(),
               static_cast<int>(count), Plural(count));
    AppendLine(listing, "lump  name      size\n");
    for (int32_t i = 0; i < count; i++)
    {
        // A lump name fills up to eight bytes and has no terminator when it uses all eight; the
        // ninth, zeroed byte ends the string.
        char name[9] = {};
        memcpy(name, W_GetNameForNum(i), 8);
        AppendLine(listing, "%4d  %-8s  %d\n", static_cast<int>(i), name,
                   static_cast<int>(W_LumpLength(i)));
    }
}

// The version holds the major number above the low byte and the minor number in it, so 0x0102
// prints as 1.2. The header isn't a terminated string, hence the limit of three characters on the
// magic.
void ListLevelFile(const std::string &path, const uint8_t *header, std::string *listing)
{
    maplist_t list;
    ReadMapDirectory(&list, path.c_str());
    uint32_t version = ReadLE32(header + 4);
    AppendLine(listing, "%s: level file %.3s version %" PRIu32 ".%" PRIu32 ", %d map%s\n",
               BaseName(path).c_str(), reinterpret_cast<const char *>(header), version >> 8,
               version & 0xFF, list.count, Plural(list.count));
    AppendLine(listing, "slot  name                     song  checksum\n");
    for (int i = 0; i < list.count; i++)
    {
        // Maps are read by their own slot number, not by their place in the directory, since the
        // slots needn't be consecutive.
        int n = list.maps[i].mapnumber;
        maprecord_t record;
        ReadMapRecord(path.c_str(), n, &record);
        // GetMapSong takes no map number, so the map has to be loaded before the line is written.
        ReadKORVMap(path.c_str(), n);
        AppendLine(listing, "%4d  %-23s  %4d  0x%04X\n", n, list.maps[i].name, GetMapSong(),
                   static_cast<unsigned>(record.checksum & 0xFFFF));
    }
}
} // namespace

// Takes the regular files directly in the folder whose extension is exactly ".map"; subfolders
// aren't entered and ".MAP" doesn't match. A folder with no such file gives an empty list and
// succeeds. The first file that fails ends the run, leaving the maps compiled before it in the
// list.
bool CompileMapDirectory(const std::string &directory, std::vector<MkMap> *maps, std::string *error)
{
    std::error_code code;
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(directory, code))
    {
        if (entry.is_regular_file() && entry.path().extension() == ".map")
        {
            files.push_back(entry.path().string());
        }
    }
    // If the folder can't be opened the iterator starts at its end, so the loop is skipped and the
    // error shows up here.
    if (code)
    {
        *error = "cannot read the map folder " + directory + ": " + code.message();
        return false;
    }
    // Directory order isn't specified, so the names are sorted to make compile order, and which
    // error is met first, the same on each machine.
    std::sort(files.begin(), files.end());
    maps->clear();
    for (const std::string &file : files)
    {
        std::string text;
        if (!ReadFile(file, &text))
        {
            *error = "cannot read " + file;
            return false;
        }
        MkMap map;
        if (!CompileMapText(text, file, &map, error))
        {
            return false;
        }
        maps->push_back(std::move(map));
    }
    // Slot order decides the order in the level file. Being stable, the sort leaves maps with
    // equal slots in file name order.
    std::stable_sort(maps->begin(), maps->end(),
                     [](const MkMap &a, const MkMap &b) { return a.slot < b.slot; });
    return true;
}

bool MakeMainArchiveLumps(const std::string &datadir, std::vector<MkLump> *lumps,
                          std::string *error)
{
    return MakeLumps(mainarchivegroups, datadir, lumps, error);
}

bool MakeRemoteArchiveLumps(const std::string &datadir, std::vector<MkLump> *lumps,
                            std::string *error)
{
    return MakeLumps(remotearchivegroups, datadir, lumps, error);
}

// Writes each file as soon as it is ready, so after a failure the output folder can already hold
// the earlier ones. An existing folder is fine, and files in it that aren't part of the set stay.
bool MakeDataSet(const std::string &outdir, const std::string &datadir, std::string *error)
{
    std::error_code code;
    std::filesystem::create_directories(outdir, code);
    if (code)
    {
        *error = "cannot make " + outdir + ": " + code.message();
        return false;
    }
    std::vector<MkLump> lumps;
    if (!MakeMainArchiveLumps(datadir, &lumps, error))
    {
        *error = "ashfall.wad: " + *error;
        return false;
    }
    // Has to be written before the next call, which clears and refills the same list.
    WriteFile(outdir, "ashfall.wad", WriteArchive(lumps));
    if (!MakeRemoteArchiveLumps(datadir, &lumps, error))
    {
        *error = "remote1.kvs: " + *error;
        return false;
    }
    WriteFile(outdir, "remote1.kvs", WriteArchive(lumps));

    for (const MkLevelFile &levelfile : mklevelfiles)
    {
        std::vector<MkMap> maps;
        std::vector<uint8_t> bytes;
        // The writer runs only when the whole folder compiled; whichever of the two failed has
        // left its text in the error, and the file name goes in front.
        if (!CompileMapDirectory(datadir + "/" + levelfile.sourcedir, &maps, error) ||
            !WriteLevelFile(levelfile.magic, maps, &bytes, error))
        {
            *error = std::string(levelfile.filename) + ": " + *error;
            return false;
        }
        WriteFile(outdir, levelfile.filename, bytes);
    }
    return true;
}

// The first eight bytes decide what the file is, and anything shorter is refused as unreadable.
// The listing is cleared only after that, so on a read failure it keeps its old contents.
bool ListDataFile(const std::string &path, std::string *listing, std::string *error)
{
    std::ifstream in(path, std::ios::binary);
    uint8_t header[8] = {};
    if (!in || !in.read(reinterpret_cast<char *>(header), sizeof(header)))
    {
        *error = "cannot read " + path;
        return false;
    }
    // Both listing paths run game code that expects the zones to exist. The test keeps a second
    // call, or a program that already started them, from starting them again.
    if (!zonesstarted)
    {
        Z_StartZones(50000, 1000000);
    }
    listing->clear();
    if (memcmp(header, "IWAD", 4) == 0)
    {
        // The game takes any other name for a single-file lump.
        std::string lower = path.size() >= 3 ? path.substr(path.size() - 3) : "";
        // Lowering the case lets "ASHFALL.WAD" pass as well; a path under three characters gives
        // an empty ending and is refused.
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        if (lower != "wad" && lower != "kvs")
        {
            *error = path + ": a lump archive must be named *.wad or *.kvs";
            return false;
        }
        ListArchive(path, header, listing);
        return true;
    }
    // Comparing four bytes takes in the zero that ends the literal, so the three letters must be
    // followed by a zero byte in the file.
    if (memcmp(header, "KVL", 4) == 0 || memcmp(header, "KVC", 4) == 0)
    {
        ListLevelFile(path, header, listing);
        return true;
    }
    *error = path + " is neither a lump archive nor a level file";
    return false;
}

// Returns 0 on success, 1 when the work failed and 2 when the arguments fit neither form. Listings
// go to stdout and messages to stderr, so a listing can be redirected cleanly.
int MkdataMain(int argc, char **argv)
{
    quietstartup = 1;
    std::string error;
    if (argc == 3 && std::string(argv[1]) == "--list")
    {
        std::string listing;
        if (!ListDataFile(argv[2], &listing, &error))
        {
            fprintf(stderr, "mkdata: %s\n", error.c_str());
            return 1;
        }
        fputs(listing.c_str(), stdout);
        return 0;
    }
    // A first argument starting with a dash is never taken as the output folder, so a mistyped
    // option, or --list without a file, ends in the usage text instead of creating a folder of
    // that name.
    if ((argc == 2 || argc == 3) && argv[1][0] != '-')
    {
        // Without a second argument the sources are looked up in "data", relative to the working
        // directory.
        if (!MakeDataSet(argv[1], argc == 3 ? argv[2] : "data", &error))
        {
            fprintf(stderr, "mkdata: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    fprintf(stderr, "usage: mkdata OUTDIR [DATADIR]\n       mkdata --list FILE\n");
    return 2;
}
