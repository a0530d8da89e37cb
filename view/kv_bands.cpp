#include "view/kv_bands.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace
{
constexpr int32_t MAXDRAWINGTHREADS = 8;
// A drawing thread looks for the next pass this long before it sleeps: the passes of a frame
// come closer together than a wake-up takes, while an idle game keeps no core busy.
constexpr auto SPINTIME = std::chrono::microseconds(1000);

// A pass: what its bands draw. Two, used in turn: a thread late for one pass can still read it
// while the next is set up.
struct bandpass_t
{
    void (*draw)(int32_t, int32_t) = nullptr;
    int32_t rows = 0;
    std::atomic<int32_t> done{0};
};

// The claim word: the pass number in the high 32 bits, its band count in the next 16 and the
// next band to draw in the low 16. One atomic add hands out a band and says which pass it
// belongs to, so no thread draws a band of a pass it did not see set up.
struct bandpool_t
{
    std::mutex lock;
    std::condition_variable wake;
    std::atomic<uint64_t> claim{0};
    std::atomic<int32_t> sleepers{0};
    bandpass_t passes[2];
    uint32_t pass = 0;
    pid_t owner = 0;
    std::atomic<bool> stop{false};
    std::thread threads[MAXDRAWINGTHREADS];
};

bandpool_t *pool = nullptr;
int32_t threadcount = 0;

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

// Draws bands of the current pass until none is left; returns the pass it ended on.
uint32_t DrawClaimedBands(bandpool_t *p)
{
    for (;;)
    {
        uint64_t claim = p->claim.fetch_add(1);
        int32_t band = static_cast<int32_t>(claim & 0xFFFF);
        int32_t bands = static_cast<int32_t>((claim >> 16) & 0xFFFF);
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

void WaitForPass(bandpool_t *p, uint32_t seen)
{
    auto start = std::chrono::steady_clock::now();
    for (int32_t spins = 0; PassOf(p->claim.load()) == seen && !p->stop; spins++)
    {
        Relax();
        if ((spins & 63) == 63 && std::chrono::steady_clock::now() - start > SPINTIME)
        {
            std::unique_lock<std::mutex> held(p->lock);
            p->sleepers++;
            p->wake.wait(held, [&] { return PassOf(p->claim.load()) != seen || p->stop; });
            p->sleepers--;
            return;
        }
    }
}

void DrawingThread(bandpool_t *p)
{
    uint32_t seen = 0;
    while (!p->stop)
    {
        WaitForPass(p, seen);
        if (p->stop)
        {
            return;
        }
        seen = DrawClaimedBands(p);
    }
}

// A forked child has this thread alone: the pool of its parent is left behind, not used.
bandpool_t *Pool()
{
    if (pool != nullptr && pool->owner == getpid())
    {
        return pool;
    }
    pool = new bandpool_t;
    pool->owner = getpid();
    for (int32_t i = 1; i < DrawingThreads(); i++)
    {
        pool->threads[i] = std::thread(DrawingThread, pool);
    }
    return pool;
}
} // namespace

int32_t DrawingThreads()
{
    if (threadcount > 0)
    {
        return threadcount;
    }
    int32_t n = static_cast<int32_t>(std::thread::hardware_concurrency());
    if (const char *setting = getenv("KORV_RENDER_THREADS"))
    {
        n = atoi(setting);
    }
    threadcount = n < 1 ? 1 : (n > MAXDRAWINGTHREADS ? MAXDRAWINGTHREADS : n);
    return threadcount;
}

void StopDrawingThreads()
{
    if (pool == nullptr)
    {
        return;
    }
    // A forked child has no threads of its parent's pool to join.
    if (pool->owner == getpid())
    {
        {
            std::lock_guard<std::mutex> held(pool->lock);
            pool->stop = true;
            pool->wake.notify_all();
        }
        for (std::thread &thread : pool->threads)
        {
            if (thread.joinable())
            {
                thread.join();
            }
        }
        delete pool;
    }
    pool = nullptr;
}

void SetDrawingThreads(int32_t n)
{
    // A pool started for another count still draws the same page.
    threadcount = n < 0 ? 0 : (n > MAXDRAWINGTHREADS ? MAXDRAWINGTHREADS : n);
}

void DrawBands(int32_t rows, void (*draw)(int32_t first, int32_t end))
{
    if (rows <= 0)
    {
        return;
    }
    int32_t bands = (rows + BANDROWS - 1) / BANDROWS;
    if (DrawingThreads() == 1 || bands == 1)
    {
        for (int32_t first = 0; first < rows; first += BANDROWS)
        {
            draw(first, first + BANDROWS < rows ? first + BANDROWS : rows);
        }
        return;
    }
    bandpool_t *p = Pool();
    uint32_t number = ++p->pass;
    bandpass_t &pass = p->passes[number & 1];
    pass.draw = draw;
    pass.rows = rows;
    pass.done = 0;
    p->claim = (static_cast<uint64_t>(number) << 32) | (static_cast<uint64_t>(bands) << 16);
    if (p->sleepers.load() > 0)
    {
        std::lock_guard<std::mutex> held(p->lock);
        p->wake.notify_all();
    }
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
