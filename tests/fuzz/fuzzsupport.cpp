/*
 * Prepares the process once and turns a fatal error of the game into a return to the target.
 * StartFuzzing installs EscapeFatal, FUZZ_CATCH_FATAL arms `fuzzescape` for each input, and a
 * fatal error then aborts or jumps back there, where FuzzAfterFatal tidies up for the next input.
 * A target must arm the jump before any game code that can fail, and it holds only until the
 * target returns.
 */
#include "fuzzsupport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "kv_gamerun.h"
#include "kv_testdate.h"
#include "kv_testlevel.h"
#include "kv_testsupport.h"

jmp_buf fuzzescape;
bool (*fuzzaccepted)() = nullptr;
bool (*fuzzdesignedend)(const char *message) = nullptr;

namespace
{
std::string directory;

bool showfatal = false;
const char *keepfatal = nullptr;
int32_t fatalcount = 0;

// With fuzzaccepted unset, every fatal error counts as a refusal. Once the input is accepted, an
// error aborts unless fuzzdesignedend is set and knows its message.
[[noreturn]] void EscapeFatal(const char *message)
{
    if (fuzzaccepted != nullptr && fuzzaccepted() &&
        (fuzzdesignedend == nullptr || !fuzzdesignedend(message)))
    {
        fprintf(stderr, "fuzz: fatal after the input was accepted: %s\n", message);
        abort();
    }
    if (showfatal)
    {
        fprintf(stderr, "fuzz: fatal: %s\n", message);
    }
    longjmp(fuzzescape, 1);
}
} // namespace

void StartFuzzing()
{
    // A non-empty `directory` marks that the start was already made.
    if (!directory.empty())
    {
        return;
    }
    StartTestZones();
    // An ordinary day with its seed pinned, as in the tests: an input found once does the same
    // again on any day, at any second.
    PinOrdinaryDay();
    quietstartup = 1;
    fatalhooks.escape = EscapeFatal;
    showfatal = getenv("KORV_FUZZ_SHOWFATAL") != nullptr;
    struct stat status;
    // A value such as 1 only shows messages. The path is tested before the chdir below but written
    // to after it, hence the need for a whole path.
    if (showfatal && stat(getenv("KORV_FUZZ_SHOWFATAL"), &status) == 0 && S_ISDIR(status.st_mode))
    {
        keepfatal = getenv("KORV_FUZZ_SHOWFATAL");
    }
    directory = ProgramTempDir().path + "/fuzz";
    mkdir(directory.c_str(), 0755);
    for (const char *name : {"ashfall.wad", "remote1.kvs", "ASHFALL.KVL", "KORVCD.KVC"})
    {
        std::string from = std::string(KORV_DATA_DIR) + "/" + name;
        std::string to = directory + "/" + name;
        // A link left by an earlier start serves as well as a new one.
        if (symlink(from.c_str(), to.c_str()) != 0 && errno != EEXIST)
        {
            fprintf(stderr, "fuzz: cannot link %s: %s\n", to.c_str(), strerror(errno));
        }
    }
    if (chdir(directory.c_str()) != 0)
    {
        fprintf(stderr, "fuzz: cannot enter %s\n", directory.c_str());
    }
}

const std::string &FuzzDirectory()
{
    return directory;
}

void WriteFuzzFile(const char *name, const uint8_t *data, size_t size)
{
    FILE *file = fopen(name, "wb");
    if (file == nullptr)
    {
        return;
    }
    // An empty input still leaves an empty file, since opening it made one.
    if (size > 0)
    {
        fwrite(data, 1, size, file);
    }
    fclose(file);
}

void FuzzAfterFatal(const uint8_t *data, size_t size)
{
    fatalerrordepth = 0;
    if (keepfatal != nullptr)
    {
        char path[4096];
        // Process id and count keep the names apart: fatal-4711-0, then fatal-4711-1.
        snprintf(path, sizeof(path), "%s/fatal-%d-%d", keepfatal, static_cast<int>(getpid()),
                 static_cast<int>(fatalcount++));
        WriteFuzzFile(path, data, size);
    }
    if (chdir(directory.c_str()) != 0)
    {
        fprintf(stderr, "fuzz: cannot enter %s\n", directory.c_str());
    }
    // A fatal error ends the program, so its path may leave files open; the next inputs must not
    // run out of descriptors. Lump files stay: the archive owns them.
    DIR *fds = opendir("/proc/self/fd");
    if (fds == nullptr)
    {
        return;
    }
    int own = dirfd(fds);
    const std::string datadir = KORV_DATA_DIR;
    while (const dirent *entry = readdir(fds))
    {
        int fd = atoi(entry->d_name);
        // Skips the dot entries, the descriptor this very listing is read through, and the three
        // standard streams.
        if (entry->d_name[0] == '.' || fd == own || fd <= 2)
        {
            continue;
        }
        char link[64];
        char target[4096] = {};
        snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
        // readlink writes no terminator; the zeroed buffer with its last byte held back supplies
        // it.
        if (readlink(link, target, sizeof(target) - 1) < 0)
        {
            continue;
        }
        bool lumpfile = false;
        for (int32_t i = 0; i < numlumps && !lumpfile; i++)
        {
            lumpfile = lumpentries[i].handle == fd;
        }
        if (lumpfile)
        {
            continue;
        }
        std::string path = target;
        // Only files under the working or data directory are closed; a target like pipe:[123]
        // matches neither and stays open.
        if (path.compare(0, directory.size(), directory) == 0 ||
            path.compare(0, datadir.size(), datadir) == 0)
        {
            close(fd);
        }
    }
    closedir(fds);
}

// Sets only the map and violence and leaves the run's other fields alone. Any byte will do: 7 % 4
// gives scene 3. The empty map text stands for the sample level.
void SetFuzzScene(gamerun_t *run, uint8_t choice)
{
    switch (choice % NUMFUZZSCENES)
    {
    case 0:
        run->maptext.clear();
        run->violence = -1;
        break;
    case 1:
        run->maptext = CrossfireMapText();
        run->violence = 3;
        break;
    case 2:
        run->maptext = TrapMapText();
        run->violence = -1;
        break;
    default:
        run->maptext = PushRoomMapText();
        run->violence = -1;
        break;
    }
}

std::string FuzzSceneDirectory(uint8_t choice)
{
    // As the game runs make them (kv_gamerun.cpp): one for the sample level file, one for a
    // map of their own.
    std::string directory =
        ProgramTempDir().path + (choice % NUMFUZZSCENES == 0 ? "/gamerun" : "/gamerun-map");
    mkdir(directory.c_str(), 0755);
    return directory;
}
