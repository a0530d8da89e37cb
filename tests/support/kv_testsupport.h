#pragma once
// Shared test helpers: zone set-up, temporary directories and fatal-error capture.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Starts both zones once for the process (the test programs never release them between tests).
void StartTestZones();

// A fresh directory under the build tree, removed when the object goes.
struct TempDir
{
    TempDir();
    ~TempDir();
    std::string path;
    std::string File(const char *name) const;
};
// One temporary directory for the whole test program, removed at its end by this process
// only (a death test's child leaves it).
const TempDir &ProgramTempDir();

// Runs statement in a death test with standard output sent to standard error, so the
// expected text can be matched against what the fatal path prints.
#define EXPECT_FATAL(statement, regex)                                                             \
    EXPECT_EXIT(                                                                                   \
        {                                                                                          \
            RedirectStdoutToStderr();                                                              \
            statement;                                                                             \
        },                                                                                         \
        ::testing::ExitedWithCode(1), regex)

void RedirectStdoutToStderr();

// The calls up the program installs at start-up (the view's steps of the level set-up and the
// loading screen), with a battle start that waits for nobody: nobody presses a key in a test.
void InstallProgramCalls();

std::string ReadTextFile(const std::string &path);
// Whole files as bytes, copied in one block: the tests read and write archives of megabytes, and
// a copy byte by byte costs seconds in a sanitizer build.
std::vector<uint8_t> ReadBinaryFile(const std::string &path);
void WriteBinaryFile(const std::string &path, const std::vector<uint8_t> &bytes);
// Writes an 8-bit picture with its 256 colours (8-bit components) as a binary PPM image.
bool WritePaletteImage(const std::string &path, const uint8_t *pixels, int width, int height,
                       int pitch, const uint8_t *colours);
void WriteTextFile(const std::string &path, const std::string &text);

// KORV_BLESS_FRAMES set: the golden-frame tests write their golden files from the frames drawn
// now instead of comparing them. make test clears it.
bool BlessingGoldenFrames();
// Writes a golden file in a blessing run and fails the test, saying so: a run that compared
// nothing never passes for one that did.
void BlessGoldenFile(const std::string &path, const std::string &text);
