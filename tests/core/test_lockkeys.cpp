// The lock keys on a real X server (Xvfb, its keyboard driven by xdotool as a player's hands):
// the server's lock state at start must not swallow the player's first press of the lock key.
#include <SDL.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "core/kv_clock.h"
#include "core/kv_in.h"
#include "core/kv_vid.h"
#include "kv_testsupport.h"

namespace
{
bool HaveProgram(const char *name)
{
    return system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// An X server of its own, on the display it picks; stopped with the test.
struct xserver_t
{
    pid_t pid = -1;
    std::string display;

    bool Start()
    {
        int ready[2];
        if (pipe(ready) != 0)
        {
            return false;
        }
        pid = fork();
        if (pid == 0)
        {
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // The server writes its display number once it takes connections. It keeps its keyboard
        // state between clients (-noreset): the lock set before the game is still on for it.
        char number[16] = {};
        size_t got = 0;
        while (got < sizeof(number) - 1)
        {
            ssize_t n = read(ready[0], number + got, 1);
            if (n <= 0 || number[got] == '\n')
            {
                break;
            }
            got++;
        }
        close(ready[0]);
        number[got] = 0;
        if (got == 0)
        {
            return false;
        }
        display = std::string(":") + number;
        return true;
    }

    bool Keys(const std::string &args) const
    {
        return system(("DISPLAY=" + display + " xdotool " + args).c_str()) == 0;
    }

    ~xserver_t()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// The game's input on the server's display: says on fd once SDL has read the keyboard's lock
// state, then waits for the game to see Caps Lock held (status 0), or gives up (status 3).
[[noreturn]] void WatchForCapsLock(const std::string &display, int fd)
{
    SDL_Quit();
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    VL_OpenVideo();
    IN_Startup();
    bool told = false;
    for (int32_t polls = 0; polls < 6000; polls++)
    {
        IN_PumpEvents();
        if (!told && (SDL_GetModState() & KMOD_CAPS) != 0)
        {
            told = write(fd, "r", 1) == 1;
        }
        if (told && eventkeystate[sc_CapsLock])
        {
            _exit(0);
        }
        SDL_Delay(5);
    }
    _exit(told ? 3 : 4);
}
} // namespace

// With the server's Caps Lock already on when the game starts, the first press of Caps Lock is
// a press the game sees, as every later one is.
TEST(LockKeys, WithCapsLockOnAtStartTheFirstPressIsSeen)
{
    ASSERT_TRUE(HaveProgram("Xvfb") && HaveProgram("xdotool"))
        << "scripts/install-deps installs xvfb and xdotool";
    xserver_t server;
    ASSERT_TRUE(server.Start()) << "Xvfb did not start";
    ASSERT_TRUE(server.Keys("key Caps_Lock")) << "the lock is on before the game starts";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    fflush(nullptr);
    pid_t game = fork();
    if (game == 0)
    {
        close(ready[0]);
        WatchForCapsLock(server.display, ready[1]);
    }
    close(ready[1]);
    char byte = 0;
    const bool started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    EXPECT_TRUE(started) << "the game never read the lock's state";
    if (started)
    {
        EXPECT_TRUE(server.Keys("keydown Caps_Lock"));
    }
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    server.Keys("keyup Caps_Lock");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the first press of Caps Lock was never seen";
}
