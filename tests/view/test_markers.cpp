// A modder's lump file in front of the game's: the sprite and weapon markers that win must hold
// every shape the view counts from them, or the start-up refuses them naming the files.
#include <string>
#include <vector>

#include "core/kv_wad.h"
#include "kv_testarchive.h"
#include "kv_viewtest.h"
#include "view/kv_drawcheck.h"
#include "view/kv_frame.h"
#include "view_fixture.h"

namespace
{
// Opens the sample archive with a made-up lump file in front and checks what the start-up makes of
// its sprite and weapon ranges. The cases build the front file mostly from the sample's own lumps
// and pass it to OpenAndCheck, expecting either a fatal error that matches a pattern or a clean
// pass. Front lumps take the lowest numbers and win by name, and the marker cases rest on that.
// Teardown reopens the plain sample, so no mod's lumps reach a later test.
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
        // Both ends belong to the range: the first lump is pushed in the pass that sets the flag,
        // the last before the loop stops. The same name for both therefore gives one lump.
        if (in)
        {
            range.push_back(lump);
        }
        // The range must have begun, or a lump of the last name standing ahead of the first would
        // end the search early.
        if (in && lump.name == last)
        {
            break;
        }
    }
    // Empty when the first name is not found, so callers that take front() need a name the sample
    // has. If only the last name is missing, the range runs to the sample's end.
    return range;
}

// The checks read the archive just opened, markers first, so whichever check gives up first
// supplies the message.
void OpenAndCheck(const std::vector<MkLump> &front)
{
    OpenSampleArchive(front);
    CheckShapeMarkers();
    CheckDrawnLumps();
}

TEST_F(ShapeMarkers, AModsMarkersThatCannotHoldTheShapesAreRefusedNamingTheFile)
{
    const MkLump sprite = SampleRange(SampleArchiveLumps(), "LWGSHOO1", "LWGSHOO1").front();
    // The expected texts are regular expressions: literal dots and brackets are escaped, and the
    // number in the front file's name is left open.
    const std::string mod = ".*front[0-9]+\\.wad";
    const std::string sample = ".*ashfall\\.wad";
    const struct
    {
        const char *what;
        std::vector<MkLump> front;
        // Room is the count of lumps strictly between the markers: SHAPSTRT at 0 and SHAPSTOP at 2
        // leave 1, and the reversed pair is reported as 0. GUNSTART alone is lump 0, so its frames
        // count from 1 to 92, while DOGPAW4 alone becomes lump 0 and ends the range below its
        // start.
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

// Stores the low byte first and keeps just the lower 16 bits, so -1 becomes FF FF. The vector must
// already reach at + 1.
void Put16(std::vector<uint8_t> *data, size_t at, int32_t value)
{
    (*data)[at] = static_cast<uint8_t>(value);
    (*data)[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Reads without a sign: FF FF comes back as 65535, not -1.
int32_t Get16(const std::vector<uint8_t> &data, size_t at)
{
    return data[at] | data[at + 1] << 8;
}

// A weapon mod, or a mod of the whole sprite range, with one frame damaged in each way the
// scaler refuses: the start-up says so with the lump and its file, before any frame is drawn.
TEST_F(ShapeMarkers, AModsDamagedShapeIsRefusedNamingTheLumpAndItsFile)
{
    const std::vector<MkLump> sample = SampleArchiveLumps();
    const std::vector<MkLump> guns = SampleRange(sample, "GUNSTART", "DOGPAW4");
    const std::vector<MkLump> sprites = SampleRange(sample, "SHAPSTRT", "SHAPSTOP");
    const std::string mod = ".*front[0-9]+\\.wad";
    const struct
    {
        const char *what;
        int32_t damage;
        const char *text;
    } kinds[] = {
        {"a column offset past the end", 0, "column 0 starts past the end"},
        {"an original size of 100", 1, "its size 100 is not 64, 128 or 256"},
        {"a cut header", 2, "the header is cut short"},
        {"a column with no end", 3, "column [0-9]+ has no end"},
        {"a negative width", 4, "the width or height is negative"},
        {"a negative height", 5, "the width or height is negative"},
    };
    const struct
    {
        const std::vector<MkLump> *range;
        const char *lump;
    } mods[] = {{&guns, "RMPIST1"}, {&sprites, "LWGSHOO1"}};
    for (const auto &m : mods)
    {
        for (const auto &k : kinds)
        {
            SCOPED_TRACE(std::string(m.lump) + ": " + k.what);
            // A fresh copy for each kind, so damage does not add up. The other lumps stay whole
            // and the markers still enclose the full range.
            std::vector<MkLump> front = *m.range;
            for (MkLump &lump : front)
            {
                if (lump.name != m.lump)
                {
                    continue;
                }
                std::vector<uint8_t> &d = lump.data;
                switch (k.damage)
                {
                case 0:
                    // The first column's offset is at byte 10; 65520 points beyond the lump's
                    // data.
                    Put16(&d, 10, 0xFFF0);
                    break;
                case 1:
                    Put16(&d, 0, 100);
                    break;
                case 2:
                    // Seven bytes keep the size, width and height words but end before the column
                    // offsets at byte 10.
                    d.resize(7);
                    break;
                case 3:
                {
                    // Cut inside the posts of the first column that has any.
                    size_t at = 0;
                    for (int32_t i = 0; at == 0 && i < Get16(d, 2); i++)
                    {
                        const size_t posts = static_cast<size_t>(Get16(d, 10 + 2 * i));
                        // A column that opens with 255 has no posts and is skipped. Otherwise the
                        // cut falls right after the first post's opening byte, losing the column's
                        // closing 255. A found cut is at least 1, so 0 can mean that the search
                        // goes on.
                        at = d[posts] != 255 ? posts + 1 : 0;
                    }
                    // With no posts in any column the cut would stay 0 and empty the lump, which
                    // is a different damage from the one expected.
                    ASSERT_GT(at, 0u);
                    d.resize(at);
                    break;
                }
                default:
                    // Kind 4 overwrites the width at byte 2, kind 5 the height at byte 4.
                    Put16(&d, k.damage == 4 ? 2 : 4, -1);
                    break;
                }
            }
            EXPECT_FATAL(OpenAndCheck(front), std::string("Shape lump ") + m.lump + " of " + mod +
                                                  " is damaged: " + k.text);
        }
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
        // Front lumps are numbered from 0, so a marker is the mod's own when its number is below
        // their count. Without a mod the count is 0 and no number passes; two sprites replaced by
        // name leave both markers with the sample.
        EXPECT_EQ(W_GetNumForName("SHAPSTRT") < modlumps, c.modmarkers);
        EXPECT_EQ(W_GetNumForName("GUNSTART") < modlumps, c.modmarkers);
    }
}
} // namespace
