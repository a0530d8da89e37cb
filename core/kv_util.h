#pragma once
// Fatal errors, logs, files that end the program on failure, paths, bounded strings.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define KV_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define KV_PRINTF(f, a)
#endif

extern int32_t fatalerrordepth;

// Set by the program: what a fatal error prints of the player, and the shutdown it shares
// with the orderly exit. Either may be null (tests, tools).
struct fatalhooks_t
{
    void (*printplayer)();
    void (*stopsubsystems)();
    // Called first with the message; a fuzz target longjmps out of it to go on to its next
    // input. When it returns, the error ends the program as usual.
    void (*escape)(const char *message);
};
extern fatalhooks_t fatalhooks;

// Prints the message word by word, shuts down and exits with status 1. A call made while a
// fatal error is already shutting down prints its words and exits with status 1 at once.
[[noreturn]] void FatalError(const char *format, ...) KV_PRINTF(1, 2);
// The same end for what is no fault of this program (another node refused it, or went): the
// message alone, without the report of the player and the level.
[[noreturn]] void EndWithMessage(const char *format, ...) KV_PRINTF(1, 2);

void LogSoftError(const char *format, ...) KV_PRINTF(1, 2);
void LogDebugMessage(const char *format, ...) KV_PRINTF(1, 2);
void LogMapInfo(const char *format, ...) KV_PRINTF(1, 2);
void OpenMapInfoLog();
bool MapInfoLogOpen();
void CloseLogFiles();

int32_t FindCommandParam(const char *word);
int32_t MatchWordInList(const char *argument, const char *const *list);

// Paths the helpers copy are bounded by this size; a longer one is fatal.
constexpr size_t KV_MAXPATH = 256;

int OpenFileForRead(const char *path);
int CreateFileForWrite(const char *path);
int OpenFileForAppend(const char *path);
void ReadFileBytes(int fd, void *buffer, int32_t n);
void WriteFileBytes(int fd, const void *data, int32_t n);
void WriteFileText(int fd, const char *text);
void CloseFile(int fd);
int32_t FileLength(int fd);
bool FileExists(const char *path);
int32_t LoadWholeFile(const char *path, void **data);
void SaveWholeFile(const char *path, const void *data, int32_t n);
// Soft forms for the files a player keeps, where a failure is the player's to hear about, not
// the end of the program. The whole file when it exists, can be read and holds at most limit
// bytes (a SafeMalloc block the caller frees); else -1 and nothing allocated.
int32_t TryLoadWholeFile(const char *path, void **data, int32_t limit);
// The first bytes of a file, at most n, into buffer; how many were read, or -1.
int32_t TryLoadFileStart(const char *path, void *buffer, int32_t n);
// Written beside the old file, flushed to the disk and renamed over it; false on any failure,
// with the old file as it was.
bool TrySaveWholeFile(const char *path, const void *data, int32_t n);

void JoinPath(char *destination, size_t size, const char *directory, const char *name);
template <size_t N> void JoinPath(char (&destination)[N], const char *directory, const char *name)
{
    JoinPath(destination, N, directory, name);
}

struct dirfind_t
{
    int32_t handle; // -1 when the search is finished
    void *platform; // open directory stream
    char directory[KV_MAXPATH];
    char pattern[KV_MAXPATH];
    char name[256];
};
int DirFindFirst(const char *pattern, int32_t attributes, dirfind_t *record);
int DirFindNext(dirfind_t *record);

struct calendardate_t
{
    uint8_t day;     // 1..31
    uint8_t month;   // 1..12
    int32_t year;    // four digits
    uint8_t weekday; // 1 = Sunday .. 7 = Saturday
};
void GetCalendarDate(calendardate_t *date);
// Tests and sequences may pin the date; null returns to the local clock.
void SetCalendarDateOverride(const calendardate_t *date);

bool UL_ChangeDirectory(const char *path);
// Returns after one line, or at the end of the input.
void WaitConsoleKey();
void PrintWordSpaced(const char *word);
[[noreturn]] void UL_DisplayMemoryError(int32_t amount);

// Prints the "STUB: " line of a device placeholder.
#define KV_STUB() KV_PrintStub(__func__, __FILE__, __LINE__)
void KV_PrintStub(const char *function, const char *file, int line);

// The one bounded copy, concatenation and format. Each always terminates the destination and
// returns false when the text had to be cut.
bool UL_CopyString(char *destination, size_t size, const char *source);
bool UL_AppendString(char *destination, size_t size, const char *source);
bool UL_FormatString(char *destination, size_t size, const char *format, ...) KV_PRINTF(3, 4);
bool UL_FormatStringV(char *destination, size_t size, const char *format, va_list args);

template <size_t N> bool UL_CopyString(char (&destination)[N], const char *source)
{
    return UL_CopyString(destination, N, source);
}
template <size_t N> bool UL_AppendString(char (&destination)[N], const char *source)
{
    return UL_AppendString(destination, N, source);
}

// Case-insensitive comparisons of plain ASCII.
int UL_CompareNoCase(const char *a, const char *b);
int UL_CompareNoCaseN(const char *a, const char *b, size_t n);
