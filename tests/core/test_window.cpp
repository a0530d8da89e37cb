/*
 * Checks two requests that reach the window: a full-screen toggle that the display cannot honour,
 * and a quit event that ends the process while the key queue is drained.
 */
#include <filesystem>
#include <unistd.h>

#include "input_fixture.h"

using ::testing::IsEmpty;

using WindowTest = InputTest;

TEST_F(WindowTest, FullScreenToggleWithoutAWindowManagerKeepsTheMode)
{
    // The dummy driver can neither toggle nor offer a window manager.
    SDL_Surface *surface = SDL_GetVideoSurface();
    SDL_Surface *before = surface;
    uint32_t flags = surface->flags;
    uint32_t oldflags = flags;
    EXPECT_EQ(attempt_fullscreen_toggle(&surface, &flags), 0);
    EXPECT_EQ(surface, before);
    EXPECT_EQ(flags, oldflags);

    SDL_Surface *none = nullptr;
    EXPECT_EQ(attempt_fullscreen_toggle(&none, &flags), 0);
}

TEST_F(WindowTest, QuitEventEndsWithStatus42AndWritesNothing)
{
    TempDir dir;
    std::string start = std::filesystem::current_path().string();
    // The block runs in a child process, so its chdir leaves the parent's directory alone. Status
    // 3 means the chdir failed, and 0 that the quit went unanswered.
    EXPECT_EXIT(
        {
            if (chdir(dir.path.c_str()) != 0)
            {
                exit(3);
            }
            PushKey(SDLK_a, true);
            PushQuit();
            IN_DrainKeyQueue();
            exit(0);
        },
        ::testing::ExitedWithCode(42), "\n\n\nSDL_QUIT!\n\n\n");
    EXPECT_EQ(std::filesystem::current_path().string(), start);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}
