/*
 * Checks the utility layer: command line matching, whole-file and piecewise file access, path
 * joining, directory search, the calendar date, log files and bounded strings. File tests work in
 * a TempDir and compare what was written with what is read back, while failures are checked by
 * their fatal message. Several tests change state of the whole process, namely the command
 * arguments, the current directory and the date override, and put it back before they end.
 */
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_util.h"
#include "core/kv_zone.h"
#include "kv_testdate.h"
#include "kv_testsupport.h"

namespace
{
std::string FatalStart(const std::string &message)
{
    return "^" + message + " \n";
}

// The factor 131 is odd, so the 256 bytes of a block all differ, and i / 256 shifts each block by
// one against the block before. Byte 0 is 0, byte 256 is 1 and byte 32768 is 128, so a piece read
// twice or put in the wrong place shows up in the comparison.
std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; i++)
    {
        bytes[i] = static_cast<uint8_t>(i * 131 + i / 256);
    }
    return bytes;
}

// The globals point into the vector's own storage, so the vector must neither grow nor go away
// while they are in use.
void SetArguments(std::vector<const char *> &args)
{
    commandargcount = static_cast<int32_t>(args.size());
    commandargs = const_cast<char **>(args.data());
}
} // namespace

TEST(MatchWordInList, WholeWordMustPrefixTheArgument)
{
    // Leading characters that are not letters are skipped, however many there are, as in --quiet
    // and 12now. The list word must then be a prefix of the argument: QUI is too short for QUIET,
    // while quietly matches. The first match wins, so /nowait gives NOW at 0 and not NOWAIT at 1.
    const char *const words[] = {"NOW", "NOWAIT", "QUIET", "", "LATE", nullptr};
    const struct
    {
        const char *argument;
        int32_t index;
    } cases[] = {
        {"--quiet", 2}, {"QUI", -1}, {"quietly", 2}, {"NOW", 0},   {"/nowait", 0},
        {"-", -1},      {"", -1},    {"late", -1},   {"12now", 0}, {"qUiEt", 2},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(MatchWordInList(c.argument, words), c.index) << c.argument;
    }
}

TEST(FindCommandParam, IgnoresCaseAndOneLeadingNonLetter)
{
    std::vector<const char *> args = {"korv", "-nosound", "/NOWAIT", "-", "level", "--x", "7up"};
    SetArguments(args);
    EXPECT_EQ(FindCommandParam("NOSOUND"), 1);
    EXPECT_EQ(FindCommandParam("nowait"), 2);
    EXPECT_EQ(FindCommandParam("LEVEL"), 4);
    // The 7 of 7up is dropped like a dash, because it is not a letter.
    EXPECT_EQ(FindCommandParam("up"), 6);
    EXPECT_EQ(FindCommandParam(""), 0);  // the lone "-" never matches
    EXPECT_EQ(FindCommandParam("x"), 0); // only one leading character is dropped
    // Dropping one dash from --x leaves -x, which is what this call asks for.
    EXPECT_EQ(FindCommandParam("-x"), 5);
    EXPECT_EQ(FindCommandParam("korv"), 0); // the program name is not an argument
    EXPECT_EQ(FindCommandParam("nosounds"), 0);
    // The argument vector ends with this test, so the globals must not keep pointing into it.
    commandargcount = 0;
    commandargs = nullptr;
}

TEST(Files, WholeFileRoundTrip)
{
    StartTestZones();
    TempDir dir;
    std::string path = dir.File("big.bin");
    // 70000 bytes take three pieces, two of 32768 and one of 4464, so the round trip crosses two
    // piece boundaries.
    std::vector<uint8_t> bytes = Pattern(70000);
    SaveWholeFile(path.c_str(), bytes.data(), 70000);
    // A finished save must leave no .tmp file next to the real one.
    EXPECT_FALSE(FileExists((path + ".tmp").c_str()));

    void *data = nullptr;
    ASSERT_EQ(LoadWholeFile(path.c_str(), &data), 70000);
    EXPECT_EQ(memcmp(data, bytes.data(), 70000), 0);
    SafeFree(data);

    // Saving again replaces the file whole.
    SaveWholeFile(path.c_str(), "abc", 3);
    EXPECT_EQ(ReadTextFile(path), "abc");

    std::string empty = dir.File("empty.bin");
    WriteTextFile(empty, "");
    ASSERT_EQ(LoadWholeFile(empty.c_str(), &data), 0);
    // A length of 0 still comes with a block, which the caller frees as usual.
    EXPECT_NE(data, nullptr);
    SafeFree(data);
}

TEST(Files, CreateTruncatesAppendAppends)
{
    TempDir dir;
    std::string path = dir.File("log.txt");
    // Longer than the four bytes written below, so anything left of it would show in the result.
    WriteTextFile(path, "old contents");
    int fd = CreateFileForWrite(path.c_str());
    WriteFileText(fd, "ab");
    CloseFile(fd);
    fd = OpenFileForAppend(path.c_str());
    WriteFileBytes(fd, "cd", 2);
    CloseFile(fd);
    EXPECT_EQ(ReadTextFile(path), "abcd");
    // New files are for the owner only.
    std::string fresh = dir.File("fresh.txt");
    CloseFile(CreateFileForWrite(fresh.c_str()));
    struct stat st;
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    // The mask covers the permission bits of the group and of others; none may be set.
    EXPECT_EQ(st.st_mode & 0077, 0u);

    fd = OpenFileForRead(path.c_str());
    EXPECT_EQ(FileLength(fd), 4);
    char got[4];
    ReadFileBytes(fd, got, 4);
    CloseFile(fd);
    // The bytes read carry no terminator, so the length is given.
    EXPECT_EQ(std::string(got, 4), "abcd");
}

// The number in a failure message is what was still to be moved when the piece failed, not the
// size of that piece. After one good piece of 70000 bytes that is 70000 - 32768 = 37232; after two
// it is 70000 - 65536 = 4464.
TEST(Files, ReadsAndWritesGoInPiecesOf32768)
{
    TempDir dir;
    std::string path = dir.File("short.bin");
    std::vector<uint8_t> bytes = Pattern(70000);
    SaveWholeFile(path.c_str(), bytes.data(), 69999);
    // The third piece, 4464 bytes, comes back one short.
    EXPECT_FATAL(
        {
            std::vector<uint8_t> buffer(70000);
            ReadFileBytes(OpenFileForRead(path.c_str()), buffer.data(), 70000);
        },
        FatalStart("File read failure reading 4464 bytes"));
    // A pipe holding 40000 bytes fills the first piece and fails the second.
    EXPECT_FATAL(
        {
            int fds[2];
            if (pipe(fds) != 0)
            {
                // Leaves without printing the expected message, so a pipe that could not be made
                // fails the test. Once the pipe is filled its write end is closed; with that end
                // open the reader would wait for more bytes and not see the end.
                _exit(2);
            }
            WriteFileBytes(fds[1], bytes.data(), 40000);
            close(fds[1]);
            std::vector<uint8_t> buffer(70000);
            ReadFileBytes(fds[0], buffer.data(), 70000);
        },
        FatalStart("File read failure reading 37232 bytes"));
    // A non-blocking pipe of 65536 bytes takes two pieces and refuses the third.
    EXPECT_FATAL(
        {
            int fds[2];
            if (pipe2(fds, O_NONBLOCK) != 0 || fcntl(fds[1], F_SETPIPE_SZ, 65536) != 65536)
            {
                // The capacity set must be exactly 65536, since it decides which piece is refused.
                // Without O_NONBLOCK the third write would wait for a reader.
                _exit(2);
            }
            WriteFileBytes(fds[1], bytes.data(), 70000);
        },
        FatalStart("File write failure writing 4464 bytes"));
}

TEST(Files, FailuresAreFatalWithTheSystemsText)
{
    TempDir dir;
    std::string missing = dir.File("missing.kor");
    // Creating and appending make a file that is absent, so those two need a missing directory to
    // fail.
    std::string nodir = dir.File("nodir/file.kor");
    EXPECT_FATAL(OpenFileForRead(missing.c_str()),
                 FatalStart("Error opening " + missing + ": No such file or directory"));
    EXPECT_FATAL(CreateFileForWrite(nodir.c_str()),
                 FatalStart("Error opening " + nodir + ": No such file or directory"));
    EXPECT_FATAL(OpenFileForAppend(nodir.c_str()),
                 FatalStart("Error opening for append " + nodir + ": No such file or directory"));
    // LoadWholeFile puts the contents in a zone block, so the zones are started first.
    StartTestZones();
    EXPECT_FATAL(
        {
            void *data;
            LoadWholeFile(missing.c_str(), &data);
        },
        FatalStart("Error opening " + missing + ": No such file or directory"));

    std::string path = dir.File("readonly.txt");
    WriteTextFile(path, "x");
    // The descriptor refuses the write because it was opened for reading. The file's own
    // permissions play no part, so this also holds for a privileged user.
    EXPECT_FATAL(WriteFileBytes(OpenFileForRead(path.c_str()), "abc", 3),
                 FatalStart("File write failure writing 3 bytes"));
    EXPECT_FATAL(WriteFileText(OpenFileForRead(path.c_str()), "hello"),
                 FatalStart("File write string failure writing hello"));
}

TEST(Files, OverlongPathsAreFatalNotCut)
{
    // Five characters of /tmp/ and 300 more make the 305 in the message. The parentheses are
    // escaped because the text is used as a regular expression.
    std::string longpath = "/tmp/" + std::string(300, 'p');
    std::string expected =
        FatalStart("Path too long \\(305 characters, the limit is 255\\): " + longpath);
    EXPECT_FATAL(OpenFileForRead(longpath.c_str()), expected);
    EXPECT_FATAL(CreateFileForWrite(longpath.c_str()), expected);
    EXPECT_FATAL(OpenFileForAppend(longpath.c_str()), expected);
    EXPECT_FATAL(
        {
            dirfind_t find;
            DirFindFirst((longpath + "/*.kor").c_str(), 0, &find);
        },
        "^Path too long");

    // A name that just fits opens (and is missing), rather than being cut to another name.
    std::string fits = "/tmp/" + std::string(250, 'q');
    // 5 + 250 = 255 characters, exactly the limit, so the error comes from the system and not from
    // the length check.
    EXPECT_FATAL(OpenFileForRead(fits.c_str()), "^Error opening " + fits + ": No such file");
}

// A slash is added only where the directory does not already end in one, and a null directory
// gives the bare name.
TEST(JoinPath, SlashBetweenDirectoryAndName)
{
    const struct
    {
        const char *directory;
        const char *name;
        const char *joined;
    } cases[] = {
        {"./", "config.kor", "./config.kor"},
        {".", "config.kor", "./config.kor"},
        {"saves", "korvgam0.kor", "saves/korvgam0.kor"},
        {"", "x.kor", "x.kor"},
        {nullptr, "x.kor", "x.kor"},
    };
    for (const auto &c : cases)
    {
        char joined[KV_MAXPATH];
        JoinPath(joined, c.directory, c.name);
        EXPECT_STREQ(joined, c.joined) << (c.directory ? c.directory : "(null)");
    }

    char path[KV_MAXPATH] = "dir";
    // Target and directory are the same array here, so joining must work in place.
    JoinPath(path, path, "file");
    EXPECT_STREQ(path, "dir/file");

    // dir, the slash and eleven characters make 15, which with the terminator fills all 16 bytes.
    // A twelfth character is fatal rather than cut.
    char small[16];
    JoinPath(small, "dir", "exactly11ch");
    EXPECT_STREQ(small, "dir/exactly11ch");
    EXPECT_FATAL(JoinPath(small, "dir", "twelve-chars"),
                 FatalStart("Path too long \\(the limit is 15 characters\\): dir/twelve-chars"));
}

TEST(DirFind, ListsMatchingNamesThenFinishes)
{
    TempDir dir;
    for (const char *name : {"korvgam0.kor", "korvgam1.kor", "notes.txt"})
    {
        WriteTextFile(dir.File(name), "x");
    }
    dirfind_t find;
    // A set, because a directory may list its names in any order.
    std::set<std::string> found;
    std::string pattern = dir.path + "/korvgam?.kor";
    // Both search calls return 0 while there is a name in find and 1 when there is none.
    for (int more = DirFindFirst(pattern.c_str(), 0, &find); more == 0; more = DirFindNext(&find))
    {
        found.insert(find.name);
    }
    EXPECT_EQ(found, (std::set<std::string>{"korvgam0.kor", "korvgam1.kor"}));
    EXPECT_EQ(find.handle, -1);
    // Asking again after the end is allowed: the handle is already -1 and the answer stays 1.
    EXPECT_EQ(DirFindNext(&find), 1);

    std::string none = dir.path + "/*.lbm";
    EXPECT_EQ(DirFindFirst(none.c_str(), 0, &find), 1);
    EXPECT_EQ(find.handle, -1);
    std::string nodir = dir.path + "/nodir/*.kor";
    EXPECT_EQ(DirFindFirst(nodir.c_str(), 0, &find), 1);
    EXPECT_EQ(find.handle, -1);
}

// The one test of the local clock: it compares the date with the clock's own at that moment,
// which holds on any day; every other test runs on the day the test main pins.
TEST(CalendarDate, LocalDateOrOverride)
{
    // Without an override the date comes from the local clock. A null target is accepted by the
    // next call.
    SetCalendarDateOverride(nullptr);
    GetCalendarDate(nullptr);

    time_t now = time(nullptr);
    struct tm local;
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    calendardate_t date;
    GetCalendarDate(&date);
    if (date.day != local.tm_mday) // midnight passed between the two readings
    {
        now = time(nullptr);
        localtime_r(&now, &local);
    }
    EXPECT_EQ(date.day, local.tm_mday);
    EXPECT_EQ(date.month, local.tm_mon + 1);
    EXPECT_EQ(date.year, local.tm_year + 1900);
    // tm_wday counts from 0 for Sunday, while calendardate_t counts from 1, so Sunday is 1 and
    // Saturday 7. In the same way tm_mon starts at 0 and tm_year at 1900.
    EXPECT_EQ(date.weekday, local.tm_wday + 1);
    EXPECT_GE(date.weekday, 1);
    EXPECT_LE(date.weekday, 7);

    // Day, month, year and weekday: 25 December 1995 was a Monday, hence 2.
    calendardate_t holiday = {25, 12, 1995, 2};
    SetCalendarDateOverride(&holiday);
    GetCalendarDate(&date);
    EXPECT_EQ(date.day, 25);
    EXPECT_EQ(date.month, 12);
    EXPECT_EQ(date.year, 1995);
    EXPECT_EQ(date.weekday, 2);
    SetCalendarDateOverride(nullptr);
    GetCalendarDate(&date);
    EXPECT_EQ(date.year, local.tm_year + 1900);
    // Puts the pinned day back for the tests that run after this one in the same process.
    PinOrdinaryDay();
}

TEST(Directories, ChangeDirectoryAndMapInfoLog)
{
    char start[4096];
    // mapinfo.txt is made in the current directory, so the test moves into its own one and needs
    // the way back.
    ASSERT_NE(getcwd(start, sizeof(start)), nullptr);
    TempDir dir;
    EXPECT_TRUE(UL_ChangeDirectory(""));
    EXPECT_FALSE(UL_ChangeDirectory((dir.path + "/missing").c_str()));
    ASSERT_TRUE(UL_ChangeDirectory(dir.path.c_str()));

    // The soft-error and debug logs are never opened: their lines vanish.
    LogSoftError("lost %d\n", 1);
    LogDebugMessage("lost %d\n", 2);
    LogMapInfo("lost before opening\n");
    OpenMapInfoLog();
    EXPECT_TRUE(MapInfoLogOpen());
    LogMapInfo("level %d\n", 5);
    OpenMapInfoLog(); // already open: nothing happens
    LogMapInfo("walls %d\n", 30);
    // Closed before reading back, so that both lines are in the file whether or not writes are
    // buffered.
    CloseLogFiles();
    EXPECT_FALSE(MapInfoLogOpen());
    EXPECT_EQ(ReadTextFile(dir.File("mapinfo.txt")), "level 5\nwalls 30\n");
    EXPECT_FALSE(FileExists(dir.File("error.txt").c_str()));

    // Goes back before dir is destroyed at the end of the scope, so the process is not left in the
    // temporary directory.
    ASSERT_TRUE(UL_ChangeDirectory(start));
}

TEST(BoundedStrings, AlwaysTerminateAndReportCuts)
{
    // Room for seven characters and the terminator. A copy or a format that is too long keeps the
    // first seven and returns false: 123456789 becomes 1234567.
    char buffer[8];
    EXPECT_TRUE(UL_CopyString(buffer, "1234567"));
    EXPECT_FALSE(UL_CopyString(buffer, "12345678"));
    EXPECT_STREQ(buffer, "1234567");
    EXPECT_TRUE(UL_CopyString(buffer, "abc"));
    EXPECT_TRUE(UL_AppendString(buffer, "defg"));
    EXPECT_FALSE(UL_AppendString(buffer, "h"));
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_TRUE(UL_FormatString(buffer, sizeof(buffer), "%d-%s", 12, "ab"));
    EXPECT_STREQ(buffer, "12-ab");
    EXPECT_FALSE(UL_FormatString(buffer, sizeof(buffer), "%d", 123456789));
    EXPECT_STREQ(buffer, "1234567");
    EXPECT_EQ(UL_CompareNoCase("Quiet", "QUIET"), 0);
    EXPECT_LT(UL_CompareNoCase("abc", "abd"), 0);
    EXPECT_GT(UL_CompareNoCase("abc", "ab"), 0);
    EXPECT_EQ(UL_CompareNoCaseN("NOWAIT", "now", 3), 0);
    // The limit of 3 reaches the end of the shorter word, and that end counts as a difference.
    EXPECT_NE(UL_CompareNoCaseN("NOW", "no", 3), 0);
}

TEST(MemoryError, PrintsItsStubLineAndExitsWithZero)
{
    EXPECT_EXIT(UL_DisplayMemoryError(1000), ::testing::ExitedWithCode(0),
                "^STUB: UL_DisplayMemoryError .*kv_util\\.cpp:[0-9]+ \\(pid [0-9]+\\)\n");
}
