#include "view/kv_bands.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "core/kv_screen.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace
{
constexpr int32_t MAXDRAWINGTHREADS = 8;
// Inside a frame a drawing thread looks for the next pass this long before it sleeps: the
// passes of a frame come closer together than a wake-up takes. At the game's pace it sleeps as
// soon as the frame ends.
constexpr auto LOOKTIME = std::chrono::microseconds(1000);
// Frames that open this soon after the one before ended come faster than a wake-up (a frame
// drawn as fast as frames go, not at the game's pace): between them the threads look as long.
constexpr auto FASTFRAMEGAP = std::chrono::microseconds(300);

// A pass: what its bands draw. Two, used in turn: a thread late for one pass can still read it
// while the next is set up.
struct alignas(64) bandpass_t
{
    void (*draw)(int32_t, int32_t) = nullptr;
    int32_t rows = 0;
    std::atomic<int32_t> done{0};
};

struct drawer_t
{
    std::condition_variable wake;
    std::atomic<bool> asleep{false};
    // The last pass and frame this thread took up; read by a waker under the pool's lock.
    uint32_t seenpass = 0;
    uint32_t seenframe = 0;
};

// The claim word: the pass number in the high 32 bits, then the threads that draw it in 4 bits,
// its band count in 12 and the next band to draw in the low 16. One atomic add hands out a band
// and says which pass it belongs to, so no thread draws a band of a pass it did not see set up.
constexpr int32_t THREADSHIFT = 28;
constexpr int32_t BANDSHIFT = 16;
static_assert(MAXDRAWINGTHREADS < 16);
static_assert((SCREENHEIGHT + BANDROWS - 1) / BANDROWS < 4096);

// The words every thread reads while it looks for a pass stand on cache lines of their own,
// apart from the claim word and the pass counts that the drawing threads write.
struct bandpool_t
{
    alignas(64) std::atomic<uint64_t> claim{0};
    alignas(64) std::atomic<bool> frameopen{false};
    std::atomic<bool> framesfast{false};
    std::atomic<bool> stop{false};
    // Frames opened, and the threads the open one wakes as it opens: the most a pass of the
    // frame before wanted, so their waking is under way while the first pass is set up.
    std::atomic<uint32_t> frame{0};
    std::atomic<int32_t> framethreads{0};
    std::atomic<int32_t> asleep{0};
    // The threads the current pass wakes, if asleep.
    std::atomic<int32_t> passwake{0};
    alignas(64) bandpass_t passes[2];
    alignas(64) std::atomic<uint64_t> outsidelooks{0};
    std::atomic<uint64_t> framewakes{0};
    std::mutex lock;
    std::chrono::steady_clock::time_point frameend{};
    int32_t mostthisframe = 0;
    uint32_t pass = 0;
    int32_t count = 1;
    drawer_t drawers[MAXDRAWINGTHREADS];
    std::thread threads[MAXDRAWINGTHREADS];
};

bandpool_t *pool = nullptr;
int32_t threadcount = 0;
int32_t workperthread = WORKPERTHREAD;

void Relax()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

uint32_t PassOf(uint64_t claim)
{
    return static_cast<uint32_t>(claim >> 32);
}

// A pass this thread has not drawn, that wants this many threads.
bool WantsThread(uint64_t claim, int32_t index, uint32_t seen)
{
    return PassOf(claim) != seen && index < static_cast<int32_t>((claim >> THREADSHIFT) & 0xF);
}

// A frame just opened that wants this thread, which has not taken it up yet.
bool WantsThreadForFrame(const bandpool_t *p, int32_t index, uint32_t seenframe)
{
    return p->frameopen.load() && p->frame.load() != seenframe && index < p->framethreads.load();
}

bool WouldWake(const bandpool_t *p, int32_t index)
{
    const drawer_t &d = p->drawers[index];
    return p->stop || (WantsThread(p->claim.load(), index, d.seenpass) && index < p->passwake) ||
           WantsThreadForFrame(p, index, d.seenframe);
}

// Wakes at most this many sleeping threads that a pass or the open frame wants; the pool's lock
// is held. The first thread woken wakes the rest, so their system calls are not the drawing
// thread's.
void WakeWanted(bandpool_t *p, int32_t most)
{
    for (int32_t i = 1; i < p->count && most > 0; i++)
    {
        drawer_t &d = p->drawers[i];
        if (d.asleep && WouldWake(p, i))
        {
            d.asleep = false;
            p->asleep--;
            d.wake.notify_one();
            most--;
        }
    }
}

void WakeOneWanted(bandpool_t *p)
{
    if (p->asleep.load() > 0)
    {
        std::lock_guard<std::mutex> held(p->lock);
        WakeWanted(p, 1);
    }
}

// Draws bands of the current pass until none is left; returns the pass it ended on.
uint32_t DrawClaimedBands(bandpool_t *p)
{
    for (;;)
    {
        uint64_t claim = p->claim.fetch_add(1);
        int32_t band = static_cast<int32_t>(claim & 0xFFFF);
        int32_t bands = static_cast<int32_t>((claim >> BANDSHIFT) & 0xFFF);
        if (band >= bands)
        {
            return PassOf(claim);
        }
        // A band of this pass is claimed and not drawn, so the pass is still the current one.
        bandpass_t &pass = p->passes[PassOf(claim) & 1];
        int32_t first = band * BANDROWS;
        int32_t end = first + BANDROWS < pass.rows ? first + BANDROWS : pass.rows;
        pass.draw(first, end);
        pass.done++;
    }
}

// True when a pass for this thread came (or the pool stops) while it looked; false when it
// should sleep: no frame is open and frames come at the game's pace, or the next pass is long
// in coming.
bool LookForPass(bandpool_t *p, int32_t index, uint32_t seen)
{
    auto start = std::chrono::steady_clock::now();
    uint64_t outside = 0;
    bool found = false;
    for (int32_t spins = 0;; spins++)
    {
        // Read before the pass: a frame that ended while this thread was put off may still have
        // left it a pass.
        bool open = p->frameopen.load();
        if (p->stop || WantsThread(p->claim.load(), index, seen))
        {
            found = true;
            break;
        }
        outside += !open;
        if (!open && !p->framesfast.load())
        {
            break;
        }
        Relax();
        if ((spins & 63) == 63 && std::chrono::steady_clock::now() - start > LOOKTIME)
        {
            break;
        }
    }
    if (outside > 0)
    {
        p->outsidelooks += outside;
    }
    return found;
}

void SleepForPass(bandpool_t *p, int32_t index, uint32_t seen, uint32_t *seenframe)
{
    drawer_t &me = p->drawers[index];
    std::unique_lock<std::mutex> held(p->lock);
    me.seenpass = seen;
    me.seenframe = *seenframe;
    // Asleep is said before the pass is looked at, so a pass set up meanwhile sees a sleeper to
    // wake. A pass wakes the sleepers it wants; one this thread has drawn leaves it asleep.
    for (;;)
    {
        if (!me.asleep)
        {
            me.asleep = true;
            p->asleep++;
        }
        if (WouldWake(p, index))
        {
            break;
        }
        me.wake.wait(held);
    }
    if (me.asleep)
    {
        me.asleep = false;
        p->asleep--;
    }
    if (WantsThreadForFrame(p, index, *seenframe))
    {
        *seenframe = p->frame.load();
        p->framewakes++;
    }
    WakeWanted(p, MAXDRAWINGTHREADS);
}

void DrawingThread(bandpool_t *p, int32_t index)
{
    uint32_t seen = 0;
    uint32_t seenframe = 0;
    while (!p->stop)
    {
        if (WantsThread(p->claim.load(), index, seen))
        {
            seen = DrawClaimedBands(p);
        }
        else if (!LookForPass(p, index, seen))
        {
            SleepForPass(p, index, seen, &seenframe);
        }
    }
}

// A forked child has the forking thread alone: its parent's pool is left behind, not used, and
// kept where a leak check still finds it.
bandpool_t *parentpool = nullptr;

void ForgetPoolInChild()
{
    parentpool = pool != nullptr ? pool : parentpool;
    pool = nullptr;
}

bandpool_t *Pool()
{
    if (pool != nullptr)
    {
        return pool;
    }
    static const int32_t followsforks = pthread_atfork(nullptr, nullptr, ForgetPoolInChild);
    (void)followsforks;
    pool = new bandpool_t;
    pool->count = DrawingThreads();
    return pool;
}

// Started once the first pass is set up, so a new thread has that pass to draw at once.
void StartThreads(bandpool_t *p)
{
    for (int32_t i = 1; i < p->count && !p->threads[i].joinable(); i++)
    {
        p->threads[i] = std::thread(DrawingThread, p, i);
#if defined(__linux__)
        // Named for those who look at the game's threads (top -H, a debugger).
        pthread_setname_np(p->threads[i].native_handle(), "korvdraw");
#endif
    }
}

bool PoolRuns()
{
    return pool != nullptr;
}
} // namespace

int32_t DrawingThreadsFor(const char *setting, int32_t processors)
{
    int32_t n = setting != nullptr ? atoi(setting) : processors;
    return n < 1 ? 1 : (n > MAXDRAWINGTHREADS ? MAXDRAWINGTHREADS : n);
}

int32_t AllowedProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
    {
        return CPU_COUNT(&set);
    }
    // A mask wider than the set: more processors than the threads can use.
    return static_cast<int32_t>(std::thread::hardware_concurrency());
}

int32_t DrawingThreads()
{
    if (threadcount == 0)
    {
        threadcount = DrawingThreadsFor(getenv("KORV_RENDER_THREADS"), AllowedProcessors());
    }
    return threadcount;
}

void StopDrawingThreads()
{
    if (pool == nullptr)
    {
        return;
    }
    {
        std::lock_guard<std::mutex> held(pool->lock);
        pool->stop = true;
        for (drawer_t &drawer : pool->drawers)
        {
            drawer.wake.notify_all();
        }
    }
    for (std::thread &thread : pool->threads)
    {
        if (thread.joinable())
        {
            thread.join();
        }
    }
    delete pool;
    pool = nullptr;
}

void SetDrawingThreads(int32_t n)
{
    // A pool started for another count still draws the same page.
    threadcount = n < 0 ? 0 : (n > MAXDRAWINGTHREADS ? MAXDRAWINGTHREADS : n);
}

void SetDrawingWorkPerThread(int32_t work)
{
    workperthread = work > 0 ? work : WORKPERTHREAD;
}

void StartDrawingFrame()
{
    if (PoolRuns())
    {
        pool->framesfast = std::chrono::steady_clock::now() - pool->frameend < FASTFRAMEGAP;
        pool->framethreads = pool->mostthisframe;
        pool->mostthisframe = 0;
        pool->frame++;
        pool->frameopen = true;
        WakeOneWanted(pool);
    }
}

void EndDrawingFrame()
{
    if (PoolRuns())
    {
        pool->frameopen = false;
        pool->frameend = std::chrono::steady_clock::now();
    }
}

int32_t SleepingDrawingThreads()
{
    return PoolRuns() ? pool->asleep.load() : 0;
}

uint64_t PassLooksOutsideFrames()
{
    return PoolRuns() ? pool->outsidelooks.load() : 0;
}

uint64_t ThreadsWokenByFrames()
{
    return PoolRuns() ? pool->framewakes.load() : 0;
}

void DrawBands(int32_t rows, int32_t work, void (*draw)(int32_t first, int32_t end))
{
    if (rows <= 0)
    {
        return;
    }
    int32_t bands = (rows + BANDROWS - 1) / BANDROWS;
    // Threads awake already draw any pass of two bands or more; sleeping ones are woken only as
    // many as its work is worth.
    int32_t threads = DrawingThreads();
    threads = threads < bands ? threads : bands;
    int32_t worth = work / workperthread;
    int32_t wake = threads < worth ? threads : (worth > 1 ? worth : 1);
    bool awake = PoolRuns() && pool->asleep.load() < pool->count - 1;
    if (threads == 1 || (wake == 1 && !awake))
    {
        for (int32_t first = 0; first < rows; first += BANDROWS)
        {
            draw(first, first + BANDROWS < rows ? first + BANDROWS : rows);
        }
        return;
    }
    bandpool_t *p = Pool();
    threads = threads < p->count ? threads : p->count;
    uint32_t number = ++p->pass;
    bandpass_t &pass = p->passes[number & 1];
    pass.draw = draw;
    pass.rows = rows;
    pass.done = 0;
    p->passwake = wake;
    p->claim = (static_cast<uint64_t>(number) << 32) |
               (static_cast<uint64_t>(threads) << THREADSHIFT) |
               (static_cast<uint64_t>(bands) << BANDSHIFT);
    p->mostthisframe = wake > p->mostthisframe ? wake : p->mostthisframe;
    StartThreads(p);
    WakeOneWanted(p);
    DrawClaimedBands(p);
    // A drawing thread that was put off in the middle of a band holds the pass up.
    for (int32_t spins = 0; pass.done.load() < bands; spins++)
    {
        if (spins < 4096)
        {
            Relax();
        }
        else
        {
            std::this_thread::yield();
        }
    }
}
