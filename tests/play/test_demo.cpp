// Demos: the file, recording, playback, the checks of a loaded file and the prompts.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_zone.h"
#include "input_fixture.h"
#include "kv_demoend.h"
#include "play/kv_cheat.h"
#include "play/kv_cmd.h"
#include "play/kv_control.h"
#include "play/kv_demo.h"
#include "play/kv_playr.h"
#include "play_fixture.h"

namespace
{
int32_t newgameresets = 0;

// What the program's new-game reset does to the game state.
void FakeNewGameReset()
{
    newgameresets++;
    gamestate.score = 0;
    // Differs from the levels the tests choose, so a recording that kept the reset's level instead
    // of the chosen one would show.
    gamestate.level = 7;
    gamestate.difficulty = 2;
    gamestate.leveltime = 0;
    gamestate.bonusitems = 0;
}

// Control values at full width, as the poll leaves them and as playback gives them back. The
// stored form is narrower, 16 bits for each value, so a record may come back changed.
struct record_t
{
    int32_t tic;
    int32_t x, y, angle;
    uint16_t buttons;
};

// Serves both to build demo files and as the expected header of a recorded one.
std::vector<uint8_t> HeaderBytes(const gamestate_t &state)
{
    std::vector<uint8_t> bytes(GAMESTATE_BYTES);
    WriteGameStateRecord(&state, bytes.data());
    return bytes;
}

// A stored record, laid out by hand.
void AppendRecord(std::vector<uint8_t> *bytes, int32_t tic, uint16_t x, uint16_t y, uint16_t angle,
                  uint16_t buttons)
{
    // Little-endian: four bytes of tic, then two each for x, y, angle and buttons. Tic 20 is
    // stored as 20, 0, 0, 0, and a negative tic keeps its two's complement bytes, so -1 is four
    // bytes of 0xFF.
    const uint8_t record[12] = {
        static_cast<uint8_t>(tic),       static_cast<uint8_t>(tic >> 8),
        static_cast<uint8_t>(tic >> 16), static_cast<uint8_t>(tic >> 24),
        static_cast<uint8_t>(x),         static_cast<uint8_t>(x >> 8),
        static_cast<uint8_t>(y),         static_cast<uint8_t>(y >> 8),
        static_cast<uint8_t>(angle),     static_cast<uint8_t>(angle >> 8),
        static_cast<uint8_t>(buttons),   static_cast<uint8_t>(buttons >> 8),
    };
    bytes->insert(bytes->end(), record, record + 12);
}

void WriteBytes(const char *name, const std::vector<uint8_t> &bytes)
{
    // Truncation matters where a loop writes the same name again: a shorter demo must not keep the
    // tail of a longer one.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadBytes(const char *name)
{
    // A file that cannot be opened reads as no bytes, so a missing demo fails a size or content
    // check.
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Keys typed into a prompt: each scan code pressed and released.
void QueueKeys(std::initializer_list<int32_t> codes)
{
    for (int32_t code : codes)
    {
        keyqueue[keyqueuehead] = code;
        // The queue is a ring, and the mask wraps the index, which needs KEYQUEUESIZE to be a
        // power of two. Each key takes two entries, press and release.
        keyqueuehead = (keyqueuehead + 1) & (KEYQUEUESIZE - 1);
        keyqueue[keyqueuehead] = code | KEYRELEASE;
        keyqueuehead = (keyqueuehead + 1) & (KEYQUEUESIZE - 1);
    }
}

constexpr int32_t KEY1 = 2; // scan codes of the digit keys 1..9 follow
// Scan codes run 1 to 9 and then 0, so the digit n is KEY1 + n - 1, but 0 comes after 9.
constexpr int32_t KEY0 = 11;

// Demo files are opened by bare name, so each test works in a temporary directory of its own and
// TearDown goes back to the old one. Tests build a file by hand or record one, then drive
// LoadDemo, SetupDemoPlayback and PlayDemoTic in that order.
struct DemoTest : PlayTest
{
    void SetUp() override
    {
        PlayTest::SetUp();
        ASSERT_NE(getcwd(startcwd, sizeof(startcwd)), nullptr);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        // The sample episode's level file, whose levels a demo may name (0..9).
        const std::string levels = std::string(KORV_DATA_DIR) + "/ASHFALL.KVL";
        ASSERT_EQ(symlink(levels.c_str(), "ASHFALL.KVL"), 0);
        smallfontdata = US_CacheFont("smallfont", PU_STATIC);
        // Only the reset hook is replaced; the saved table is put back whole.
        saved = democalls;
        democalls.newgamereset = FakeNewGameReset;
        newgameresets = 0;
        gamestate.version = GAMESTATEVERSION;
        RunState = RUN_PLAYING;
        controlx = controly = controlangle = 0;
        controlbuttons = 0;
        controlupdatetime = 20;
        woundless = 0;
        keyqueuehead = keyqueuetail = 0;
        memset(keystate, 0, sizeof(keystate));
    }
    void TearDown() override
    {
        // Several tests finish with a demo still in memory, for example after a recording that was
        // not saved.
        FreeDemo();
        democalls = saved;
        EXPECT_EQ(chdir(startcwd), 0);
        PlayTest::TearDown();
    }
    // Does by hand what a poll does while recording: sets the time and the control values, then
    // lets AddDemoCommand store what it finds there.
    static void Record(const record_t &r)
    {
        controlupdatetime = r.tic;
        controlx = r.x;
        controly = r.y;
        controlangle = r.angle;
        controlbuttons = r.buttons;
        AddDemoCommand();
    }
    // A demo file of the current game state with these records, loaded and started.
    static void StartPlayback(const std::vector<uint8_t> &file)
    {
        // The name stands for demo 1 at violence level 0, so a state passed in here must have
        // violence 0.
        WriteBytes("demo1_0.dmo", file);
        ASSERT_TRUE(LoadDemo(1));
        // Loading only checks the file and keeps it in memory; the header is restored and playback
        // switched on here.
        SetupDemoPlayback();
    }
    TempDir dir;
    char startcwd[4096];
    democalls_t saved;
};

TEST_F(DemoTest, RecordingHeaderIsTheStateAfterTheNewGameResetWithTheChosenLevel)
{
    // The reset writes level 7, score 0 and difficulty 2. Level 5 must outlive it, while the score
    // of 900 and the difficulty of 0 must not.
    gamestate.level = 5; // chosen at the prompt
    gamestate.score = 900;
    gamestate.difficulty = 0;
    // Cheats and the chosen character are not part of the recording, so both are cleared before it
    // starts.
    woundless = 1;
    localplayerstate->character = 3;
    RecordDemo();
    EXPECT_EQ(newgameresets, 1);
    EXPECT_EQ(demorecording, 1);
    EXPECT_EQ(woundless, 0);
    EXPECT_EQ(localplayerstate->character, 0);
    EXPECT_EQ(gamestate.level, 5);
    ASSERT_NE(demobuffer, nullptr);
    // Records are written straight after the header. While recording, demoend is the end of the
    // whole buffer; after a load it is the end of the last whole record.
    EXPECT_EQ(demoptr - demobuffer, GAMESTATE_BYTES);
    EXPECT_EQ(demoend - demobuffer, DEMOBUFFERSIZE);
    // The header is exactly what the recorded game starts from: playback replays it.
    gamestate_t header;
    ReadGameStateRecord(demobuffer, &header);
    EXPECT_EQ(header.level, 5);
    EXPECT_EQ(header.score, 0);
    EXPECT_EQ(header.difficulty, 2);
    EXPECT_EQ(std::vector<uint8_t>(demobuffer, demobuffer + GAMESTATE_BYTES),
              HeaderBytes(gamestate));
}

TEST_F(DemoTest, SavedFileIsTheHeaderThenTwelveByteRecordsAndAClosingRecord)
{
    gamestate.violence = 1;
    RecordDemo();
    // Taken after RecordDemo, because the new-game reset has changed the state by then.
    const std::vector<uint8_t> header = HeaderBytes(gamestate);
    // Motion is shifted right by 1 and the angle by 11. 0x30003 becomes 0x18001 and is clamped to
    // 0x7FFF, -5 becomes -3 (0xFFFD), and 0x1800 becomes 3.
    Record({20, 0x30003, -5, 0x1800, 0x8001});
    Record({23, -0x20000, 0x7FFFF, -2048, 0});
    // Saving stamps the closing record with the current time, although no control has changed
    // since tic 23.
    controlupdatetime = 31;
    SaveDemo(2);
    EXPECT_EQ(demobuffer, nullptr);
    EXPECT_EQ(demorecording, 0);

    std::vector<uint8_t> expected = header;
    // Motion beyond 16 bits after the shift is clamped, as the command clamps it.
    AppendRecord(&expected, 20, 0x7FFF, 0xFFFD, 3, 0x8001);
    // -0x20000 halves to -0x10000 and is clamped to 0x8000, 0x7FFFF is clamped to 0x7FFF, and an
    // angle of -2048 becomes -1.
    AppendRecord(&expected, 23, 0x8000, 0x7FFF, 0xFFFF, 0);
    AppendRecord(&expected, 31, 0x8000, 0x7FFF, 0xFFFF, 0); // the values still standing
    EXPECT_EQ(ReadBytes("demo2_1.dmo"), expected);
}

TEST_F(DemoTest, PlaybackRestoresTheHeaderAndCoarsensTheValues)
{
    const record_t cases[] = {
        {20, 3, -3, 0x1800, 0xFFFF}, // motion 3 plays as 2, -3 as -4
        {21, 1, -1, 0x7FF, 0},       // finer than the stored steps: lost
        {22, 0x7FFFF, -0x7FFFF, -2048, 5},
        {23, 0x10000, 0, 0x10000, 1},
    };
    // Shifting back gives even motion and angles in steps of 2048. 3 is stored as 1 and plays as
    // 2, while -3 rounds down to -2 and plays as -4. 0x10000 halves to 0x8000, one too many for 16
    // bits, so it plays as 0x7FFF x 2 = 0xFFFE.
    const record_t played[] = {
        {20, 2, -4, 0x1800, 0xFFFF},
        {21, 0, -2, 0, 0},
        // Motion is clamped to 16 bits after the shift; the angle comes back zero-extended.
        {22, 0xFFFE, -0x10000, 0x7FFF800, 5},
        {23, 0xFFFE, 0, 0x10000, 1},
    };
    gamestate.level = 9;
    RecordDemo();
    for (const record_t &c : cases)
    {
        Record(c);
    }
    const std::vector<uint8_t> header = HeaderBytes(gamestate);
    SaveDemo(1);

    // Changed on purpose, so that the match with the header below can only come from playback
    // restoring it.
    gamestate.level = 0;
    gamestate.difficulty = 0;
    localplayerstate->character = 2;
    newgameresets = 0;
    ASSERT_TRUE(LoadDemo(1));
    EXPECT_EQ(RunState, RUN_PLAY_DEMO);
    EXPECT_EQ(newgameresets, 1);
    EXPECT_EQ(localplayerstate->character, 0);
    EXPECT_EQ(demoplayback, 0) << "playback starts with the level";
    SetupDemoPlayback();
    EXPECT_EQ(demoplayback, 1);
    EXPECT_EQ(HeaderBytes(gamestate), header);
    for (const record_t &p : played)
    {
        // Asking for the next time does not use the record up; PlayDemoTic does.
        EXPECT_EQ(NextDemoCommandTime(), p.tic);
        PlayDemoTic(p.tic);
        EXPECT_EQ(controlx, p.x) << p.tic;
        EXPECT_EQ(controly, p.y) << p.tic;
        EXPECT_EQ(controlangle, p.angle) << p.tic;
        EXPECT_EQ(controlbuttons, p.buttons) << p.tic;
    }
}

// Motion is doubled when played, so the x of 1 to 4 stored here shows as 2, 4, 6 and 8 and tells
// which record was last.
TEST_F(DemoTest, PlaybackTakesEveryRecordDueByTheTicAndEndsPastTheLast)
{
    std::vector<uint8_t> file = HeaderBytes(gamestate);
    AppendRecord(&file, 20, 1, 0, 0, 0);
    AppendRecord(&file, 21, 2, 0, 0, 0);
    AppendRecord(&file, 22, 3, 0, 0, 0);
    AppendRecord(&file, 30, 4, 0, 0, 0);
    StartPlayback(file);
    PlayDemoTic(19);
    EXPECT_EQ(controlx, 0) << "nothing is due yet";
    // Three records are due at once, and only the values of the last one, 3 x 2, are left
    // standing.
    PlayDemoTic(24); // the command clock stepped over 20..23
    EXPECT_EQ(controlx, 6);
    EXPECT_EQ(NextDemoCommandTime(), 30);
    // A value no record holds, to show that a tic without a due record writes nothing.
    controlx = 77;
    PlayDemoTic(29);
    EXPECT_EQ(controlx, 77) << "between records the values stand";
    PlayDemoTic(30);
    EXPECT_EQ(controlx, 8);
    EXPECT_EQ(RunState, RUN_PLAY_DEMO);
    EXPECT_EQ(demoplayback, 1);
    PlayDemoTic(31);
    EXPECT_EQ(RunState, RUN_DEMO_DONE);
    EXPECT_EQ(demoplayback, 0);
    EXPECT_EQ(demobuffer, nullptr);
    // -1 stands for no record, which is why a stored tic may not be negative.
    EXPECT_EQ(NextDemoCommandTime(), -1);
}

// Playback takes a record once its tic is due: a tic that goes back is never due again and
// the demo would play for ever, so the demo plays up to that record and ends; one whose
// records run past the last tic a recording reaches is refused. Records at one tic play
// together.
TEST_F(DemoTest, ADemoWhoseTicsGoBackPlaysUpToThatRecordAndEndsAndOnePastTheLastTicIsRefused)
{
    struct ticcase_t
    {
        const char *what;
        std::vector<int32_t> tics;
        const char *refusal; // null: it plays, and ends past its last record
        int32_t played;      // records played before it ends
    };
    // No recording writes a tic below 0 or past the hour, in any of its levels: a file that
    // holds one is damaged, wherever the record lies.
    const char *const negative = "a record's tic is negative";
    const char *const hour = "its records go on past an hour of play";
    // The whole file is checked before it plays: a tic past the hour is refused even behind a
    // record that goes back, which playback would never get beyond. Going back is not a reason to
    // refuse: of 20, 31, 25, 40 the first two play and the demo ends there. A closing record at
    // the tic of the last one is played with it.
    const ticcase_t cases[] = {
        {"rising", {20, 31, 35}, nullptr, 3},
        {"a closing record at the tic of the last", {20, 31, 31}, nullptr, 3},
        {"the last record's tic set to 0", {20, 31, 35, 0}, nullptr, 3},
        {"one in the middle goes back", {20, 31, 25, 40}, nullptr, 2},
        {"a later level's records after this one's", {20, 30, 20, 25}, nullptr, 2},
        {"the first at tic 0, before the command clock starts", {0, 20}, nullptr, 2},
        {"the last tic a recording reaches", {20, DEMOLASTTIC}, nullptr, 2},
        {"one tic past it", {20, DEMOLASTTIC + 1}, hour, 0},
        {"the largest tic", {INT32_MAX}, hour, 0},
        {"a later level's record past the hour", {20, 30, 20, DEMOLASTTIC + 1}, hour, 0},
        {"the first record's tic set to -1", {-1, 20, 31}, negative, 0},
        {"the lowest tic", {INT32_MIN, 20}, negative, 0},
        {"every tic -1", {-1, -1}, negative, 0},
        {"a later level's record at -1", {20, 31, 35, -1}, negative, 0},
    };
    for (const ticcase_t &c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = HeaderBytes(gamestate);
        for (size_t i = 0; i < c.tics.size(); i++)
        {
            // The x of a record is its number in the file, so the final controlx is twice the
            // number of records played.
            AppendRecord(&file, c.tics[i], static_cast<uint16_t>(i + 1), 0, 0, 0);
        }
        WriteBytes("demo1_0.dmo", file);
        RunState = RUN_PLAYING;
        testing::internal::CaptureStdout();
        const bool loaded = LoadDemo(1);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded, c.refusal == nullptr);
        // CheckDemoData gives null for a demo that can be played and otherwise the reason, the
        // same words LoadDemo prints.
        EXPECT_EQ(CheckDemoData(file.data(), static_cast<int32_t>(file.size())) == nullptr,
                  c.refusal == nullptr);
        if (c.refusal != nullptr)
        {
            EXPECT_EQ(said,
                      std::string("LoadDemo: demo1_0.dmo cannot be played: ") + c.refusal + ".\n");
            // A refusal must leave the running game as it was.
            EXPECT_EQ(RunState, RUN_PLAYING);
            continue;
        }
        EXPECT_EQ(said, "") << "a demo that plays is not passed over";
        SetupDemoPlayback();
        // The highest tic, not the last in the file, since tics may go back. One tic past it is
        // enough for a sound playback to end, so a demo still playing then would never finish.
        const int32_t last = *std::max_element(c.tics.begin(), c.tics.end());
        for (int32_t tic = 0; tic <= last + 1 && demoplayback; tic++)
        {
            PlayDemoTic(tic);
        }
        EXPECT_EQ(RunState, RUN_DEMO_DONE) << "ended past its last record";
        EXPECT_EQ(demobuffer, nullptr);
        EXPECT_EQ(controlx, 2 * c.played) << "the last record played";
    }
}

// A player who stands still records nothing, so the hour ends a recording at its tic whether
// the controls changed or not; the file it leaves plays.
TEST_F(DemoTest, RecordingEndsAtItsLastTicAsAtAFullBuffer)
{
    for (bool changed : {true, false})
    {
        SCOPED_TRACE(changed ? "the controls changed at the last tic" : "nothing changed");
        // UpdateClientControls queues its commands in these rings, so they must exist before it
        // runs.
        InitCommandRings();
        RecordDemo();
        // Queued ahead, because the save prompt opens inside UpdateClientControls and reads its
        // answer there.
        QueueKeys({KEY1 + 2, sc_Return}); // "3"
        RunState = RUN_PLAYING;
        controlsstarted = 1;
        // The poll clock starts one tic before the limit, so the first update still records and
        // the second reaches the end.
        oldpolltime = controlupdatetime = DEMOLASTTIC - 1;
        SetGameClock(DEMOLASTTIC - 1);
        controlx = 2;
        UpdateClientControls();
        EXPECT_EQ(demorecording, 1);
        SetGameClock(DEMOLASTTIC);
        controlx = changed ? 6 : 2;
        UpdateClientControls();
        EXPECT_EQ(demorecording, 0);
        EXPECT_EQ(RunState, RUN_LEVEL_COMPLETED);
        const std::vector<uint8_t> file = ReadBytes("demo3_0.dmo");
        // At least two records follow the header: one from the first update and the closing one.
        ASSERT_GE(file.size(), static_cast<size_t>(GAMESTATE_BYTES + 24));
        EXPECT_EQ(ReadLES32(&file[file.size() - 12]), DEMOLASTTIC) << "the closing record";
        testing::internal::CaptureStdout();
        const bool loaded = LoadDemo(3);
        EXPECT_TRUE(loaded) << testing::internal::GetCapturedStdout();
        // The capture may be ended only once. On a failed load the message above has already done
        // so, because its text is built only when the check fails.
        if (loaded)
        {
            testing::internal::GetCapturedStdout();
        }
        FreeDemo();
        FreeCommandRings();
        // Otherwise the second pass could read the file of the first and hide a recording that was
        // not saved.
        remove("demo3_0.dmo");
    }
}

TEST_F(DemoTest, HeaderOnlyDemoEndsAtOnce)
{
    StartPlayback(HeaderBytes(gamestate));
    PlayDemoTic(20);
    EXPECT_EQ(RunState, RUN_DEMO_DONE);
    EXPECT_EQ(demoplayback, 0);
    EXPECT_EQ(demobuffer, nullptr);
}

TEST_F(DemoTest, PlaybackStartWithoutALoadedDemoEndsAtOnce)
{
    SetupDemoPlayback();
    // With no demo in memory there is no record to wait for, and the run state goes straight to
    // the end of a demo.
    EXPECT_EQ(NextDemoCommandTime(), -1);
    EXPECT_EQ(RunState, RUN_DEMO_DONE);
}

TEST_F(DemoTest, FilesAreNamedByNumberAndViolenceLevel)
{
    char name[DEMONAMESIZE];
    gamestate.violence = 2;
    DemoFileName(1, name, sizeof(name));
    EXPECT_STREQ(name, "demo1_2.dmo");
    DemoFileName(4, name, sizeof(name));
    EXPECT_STREQ(name, "demo4_2.dmo");
    gamestate.violence = 2;
    WriteBytes("demo1_2.dmo", HeaderBytes(gamestate));
    EXPECT_TRUE(DemoExists(1));
    EXPECT_FALSE(DemoExists(2));
    // The violence level is part of the name, so the same number at another level is a different
    // demo.
    gamestate.violence = 0;
    EXPECT_FALSE(DemoExists(1));
}

TEST_F(DemoTest, LoadRefusesFilesItCannotPlayAndIgnoresAPartialLastRecord)
{
    struct loadcase_t
    {
        const char *what;
        // A pointer to the header field to spoil; null leaves the header sound, so that only the
        // length is tested.
        int32_t gamestate_t::*field; // changed in the header, when not null
        int32_t value;
        int32_t length; // of the file, -1 for the header and one record
        bool playable;
    };
    // A header and exactly one record. With 11 more bytes the tail is short of a second record by
    // one byte and is dropped, not refused.
    const int32_t full = GAMESTATE_BYTES + 12;
    // Level 9 is the last of the ten in the level file. Level 10 is refused although it is a
    // number a level could have, and difficulty is allowed up to 3. The last case has a valid
    // violence level that differs from the game's current 0.
    const loadcase_t cases[] = {
        {"sound", nullptr, 0, -1, true},
        {"partial last record", nullptr, 0, full + 11, true},
        {"shorter than a header", nullptr, 0, GAMESTATE_BYTES - 1, false},
        {"empty", nullptr, 0, 0, false},
        {"longer than a recording", nullptr, 0, DEMOBUFFERSIZE + 1, false},
        {"version 13", &gamestate_t::version, 13, -1, false},
        {"level 9, the episode's last", &gamestate_t::level, 9, -1, true},
        {"level 10, not in the level file", &gamestate_t::level, 10, -1, false},
        {"level 99, not in the level file", &gamestate_t::level, 99, -1, false},
        {"level 100", &gamestate_t::level, 100, -1, false},
        {"level -1", &gamestate_t::level, -1, -1, false},
        {"battle mode 1", &gamestate_t::battlemode, 1, -1, false},
        {"difficulty 3", &gamestate_t::difficulty, 3, -1, true},
        {"difficulty 4", &gamestate_t::difficulty, 4, -1, false},
        {"difficulty -1", &gamestate_t::difficulty, -1, -1, false},
        {"violence 4", &gamestate_t::violence, 4, -1, false},
        {"another violence level", &gamestate_t::violence, 1, -1, false},
    };
    for (const loadcase_t &c : cases)
    {
        gamestate_t state = {};
        state.version = GAMESTATEVERSION;
        if (c.field != nullptr)
        {
            state.*c.field = c.value;
        }
        std::vector<uint8_t> file = HeaderBytes(state);
        AppendRecord(&file, 20, 1, 2, 3, 4);
        // Cuts the file short or pads it with zeros to the length under test.
        file.resize(c.length >= 0 ? static_cast<size_t>(c.length) : full, 0);
        WriteBytes("demo1_0.dmo", file);
        // The header's violence is compared with the current game's, and a demo accepted earlier
        // has changed that state, so it is cleared before either check.
        gamestate = {};
        RunState = RUN_PLAYING;
        newgameresets = 0;
        EXPECT_EQ(CheckDemoData(file.data(), static_cast<int32_t>(file.size())) == nullptr,
                  c.playable)
            << c.what;
        testing::internal::CaptureStdout();
        EXPECT_EQ(LoadDemo(1), c.playable) << c.what;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(RunState, c.playable ? RUN_PLAY_DEMO : RUN_PLAYING) << c.what;
        // The new-game reset runs only once a demo is accepted, so a refusal costs the player
        // nothing.
        EXPECT_EQ(newgameresets, c.playable ? 1 : 0) << c.what;
        if (c.playable)
        {
            // The end is that of the last whole record, in the file with the partial one too.
            EXPECT_EQ(demoend - demobuffer, full) << c.what;
        }
        else
        {
            EXPECT_EQ(demobuffer, nullptr) << c.what;
        }
        FreeDemo();
    }
}

TEST_F(DemoTest, RefusalSaysWhichFileAndWhy)
{
    gamestate_t state = {};
    state.version = GAMESTATEVERSION;
    state.battlemode = 1;
    WriteBytes("demo3_0.dmo", HeaderBytes(state));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(LoadDemo(3));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "LoadDemo: demo3_0.dmo cannot be played: it was recorded in a battle game.\n");
}

TEST_F(DemoTest, MissingFileIsFatalWhenLoaded)
{
    // A damaged file makes LoadDemo return false, but a missing one stops the program. The
    // playback prompt therefore has to look for the file first.
    EXPECT_FATAL(LoadDemo(3), "Error opening demo3_0.dmo");
}

// Whatever its records' tics, a demo the game takes ends: no tic is taken for "no demo", and
// none holds the playback back for ever.
TEST_F(DemoTest, DamagedFilesAreRefusedOrPlayedToTheirEnd)
{
    std::vector<uint8_t> sound = HeaderBytes(gamestate);
    for (int32_t i = 0; i < 40; i++)
    {
        AppendRecord(&sound, 20 + i, static_cast<uint16_t>(i), 0, 0, 0);
    }
    std::vector<std::vector<uint8_t>> files;
    // Steps of 5 against records of 12 bytes cut the file inside the header, between records and
    // within them.
    for (size_t length = 0; length <= sound.size(); length += 5)
    {
        files.emplace_back(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(length));
    }
    // The seed is fixed, so a file that fails turns up again on the next run.
    std::mt19937 random(1234);
    for (int32_t n = 0; n < 60; n++)
    {
        // Random bytes alone, and random records behind a sound header.
        std::vector<uint8_t> file = n % 2 ? HeaderBytes(gamestate) : std::vector<uint8_t>();
        const size_t extra = random() % 3000;
        for (size_t i = 0; i < extra; i++)
        {
            file.push_back(static_cast<uint8_t>(random()));
        }
        files.push_back(file);
    }
    // Longer than any recording can be, so it is refused for its size.
    files.push_back(std::vector<uint8_t>(DEMOBUFFERSIZE * 3, 0));
    // The sound file with a record's tic written over: by tics of every kind (those a command
    // clock could take for "none", the ends of the range) at its first, second, a middle and
    // its last record; by random tics, some going back, at a few records.
    const int32_t tics[] = {-1, -2, INT32_MIN, 0, 19, 20, 21, DEMOLASTTIC, DEMOLASTTIC + 1};
    // Takes its file by value, so the sound one stays whole for the next change.
    const auto retimed = [&](std::vector<uint8_t> file, size_t record, int32_t tic)
    {
        WriteLE32(&file[GAMESTATE_BYTES + record * DEMOCOMMANDBYTES], static_cast<uint32_t>(tic));
        return file;
    };
    for (size_t record : {0, 1, 20, 39})
    {
        for (int32_t tic : tics)
        {
            files.push_back(retimed(sound, record, tic));
        }
    }
    for (int32_t n = 0; n < 100; n++)
    {
        std::vector<uint8_t> file = sound;
        // Starts at 0, 1 or 2, so one to three records are rewritten. Their tics fall in -10 to
        // 69, around the 20 to 59 of the sound file.
        for (uint32_t k = random() % 3; k < 3; k++)
        {
            file = retimed(file, random() % 40, static_cast<int32_t>(random() % 80) - 10);
        }
        files.push_back(file);
    }
    int32_t played = 0;
    std::vector<size_t> endless; // told once the refusals' output is no longer captured
    testing::internal::CaptureStdout();
    for (const std::vector<uint8_t> &file : files)
    {
        WriteBytes("demo1_0.dmo", file);
        // Playing a demo restores its header into the game state, so each file starts again from a
        // clean one at violence 0, as its name says.
        gamestate = {};
        gamestate.version = GAMESTATEVERSION;
        if (!LoadDemo(1))
        {
            EXPECT_EQ(demobuffer, nullptr);
            continue;
        }
        played++;
        if (!DemoPlaybackEnds())
        {
            // The position of the file in the vector, which is not changed while the loop runs.
            endless.push_back(static_cast<size_t>(&file - files.data()));
        }
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(endless, std::vector<size_t>()) << "files whose playback never ends";
    // A loader that refused everything would have no endless files either; this shows that many
    // really play.
    EXPECT_GT(played, 100) << "the cut sound files and the random records play";
}

TEST_F(DemoTest, FullBufferEndsTheLevelAndSavesExactly50000Bytes)
{
    RecordDemo();
    // The answer to the save prompt has to wait in the queue, since filling the buffer opens the
    // prompt from within AddDemoCommand.
    QueueKeys({KEY1 + 1, sc_Return}); // "2"
    // This makes 4142 records, one short of the last that fits.
    for (int32_t n = 1; n < 4143; n++)
    {
        Record({20 + n, n, 0, 0, 0});
    }
    EXPECT_EQ(RunState, RUN_PLAYING);
    EXPECT_EQ(demorecording, 1);
    // The closing record needs room of its own. 4143 records and that one take 4144 x 12 = 49728
    // bytes, which with the header fills the 50000 exactly.
    Record({5000, 42, 0, 0, 0}); // the 4143rd
    EXPECT_EQ(RunState, RUN_LEVEL_COMPLETED);
    EXPECT_EQ(demorecording, 0);
    EXPECT_EQ(demobuffer, nullptr);
    const std::vector<uint8_t> file = ReadBytes("demo2_0.dmo");
    ASSERT_EQ(file.size(), static_cast<size_t>(DEMOBUFFERSIZE));
    EXPECT_EQ(ReadLES32(&file[DEMOBUFFERSIZE - 12]), 5000) << "the closing record";
    // x was 42 and is stored halved. The closing record repeats the values of the last one.
    EXPECT_EQ(ReadLES16(&file[DEMOBUFFERSIZE - 8]), 21);
}

TEST_F(DemoTest, SavePromptOutOfRangeOrEscapeEndsTheRecordingUnsaved)
{
    // In order: 0 and 5, just outside the range of 1 to 4, then an empty answer, then a valid
    // digit that Escape cancels.
    const std::initializer_list<int32_t> answers[] = {{KEY0, sc_Return},
                                                      {KEY1 + 4, sc_Return}, // "5"
                                                      {sc_Return},
                                                      {KEY1, sc_Escape}};
    for (const std::initializer_list<int32_t> &keys : answers)
    {
        RecordDemo();
        QueueKeys(keys);
        DemoSavePrompt();
        EXPECT_EQ(demorecording, 0);
        EXPECT_NE(demobuffer, nullptr) << "the buffer waits for the next FreeDemo";
        // Goes one past the highest number, so that a demo wrongly saved as 5 is found as well.
        for (int32_t n = 1; n <= NUMDEMOS + 1; n++)
        {
            EXPECT_FALSE(DemoExists(n)) << n;
        }
    }
    // Starting from index 0 keeps the difference below free of wrapping: two keys, each pressed
    // and released, are 4 entries.
    keyqueuehead = keyqueuetail = 0;
    QueueKeys({KEY1, sc_Return});
    DemoSavePrompt(); // not recording: no prompt
    EXPECT_FALSE(DemoExists(1));
    EXPECT_EQ(keyqueuehead - keyqueuetail, 4) << "the keys were not read";
}

TEST_F(DemoTest, RecordPromptChoosesTheLevel)
{
    struct recordcase_t
    {
        std::initializer_list<int32_t> keys;
        int32_t level, runstate;
        const char *said;
    };
    const char *const none = "";
    // The prompt counts levels from 1 and the game from 0, so "10" is level 9. Numbers up to 36
    // pass the prompt and are then looked up in the level file, which gives a message; 37, 0 and
    // Escape are dropped without a word.
    const recordcase_t cases[] = {
        {{KEY1, KEY0, sc_Return}, 9, RUN_RECORD_DEMO, none}, // "10", the episode's last
        {{KEY1, sc_Return}, 0, RUN_RECORD_DEMO, none},
        // In the prompt's range, but the level file has 10 levels.
        {{KEY1, KEY1, sc_Return},
         4,
         RUN_PLAYING,
         "DemoRecordPrompt: the level file has no level 11.\n"},
        {{KEY1 + 2, KEY1 + 5, sc_Return},
         4,
         RUN_PLAYING,
         "DemoRecordPrompt: the level file has no level 36.\n"},
        {{KEY1 + 2, KEY1 + 6, sc_Return}, 4, RUN_PLAYING, none}, // "37"
        {{KEY0, sc_Return}, 4, RUN_PLAYING, none},
        {{KEY1 + 2, sc_Escape}, 4, RUN_PLAYING, none},
    };
    for (const recordcase_t &c : cases)
    {
        // Neither a refusal nor an Escape may change this level or the run state.
        gamestate.level = 4;
        RunState = RUN_PLAYING;
        QueueKeys(c.keys);
        testing::internal::CaptureStdout();
        DemoRecordPrompt();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.said);
        EXPECT_EQ(gamestate.level, c.level);
        EXPECT_EQ(RunState, c.runstate);
        // A Return still marked as held would act on whatever comes after the prompt.
        EXPECT_EQ(keystate[sc_Return], 0);
    }
}

// The key that closes a prompt is used up: an Escape left as the last key pressed would open the
// control panel over the game the prompt gives back.
TEST_F(DemoTest, TheKeyThatClosesAPromptIsUsedUp)
{
    // These keys come in through the input code and not straight into the queue, since it is
    // lastkeycode that must be seen set and cleared.
    StartTestInput();
    const struct
    {
        const char *name;
        void (*prompt)();
        bool recording;
    } prompts[] = {
        {"record", DemoRecordPrompt, false},
        {"playback", DemoPlaybackPrompt, false},
        {"save", DemoSavePrompt, true},
    };
    // 99 is out of range in each of the three prompts, so an answered prompt starts nothing either
    // and the run state stays the same.
    const std::vector<SDLKey> answers[] = {{SDLK_ESCAPE}, {SDLK_9, SDLK_9, SDLK_RETURN}};
    for (const auto &p : prompts)
    {
        for (const std::vector<SDLKey> &keys : answers)
        {
            SCOPED_TRACE(std::string(p.name) + (keys.size() == 1 ? ", escaped" : ", answered"));
            RunState = RUN_PLAYING;
            if (p.recording)
            {
                // The save prompt returns without asking unless a recording is running.
                RecordDemo();
            }
            for (SDLKey key : keys)
            {
                TapKey(key);
            }
            p.prompt();
            EXPECT_EQ(lastkeycode, 0);
            EXPECT_EQ(RunState, RUN_PLAYING);
        }
    }
    StopTestInput();
}

// Playback refuses a battle demo, so none is recorded: the prompt does not even ask.
TEST_F(DemoTest, NoDemoIsRecordedInABattleGame)
{
    gamestate.level = 4;
    gamestate.battlemode = 1;
    RunState = RUN_PLAYING;
    QueueKeys({KEY1, sc_Return});
    testing::internal::CaptureStdout();
    DemoRecordPrompt();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "DemoRecordPrompt: demos are recorded in single play only.\n");
    EXPECT_EQ(RunState, RUN_PLAYING);
    EXPECT_EQ(gamestate.level, 4);
    EXPECT_EQ(demorecording, 0);
    // The prompt returned before reading, so the typed keys are still queued.
    IN_FlushKeyQueue();
    gamestate.battlemode = 0;
}

// What a fuzzer feeds the loader: bytes in memory, checked as a file is, then played out.
TEST_F(DemoTest, ADemoInMemoryIsCheckedAndPlaysAsItsFileWould)
{
    std::vector<uint8_t> bytes = HeaderBytes(gamestate);
    // x plays as 3 x 2 = 6, and y is read back as the signed -1 and plays as -2.
    AppendRecord(&bytes, 20, 3, 0xFFFF, 1, 7);
    AppendRecord(&bytes, 25, 0, 0, 0, 0);
    ASSERT_TRUE(LoadDemoBytes(bytes.data(), static_cast<int32_t>(bytes.size())));
    EXPECT_EQ(RunState, RUN_PLAY_DEMO);
    SetupDemoPlayback();
    PlayDemoTic(20);
    EXPECT_EQ(controlx, 6);
    EXPECT_EQ(controly, -2);
    EXPECT_EQ(controlbuttons, 7);
    PlayDemoTic(25);
    EXPECT_EQ(NextDemoCommandTime(), -1);
    EXPECT_EQ(RunState, RUN_DEMO_DONE);

    gamestate_t elsewhere = gamestate;
    // The level file holds levels 0 to 9, so this is the first one that is not there.
    elsewhere.level = 10;
    bytes = HeaderBytes(elsewhere);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(LoadDemoBytes(bytes.data(), static_cast<int32_t>(bytes.size())));
    // Bytes from memory have no name, so the message leaves out the file that LoadDemo would
    // mention.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "LoadDemo: the demo cannot be played: the level file has no such level.\n");
    EXPECT_EQ(demobuffer, nullptr);
}

TEST_F(DemoTest, PlaybackPromptLoadsOnlyADemoThatIsThere)
{
    WriteBytes("demo3_0.dmo", HeaderBytes(gamestate));
    // A file that exists but is refused, to tell that case from a number without a file.
    gamestate_t battle = gamestate;
    battle.battlemode = 2;
    WriteBytes("demo4_0.dmo", HeaderBytes(battle));
    struct playcase_t
    {
        int32_t key;
        int32_t runstate;
    };
    const playcase_t cases[] = {
        {KEY1 + 1, RUN_PLAYING},   // no file: not fatal at the prompt
        {KEY1 + 3, RUN_PLAYING},   // refused
        {KEY1 + 4, RUN_PLAYING},   // "5"
        {KEY1 + 2, RUN_PLAY_DEMO}, // "3"
    };
    for (const playcase_t &c : cases)
    {
        RunState = RUN_PLAYING;
        testing::internal::CaptureStdout();
        // The queue takes scan codes while the prompt reads digits, so KEY1 + 3 picks demo 4, the
        // battle one.
        QueueKeys({c.key, sc_Return});
        DemoPlaybackPrompt();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(RunState, c.runstate) << c.key;
        // Only an accepted demo may leave a buffer behind; a refused or missing one must not.
        EXPECT_EQ(demobuffer != nullptr, c.runstate == RUN_PLAY_DEMO) << c.key;
    }
}

TEST_F(DemoTest, PauseKeyWhileRecordingQueuesNoCommand)
{
    Room({"#####", "#.P.#", "#####"});
    Spawn(3, 3);
    RecordDemo();
    // The controls have not started, so the poll must swallow the key without pausing. Had a
    // command been queued, the update time would have moved on from 40.
    controlsstarted = 0;
    controlupdatetime = 40;
    pausekeyhit = 1;
    PollControls();
    EXPECT_EQ(pausekeyhit, 0) << "the key is used up";
    EXPECT_EQ(controlupdatetime, 40);
    EXPECT_EQ(gamepaused, 0);
}
} // namespace
