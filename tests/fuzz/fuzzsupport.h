#pragma once
// What every fuzz target shares: one start for the process, a working directory with the
// sample data, and a way back from a fatal error to the next input.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <string>

// Where a fatal error of the current input returns to.
extern jmp_buf fuzzescape;
// Set by a target: true once the current input has passed the reader's checks. A fatal error
// after that is a fault of the game, not a refusal: the target aborts.
extern bool (*fuzzaccepted)();
// Set by a target whose accepted input may still end the game as the design says (a peer's
// quit, a version that differs): true for the message of such an end.
extern bool (*fuzzdesignedend)(const char *message);

// Once per process: zones, quiet start-up, the fatal-error escape, and a working directory
// (the current one from now on) holding links to the sample data files. With
// KORV_FUZZ_SHOWFATAL set, each fatal message an input ends in goes to standard error; when it
// names a directory (a whole path), the input is kept there too.
void StartFuzzing();
// The working directory of StartFuzzing.
const std::string &FuzzDirectory();
// Writes the input as a file: a name in the working directory, or a whole path.
void WriteFuzzFile(const char *name, const uint8_t *data, size_t size);

// Runs the rest of the target for this input; a fatal error lands back here and the input ends
// as a refusal. Locals changed after it are not to be read on the way back.
#define FUZZ_CATCH_FATAL()                                                                         \
    if (setjmp(fuzzescape) != 0)                                                                   \
    {                                                                                              \
        FuzzAfterFatal(data, size);                                                                \
        return 0;                                                                                  \
    }

// Undoes what an interrupted fatal path leaves half done: the error's depth, files it left
// open, a game run's change of directory.
void FuzzAfterFatal(const uint8_t *data, size_t size);

struct gamerun_t;
// The games the saved-game and demo targets play, chosen by an input's first byte (any value):
// the sample level, a room where fireballs and grenades fly while the player shoots the guard
// before him, a room of traps, and the push room of push and move walls. Each gives the run its
// map and violence level.
constexpr int32_t NUMFUZZSCENES = 4;
void SetFuzzScene(gamerun_t *run, uint8_t choice);
// Where the runs of that scene keep their saved games and demos.
std::string FuzzSceneDirectory(uint8_t choice);
