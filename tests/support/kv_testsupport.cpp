/*
 * Gives the tests their common ground: started zones, the program's installed calls, temporary
 * directories, whole-file reads and writes, and golden files. The readers report a file they
 * cannot open as empty contents, not as an error. Blessing a golden file goes through
 * WriteTextFile and then fails the running test.
 */
#include "kv_testsupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <filesystem>

#include "core/kv_zone.h"
#include "frontend/kv_loadscreen.h"
#include "view/kv_frame.h"

void StartTestZones()
{
    if (!zonesstarted)
    {
        Z_StartZones(50000, 1000000);
    }
}

static void NoBattleStartWait()
{
}

void InstallProgramCalls()
{
    InstallViewCalls();
    InstallLoadScreen();
    battlestartwait = NoBattleStartWait;
}

TempDir::TempDir()
{
    // mkdtemp fills in the X's in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/korvtest.XXXXXX";
    const char *made = mkdtemp(pattern);
    path = made != nullptr ? made : "/tmp";
}

TempDir::~TempDir()
{
    // With an error code passed, a failed removal is not thrown out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(path, error);
}

std::string TempDir::File(const char *name) const
{
    return path + "/" + name;
}

const TempDir &ProgramTempDir()
{
    // The owner is whichever process asks first. A child forked later inherits it and sees another
    // pid at exit; its path is changed in the destructor body, which runs before the member dir is
    // destroyed and removes its path.
    static const pid_t owner = getpid();
    static struct programdir_t
    {
        TempDir dir;
        ~programdir_t()
        {
            if (getpid() != owner)
            {
                dir.path = "/nonexistent";
            }
        }
    } programdir;
    return programdir.dir;
}

void RedirectStdoutToStderr()
{
    // Text already buffered goes out to the old output before descriptor 1 is replaced.
    fflush(stdout);
    dup2(2, 1);
    setvbuf(stdout, nullptr, _IONBF, 0);
}

std::string ReadTextFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<uint8_t> ReadBinaryFile(const std::string &path)
{
    std::vector<uint8_t> bytes;
    // Opened at the end, so tellg gives the size for a single allocation.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
    {
        return bytes;
    }
    const std::streamoff size = in.tellg();
    if (size <= 0)
    {
        return bytes;
    }
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char *>(bytes.data()), size);
    // A short read shrinks the vector to the bytes that arrived.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

void WriteBinaryFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void WriteTextFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

bool BlessingGoldenFrames()
{
    return getenv("KORV_BLESS_FRAMES") != nullptr;
}

void BlessGoldenFile(const std::string &path, const std::string &text)
{
    WriteTextFile(path, text);
    // ADD_FAILURE does not end the test, so later golden files can still be written in the same
    // run.
    ADD_FAILURE() << "KORV_BLESS_FRAMES is set: " << path
                  << " was written from the frames drawn now and nothing was compared; look at "
                     "its diff, then run the tests without the variable";
}

bool WritePaletteImage(const std::string &path, const uint8_t *pixels, int width, int height,
                       int pitch, const uint8_t *colours)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (int y = 0; y < height; y++)
    {
        for (int x = 0; x < width; x++)
        {
            // Rows are pitch bytes apart, whatever the width; pixel value 10 takes colour bytes 30
            // to 32.
            const uint8_t *c = colours + 3 * pixels[y * pitch + x];
            out.write(reinterpret_cast<const char *>(c), 3);
        }
    }
    return static_cast<bool>(out);
}
