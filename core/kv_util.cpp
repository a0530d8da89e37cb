/*
 * Carries the program's services for ending on an error, logging, file access, paths, dates and
 * bounded strings. The plain file helpers pass each failure they detect in opening, reading or
 * writing to FatalError, so their callers need no checks, while the Try forms report failure by
 * their result. Both fatal calls format a message and meet in EndProgramWithError, which uses the
 * hooks and fatalerrordepth to run the shutdown once. Paths and messages go through the UL_ string
 * functions, whose result tells whether the text fitted.
 */
#include "core/kv_util.h"

#include <SDL.h>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_script.h"
#include "core/kv_vid.h"
#include "core/kv_zone.h"

// Stays 0 until an error gets past the escape hook; above 1 means an error was raised during the
// shutdown itself.
int32_t fatalerrordepth = 0;
fatalhooks_t fatalhooks = {nullptr, nullptr, nullptr};

namespace
{
// A log that is not open swallows its messages, so the logging calls need no check by their
// callers.
struct logfile_t
{
    FILE *stream;
    bool open;
};
logfile_t debuglog = {nullptr, false};
logfile_t softerrorlog = {nullptr, false};
logfile_t mapinfolog = {nullptr, false};

bool haveDateOverride = false;
calendardate_t dateOverride;

void WriteLog(logfile_t &log, const char *format, va_list args)
{
    if (!log.open || log.stream == nullptr)
    {
        return;
    }
    vfprintf(log.stream, format, args);
}

// Clearing both fields makes a second close harmless and lets OpenMapInfoLog open its log again.
void CloseLog(logfile_t &log)
{
    if (log.open && log.stream != nullptr)
    {
        fclose(log.stream);
    }
    log.stream = nullptr;
    log.open = false;
}

// Room for a message naming a path of the longest length the helpers accept, with the
// system's error text.
constexpr size_t FATALMESSAGESIZE = 1024;

// The message prints word by word as the tokenizer splits text, but without its token-length
// limit: a long file name in the message must not raise a second error.
void PrintMessageWords(const char *text)
{
    // A word cannot overrun this, because the callers' text comes from a buffer of the same size.
    char word[FATALMESSAGESIZE];
    const char *p = text;
    while (*p != '\0')
    {
        if (ScriptIsBlank(*p))
        {
            p++;
            continue;
        }
        // A semicolon starts a comment as in a script, so the rest of that line is not printed:
        // "a;b" prints only "a".
        if (*p == ';')
        {
            while (*p != '\0' && *p != '\n')
            {
                p++;
            }
            continue;
        }
        size_t n = 0;
        while (*p != '\0' && !ScriptIsBlank(*p) && *p != ';')
        {
            word[n++] = *p++;
        }
        word[n] = '\0';
        PrintWordSpaced(word);
    }
    putchar('\n');
}

// Copies a path into a helper's buffer; a path that does not fit is fatal, never cut.
void CopyPath(char (&buffer)[KV_MAXPATH], const char *path)
{
    if (!UL_CopyString(buffer, path))
    {
        FatalError("Path too long (%zu characters, the limit is %zu): %s\n", strlen(path),
                   KV_MAXPATH - 1, path);
    }
}
} // namespace

namespace
{
// The common end of FatalError and EndWithMessage. The order is escape hook, depth count, video,
// message, report, subsystems, SDL, exit.
[[noreturn]] void EndProgramWithError(bool report, char (&message)[FATALMESSAGESIZE])
{
    // The hook may jump out and not return. It runs before the depth is raised, so the next error
    // after such a jump counts as a first one again.
    if (fatalhooks.escape != nullptr && fatalerrordepth == 0)
    {
        fatalhooks.escape(message);
    }
    // Raised before any shutdown work, so an error from the video code or a hook takes the short
    // way out below instead of starting the shutdown again.
    fatalerrordepth++;
    if (fatalerrordepth > 1)
    {
        // Raised while the first error shuts down: its caller relies on it not returning, so
        // the process ends here, with whatever the first shutdown has done so far.
        PrintMessageWords(message);
        // _exit does not flush the stdio buffers, so this must happen first or the message could
        // be lost.
        fflush(nullptr);
        _exit(1);
    }

    // The video mode is full screen with the input grabbed, so it is given up before anything is
    // printed or read on the console.
    VL_CloseVideo();
    PrintMessageWords(message);

    if (report)
    {
        if (fatalhooks.printplayer != nullptr)
        {
            fatalhooks.printplayer();
        }
        // Levels count on through the episodes, eight to each, while the printed area starts again
        // at 1: episode 2 with level 8 gives 9 - 8 = 1.
        int32_t area = gamestate.level + 1;
        if (gamestate.episode > 1)
        {
            area -= 8 * (gamestate.episode - 1);
        }
        printf("Episode      = %" PRId32 "\n", gamestate.episode);
        printf("Area         = %" PRId32 "\n", area);
    }
    // Puts the report out before the hook below runs, in case the hook does not come back.
    fflush(stdout);

    if (fatalhooks.stopsubsystems != nullptr)
    {
        fatalhooks.stopsubsystems();
    }
    // Holds the program until a line is entered, so the message can be read before the process
    // goes.
    if (soundsetupmode)
    {
        WaitConsoleKey();
    }
    SDL_Quit();
    fflush(nullptr);
    // Unlike _exit above, this runs the registered exit handlers.
    exit(1);
}
} // namespace

void FatalError(const char *format, ...)
{
    char message[FATALMESSAGESIZE] = {};
    va_list args;
    va_start(args, format);
    // The result is ignored on purpose of a usable message: a text longer than 1023 characters is
    // cut and still printed.
    UL_FormatStringV(message, sizeof(message), format, args);
    va_end(args);
    EndProgramWithError(true, message);
}

void EndWithMessage(const char *format, ...)
{
    char message[FATALMESSAGESIZE] = {};
    va_list args;
    va_start(args, format);
    UL_FormatStringV(message, sizeof(message), format, args);
    va_end(args);
    EndProgramWithError(false, message);
}

void LogSoftError(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    WriteLog(softerrorlog, format, args);
    va_end(args);
}

void LogDebugMessage(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    WriteLog(debuglog, format, args);
    va_end(args);
}

void LogMapInfo(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    WriteLog(mapinfolog, format, args);
    va_end(args);
}

// Does nothing when the log is already open. Otherwise an earlier file is emptied, and if the open
// fails the log stays closed and LogMapInfo drops its text.
void OpenMapInfoLog()
{
    if (mapinfolog.open)
    {
        return;
    }
    char path[KV_MAXPATH];
    JoinPath(path, datadirectory, "mapinfo.txt");
    mapinfolog.stream = fopen(path, "w+");
    mapinfolog.open = mapinfolog.stream != nullptr;
}

bool MapInfoLogOpen()
{
    return mapinfolog.open;
}

void CloseLogFiles()
{
    CloseLog(debuglog);
    CloseLog(softerrorlog);
    CloseLog(mapinfolog);
}

// Returns the argument's index, or 0 for not found, which is free because the search starts at 1.
// One leading character that is not a letter is skipped, so "-debug", "/debug" and "debug" all
// match the word "debug", but "--debug" does not.
int32_t FindCommandParam(const char *word)
{
    for (int32_t i = 1; i < commandargcount; i++)
    {
        const char *arg = commandargs[i];
        if (arg == nullptr || arg[0] == '\0')
        {
            continue;
        }
        if (!isalpha(static_cast<unsigned char>(arg[0])))
        {
            // A lone switch character has no word behind it.
            if (arg[1] == '\0')
            {
                continue;
            }
            arg++;
        }
        if (UL_CompareNoCase(arg, word) == 0)
        {
            return i;
        }
    }
    return 0;
}

// Returns the index of the first list word that begins the argument, or -1. All leading characters
// that are not letters are skipped, and the list ends at a null or an empty string. As a list word
// "go" also matches "-goto", a longer word has to stand before its own prefix.
int32_t MatchWordInList(const char *argument, const char *const *list)
{
    if (argument == nullptr || list == nullptr)
    {
        return -1;
    }
    while (*argument != '\0' && !isalpha(static_cast<unsigned char>(*argument)))
    {
        argument++;
    }
    for (int32_t i = 0; list[i] != nullptr && list[i][0] != '\0'; i++)
    {
        // Stops at the argument's end, so a shorter argument never matches.
        if (UL_CompareNoCaseN(list[i], argument, strlen(list[i])) == 0)
        {
            return i;
        }
    }
    return -1;
}

// Returns an open descriptor that the caller closes; a failure does not return.
int OpenFileForRead(const char *path)
{
    char name[KV_MAXPATH];
    CopyPath(name, path);
    int fd = open(name, O_RDONLY);
    if (fd == -1)
    {
        FatalError("Error opening %s: %s", name, strerror(errno));
    }
    return fd;
}

// Empties an existing file. A new one can be read and written by its owner only.
int CreateFileForWrite(const char *path)
{
    char name[KV_MAXPATH];
    CopyPath(name, path);
    int fd = open(name, O_RDWR | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR);
    if (fd == -1)
    {
        FatalError("Error opening %s: %s", name, strerror(errno));
    }
    return fd;
}

int OpenFileForAppend(const char *path)
{
    char name[KV_MAXPATH];
    CopyPath(name, path);
    int fd = open(name, O_RDWR | O_CREAT | O_APPEND, S_IRUSR | S_IWUSR);
    if (fd == -1)
    {
        FatalError("Error opening for append %s: %s", name, strerror(errno));
    }
    return fd;
}

// Reads exactly n bytes or ends the program. 70000 bytes go as 32768, 32768 and 4464; a length of
// 0 or less reads nothing.
void ReadFileBytes(int fd, void *buffer, int32_t n)
{
    uint8_t *p = static_cast<uint8_t *>(buffer);
    while (n > 0)
    {
        int32_t piece = n < 32768 ? n : 32768;
        ssize_t got = read(fd, p, static_cast<size_t>(piece));
        // A short read, as at the end of the file, counts as a failure like a read error. The
        // message gives the bytes still wanted, not the original n.
        if (got != piece)
        {
            FatalError("File read failure reading %" PRId32 " bytes", n);
        }
        p += piece;
        n -= piece;
    }
}

// The counterpart of ReadFileBytes, with the same pieces and the same rule that a short transfer
// is fatal.
void WriteFileBytes(int fd, const void *data, int32_t n)
{
    const uint8_t *p = static_cast<const uint8_t *>(data);
    while (n > 0)
    {
        int32_t piece = n < 32768 ? n : 32768;
        ssize_t put = write(fd, p, static_cast<size_t>(piece));
        if (put != piece)
        {
            FatalError("File write failure writing %" PRId32 " bytes", n);
        }
        p += piece;
        n -= piece;
    }
}

void WriteFileText(int fd, const char *text)
{
    size_t len = strlen(text);
    // The terminating zero is not written.
    if (write(fd, text, len) != static_cast<ssize_t>(len))
    {
        FatalError("File write string failure writing %s\n", text);
    }
}

void CloseFile(int fd)
{
    if (fd >= 0)
    {
        close(fd);
    }
}

// Returns 0 when the descriptor cannot be examined, which a caller cannot tell from an empty file.
int32_t FileLength(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
    {
        return 0;
    }
    // Lengths are int32_t throughout these helpers, so a larger size must stop here and not be cut
    // by the cast.
    if (st.st_size > INT32_MAX)
    {
        FatalError("File too large: %" PRId64 " bytes", static_cast<int64_t>(st.st_size));
    }
    return static_cast<int32_t>(st.st_size);
}

// True for a directory too, and it says nothing about whether the file can be read.
bool FileExists(const char *path)
{
    return path != nullptr && access(path, F_OK) == 0;
}

// The block passes to the caller and has no terminating zero; its size is the returned length.
int32_t LoadWholeFile(const char *path, void **data)
{
    int fd = OpenFileForRead(path);
    int32_t length = FileLength(fd);
    // At least one byte is asked for, so an empty file does not lead to a request for zero bytes.
    void *buffer = SafeMalloc(length > 0 ? length : 1);
    ReadFileBytes(fd, buffer, length);
    close(fd);
    *data = buffer;
    return length;
}

void SaveWholeFile(const char *path, const void *data, int32_t n)
{
    // Written beside the old file and renamed over it, so a failure never loses the old one.
    char temp[KV_MAXPATH];
    CopyPath(temp, path);
    if (!UL_AppendString(temp, ".tmp"))
    {
        FatalError("Path too long: %s\n", path);
    }
    int fd = CreateFileForWrite(temp);
    // A failed write ends the program in here, before the rename, with the old file still in
    // place.
    WriteFileBytes(fd, data, n);
    // The close is checked because a write error may show only then; if it fails, the rename is
    // not tried.
    if (close(fd) != 0 || rename(temp, path) != 0)
    {
        // Kept before unlink, which may change errno.
        int error = errno;
        unlink(temp);
        FatalError("Error writing %s: %s", path, strerror(error));
    }
}

int32_t TryLoadWholeFile(const char *path, void **data, int32_t limit)
{
    *data = nullptr;
    // The path goes straight to open and not through CopyPath, which would end the program on a
    // long one.
    int fd = open(path, O_RDONLY);
    if (fd == -1)
    {
        return -1;
    }
    struct stat st;
    // Only a regular file has a size that tells how much can be read, so directories, pipes and
    // devices are refused.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit)
    {
        close(fd);
        return -1;
    }
    int32_t length = static_cast<int32_t>(st.st_size);
    uint8_t *buffer = static_cast<uint8_t *>(SafeMalloc(length > 0 ? length : 1));
    int32_t got = 0;
    // A short read is continued here, where ReadFileBytes would give up. An error or an early end
    // leaves got below length, and the block is freed.
    while (got < length)
    {
        ssize_t piece = read(fd, buffer + got, static_cast<size_t>(length - got));
        if (piece <= 0)
        {
            break;
        }
        got += static_cast<int32_t>(piece);
    }
    close(fd);
    if (got != length)
    {
        SafeFree(buffer);
        return -1;
    }
    *data = buffer;
    return length;
}

// A count below n means a shorter file or a read that failed part of the way; -1 means the file
// could not be opened or is not a regular one.
int32_t TryLoadFileStart(const char *path, void *buffer, int32_t n)
{
    int fd = open(path, O_RDONLY);
    if (fd == -1)
    {
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        return -1;
    }
    int32_t got = 0;
    while (got < n)
    {
        ssize_t piece =
            read(fd, static_cast<uint8_t *>(buffer) + got, static_cast<size_t>(n - got));
        if (piece <= 0)
        {
            break;
        }
        got += static_cast<int32_t>(piece);
    }
    close(fd);
    return got;
}

bool TrySaveWholeFile(const char *path, const void *data, int32_t n)
{
    char temp[KV_MAXPATH];
    // The bounded copies are used directly because CopyPath would make a long path fatal.
    if (!UL_CopyString(temp, path) || !UL_AppendString(temp, ".tmp"))
    {
        return false;
    }
    int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR);
    if (fd == -1)
    {
        return false;
    }
    const uint8_t *p = static_cast<const uint8_t *>(data);
    int32_t put = 0;
    // Carries on after a partial write; an error or a write of nothing ends the loop with put
    // below n.
    while (put < n)
    {
        ssize_t piece = write(fd, p + put, static_cast<size_t>(n - put));
        if (piece <= 0)
        {
            break;
        }
        put += static_cast<int32_t>(piece);
    }
    // A full disk may only show at the flush or the close.
    bool written = put == n && fsync(fd) == 0;
    // The close stands first so that it also runs when the write has already failed; the other way
    // round the descriptor would stay open.
    written = close(fd) == 0 && written;
    if (!written || rename(temp, path) != 0)
    {
        unlink(temp);
        return false;
    }
    return true;
}

// Puts one slash between the parts unless the directory is empty or already ends in one: "data"
// and "data/" with "a.txt" both give "data/a.txt". A null directory gives the name alone. A result
// that does not fit is fatal.
void JoinPath(char *destination, size_t size, const char *directory, const char *name)
{
    // Joined apart from the destination, which may be the directory or the name itself.
    char joined[KV_MAXPATH * 2];
    joined[0] = '\0';
    bool fits = true;
    if (directory != nullptr)
    {
        fits = UL_CopyString(joined, directory);
        size_t len = strlen(joined);
        if (fits && len > 0 && joined[len - 1] != '/')
        {
            fits = UL_AppendString(joined, "/");
        }
    }
    fits = fits && UL_AppendString(joined, name) && UL_CopyString(destination, size, joined);
    if (!fits)
    {
        FatalError("Path too long (the limit is %zu characters): %s%s%s\n", size - 1,
                   directory != nullptr ? directory : "", directory != nullptr ? "/" : "", name);
    }
}

int DirFindFirst(const char *pattern, int32_t attributes, dirfind_t *record)
{
    (void)attributes;
    record->handle = -1;
    record->platform = nullptr;
    record->name[0] = '\0';
    const char *slash = strrchr(pattern, '/');
    if (slash != nullptr)
    {
        size_t dirlen = static_cast<size_t>(slash - pattern);
        // The only slash is the leading one; cutting there would leave an empty directory name
        // instead of the root.
        if (dirlen == 0)
        {
            UL_CopyString(record->directory, "/");
        }
        else
        {
            // The whole pattern is copied and then cut at the slash, so all of it has to fit the
            // directory buffer.
            CopyPath(record->directory, pattern);
            record->directory[dirlen] = '\0';
        }
        CopyPath(record->pattern, slash + 1);
    }
    else
    {
        UL_CopyString(record->directory, ".");
        CopyPath(record->pattern, pattern);
    }
    DIR *dir = opendir(record->directory);
    if (dir == nullptr)
    {
        // The handle is still -1 here, so a later DirFindNext also reports the end.
        return 1;
    }
    record->platform = dir;
    record->handle = 0;
    return DirFindNext(record);
}

// Matches come in the order the directory yields them, unsorted. The stream is closed only when
// the entries run out, so a search should be continued until it returns 1.
int DirFindNext(dirfind_t *record)
{
    if (record->handle == -1)
    {
        return 1;
    }
    DIR *dir = static_cast<DIR *>(record->platform);
    struct dirent *entry;
    while ((entry = readdir(dir)) != nullptr)
    {
        // A name too long for the record is passed over, not cut. Without flags fnmatch lets "*"
        // match a leading dot, so "." and ".." can turn up.
        if (strlen(entry->d_name) < sizeof(record->name) &&
            fnmatch(record->pattern, entry->d_name, 0) == 0)
        {
            UL_CopyString(record->name, entry->d_name);
            return 0;
        }
    }
    // The handle goes back to -1 so that another call does not read the closed stream.
    closedir(dir);
    record->platform = nullptr;
    record->handle = -1;
    return 1;
}

void GetCalendarDate(calendardate_t *date)
{
    if (date == nullptr)
    {
        return;
    }
    if (haveDateOverride)
    {
        *date = dateOverride;
        return;
    }
    // If the local time cannot be had, the caller gets a record of zeros.
    memset(date, 0, sizeof(*date));
    time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local) == nullptr)
    {
        return;
    }
    date->day = static_cast<uint8_t>(local.tm_mday);
    // The C library counts months and weekdays from 0 and years from 1900: month 11 of year 99
    // becomes 12 and 1999.
    date->month = static_cast<uint8_t>(local.tm_mon + 1);
    date->year = local.tm_year + 1900;
    date->weekday = static_cast<uint8_t>(local.tm_wday + 1);
}

// The date is copied, so the caller's record need not outlive the call.
void SetCalendarDateOverride(const calendardate_t *date)
{
    haveDateOverride = date != nullptr;
    if (date != nullptr)
    {
        dateOverride = *date;
    }
}

// A null or empty path means staying where we are and counts as success.
bool UL_ChangeDirectory(const char *path)
{
    if (path == nullptr || path[0] == '\0')
    {
        return true;
    }
    return chdir(path) == 0;
}

void PrintWordSpaced(const char *word)
{
    printf("%s ", word);
}

void UL_DisplayMemoryError(int32_t amount)
{
    (void)amount;
    KV_STUB();
    exit(0);
}

void KV_PrintStub(const char *function, const char *file, int line)
{
    fprintf(stderr, "STUB: %s %s:%d (pid %d)\n", function, file, line, static_cast<int>(getpid()));
}

// Copies what fits and reports whether that was everything: "abcde" into 4 bytes leaves "abc" and
// returns false. With a size of 0 nothing is written.
bool UL_CopyString(char *destination, size_t size, const char *source)
{
    if (size == 0)
    {
        return false;
    }
    size_t len = strlen(source);
    bool fits = len < size;
    size_t n = fits ? len : size - 1;
    // The source may overlap the destination.
    memmove(destination, source, n);
    destination[n] = '\0';
    return fits;
}

// Appending "efgh" to "abcd" in 8 bytes leaves "abcdefg" and returns false. The size is that of
// the whole buffer, not of the room left.
bool UL_AppendString(char *destination, size_t size, const char *source)
{
    size_t used = strnlen(destination, size);
    // No terminator within the buffer, so there is no end to append to, and the buffer is left as
    // it is.
    if (used >= size)
    {
        return false;
    }
    return UL_CopyString(destination + used, size - used, source);
}

bool UL_FormatStringV(char *destination, size_t size, const char *format, va_list args)
{
    if (size == 0)
    {
        return false;
    }
    int n = vsnprintf(destination, size, format, args);
    if (n < 0)
    {
        destination[0] = '\0';
        return false;
    }
    // vsnprintf returns the length the full text needs, without its terminator, so a value equal
    // to the size already means a cut.
    return static_cast<size_t>(n) < size;
}

bool UL_FormatString(char *destination, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    bool fits = UL_FormatStringV(destination, size, format, args);
    va_end(args);
    return fits;
}

// Returns the difference of the first unequal characters after lowering, so the sign gives the
// order and 0 means equal.
int UL_CompareNoCase(const char *a, const char *b)
{
    for (;; a++, b++)
    {
        // tolower is defined only for unsigned char values and EOF, so a negative char must be
        // converted first.
        int ca = tolower(static_cast<unsigned char>(*a));
        int cb = tolower(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0)
        {
            return ca - cb;
        }
    }
}

// Compares at most n characters and stops sooner where both strings end; n of 0 makes any two
// strings equal.
int UL_CompareNoCaseN(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; i++, a++, b++)
    {
        int ca = tolower(static_cast<unsigned char>(*a));
        int cb = tolower(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0)
        {
            return ca - cb;
        }
    }
    return 0;
}

void WaitConsoleKey()
{
    // Shows any prompt still in the buffer before the read blocks.
    fflush(stdout);
    // A line at a time; the end of the input also ends the wait.
    int c = getchar();
    while (c != EOF && c != '\n')
    {
        c = getchar();
    }
}
