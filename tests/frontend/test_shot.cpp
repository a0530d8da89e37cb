// Screenshots: the PCX row coder, both files decoded to the screen's pixels and palette by a
// decoder of the test and by common tools, the free names, and failures that leave the game be.
#include "frontend/kv_shot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/kv_config.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_pal.h"
#include "core/kv_vid.h"
#include "core/kv_zone.h"
#include "kv_fakeclock.h"
#include "kv_testreset.h"
#include "kv_testsupport.h"
#include "kv_viewscene.h"
#include "view/kv_frame.h"
#include "view/kv_viewtab.h"

namespace
{
// Both decoders fill this same form, so that ExpectPicture can judge either file. Pixels are
// palette indices, one byte each, packed row after row with nothing between the rows.
struct picture_t
{
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette; // 768 bytes, 8-bit components
};

// A file that cannot be opened gives an empty vector, not an error. The decoders' size checks then
// return false, so a missing screenshot shows up as a failed decode.
std::vector<uint8_t> ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The first byte is widened to unsigned before its shift: as a plain int, a byte of 128 or more
// shifted by 24 would run into the sign bit.
uint32_t BE32(const uint8_t *p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

uint16_t BE16(const uint8_t *p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// An IFF PBM reader that walks the chunks as any reader would.
bool DecodeLbm(const std::vector<uint8_t> &f, picture_t *pic)
{
    // The size check comes first, so the comparisons stay inside the data. The FORM size leaves
    // out its own 8 bytes of id and length, hence the + 8. A file longer than that passes, a
    // shorter one does not.
    if (f.size() < 12 || memcmp(f.data(), "FORM", 4) != 0 || memcmp(f.data() + 8, "PBM ", 4) != 0 ||
        BE32(f.data() + 4) + 8 > f.size())
    {
        return false;
    }
    size_t at = 12;
    while (at + 8 <= f.size())
    {
        const uint8_t *chunk = f.data() + at;
        uint32_t size = BE32(chunk + 4);
        // A chunk is an id of 4 bytes, a size of 4, then the data. The data must lie wholly in the
        // file before it is read or copied below.
        if (at + 8 + size > f.size())
        {
            return false;
        }
        if (memcmp(chunk, "BMHD", 4) == 0)
        {
            // The chunk's data begins 8 bytes in: width at byte 0 of it, height at 2, the number
            // of planes at 8 and the compression at 10.
            pic->width = BE16(chunk + 8);
            pic->height = BE16(chunk + 10);
            if (chunk[8 + 8] != 8 || chunk[8 + 10] != 0)
            {
                return false; // 8 planes, no compression
            }
        }
        else if (memcmp(chunk, "CMAP", 4) == 0)
        {
            pic->palette.assign(chunk + 8, chunk + 8 + size);
        }
        else if (memcmp(chunk, "BODY", 4) == 0)
        {
            pic->pixels.assign(chunk + 8, chunk + 8 + size);
        }
        // Chunks start on even offsets, and the pad byte is not counted in the size. A chunk of 5
        // data bytes takes 8 + 5 + 1 = 14 bytes, one of 6 also takes 14.
        at += 8 + size + (size & 1);
    }
    // The chunks may come in whatever order, so the sizes are compared after the walk. A file
    // without a CMAP fails here through its empty palette, and one without a BODY through its
    // missing pixels.
    return pic->pixels.size() == static_cast<size_t>(pic->width * pic->height) &&
           pic->palette.size() == 768;
}

// The file is taken as a header of 128 bytes, the coded rows, and a trailer of 769 bytes: the
// marker 12 and 256 colours of 3 bytes. The rows are decoded between the two ends, without reading
// into the trailer.
bool DecodePcx(const std::vector<uint8_t> &f, picture_t *pic)
{
    // The size is tested first, which makes the header offsets and the marker's place valid. The
    // rest demands the PCX signature, run-length coding, 8 bits a pixel and a single plane.
    if (f.size() < 128 + 769 || f[0] != 10 || f[2] != 1 || f[3] != 8 || f[65] != 1 ||
        f[f.size() - 769] != 12)
    {
        return false;
    }
    // The header holds the first and last column and row, both inside the picture, so a difference
    // needs 1 added: columns 0 to 319 are 320 wide.
    pic->width = (f[8] | (f[9] << 8)) - (f[4] | (f[5] << 8)) + 1;
    pic->height = (f[10] | (f[11] << 8)) - (f[6] | (f[7] << 8)) + 1;
    // The coded length of a row can be greater than the width. Bytes past the width are still
    // decoded, to keep the place in the data, but are not stored.
    int32_t perline = f[66] | (f[67] << 8);
    size_t at = 128;
    size_t end = f.size() - 769;
    for (int32_t y = 0; y < pic->height; y++)
    {
        int32_t x = 0;
        while (x < perline)
        {
            if (at >= end)
            {
                return false;
            }
            uint8_t b = f[at++];
            int32_t run = 1;
            // The two top bits mark a count, held in the low six: 197 is 0xC5, a run of 5 of the
            // byte that follows. A byte below 0xC0 is a pixel by itself.
            if (b >= 0xC0)
            {
                run = b - 0xC0;
                if (at >= end || x + run > perline)
                {
                    return false; // a run across the row
                }
                b = f[at++];
            }
            for (int32_t i = 0; i < run; i++, x++)
            {
                if (x < pic->width)
                {
                    pic->pixels.push_back(b);
                }
            }
        }
    }
    pic->palette.assign(f.end() - 768, f.end());
    // The rows must use up the coded data exactly. Bytes left over before the trailer mean that
    // the coder wrote more than the picture holds.
    return at == end;
}

// The exit status is not passed on. Callers that add 2>&1 get a tool's complaint in the returned
// text, which then differs from the one expected; a pipe that cannot be opened gives an empty
// string.
std::string RunCommand(const std::string &command)
{
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        return out;
    }
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
    {
        out += buffer;
    }
    pclose(pipe);
    return out;
}

// The shell's own "command -v" looks the name up without running the tool, and system returns 0
// when it was found.
bool HaveTool(const char *name)
{
    return system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// ImageMagick and netpbm are installed with the rest: a machine without them fails, as its
// install step was left out.
testing::AssertionResult ToolsInstalled()
{
    for (const char *name : {"identify", "convert", "ilbmtoppm"})
    {
        if (!HaveTool(name))
        {
            return testing::AssertionFailure()
                   << name << " is not installed: scripts/install-deps installs it";
        }
    }
    return testing::AssertionSuccess();
}

// Screenshots are written under relative names, so each test runs with a temporary directory as
// the current one. The pixels and palette it saves are the fixture's own, which ExpectPicture
// later compares with the decoded ones.
struct ShotTest : ::testing::Test
{
    TempDir dir;
    char here[4096] = {};
    // Components are 6-bit, 0 to 63. The files carry them times 4, so the largest is 252 and fits
    // a byte.
    uint8_t palette[768];
    std::vector<uint8_t> picture = std::vector<uint8_t>(SHOTWIDTH * SHOTHEIGHT);
    uint8_t *savedpalette = nullptr;

    void SetUp() override
    {
        StartViewSceneData();
        StartFakeClock(1000);
        ResetGameGlobals();
        // The old directory must be known before it is left, since TearDown goes back to it.
        ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        // The fixed seed makes the same noise on every run, so a failure can be repeated.
        std::mt19937 random(7);
        for (uint8_t &p : picture)
        {
            p = static_cast<uint8_t>(random());
        }
        // Long runs too, to give the PCX coder something to pack.
        memset(picture.data() + 5 * SHOTWIDTH, 200, 3 * SHOTWIDTH);
        for (int32_t i = 0; i < 768; i++)
        {
            // The mask keeps a component in 6 bits. Component 100 is 500 + 33 = 533, which leaves
            // 21, and the files must hold 84 for it.
            palette[i] = static_cast<uint8_t>((i * 5 + i / 3) & 63);
        }
        // The global points into the fixture from here on. TearDown has to put the old pointer
        // back before the fixture and its array are gone.
        savedpalette = basepalette;
        basepalette = palette;
    }
    void TearDown() override
    {
        basepalette = savedpalette;
        shotdisplayedpage = 0;
        EXPECT_EQ(chdir(here), 0);
        StopFakeClock();
        ResetGameGlobals();
    }
    // The asserts in here return from this function alone, so the calling test goes on after one
    // fails. The palette's size is asserted first because the loop indexes 768 components.
    void ExpectPicture(const picture_t &pic) const
    {
        EXPECT_EQ(pic.width, SHOTWIDTH);
        EXPECT_EQ(pic.height, SHOTHEIGHT);
        EXPECT_EQ(pic.pixels, picture);
        ASSERT_EQ(pic.palette.size(), 768u);
        for (int32_t i = 0; i < 768; i++)
        {
            ASSERT_EQ(pic.palette[i], palette[i] * 4) << "component " << i;
        }
    }
    // The picture shown on the page, where TakeScreenshot takes it from.
    void ShowPicture() const
    {
        // Rows of the page are found through rowoffsets, while those of the picture are packed, so
        // one copy of the whole would rely on the page having no gaps.
        for (int32_t y = 0; y < SHOTHEIGHT; y++)
        {
            memcpy(showbuffer + rowoffsets[y], picture.data() + y * SHOTWIDTH, SHOTWIDTH);
        }
    }
};

TEST(PcxRow, RunsOfUpTo63AndHighSinglesTakeTwoBytes)
{
    // 320 is 5 * 63 + 5, hence five pairs of 255 and 7, then 192 + 5 = 197 and 7. After 63 of the
    // 64 equal pixels one is left: 191 can stand alone, but 250 looks like a count and needs 193
    // before it.
    const struct
    {
        const char *what;
        std::vector<uint8_t> row;
        std::vector<uint8_t> coded;
    } cases[] = {
        {"320 equal bytes",
         std::vector<uint8_t>(320, 7),
         {255, 7, 255, 7, 255, 7, 255, 7, 255, 7, 197, 7}},
        {"a single 200", {200}, {193, 200}},
        {"a single 100", {100}, {100}},
        {"a single 192", {192}, {193, 192}},
        {"64 of 191", std::vector<uint8_t>(64, 191), {255, 191, 191}},
        {"64 of 250", std::vector<uint8_t>(64, 250), {255, 250, 193, 250}},
        {"pairs", {1, 1, 2, 3, 3}, {194, 1, 2, 194, 3}},
    };
    for (const auto &c : cases)
    {
        // The buffer has room for two bytes a pixel, plus one. It is cut to the returned length
        // before the comparison, so a wrong count fails as well as a wrong byte; the filler shows
        // where nothing was written.
        std::vector<uint8_t> out(2 * c.row.size() + 1, 0xEE);
        int32_t n = EncodePcxRow(c.row.data(), static_cast<int32_t>(c.row.size()), out.data());
        out.resize(n);
        EXPECT_EQ(out, c.coded) << c.what;
    }
    // The worst row: every pixel a single of 192 or more.
    std::vector<uint8_t> worst(320);
    for (size_t i = 0; i < worst.size(); i++)
    {
        // Neighbours alternate between 192 and 193, so no run forms and each pixel needs a count
        // of 1 before it: 320 pixels make 640 bytes, exactly the buffer's size.
        worst[i] = static_cast<uint8_t>(192 + i % 2);
    }
    std::vector<uint8_t> out(640);
    EXPECT_EQ(EncodePcxRow(worst.data(), 320, out.data()), 640);
}

TEST_F(ShotTest, BothFilesDecodeToThePixelsAndThePalette)
{
    ASSERT_TRUE(LbmScreenshot("a.lbm", picture.data(), SHOTWIDTH, SHOTHEIGHT));
    ASSERT_TRUE(PcxScreenshot("a.pcx", picture.data(), SHOTWIDTH, SHOTHEIGHT));
    std::vector<uint8_t> lbm = ReadBytes("a.lbm");
    EXPECT_EQ(lbm.size(), static_cast<size_t>(LBMFILEBYTES));
    // The FORM size counts what follows the id and the size itself, which is 8 less than the file.
    EXPECT_EQ(BE32(lbm.data() + 4), static_cast<uint32_t>(LBMFILEBYTES - 8));
    picture_t fromlbm, frompcx;
    ASSERT_TRUE(DecodeLbm(lbm, &fromlbm));
    ExpectPicture(fromlbm);
    std::vector<uint8_t> pcx = ReadBytes("a.pcx");
    ASSERT_TRUE(DecodePcx(pcx, &frompcx));
    ExpectPicture(frompcx);
    EXPECT_EQ(pcx[1], 5) << "version";
    EXPECT_EQ(pcx[12] | (pcx[13] << 8), SHOTWIDTH);
    // The header's small palette is 16 colours of 3 bytes, 48 in all, and must agree with the
    // start of the large one in the trailer.
    EXPECT_EQ(memcmp(pcx.data() + 16, frompcx.palette.data(), 48), 0)
        << "the 16-colour palette is the first 16 entries";
}

// The 320x200 screen is shown 4:3, its pixels 5 wide to 6 high; the larger screens' are square.
TEST_F(ShotTest, TheIffFileDeclaresThePixelsAspectOfItsScreen)
{
    // 320 * 5 to 200 * 6 is 1600 to 1200, which is 4:3. The two larger screens are 4:3 already
    // when counted in pixels, so they need no correction.
    const struct
    {
        int32_t width, height;
        uint8_t x, y;
    } cases[] = {{320, 200, 5, 6}, {640, 480, 1, 1}, {1024, 768, 1, 1}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        std::vector<uint8_t> pixels(static_cast<size_t>(c.width * c.height), 3);
        ASSERT_TRUE(LbmScreenshot("aspect.lbm", pixels.data(), c.width, c.height));
        std::vector<uint8_t> lbm = ReadBytes("aspect.lbm");
        // The aspect bytes are at 14 and 15 of the BMHD data. With BMHD as the first chunk that is
        // 12 bytes of FORM head, 8 of chunk head and 14, which makes 34.
        ASSERT_GT(lbm.size(), 36u);
        EXPECT_EQ(lbm[34], c.x) << "x aspect";
        EXPECT_EQ(lbm[35], c.y) << "y aspect";
    }
}

// The files open in common tools: ImageMagick reads the PCX file (its size, then every
// pixel's colour), netpbm the IFF PBM file, which ImageMagick has no reader for.
TEST_F(ShotTest, CommonToolsReadBothFilesAsTheScreenShowedThem)
{
    ASSERT_TRUE(ToolsInstalled());
    ASSERT_TRUE(LbmScreenshot("b.lbm", picture.data(), SHOTWIDTH, SHOTHEIGHT));
    ASSERT_TRUE(PcxScreenshot("b.pcx", picture.data(), SHOTWIDTH, SHOTHEIGHT));
    const std::string size = std::to_string(SHOTWIDTH) + " " + std::to_string(SHOTHEIGHT);
    EXPECT_EQ(RunCommand("identify -format '%w %h %m' b.pcx 2>&1"), size + " PCX");
    const struct
    {
        const char *name;
        const char *command;
    } tools[] = {
        {"b.pcx", "convert b.pcx -depth 8 ppm:b.pcx.ppm"},
        {"b.lbm", "ilbmtoppm b.lbm > b.lbm.ppm"},
    };
    for (const auto &tool : tools)
    {
        SCOPED_TRACE(tool.name);
        ASSERT_EQ(system((std::string(tool.command) + " 2>/dev/null").c_str()), 0);
        std::string ppm = std::string(tool.name) + ".ppm";
        EXPECT_EQ(RunCommand("identify -format '%w %h' " + ppm + " 2>&1"), size);
        std::vector<uint8_t> image = ReadBytes(ppm);
        // The offset of the pixels is taken from this exact header, so it is compared before they
        // are read. The 255 in it means one byte for each component.
        const std::string head = "P6\n" + size + "\n255\n";
        ASSERT_GE(image.size(), head.size() + 3u * SHOTWIDTH * SHOTHEIGHT);
        ASSERT_EQ(std::string(image.begin(), image.begin() + head.size()), head);
        const uint8_t *rgb = image.data() + head.size();
        int32_t wrong = 0;
        // Differences are added up and judged once, so a bad file gives one failure with a count,
        // not one for each wrong component.
        for (int32_t i = 0; i < SHOTWIDTH * SHOTHEIGHT; i++)
        {
            for (int32_t k = 0; k < 3; k++)
            {
                wrong += rgb[3 * i + k] != palette[3 * picture[i] + k] * 4 ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// On a 2-D screen the picture is the whole screen as shown: the layout scaled, centred, and
// cleared around it, at the screen's size, as ImageMagick reads it too.
TEST_F(ShotTest, OnAScaledScreenThePictureIsTheWholeScreenAsShown)
{
    ShowPicture();
    VL_SetScreenMode(SCREEN_LAYOUT);
    // The two calls form one range, which holds only while VL_ComposeScreen returns the same
    // buffer both times. The copy keeps the expected screen apart from what the screenshots do
    // afterwards.
    const std::vector<uint8_t> screen(VL_ComposeScreen(), VL_ComposeScreen() + SCREENBYTES);
    TakeDisplayedScreenshot(false);
    TakeDisplayedScreenshot(true);
    // The mode is put back before the asserts below, so a file that fails to decode does not leave
    // the other tests on the scaled screen.
    VL_SetScreenMode(SCREEN_WHOLE);
    picture_t pcx, lbm;
    ASSERT_TRUE(DecodePcx(ReadBytes("korv0000.pcx"), &pcx));
    ASSERT_TRUE(DecodeLbm(ReadBytes("korv0000.lbm"), &lbm));
    for (const picture_t *pic : {&pcx, &lbm})
    {
        EXPECT_EQ(pic->width, SCREENWIDTH);
        EXPECT_EQ(pic->height, SCREENHEIGHT);
        EXPECT_TRUE(pic->pixels == screen);
    }
    // The layout's last pixel, repeated to the scaled area's corner; the screen's corner clear.
    const int32_t right = LAYOUTLEFT + LAYOUTWIDTH * LAYOUTSCALE - 1;
    const int32_t bottom = LAYOUTTOP + LAYOUTHEIGHT * LAYOUTSCALE - 1;
    EXPECT_EQ(pcx.pixels[bottom * SCREENWIDTH + right], picture[199 * SHOTWIDTH + 319]);
    // At a scale of 1 the layout can reach the screen's corner, where a picture pixel would stand
    // instead of the cleared border.
    if (LAYOUTSCALE > 1)
    {
        EXPECT_EQ(pcx.pixels[SCREENBYTES - 1], 0);
    }
    ASSERT_TRUE(ToolsInstalled());
    EXPECT_EQ(RunCommand("identify -format '%w %h' korv0000.pcx 2>&1"),
              std::to_string(SCREENWIDTH) + " " + std::to_string(SCREENHEIGHT));
}

TEST_F(ShotTest, EachFormatTakesItsFirstFreeNumber)
{
    // Empty files are enough, as a name counts as taken when it exists. The .txt file shows that
    // another extension does not use up a number, and the free .lbm name that the two formats
    // count apart.
    for (const char *name : {"korv0000.pcx", "korv0001.pcx", "korv0000.txt"})
    {
        WriteTextFile(name, "");
    }
    char path[256];
    ASSERT_TRUE(FindScreenshotName(false, path, sizeof(path)));
    EXPECT_STREQ(path, "./korv0002.pcx");
    ASSERT_TRUE(FindScreenshotName(true, path, sizeof(path)));
    EXPECT_STREQ(path, "./korv0000.lbm");

    ShowPicture();
    // Looking for a name did not create the file, so the screenshot finds the same number, 0002,
    // again. The picture must then be in that file.
    TakeDisplayedScreenshot(false);
    picture_t shot;
    ASSERT_TRUE(DecodePcx(ReadBytes("korv0002.pcx"), &shot));
    ExpectPicture(shot);
    TakeDisplayedScreenshot(true);
    picture_t lbmshot;
    ASSERT_TRUE(DecodeLbm(ReadBytes("korv0000.lbm"), &lbmshot));
    ExpectPicture(lbmshot);
    EXPECT_EQ(shotdisplayedpage, 0);
}

TEST_F(ShotTest, WithEveryNameTakenNothingIsOverwritten)
{
    // This takes korv0000 up to korv9998, the last name the search may use. The check below that
    // korv9999 does not exist shows that the search does not run past its end.
    for (int32_t n = 0; n < SHOTNAMES; n++)
    {
        char name[16];
        snprintf(name, sizeof(name), "korv%04d.pcx", static_cast<int>(n));
        // The temporary stream closes at the end of the statement, so the byte is on disk before
        // the search. That one byte shows later whether the file was overwritten.
        std::ofstream(name).put('x');
    }
    char path[256];
    EXPECT_FALSE(FindScreenshotName(false, path, sizeof(path)));
    ShowPicture();
    TakeDisplayedScreenshot(false);
    EXPECT_EQ(ReadBytes("korv9998.pcx"), std::vector<uint8_t>{'x'});
    EXPECT_NE(access("korv9999.pcx", F_OK), 0);
    EXPECT_TRUE(FindScreenshotName(true, path, sizeof(path))) << "the other format goes on";
}

TEST_F(ShotTest, AWriteThatFailsLeavesNoFileAndTheGameGoesOn)
{
    // A directory under the temporary file's name cannot be opened for writing, not even by root,
    // whom file permissions would not stop.
    ASSERT_EQ(mkdir("korv0000.lbm.tmp", 0755), 0);
    ShowPicture();
    TakeDisplayedScreenshot(true);
    EXPECT_NE(access("korv0000.lbm", F_OK), 0);
    EXPECT_FALSE(LbmScreenshot("korv0000.lbm", picture.data(), SHOTWIDTH, SHOTHEIGHT));
}

// In play the view is drawn again for the picture: at full detail, without the position
// readout, and both settings are as they were afterwards.
TEST_F(ShotTest, InPlayThePictureIsTheViewAtFullDetailWithoutThePosition)
{
    std::string error;
    ASSERT_TRUE(LoadViewSceneFile("scenes/floors.map", &error)) << error;
    sceneviewer_t start = ViewSceneStart();
    PlaceViewer(start.x, start.y, start.angle);
    viewsize = LARGESTVIEWSIZE;
    SetViewSize(viewsize);
    const font_t *font = tinyfontdata;
    tinyfontdata = US_CacheFont("tinyfont", PU_STATIC);
    // The detail setting is full while the view in use is low, and the readout is on. The picture
    // can therefore be right only if TakeScreenshot changes both for its own frame.
    detaillevel = 0;
    viewdetailshift = 2;
    showposition = 1;
    TakeScreenshot(false);
    EXPECT_EQ(viewdetailshift, 2);
    EXPECT_EQ(showposition, 1);
    picture_t shot;
    ASSERT_TRUE(DecodePcx(ReadBytes("korv0000.pcx"), &shot));

    // The reference is drawn by the test itself from the unchanged scene, with the two settings
    // the picture should have had. It replaces the random pixels in the fixture's picture.
    viewdetailshift = 0;
    showposition = 0;
    RenderFrame();
    for (int32_t y = 0; y < SHOTHEIGHT; y++)
    {
        memcpy(picture.data() + y * SHOTWIDTH, drawbuffer + rowoffsets[y], SHOTWIDTH);
    }
    EXPECT_EQ(shot.pixels, picture);
    viewdetailshift = 2;
    RenderFrame();
    std::vector<uint8_t> low(SHOTWIDTH * SHOTHEIGHT);
    for (int32_t y = 0; y < SHOTHEIGHT; y++)
    {
        memcpy(low.data() + y * SHOTWIDTH, drawbuffer + rowoffsets[y], SHOTWIDTH);
    }
    EXPECT_NE(low, picture) << "the low detail frame differs, so the test can tell them apart";
    // Back to full detail, so that the readout alone can make this frame differ from the
    // reference.
    viewdetailshift = 0;
    showposition = 1;
    RenderFrame();
    std::vector<uint8_t> readout(SHOTWIDTH * SHOTHEIGHT);
    for (int32_t y = 0; y < SHOTHEIGHT; y++)
    {
        memcpy(readout.data() + y * SHOTWIDTH, drawbuffer + rowoffsets[y], SHOTWIDTH);
    }
    EXPECT_NE(readout, picture) << "the readout shows in a frame, so the test can tell";
    showposition = 0;
    tinyfontdata = font;
    ClearViewScene();
}
} // namespace
