#include "program_fixture.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/kv_main.h"

extern char **environ;

const char *const bannertext = "Korvane Startup  Version 1.4\n CD Version \n ";

#if defined(__SANITIZE_ADDRESS__)
// The mixer library loses a sound-font path of its own; runs of the program in this process
// would report it.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libSDL_mixer-1.2.so\n";
}

extern "C" const char *__lsan_default_options()
{
    return "print_suppressions=0";
}
#endif

namespace
{
std::vector<std::string> argwords;
std::vector<char *> argpointers;

// Only a hang reaches this: a sanitized build on two busy processors plays a sample demo
// several times slower than a quiet machine.
constexpr int RUNSECONDS = 420;
// A program that outlives its signal by this much is not going to end by it.
constexpr double SIGNALSECONDS = 30;

double SecondsSince(const timespec &start)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) +
           static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

// Where a hung program stands, thread by thread, when a debugger is at hand to ask.
std::string StacksOf(pid_t child)
{
    if (access("/usr/bin/gdb", X_OK) != 0)
    {
        return "(no debugger to show where it stands)";
    }
    const std::string command = "/usr/bin/gdb -p " + std::to_string(child) +
                                " -batch -nx -ex 'thread apply all bt 30' 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        return "(the debugger did not start)";
    }
    std::string stacks;
    char line[1024];
    while (fgets(line, sizeof(line), pipe) != nullptr)
    {
        // Only the frames: the debugger's own chatter says nothing of the hang.
        if (line[0] == '#' || strncmp(line, "Thread ", 7) == 0)
        {
            stacks += line;
        }
    }
    pclose(pipe);
    return stacks;
}

// Reads both outputs to their end; the signal of the options goes to the child on time.
void ReadAll(int outfd, int errfd, programrun_t *run, pid_t child, const programoptions_t &options,
             timespec *signalled)
{
    std::string *out = &run->output;
    std::string *err = &run->errors;
    timespec begun;
    clock_gettime(CLOCK_MONOTONIC, &begun);
    timespec start = begun;
    bool sent = options.signal == 0;
    bool killed = false;
    bool started = options.signalafteroutput.empty();
    pollfd fds[2] = {{outfd, POLLIN, 0}, {errfd, POLLIN, 0}};
    int open = 2;
    while (open > 0)
    {
        int ready = poll(fds, 2, sent ? 1000 : 20);
        if (!started && out->find(options.signalafteroutput) != std::string::npos)
        {
            started = true;
            clock_gettime(CLOCK_MONOTONIC, &start);
        }
        if (!sent && started && SecondsSince(start) >= options.signalafterseconds)
        {
            clock_gettime(CLOCK_MONOTONIC, signalled);
            kill(child, options.signal);
            sent = true;
        }
        if (!killed && options.signal != 0 && sent && SecondsSince(*signalled) > SIGNALSECONDS)
        {
            kill(child, SIGKILL);
            killed = true;
            ADD_FAILURE() << "the program did not end within " << SIGNALSECONDS
                          << " s of its signal";
        }
        if (!killed && ready == 0 && SecondsSince(begun) > RUNSECONDS)
        {
            const std::string stacks = StacksOf(child);
            kill(child, SIGKILL);
            killed = true;
            ADD_FAILURE() << "the program did not end within " << RUNSECONDS << " s; it stood at:\n"
                          << stacks;
        }
        for (int i = 0; i < 2; i++)
        {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0)
            {
                continue;
            }
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
            if (n <= 0)
            {
                close(fds[i].fd);
                fds[i].fd = -1;
                open--;
                continue;
            }
            (i == 0 ? out : err)->append(buffer, static_cast<size_t>(n));
        }
    }
}
} // namespace

void SetCommandLine(const std::vector<std::string> &words)
{
    argwords = words;
    argpointers.clear();
    for (std::string &word : argwords)
    {
        argpointers.push_back(word.data());
    }
    argpointers.push_back(nullptr);
    commandargcount = static_cast<int32_t>(argwords.size());
    commandargs = argpointers.data();
}

void LinkSampleData(const std::string &directory)
{
    for (const char *name : {"ashfall.wad", "remote1.kvs", "ASHFALL.KVL", "KORVCD.KVC"})
    {
        std::string from = std::string(KORV_DATA_DIR) + "/" + name;
        std::string to = directory + "/" + name;
        ASSERT_EQ(symlink(from.c_str(), to.c_str()), 0) << to << ": " << strerror(errno);
    }
}

programrun_t RunProgram(const std::string &directory, const std::vector<std::string> &args,
                        const programoptions_t &options)
{
    programrun_t run;
    int outpipe[2];
    int errpipe[2];
    if (pipe(outpipe) != 0 || pipe(errpipe) != 0)
    {
        ADD_FAILURE() << "pipe: " << strerror(errno);
        return run;
    }
    // The test build of the program: the real one's start-up on an ordinary day, with its seed
    // pinned, so a run does not change with the date or the second it starts in.
    std::vector<std::string> words = {KORV_FAST_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &word : words)
    {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // The child's environment is made here: between fork and exec the child may not allocate,
    // since another thread of this process may have held the allocator's lock at the fork.
    std::vector<std::string> settings;
    for (char **entry = environ; *entry != nullptr; entry++)
    {
        settings.push_back(*entry);
    }
    std::vector<std::string> overrides = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    if (options.clockspeed > 0)
    {
        overrides.push_back("KORV_CLOCK_SPEED=" + std::to_string(options.clockspeed));
    }
    overrides.insert(overrides.end(), options.environment.begin(), options.environment.end());
    for (const std::string &setting : overrides)
    {
        const std::string name = setting.substr(0, setting.find('=') + 1);
        std::erase_if(settings, [&](const std::string &s) { return s.starts_with(name); });
        settings.push_back(setting);
    }
    std::vector<char *> envp;
    for (std::string &setting : settings)
    {
        envp.push_back(setting.data());
    }
    envp.push_back(nullptr);
    const int input = open("/dev/null", O_RDONLY);

    pid_t child = fork();
    if (child == 0)
    {
        dup2(input, 0);
        dup2(outpipe[1], 1);
        dup2(errpipe[1], 2);
        close(outpipe[0]);
        close(errpipe[0]);
        if (chdir(directory.c_str()) != 0)
        {
            _exit(127);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(input);
    close(outpipe[1]);
    close(errpipe[1]);
    timespec signalled = {};
    ReadAll(outpipe[0], errpipe[0], &run, child, options, &signalled);
    int status = 0;
    waitpid(child, &status, 0);
    if (options.signal != 0 && signalled.tv_sec != 0)
    {
        run.secondsaftersignal = SecondsSince(signalled);
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
