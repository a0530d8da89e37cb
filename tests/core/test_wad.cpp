/*
 * Checks the lump files: opening archives and single files, looking names up, caching lumps in
 * zone blocks and refusing damaged archives. BuildArchive makes small archives in memory, the
 * fixture writes two of them to a temporary directory, and InitFrom opens a list of paths as one
 * numbered lump table. Cached lumps are then followed through lumpcache and their zone tags, while
 * CountingConverter shows when a lump was really loaded. Zones must be started before a lump is
 * cached, which the fixture does.
 */
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/kv_bytes.h"
#include "core/kv_gamestate.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "kv_testarchive.h"
#include "kv_testsupport.h"
#include "lib/mk_wad.h"

namespace
{
struct RawLump
{
    std::string name;
    std::string data;
};

// Overwrites four bytes in place, lowest byte first; the string must already reach to at + 4.
// Negative values are stored in two's complement, which is how the damaged fields get theirs.
void Put32(std::string &s, size_t at, int32_t v)
{
    WriteLE32(reinterpret_cast<uint8_t *>(&s[at]), static_cast<uint32_t>(v));
}

// Written by the generator's archive writer; kept as text for the damage done to it.
std::string BuildArchive(const std::vector<RawLump> &lumps)
{
    std::vector<MkLump> written;
    for (const RawLump &lump : lumps)
    {
        written.push_back({lump.name, std::vector<uint8_t>(lump.data.begin(), lump.data.end())});
    }
    std::vector<uint8_t> bytes = WriteArchive(written);
    return std::string(bytes.begin(), bytes.end());
}

// The header holds the directory's offset at byte 8, and each entry takes 16 bytes: data offset at
// 0, size at 4. With a directory at 17, entry 1 starts at 33.
size_t EntryOffset(const std::string &archive, int entry)
{
    return ReadLE32(reinterpret_cast<const uint8_t *>(archive.data() + 8)) + 16 * entry;
}

void InitFrom(const std::vector<std::string> &paths)
{
    OpenLumpFiles(paths);
}

// Lump data has no terminator, so the string is built with the lump's length.
std::string CachedText(const char *name)
{
    int32_t lump = W_GetNumForName(name);
    const char *data = static_cast<const char *>(W_CacheLumpNum(lump, PU_CACHE, nullptr, 1));
    return std::string(data, W_LumpLength(lump));
}

int convertercalls = 0;
int32_t converterrecords = 0;
// Leaves the data alone and only records the call, so tests can compare the contents and count
// loads. The counters are shared, and tests that use them set convertercalls to zero first.
void CountingConverter(void *, int32_t records)
{
    convertercalls++;
    converterrecords = records;
}

struct LumpFiles : ::testing::Test
{
    void SetUp() override
    {
        StartTestZones();
        quietstartup = 1;
        WriteTextFile(dir.File("first.wad"), BuildArchive({{"PAL", "aaa"}, {"WALL1", "w1"}}));
        WriteTextFile(dir.File("second.wad"),
                      BuildArchive({{"PAL", "bbb"}, {"EXTRA", "e"}, {"WALLSTRT", ""}}));
    }
    TempDir dir;
};
} // namespace

// Lumps are numbered in the order of the files, and a search takes the lowest number. The first
// file fills 0 and 1 and the second 2 to 4, so EXTRA is 3. Opening in the other order replaces the
// table and moves WALL1 to 4.
TEST_F(LumpFiles, EarlierFileOverridesLaterOne)
{
    InitFrom({dir.File("first.wad"), dir.File("second.wad")});
    EXPECT_EQ(numlumps, 5);
    EXPECT_EQ(W_FindLump("PAL"), 0);
    EXPECT_EQ(CachedText("PAL"), "aaa");
    EXPECT_EQ(W_FindLump("EXTRA"), 3);

    InitFrom({dir.File("second.wad"), dir.File("first.wad")});
    EXPECT_EQ(CachedText("PAL"), "bbb");
    EXPECT_EQ(W_FindLump("WALL1"), 4);
}

TEST_F(LumpFiles, LookupIsUpperCasedAndCutToEightCharacters)
{
    WriteTextFile(dir.File("names.wad"), BuildArchive({{"COLORMAP", "c"}, {"lower", "l"}}));
    InitFrom({dir.File("names.wad")});
    EXPECT_EQ(W_FindLump("colormap"), 0);
    EXPECT_EQ(W_FindLump("ColorMapAndMore"), 0);
    // All eight characters count, so a name one letter short is a different name.
    EXPECT_EQ(W_FindLump("COLORMA"), -1);
    // Stored names are compared as they are: a lower-case directory name is never found.
    EXPECT_EQ(W_FindLump("lower"), -1);
    // COLORMAP fills its eight bytes and has no terminator, so a string comparison would run past
    // it.
    EXPECT_EQ(memcmp(W_GetNameForNum(0), "COLORMAP", 8), 0);
}

TEST_F(LumpFiles, SingleFileIsOneLumpNamedAfterItsBase)
{
    mkdir(dir.File("art").c_str(), 0700);
    WriteTextFile(dir.File("art/MyPic.lmp"), "pixels");
    InitFrom({dir.File("first.wad"), dir.File("art/MyPic.lmp")});
    int32_t lump = W_FindLump("MYPIC");
    // The two lumps of first.wad come before it, and the file's whole contents form the lump.
    ASSERT_EQ(lump, 2);
    EXPECT_EQ(W_LumpLength(lump), 6);
    EXPECT_EQ(CachedText("mypic"), "pixels");
}

TEST_F(LumpFiles, MissingFilesCostNothing)
{
    InitFrom({dir.File("nothere.wad"), dir.File("first.wad"), dir.File("remote1.kvs")});
    // Only the two lumps of first.wad are there. A missing file is passed over, and it becomes
    // fatal when no file at all could be opened.
    EXPECT_EQ(numlumps, 2);
    EXPECT_FATAL(InitFrom({dir.File("nothere.wad"), dir.File("remote1.kvs")}),
                 "^W_InitFiles: no files found \n");
}

TEST(GetUpperBaseName, TakesTheNameAfterEitherSeparatorUpToTheDot)
{
    struct Case
    {
        const char *path;
        const char *base;
    };
    const Case cases[] = {
        {"mypic.lmp", "MYPIC"},
        {"some/dir/MyPic.lmp", "MYPIC"},
        {"C:\\games\\korv\\title.lbm", "TITLE"},
        {"mixed\\dir/last.one.two", "LAST"},
        {"12345678", "12345678"},
        {"dir.d/noext", "NOEXT"},
    };
    for (const Case &c : cases)
    {
        char out[8];
        // The filling shows that unused places are set to zero: MYPIC must be followed by three
        // zero bytes. A name of eight letters leaves no room for a terminator.
        memset(out, 'x', sizeof(out));
        GetUpperBaseName(c.path, out);
        char expected[8] = {};
        memcpy(expected, c.base, strlen(c.base));
        EXPECT_EQ(memcmp(out, expected, 8), 0) << c.path;
    }
    char out[8];
    // The base has nine letters. It is refused rather than cut, unlike the names given to
    // W_FindLump.
    EXPECT_FATAL(GetUpperBaseName("dir/ninechars.lmp", out),
                 "^Filename base of dir/ninechars.lmp >8 chars \n");
}

TEST_F(LumpFiles, CacheRetagsOnEveryRequest)
{
    InitFrom({dir.File("first.wad")});
    convertercalls = 0;
    void *data = W_CacheLumpNum(1, PU_CACHE, CountingConverter, 1);
    EXPECT_EQ(Z_BlockTag(data), PU_CACHE);
    // The same pointer comes back with a new tag, so the last request decides how long the block
    // lives.
    EXPECT_EQ(W_CacheLumpNum(1, PU_STATIC, CountingConverter, 1), data);
    EXPECT_EQ(Z_BlockTag(data), PU_STATIC);
    // Permanent blocks survive a purge of the purgeable tags.
    Z_PurgeTagRange(PU_PURGELEVEL, 255);
    // The lump is static at this point, and the purge starts at PU_PURGELEVEL, so its block and
    // its cache slot stay.
    EXPECT_EQ(lumpcache[1], data);
    EXPECT_EQ(W_CacheLumpNum(1, PU_CACHE, CountingConverter, 1), data);
    EXPECT_EQ(Z_BlockTag(data), PU_CACHE);
    // Four requests, one load: the converter runs when a lump is read and not when it is found in
    // the cache. Converting twice would spoil data that is changed in place.
    EXPECT_EQ(convertercalls, 1);
    EXPECT_EQ(converterrecords, 1);
}

TEST_F(LumpFiles, PurgedLumpIsReadAndConvertedAgain)
{
    InitFrom({dir.File("first.wad")});
    convertercalls = 0;
    W_CacheLumpNum(0, PU_CACHE, CountingConverter, 1);
    Z_PurgeTagRange(PU_PURGELEVEL, 255);
    // Purging clears the slot in lumpcache, and an empty slot is what makes the next request read
    // the lump again.
    EXPECT_EQ(lumpcache[0], nullptr);
    const char *again =
        static_cast<const char *>(W_CacheLumpNum(0, PU_CACHE, CountingConverter, 1));
    EXPECT_EQ(std::string(again, 3), "aaa");
    EXPECT_EQ(convertercalls, 2);

    // A level-tagged lump goes with the level.
    W_CacheLumpNum(1, PU_LEVEL, nullptr, 1);
    Z_PurgeTagRange(PU_LEVEL, PU_LEVELEND);
    EXPECT_EQ(lumpcache[1], nullptr);
    // Lump 0 has the tag PU_CACHE, which is outside the level range, so it stays.
    EXPECT_NE(lumpcache[0], nullptr);
}

TEST_F(LumpFiles, EmptyLumpIsCachedAsABlock)
{
    InitFrom({dir.File("second.wad")});
    int32_t marker = W_GetNumForName("WALLSTRT");
    EXPECT_EQ(W_LumpLength(marker), 0);
    void *data = W_CacheLumpNum(marker, PU_CACHE, nullptr, 1);
    // Null means not cached, so even a lump without data needs a block of its own.
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(Z_BlockTag(data), PU_CACHE);
}

TEST_F(LumpFiles, LumpNumbersOutsideTheTableAreFatal)
{
    InitFrom({dir.File("first.wad")});
    char buffer[16];
    // With two lumps, 0 and 1 are valid and 2 is the first number beyond the table.
    EXPECT_FATAL(W_LumpLength(2), "^W_LumpLength: 2 >= numlumps \n");
    EXPECT_FATAL(W_LumpLength(-1), "^W_LumpLength: -1 < 0 \n");
    EXPECT_FATAL(W_GetNameForNum(7), "^W_GetNameForNum: 7 >= numlumps \n");
    EXPECT_FATAL(W_ReadLump(2, buffer), "^W_ReadLump: 2 >= numlumps \n");
    EXPECT_FATAL(W_ReadLump(-3, buffer), "^W_ReadLump: -3 < 0 \n");
    EXPECT_FATAL(W_CacheLumpNum(2, PU_CACHE, nullptr, 1), "^W_CacheLumpNum: 2 >= numlumps \n");
    EXPECT_FATAL(W_CacheLumpNum(-1, PU_CACHE, nullptr, 1),
                 "^W_CacheLumpNum: -1 < 0 Taglevel: 101 \n");
    EXPECT_FATAL(W_GetNumForName("NOPE"), "^W_GetNumForName: NOPE not found! \n");
}

TEST_F(LumpFiles, LumpCutShortAfterOpeningIsFatal)
{
    InitFrom({dir.File("first.wad")});
    // Leaves the 12 bytes of the header and one byte of the first lump. The directory was read on
    // opening, so the lump still counts as three bytes and the read comes up two short.
    ASSERT_EQ(truncate(dir.File("first.wad").c_str(), 13), 0);
    char buffer[16];
    EXPECT_FATAL(W_ReadLump(0, buffer), "^W_ReadLump: only read 1 of 3 on lump 0 \n");
}

TEST_F(LumpFiles, BadArchivesAreFatalNamingFileAndEntry)
{
    // The 49 bytes are a header of 12, the data of PAL at 12 and WALL1 at 15, then two directory
    // entries of 16 from 17 on.
    const std::string good = BuildArchive({{"PAL", "aaa"}, {"WALL1", "w1"}});
    const int32_t length = static_cast<int32_t>(good.size());
    struct Case
    {
        const char *what;
        void (*damage)(std::string &archive);
        const char *message;
    };
    // Each case changes one field. A directory moved to 49 - 16 = 33 would need 32 bytes up to 65,
    // and a lump of three bytes at 47 would end at 50, one past the end. The size 2147483647 added
    // to offset 15 does not fit in a signed 32-bit number, so the range check has to refuse it
    // without wrapping round.
    const Case cases[] = {
        {"bad identification", [](std::string &a) { memcpy(&a[0], "PWAD", 4); },
         "Wad file .*/bad.wad doesn't have IWAD id"},
        {"header cut short", [](std::string &a) { a.resize(10); },
         "Wad file .*/bad.wad is too short for its header \\(10 bytes\\)"},
        {"directory past the end",
         [](std::string &a) { Put32(a, 8, static_cast<int32_t>(a.size()) - 16); },
         "Wad file .*/bad.wad: its directory of 2 lumps at offset 33 lies outside the file "
         "\\(49 bytes\\)"},
        {"negative lump count", [](std::string &a) { Put32(a, 4, -1); },
         "Wad file .*/bad.wad: its directory of -1 lumps at offset 17 lies outside the file"},
        {"negative directory offset", [](std::string &a) { Put32(a, 8, -16); },
         "Wad file .*/bad.wad: its directory of 2 lumps at offset -16 lies outside the file"},
        {"negative size", [](std::string &a) { Put32(a, EntryOffset(a, 1) + 4, -5); },
         "Wad file .*/bad.wad: lump 1 \\(WALL1\\) has a negative size -5"},
        {"entry past the end", [](std::string &a) { Put32(a, EntryOffset(a, 0), 47); },
         "Wad file .*/bad.wad: lump 0 \\(PAL\\) at offset 47, size 3 lies outside the file "
         "\\(49 bytes\\)"},
        {"size past the end", [](std::string &a) { Put32(a, EntryOffset(a, 1) + 4, 0x7FFFFFFF); },
         "Wad file .*/bad.wad: lump 1 \\(WALL1\\) at offset 15, size 2147483647 lies outside"},
        {"negative offset", [](std::string &a) { Put32(a, EntryOffset(a, 0), -2); },
         "Wad file .*/bad.wad: lump 0 \\(PAL\\) at offset -2, size 3 lies outside the file"},
    };
    // The offsets and sizes in the messages above depend on this length, so a change in the
    // archive writer stops the test here.
    ASSERT_EQ(length, 49);
    for (const Case &c : cases)
    {
        // A fresh copy for each case, so the damage does not add up.
        std::string archive = good;
        c.damage(archive);
        WriteTextFile(dir.File("bad.wad"), archive);
        EXPECT_FATAL(InitFrom({dir.File("first.wad"), dir.File("bad.wad")}), c.message) << c.what;
    }
}

TEST(ByteOrder, HelpersReadTheStoredLittleEndianOrder)
{
    // The leading byte puts the values at odd offsets, where they may not be read through a wider
    // pointer; memcpy fetches them instead. Stored lowest byte first, 0x34 0x12 stands for 0x1234.
    uint8_t bytes[7] = {0xEE, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12};
    uint16_t v16;
    memcpy(&v16, bytes + 1, 2);
    EXPECT_EQ(FromLittle16(v16), 0x1234);
    uint32_t v32;
    memcpy(&v32, bytes + 3, 4);
    EXPECT_EQ(FromLittle32(v32), 0x12345678u);
    // In place at odd addresses: the values end up in host order where they were.
    FixLittle16Array(bytes + 1, 1);
    // Starts right behind the 16-bit value, so a helper that touched too many bytes would spoil
    // its neighbour.
    FixLittle32InPlace(bytes + 3);
    memcpy(&v16, bytes + 1, 2);
    memcpy(&v32, bytes + 3, 4);
    EXPECT_EQ(v16, 0x1234);
    EXPECT_EQ(v32, 0x12345678u);
}
