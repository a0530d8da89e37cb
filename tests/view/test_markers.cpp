// A modder's lump file in front of the game's: the sprite and weapon markers that win must hold
// every shape the view counts from them, or the start-up refuses them naming the files.
#include <string>
#include <vector>

#include "core/kv_wad.h"
#include "kv_testarchive.h"
#include "kv_viewtest.h"
#include "view/kv_frame.h"
#include "view_fixture.h"

namespace
{
struct ShapeMarkers : ViewTest
{
    void TearDown() override
    {
        OpenSampleArchive();
        ViewTest::TearDown();
    }
};

// The sample's lumps from the first name to the last, as a modder copies a whole range.
std::vector<MkLump> SampleRange(const std::vector<MkLump> &sample, const char *first,
                                const char *last)
{
    std::vector<MkLump> range;
    bool in = false;
    for (const MkLump &lump : sample)
    {
        in = in || lump.name == first;
        if (in)
        {
            range.push_back(lump);
        }
        if (in && lump.name == last)
        {
            break;
        }
    }
    return range;
}

void OpenAndCheck(const std::vector<MkLump> &front)
{
    OpenSampleArchive(front);
    CheckShapeMarkers();
}

TEST_F(ShapeMarkers, AModsMarkersThatCannotHoldTheShapesAreRefusedNamingTheFile)
{
    const MkLump sprite = SampleRange(SampleArchiveLumps(), "LWGSHOO1", "LWGSHOO1").front();
    const std::string mod = ".*front[0-9]+\\.wad";
    const std::string sample = ".*ashfall\\.wad";
    const struct
    {
        const char *what;
        std::vector<MkLump> front;
        std::string text;
    } cases[] = {
        {"SHAPSTRT alone",
         {{"SHAPSTRT", {}}},
         "The sprite markers are SHAPSTRT of " + mod + " and SHAPSTOP of " + sample +
             ": a lump file that gives one gives both, with the game's 2888 sprites between them"},
        {"SHAPSTOP alone",
         {{"SHAPSTOP", {}}},
         "The sprite markers are SHAPSTRT of " + sample + " and SHAPSTOP of " + mod},
        {"both markers, nothing between",
         {{"SHAPSTRT", {}}, {"SHAPSTOP", {}}},
         "The sprite markers SHAPSTRT and SHAPSTOP of " + mod +
             " leave room for 0 of the game's 2888 sprites"},
        {"both markers round one sprite",
         {{"SHAPSTRT", {}}, sprite, {"SHAPSTOP", {}}},
         "SHAPSTRT and SHAPSTOP of " + mod + " leave room for 1 of the game's 2888 sprites"},
        {"SHAPSTOP before SHAPSTRT",
         {{"SHAPSTOP", {}}, sprite, {"SHAPSTRT", {}}},
         "SHAPSTRT and SHAPSTOP of " + mod + " leave room for 0 of the game's 2888 sprites"},
        {"GUNSTART alone",
         {{"GUNSTART", {}}},
         "The weapon frames counted from GUNSTART of " + mod +
             " \\(lumps 1 to 92\\) do not lie between KNIFE1 of " + sample + " and DOGPAW4 of " +
             sample},
        {"the last dog frame alone",
         {{"DOGPAW4", sprite.data}},
         "GUNSTART of " + sample + " .* do not lie between KNIFE1 of " + sample +
             " and DOGPAW4 of " + mod + " \\(lumps [0-9]+ to 0\\)"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FATAL(OpenAndCheck(c.front), c.text);
    }
}

// A mod that replaces single sprites by name, or brings whole ranges with their markers, holds
// every shape: the game plays it.
TEST_F(ShapeMarkers, MarkersThatHoldEveryShapeArePlayed)
{
    const std::vector<MkLump> sample = SampleArchiveLumps();
    std::vector<MkLump> whole = SampleRange(sample, "SHAPSTRT", "SHAPSTOP");
    const std::vector<MkLump> guns = SampleRange(sample, "GUNSTART", "DOGPAW4");
    whole.insert(whole.end(), guns.begin(), guns.end());
    const struct
    {
        const char *what;
        std::vector<MkLump> front;
        bool modmarkers; // the mod's own markers are the ones counted from
    } cases[] = {
        {"no mod", {}, false},
        {"a sprite and the first knife frame by name",
         {SampleRange(sample, "LWGSHOO1", "LWGSHOO1").front(),
          SampleRange(sample, "KNIFE1", "KNIFE1").front()},
         false},
        {"the whole sprite range and the weapon frames", whole, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        OpenAndCheck(c.front);
        const int32_t modlumps = static_cast<int32_t>(c.front.size());
        EXPECT_EQ(W_GetNumForName("SHAPSTRT") < modlumps, c.modmarkers);
        EXPECT_EQ(W_GetNumForName("GUNSTART") < modlumps, c.modmarkers);
    }
}
} // namespace
