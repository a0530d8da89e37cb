#pragma once
// Helpers of the program tests: a command line, the generated data in a directory of its own,
// and runs of the built program.
#include <cstdint>
#include <string>
#include <vector>

// Sets commandargcount and commandargs; the first word is the program name.
void SetCommandLine(const std::vector<std::string> &words);

// Links the generated data files into a directory, so a run there sees the sample data.
void LinkSampleData(const std::string &directory);

struct programrun_t
{
    int status = -1; // the exit status, or -1 when the program did not exit normally
    std::string output;
    std::string errors;
    double secondsaftersignal = -1; // from the signal to the end, when one was sent
};

struct programoptions_t
{
    // NAME=value, set over the defaults (SDL's dummy drivers).
    std::vector<std::string> environment;
    // Sent once the program has run this long; 0 sends nothing. With signalafteroutput set, the
    // seconds count from when its output first holds that text, so a slow start-up on a busy
    // machine does not take the signal for something the running program missed.
    int signal = 0;
    double signalafterseconds = 0;
    std::string signalafteroutput;
    // Above 0: the same program over a clock this many times faster, so its timed waits pass
    // sooner; the signal above still goes after real seconds.
    uint32_t clockspeed = 0;
};

// Runs the built program in a directory with SDL's dummy drivers and no standard input.
programrun_t RunProgram(const std::string &directory, const std::vector<std::string> &args,
                        const programoptions_t &options = {});

// The first lines of the output: the start-up banner printed before the options are read.
extern const char *const bannertext;
