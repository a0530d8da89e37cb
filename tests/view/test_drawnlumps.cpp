// The table of the lumps the game draws: the sample data holds every one as the kind it is drawn
// as, and a modder's lump file read before it is held to the same kinds at start-up, so that a
// damaged picture is refused there, naming the lump and the file, and not when it is drawn.
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "core/kv_draw.h"
#include "core/kv_drawn.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "kv_testarchive.h"
#include "kv_viewtest.h"
#include "lib/mk_pics.h"
#include "view/kv_drawcheck.h"
#include "view_fixture.h"

namespace
{
struct DrawnLumps : ViewTest
{
    void TearDown() override
    {
        OpenSampleArchive();
        ViewTest::TearDown();
    }
};

const std::vector<MkLump> &Sample()
{
    static const std::vector<MkLump> sample = SampleArchiveLumps();
    return sample;
}

size_t SampleIndex(const std::string &name)
{
    for (size_t i = 0; i < Sample().size(); i++)
    {
        if (Sample()[i].name == name)
        {
            return i;
        }
    }
    ADD_FAILURE() << name << " is not in the sample data";
    return 0;
}

std::string Upper(const char *name)
{
    std::string s = std::string(name).substr(0, 8);
    for (char &c : s)
    {
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// The sample's lumps from the entry's name to the last any entry of that name draws (its end
// marker included), as a modder copies a whole run.
std::vector<MkLump> SampleRun(const drawnlump_t &entry)
{
    const size_t first = SampleIndex(Upper(entry.name));
    size_t last = first;
    for (int32_t e = 0; e < numdrawnlumps; e++)
    {
        const drawnlump_t &other = drawnlumps[e];
        if (Upper(other.name) != Upper(entry.name))
        {
            continue;
        }
        const size_t end = other.last != nullptr ? SampleIndex(Upper(other.last))
                                                 : first + other.offset + other.count - 1;
        last = end > last ? end : last;
    }
    return std::vector<MkLump>(Sample().begin() + first, Sample().begin() + last + 1);
}

MkLump SampleLump(const char *name)
{
    return Sample()[SampleIndex(name)];
}

// The start-up's refusal of the sample data with these lumps in front, "" when it plays; the
// sample's own lumps are checked too with every.
std::string Refusal(const std::vector<MkLump> &front, bool every = false)
{
    OpenSampleArchive(front);
    char text[DRAWNFAULTBYTES];
    const std::string sample = SampleArchivePath();
    return FindDrawnLumpFault(every ? nullptr : sample.c_str(), text, sizeof(text)) ? text : "";
}

void Put16(std::vector<uint8_t> *data, size_t at, int32_t value)
{
    (*data)[at] = static_cast<uint8_t>(value);
    (*data)[at + 1] = static_cast<uint8_t>(value >> 8);
}

const std::string MOD = ".*front[0-9]+\\.wad";
} // namespace

// Every name of the table is in the sample data, with every lump it draws after it in the same
// file, each sound as the kind it is drawn as.
TEST_F(DrawnLumps, TheSampleDataHoldsEveryLumpOfTheTableAsItsKind)
{
    OpenSampleArchive();
    for (int32_t e = 0; e < numdrawnlumps; e++)
    {
        const drawnlump_t &entry = drawnlumps[e];
        SCOPED_TRACE(entry.name);
        const drawnrange_t range = DrawnRange(entry);
        ASSERT_GE(range.named, 0);
        EXPECT_GT(range.count, 0);
        ASSERT_LE(range.first + range.count, numlumps);
        for (int32_t i = 0; i < range.count; i++)
        {
            EXPECT_EQ(lumpentries[range.first + i].handle, lumpentries[range.named].handle);
        }
    }
    EXPECT_EQ(Refusal({}, true), "");
}

// The whole table, as a modder replaces each run: copied whole from the sample it plays; with
// its first or last lump cut to one byte it is refused at start-up, naming that lump and file.
TEST_F(DrawnLumps, EveryDrawnLumpOfAModIsHeldToTheKindItIsDrawnAs)
{
    for (int32_t e = 0; e < numdrawnlumps; e++)
    {
        const drawnlump_t &entry = drawnlumps[e];
        SCOPED_TRACE(entry.name);
        const std::vector<MkLump> run = SampleRun(entry);
        EXPECT_EQ(Refusal(run), "");
        // The entry's first and last member.
        const size_t first = static_cast<size_t>(entry.offset);
        const size_t last = entry.last != nullptr ? run.size() - 2 : first + entry.count - 1;
        for (size_t member = first; member <= last; member += last > first ? last - first : 1)
        {
            std::vector<MkLump> damaged = run;
            damaged[member].data.resize(1);
            const std::string name = damaged[member].name;
            const bool shape = entry.kind == DRAWN_SHAPE || entry.kind == DRAWN_TRANSSHAPE ||
                               entry.kind == DRAWN_SPRITE ||
                               (entry.kind == DRAWN_ORDERPAGE && name[0] != 'S');
            const std::string said = shape ? "Shape lump " + name + " of " + MOD + " is damaged: "
                                           : "Lump " + name + " of " + MOD + " is not ";
            EXPECT_THAT(Refusal(damaged), ::testing::MatchesRegex(said + ".*")) << name;
        }
    }
}

// The pictures the tester damaged: each was refused only when first drawn, naming no file.
TEST_F(DrawnLumps, AModsDamagedPictureIsRefusedAtStartUpNamingItsFile)
{
    std::vector<uint8_t> man1 = SampleLump("MAN1").data;
    man1.resize(3);
    std::vector<MkLump> powerups;
    for (size_t i = SampleIndex("GDMODEP"); powerups.size() < 8; i++)
    {
        powerups.push_back(Sample()[i]);
    }
    powerups[0].data[1] = static_cast<uint8_t>(powerups[0].data[1] + 1); // one row more
    MkLump mask = SampleLump("P_GMASK");
    Put16(&mask.data, 10, static_cast<int32_t>(mask.data.size()) + 4);
    const struct
    {
        const char *what;
        std::vector<MkLump> front;
        std::string text;
    } cases[] = {
        {"the portrait cut to 3 bytes",
         {{"MAN1", man1}},
         "Lump MAN1 of " + MOD + " is not a planar picture: the pixels run past the end"},
        {"the ammunition bar's blank empty",
         {{"ERASE", {}}},
         "Lump ERASE of " + MOD + " is not a planar picture: the header is cut short"},
        {"the power-up bar's blank empty",
         {{"ERASEB", {}}},
         "Lump ERASEB of " + MOD + " is not a planar picture: the header is cut short"},
        {"the god-mode icon one row taller than its pixels", powerups,
         "Lump GDMODEP of " + MOD + " is not a planar picture: the pixels run past the end"},
        {"the gas mask with a column past its end",
         {mask},
         "Shape lump P_GMASK of " + MOD + " is damaged: column 0 starts past the end"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(Refusal(c.front), ::testing::MatchesRegex(c.text));
    }
    EXPECT_FATAL(
        {
            OpenSampleArchive(cases[0].front);
            CheckDrawnLumps();
        },
        cases[0].text);
}

// The game's own file is held to the table as a mod is: a damaged copy of it ends the start-up,
// not the first frame that draws the picture.
TEST_F(DrawnLumps, ADamagedPictureOfTheGamesOwnFileIsRefusedAtStartUp)
{
    std::vector<MkLump> game = Sample();
    game[SampleIndex("MAN1")].data.resize(3);
    TempDir dir;
    WriteTestArchive(dir, MAINLUMPFILE, game);
    // Opened as the game opens it, by its name in the data directory.
    EXPECT_FATAL(
        {
            if (chdir(dir.path.c_str()) == 0)
            {
                OpenLumpFiles({MAINLUMPFILE});
                CheckDrawnLumps();
            }
        },
        "Lump MAN1 of ashfall\\.wad is not a planar picture: the pixels run past the end");
}

// A picture counted from a modder's lump is drawn from the lumps after it: they must be his too,
// or the game would draw whatever the next file holds there.
TEST_F(DrawnLumps, ARunCountedFromAModsLumpLiesInItsFile)
{
    std::vector<MkLump> portraits;
    for (size_t i = SampleIndex("MAN1"); portraits.size() < 5; i++)
    {
        portraits.push_back(Sample()[i]);
    }
    MkLump erase = {"ERASE", EncodePlanarPic(MkNewPicture(32, 8, 44))};
    const struct
    {
        const char *what;
        std::vector<MkLump> front;
        std::string text; // empty when it plays
    } cases[] = {
        {"a sound portrait alone",
         {portraits[0]},
         "MAN1 of " + MOD +
             " is the first of 5 lumps drawn one after another, but that file holds 1 of them: "
             "a lump file that gives MAN1 gives all 5"},
        {"the first frame of a door alone",
         {SampleLump("RAMDOOR1")},
         "RAMDOOR1 of " + MOD +
             " is followed by 8 lumps drawn one after another, but that file holds 0 of them: a "
             "lump file that gives RAMDOOR1 gives all 8 after it"},
        {"the first ordering marker alone",
         {SampleLump("ORDRSTRT")},
         "The markers ORDRSTRT of " + MOD +
             " and ORDRSTOP of .*ashfall\\.wad: a lump file that gives one gives both, with the "
             "lumps drawn between them"},
        {"every portrait", portraits, ""},
        {"a blank of another picture", {erase}, ""},
        {"a gas mask and a font", {SampleLump("P_GMASK"), SampleLump("SMALLFON")}, ""},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(Refusal(c.front), ::testing::MatchesRegex(c.text));
    }
    // The mod's picture is the one drawn.
    Refusal({erase});
    const planarpic_t *drawn = CachePlanarPic("erase", PU_CACHE);
    EXPECT_EQ(drawn->width, 8);
    EXPECT_EQ(PlanarPicPixels(drawn)[0], 44);
}

// The tests hold every drawing call to the table: a lump of the sample data drawn as a kind the
// table does not give it fails the test that draws it.
TEST_F(DrawnLumps, ADrawOfALumpTheTableDoesNotGiveThatKindFailsTheTest)
{
    OpenSampleArchive();
    const int32_t erase = W_GetNumForName("erase");
    NoteDrawnLump(erase, DRAWN_PLANARPIC);
    EXPECT_NONFATAL_FAILURE(NoteDrawnLump(erase, DRAWN_SHAPE),
                            "ERASE) of the sample data is drawn as a shape, which the table");
    EXPECT_NONFATAL_FAILURE(NoteDrawnLump(W_GetNumForName("BRKRED"), DRAWN_PLANARPIC),
                            "BRKRED) of the sample data is drawn as a planar picture");
    // A test's own lumps are its own.
    TempDir dir;
    const int32_t own = OpenTestArchive(dir, {{"ERASE", {1, 1, 0, 0, 0, 0}}}, SAMPLE_AFTER);
    NoteDrawnLump(own, DRAWN_SHAPE);
}
