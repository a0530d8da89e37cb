/*
 * Compiles the text form of a map into the three word planes of an MkMap. The text is read line by
 * line as settings, legend blocks and a grid, and judged as a whole only at its end, so these
 * parts may come in any order. Then the border is laid down, the grid is translated through the
 * legend, and the header icons go into row 0. One shared compiler state carries the current line
 * number, so that errors name the source and line.
 */
#include "mk_mapsrc.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace
{
// Header icon values as the level set-up reads them.
constexpr uint16_t FLOORICONBASE = 179;    // wall (0,0): floor n
constexpr uint16_t CEILINGICONBASE = 197;  // wall (1,0): ceiling n
constexpr uint16_t SKYICONBASE = 233;      // wall (1,0): sky n
constexpr uint16_t DARKNESSICONBASE = 216; // wall (2,0): darkness n
constexpr uint16_t FADEICONBASE = 252;     // wall (3,0): fade rate n
constexpr uint16_t FOGOFFICON = 104;       // sprite (2,0)
constexpr uint16_t FOGONICON = 105;
constexpr uint16_t LIGHTSOURCEICON = 139; // sprite (3,0)
constexpr uint16_t LIGHTNINGICON = 377;   // sprite (4,0)
// The low byte is free for the song number: song 5 gives 0xBA05.
constexpr uint16_t SONGICON = 0xBA00;     // info row 0

// Height and horizon icons: 1..8 are 90..97, 9..16 are 450..457.
uint16_t FloorsIcon(int floors)
{
    return static_cast<uint16_t>(floors <= 8 ? 89 + floors : 441 + floors);
}

// The words one grid character puts into the wall, sprite and info planes, in plane order.
struct legendentry_t
{
    uint16_t values[3];
};

// Where the compiler stands in the text, and where its message goes. The line must be set before
// Fail is called, as the message quotes it.
struct compiler_t
{
    std::string source;
    int line = 0;
    std::string *error;

    // Returns false so that a caller can report and give up in one statement.
    bool Fail(const std::string &what)
    {
        *error = source + ":" + std::to_string(line) + ": " + what;
        return false;
    }
};

std::string Trim(const std::string &s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
    {
        return "";
    }
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Cuts at the first semicolon, wherever it stands, so neither a name nor a legend character can
// contain one. Grid rows do not pass through here.
std::string StripComment(const std::string &s)
{
    size_t semi = s.find(';');
    return Trim(semi == std::string::npos ? s : s.substr(0, semi));
}

// Accepts decimal, 0x hexadecimal and, with a leading 0, octal: "010" is 8. The value is written
// only on success, so a rejected word leaves the old one in place.
bool ParseNumber(const std::string &word, int low, int high, int *value)
{
    if (word.empty())
    {
        return false;
    }
    char *end = nullptr;
    long long v = strtoll(word.c_str(), &end, 0);
    // The whole word must be used up, which refuses "12x". A number too large for strtoll comes
    // back as its limit, which lies outside the int range and fails here too.
    if (*end != '\0' || v < low || v > high)
    {
        return false;
    }
    *value = static_cast<int>(v);
    return true;
}

bool ParseSwitch(const std::string &word, bool *value)
{
    if (word == "on")
    {
        *value = true;
        return true;
    }
    if (word == "off")
    {
        *value = false;
        return true;
    }
    return false;
}

// Values gathered before checking. Where 0 is not a legal input it means "not given"; slot and
// darkness allow 0, so they start at -1. Fade, song, border and origin start at usable defaults
// and may be left out.
struct settings_t
{
    std::string name;
    bool hasname = false;
    int slot = -1;
    int flags = 0;
    int floor = 0;
    int ceiling = 0;
    int sky = 0;
    int horizon = 0;
    bool lightning = false;
    int height = 0;
    int darkness = -1;
    int fade = 4;
    bool fog = false;
    bool lightsource = false;
    int song = 0;
    int border = 1;
    int originx = 1;
    int originy = 2;
};

// A numeric setting: key, range and where it goes.
struct numberkey_t
{
    const char *key;
    int low;
    int high;
    int settings_t::*field;
};
// The low bounds matter to CheckSettings: the keys that start at 1 keep 0 free as the mark of a
// missing setting.
constexpr numberkey_t numberkeys[] = {
    {"slot", 0, 99, &settings_t::slot},
    {"flags", 0, 0x7FFFFFFF, &settings_t::flags},
    {"floor", 1, 16, &settings_t::floor},
    {"ceiling", 1, 16, &settings_t::ceiling},
    {"sky", 1, 6, &settings_t::sky},
    {"horizon", 1, 16, &settings_t::horizon},
    {"height", 1, 16, &settings_t::height},
    {"darkness", 0, 7, &settings_t::darkness},
    {"fade", 0, 15, &settings_t::fade},
    {"song", 0, 255, &settings_t::song},
    {"border", 0, 0xFFFF, &settings_t::border},
};

struct switchkey_t
{
    const char *key;
    bool settings_t::*field;
};
constexpr switchkey_t switchkeys[] = {
    {"fog", &settings_t::fog},
    {"lightsource", &settings_t::lightsource},
    {"lightning", &settings_t::lightning},
};

// Stores one setting in s. A key given again replaces the earlier value.
bool ParseSetting(compiler_t &c, const std::string &key, const std::string &rest, settings_t &s)
{
    // Handled before the split into words, because a name may contain spaces.
    if (key == "name")
    {
        if (rest.empty() || rest.size() > 23)
        {
            return c.Fail("the name must be 1 to 23 characters");
        }
        s.name = rest;
        s.hasname = true;
        return true;
    }
    std::istringstream words(rest);
    std::string a;
    std::string b;
    std::string extra;
    // Words that are absent stay empty, which ParseNumber and ParseSwitch refuse. The third word
    // is read only to catch surplus input.
    words >> a >> b >> extra;
    if (key == "origin")
    {
        if (!ParseNumber(a, 0, 127, &s.originx) || !ParseNumber(b, 0, 127, &s.originy) ||
            !extra.empty())
        {
            return c.Fail("origin takes two tile numbers");
        }
        return true;
    }
    for (const numberkey_t &k : numberkeys)
    {
        if (key == k.key)
        {
            if (!ParseNumber(a, k.low, k.high, &(s.*k.field)) || !b.empty())
            {
                return c.Fail(key + " takes one number from " + std::to_string(k.low) + " to " +
                              std::to_string(k.high));
            }
            return true;
        }
    }
    for (const switchkey_t &k : switchkeys)
    {
        if (key == k.key)
        {
            if (!ParseSwitch(a, &(s.*k.field)) || !b.empty())
            {
                return c.Fail(key + " takes on or off");
            }
            return true;
        }
    }
    return c.Fail("unknown setting \"" + key + "\"");
}

// Reads a line such as "# wall 1 info 0x20": the character, then pairs of field and value in any
// order. Planes not mentioned stay 0. The line arrives trimmed and not empty, so its first
// character exists and is not a blank.
bool ParseLegendLine(compiler_t &c, const std::string &text, std::map<char, legendentry_t> &legend)
{
    char symbol = text[0];
    if (legend.count(symbol) != 0)
    {
        return c.Fail(std::string("legend character '") + symbol + "' is given twice");
    }
    legendentry_t entry = {{0, 0, 0}};
    std::istringstream words(text.substr(1));
    std::string field;
    std::string number;
    while (words >> field)
    {
        int plane = field == "wall" ? 0 : field == "sprite" ? 1 : field == "info" ? 2 : -1;
        if (plane < 0)
        {
            return c.Fail("legend fields are wall, sprite and info, not \"" + field + "\"");
        }
        int value = 0;
        if (!(words >> number) || !ParseNumber(number, 0, 0xFFFF, &value))
        {
            return c.Fail(field + " takes a value from 0 to 0xFFFF");
        }
        entry.values[plane] = static_cast<uint16_t>(value);
    }
    legend[symbol] = entry;
    return true;
}

// Checks what no single line can show: settings that are missing or do not go together. It runs
// after the whole text is read, so its errors carry the last line's number.
bool CheckSettings(compiler_t &c, const settings_t &s, bool hasgrid)
{
    if (!s.hasname)
    {
        return c.Fail("the map has no name");
    }
    if (s.slot < 0)
    {
        return c.Fail("the map has no slot");
    }
    if (s.floor == 0)
    {
        return c.Fail("the map has no floor");
    }
    // True when both are given or both are missing; exactly one must be set.
    if ((s.ceiling == 0) == (s.sky == 0))
    {
        return c.Fail("the map needs either a ceiling or a sky");
    }
    if (s.sky != 0 && s.horizon == 0)
    {
        return c.Fail("a sky needs a horizon");
    }
    if (s.sky == 0 && (s.horizon != 0 || s.lightning))
    {
        return c.Fail("horizon and lightning go with a sky");
    }
    if (s.height == 0)
    {
        return c.Fail("the map has no height");
    }
    if (s.darkness < 0)
    {
        return c.Fail("the map has no darkness");
    }
    if (s.fog && s.lightsource)
    {
        return c.Fail("light sourcing cannot be used with fog");
    }
    if (!hasgrid)
    {
        return c.Fail("the map has no grid");
    }
    return true;
}

// Needs checked settings and planes of full size. Each icon is a base plus the setting, so floor 1
// gives 180 and darkness 0 gives 216.
void PutHeaderIcons(const settings_t &s, MkMap *map)
{
    uint16_t *walls = map->planes[PLANE_WALLS].data();
    uint16_t *sprites = map->planes[PLANE_SPRITES].data();
    uint16_t *info = map->planes[PLANE_INFO].data();
    walls[0] = static_cast<uint16_t>(FLOORICONBASE + s.floor);
    // One cell serves both cases: ceilings give 198..213 and skies 234..239, so the ranges do not
    // overlap.
    walls[1] =
        static_cast<uint16_t>(s.sky != 0 ? SKYICONBASE + s.sky : CEILINGICONBASE + s.ceiling);
    walls[2] = static_cast<uint16_t>(DARKNESSICONBASE + s.darkness);
    walls[3] = static_cast<uint16_t>(FADEICONBASE + s.fade);
    sprites[0] = FloorsIcon(s.height);
    sprites[1] = s.sky != 0 ? FloorsIcon(s.horizon) : 0;
    sprites[2] = s.fog ? FOGONICON : FOGOFFICON;
    sprites[3] = s.lightsource ? LIGHTSOURCEICON : 0;
    sprites[4] = s.lightning ? LIGHTNINGICON : 0;
    info[0] = static_cast<uint16_t>(SONGICON | s.song);
}
} // namespace

bool CompileMapText(const std::string &text, const std::string &source, MkMap *map,
                    std::string *error)
{
    compiler_t c;
    c.source = source;
    c.error = error;
    settings_t s;
    std::map<char, legendentry_t> legend;
    std::vector<std::string> grid;
    int gridline = 0;
    enum
    {
        SETTINGS,
        LEGEND,
        GRID
    } section = SETTINGS;
    bool hasgrid = false;

    std::istringstream lines(text);
    std::string raw;
    while (std::getline(lines, raw))
    {
        c.line++;
        // Text with CRLF line ends leaves a carriage return here, which would count as a grid
        // column.
        if (!raw.empty() && raw.back() == '\r')
        {
            raw.pop_back();
        }
        if (section == GRID)
        {
            // A row that reads just "end" closes the grid, whatever blanks surround it. Other rows
            // are kept as they are, since each character is a tile.
            if (Trim(raw) == "end")
            {
                section = SETTINGS;
                continue;
            }
            grid.push_back(raw);
            continue;
        }
        std::string line = StripComment(raw);
        if (line.empty())
        {
            continue;
        }
        if (section == LEGEND)
        {
            if (line == "end")
            {
                section = SETTINGS;
            }
            else if (!ParseLegendLine(c, line, legend))
            {
                return false;
            }
            continue;
        }
        size_t space = line.find_first_of(" \t");
        std::string key = line.substr(0, space);
        std::string rest = space == std::string::npos ? "" : Trim(line.substr(space));
        if (key == "legend" && rest.empty())
        {
            section = LEGEND;
        }
        else if (key == "grid" && rest.empty())
        {
            if (hasgrid)
            {
                return c.Fail("the map has a second grid");
            }
            hasgrid = true;
            gridline = c.line + 1;
            section = GRID;
        }
        else if (!ParseSetting(c, key, rest, s))
        {
            return false;
        }
    }
    // The text ran out inside a block.
    if (section != SETTINGS)
    {
        return c.Fail(section == GRID ? "the grid has no end" : "the legend has no end");
    }
    if (!CheckSettings(c, s, hasgrid))
    {
        return false;
    }

    int height = static_cast<int>(grid.size());
    int width = height > 0 ? static_cast<int>(grid[0].size()) : 0;
    c.line = gridline;
    if (width == 0)
    {
        return c.Fail("the grid is empty");
    }
    // The border ring must stay off row 0, which holds the header icons.
    if (s.originx < 1 || s.originy < 2 || s.originx + width > MAPSIZE - 1 ||
        s.originy + height > MAPSIZE - 1)
    {
        return c.Fail("a grid of " + std::to_string(width) + " x " + std::to_string(height) +
                      " at " + std::to_string(s.originx) + "," + std::to_string(s.originy) +
                      " does not fit the map with its border");
    }

    // From here on map is being filled, so a later failure leaves it partly written.
    map->slot = s.slot;
    map->name = s.name;
    map->flags = static_cast<uint32_t>(s.flags);
    for (std::vector<uint16_t> &plane : map->planes)
    {
        plane.assign(PLANEWORDS, 0);
    }
    uint16_t *walls = map->planes[PLANE_WALLS].data();
    // Fills the whole rectangle, inside included; the grid then overwrites the inside. A 10 x 5
    // grid at 1,2 fills columns 0..11 and rows 1..7, and keeps a ring one tile wide.
    for (int y = s.originy - 1; y <= s.originy + height; y++)
    {
        for (int x = s.originx - 1; x <= s.originx + width; x++)
        {
            walls[y * MAPSIZE + x] = static_cast<uint16_t>(s.border);
        }
    }
    for (int row = 0; row < height; row++)
    {
        c.line = gridline + row;
        // Checked before the row is read, so the column loop cannot run past a short row.
        if (static_cast<int>(grid[row].size()) != width)
        {
            return c.Fail("grid row " + std::to_string(row) + " is " +
                          std::to_string(grid[row].size()) + " characters wide, not " +
                          std::to_string(width));
        }
        for (int col = 0; col < width; col++)
        {
            auto found = legend.find(grid[row][col]);
            if (found == legend.end())
            {
                return c.Fail(std::string("grid character '") + grid[row][col] +
                              "' is not in the legend");
            }
            int index = (s.originy + row) * MAPSIZE + s.originx + col;
            for (int plane = 0; plane < 3; plane++)
            {
                map->planes[plane][index] = found->second.values[plane];
            }
        }
    }
    bool spawn = false;
    // Cells outside the grid are still 0 in this plane, so only legend values can match.
    for (int i = 0; i < PLANEWORDS; i++)
    {
        uint16_t v = map->planes[PLANE_SPRITES][i];
        spawn = spawn || (v >= 19 && v <= 22) || (v >= 274 && v <= 277);
    }
    if (!spawn)
    {
        c.line = gridline;
        return c.Fail("the grid has no player start (sprite 19..22) or spawn point (274..277)");
    }
    // Row 0 is clear of both border and grid, so the icons overwrite no tile.
    PutHeaderIcons(s, map);
    return true;
}
