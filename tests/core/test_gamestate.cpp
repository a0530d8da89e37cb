/*
 * Checks that a game state turns into its fixed-size stored record and back, byte for byte. A text
 * file in hexadecimal holds the record and FixtureState builds the same state by hand, so a field
 * that moves or changes size shows up as a difference. One test writes the state and compares
 * bytes; the other reads the bytes, compares the state and writes it again. A changed field has to
 * be changed in both places.
 */
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/kv_main.h"
#include "kv_testsupport.h"

namespace
{
// The fixture lists "offset: bytes  # field" lines in hexadecimal.
std::vector<uint8_t> ReadHexFixture(const std::string &path)
{
    std::vector<uint8_t> bytes;
    std::istringstream lines(ReadTextFile(path));
    std::string line;
    while (std::getline(lines, line))
    {
        // The comment goes first, so a colon inside it is not taken for the separator.
        line = line.substr(0, line.find('#'));
        size_t colon = line.find(':');
        if (colon == std::string::npos)
        {
            continue;
        }
        // The offset before the colon is not used. Bytes are appended in the order of the lines,
        // so the fixture must be in order and without gaps.
        std::istringstream words(line.substr(colon + 1));
        std::string word;
        while (words >> word)
        {
            bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
        }
    }
    return bytes;
}

// The values the fixture holds, field by field.
gamestate_t FixtureState()
{
    gamestate_t g;
    memset(&g, 0xAA, sizeof(g)); // padding and the unused word start as garbage
    g.version = 14;
    g.edition = 2;
    g.leveltime = 0x01020304;
    g.framecount = 0x7FFFFFFF;
    for (int32_t k = 0; k < 16; k++)
    {
        g.levelstats[k] = 0x101 * k;
    }
    g.bonusitems = 3;
    g.difficulty = 2;
    g.violence = 1;
    g.level = 29;
    g.score = 123456;
    g.episode = 4;
    g.battlemode = 9;
    g.unused108 = 0;
    g.randomindex = -1;
    g.teamplay = 1;
    g.pistolsunfired = 1;
    g.groundzerohit = 0;
    g.autorun = 1;
    for (int32_t k = 0; k < 17; k++)
    {
        g.battleoptions[k] = 7 - 1000 * k;
    }
    g.collectormode = 1;
    g.eludermode = 0;
    g.deludermode = 1;
    g.showpoints = 1;
    for (int32_t k = 0; k < 11; k++)
    {
        g.armed[k] = k % 2 == 0 ? 1 : 0;
    }
    for (int32_t k = 0; k < 16; k++)
    {
        g.poweruptimes[k] = 350 * k;
    }
    return g;
}

const std::string fixturepath = std::string(KORV_SOURCE_DIR) + "/tests/core/golden/gamestate.hex";
} // namespace

TEST(GameStateRecord, WritesTheFixtureWithPaddingZeroed)
{
    std::vector<uint8_t> want = ReadHexFixture(fixturepath);
    ASSERT_EQ(want.size(), static_cast<size_t>(GAMESTATE_BYTES));
    gamestate_t state = FixtureState();
    uint8_t out[GAMESTATE_BYTES];
    // Filled beforehand so that a byte the writer skips stays 0x55 and does not pass for a zero.
    memset(out, 0x55, sizeof(out));
    WriteGameStateRecord(&state, out);
    for (int32_t i = 0; i < GAMESTATE_BYTES; i++)
    {
        EXPECT_EQ(out[i], want[i]) << "offset " << i;
    }
}

TEST(GameStateRecord, ReadsEveryFieldFromItsOffset)
{
    std::vector<uint8_t> bytes = ReadHexFixture(fixturepath);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(GAMESTATE_BYTES));
    // Padding in a stored record carries nothing.
    bytes[119] = 0x77;
    bytes[207] = 0x77;
    gamestate_t state;
    memset(&state, 0x33, sizeof(state));
    ReadGameStateRecord(bytes.data(), &state);

    gamestate_t want = FixtureState();
    // FixtureState leaves 0xAA in the padding, while the reader must have zeroed it in spite of
    // the stored 0x77.
    want.pad119 = 0;
    want.pad207 = 0;
    EXPECT_EQ(memcmp(&state, &want, sizeof(state)), 0);
    EXPECT_EQ(state.randomindex, -1);
    EXPECT_EQ(state.battleoptions[16], 7 - 16000);
    EXPECT_EQ(state.armed[10], 1);
    EXPECT_EQ(state.poweruptimes[15], 350 * 15);

    uint8_t again[GAMESTATE_BYTES];
    WriteGameStateRecord(&state, again);
    bytes[119] = 0;
    bytes[207] = 0;
    EXPECT_EQ(memcmp(again, bytes.data(), GAMESTATE_BYTES), 0);
}
