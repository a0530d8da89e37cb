/*
 * Synthesises sound effects, taunts and songs from arithmetic and seeded random numbers, and packs
 * them as WAV and MIDI lumps. For each digital sound an rng_t is seeded from its number,
 * MenuFamilyOf or FamilyOf picks a generator, and the samples pass through ToFloat and EncodeWav.
 * Generators may exceed -1..1, since the level is set afterwards. They draw their parameters from
 * the generator state in order, so adding, removing or moving one draw changes what follows in
 * that sound. Songs are collected as unordered events in midisong_t, which sorts and encodes them
 * in Write.
 */
#include "mk_sound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "core/kv_bytes.h"
#include "play/kv_sound.h"

// Only + - * / and comparisons on doubles, and no library functions of floating point, so the
// bytes come out the same on every machine.

namespace
{

// A 32-bit xorshift generator. Its state must not be zero, because zero would map to itself
// forever.
struct rng_t
{
    uint32_t state;
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double Unit() // 0..1
    {
        // The top 24 bits divided by 2^24 are exact in a double and stay below 1.
        return (Next() >> 8) / 16777216.0;
    }
    double Between(double low, double high)
    {
        return low + (high - low) * Unit();
    }
    // n must be positive. Even a draw with a fixed outcome would advance the state.
    int32_t Pick(int32_t n) // 0..n-1
    {
        return static_cast<int32_t>(Next() % static_cast<uint32_t>(n));
    }
};

rng_t Seeded(uint32_t seed)
{
    // The multiplication spreads neighbouring seeds far apart, and the first four outputs are
    // thrown away, so sounds with consecutive numbers do not start from similar parameters.
    rng_t r{seed * 2654435761u + 0x9E3779B9u};
    for (int i = 0; i < 4; i++)
    {
        r.Next();
    }
    return r;
}

constexpr double PI = 3.14159265358979323846;

// sin(2 pi turns).
double Sine(double turns)
{
    // The cast truncates toward zero, so a negative phase leaves a negative fraction. For -0.3 the
    // steps are -0.3, 0.7, -0.3 and finally the fold to -0.2.
    double t = turns - static_cast<double>(static_cast<int64_t>(turns));
    if (t < 0)
    {
        t += 1;
    }
    if (t >= 0.5)
    {
        t -= 1;
    }
    // Folding around the quarter turn uses the symmetry of the sine and keeps the angle within a
    // quarter turn of zero, where the short series below is accurate.
    if (t > 0.25)
    {
        t = 0.5 - t;
    }
    else if (t < -0.25)
    {
        t = -0.5 - t;
    }
    const double z = 2 * PI * t;
    const double z2 = z * z;
    // The Taylor series up to the eleventh power, nested so each bracket supplies the next term.
    return z * (1 - z2 / 6 * (1 - z2 / 20 * (1 - z2 / 42 * (1 - z2 / 72 * (1 - z2 / 110)))));
}

// The order matters: Beeps casts a number from 0 to 2 into this type, which reaches the first
// three but never the saw.
enum wave_t
{
    WAVE_SINE,
    WAVE_SQUARE,
    WAVE_TRIANGLE,
    WAVE_SAW,
};

double Wave(wave_t wave, double phase)
{
    // Phases are counted in whole turns and may grow without limit; just the fraction selects the
    // point in the wave.
    double t = phase - static_cast<double>(static_cast<int64_t>(phase));
    if (t < 0)
    {
        t += 1;
    }
    switch (wave)
    {
    case WAVE_SQUARE:
        // The square is held at 0.7, below the full swing of the other waves.
        return t < 0.5 ? 0.7 : -0.7;
    case WAVE_TRIANGLE:
        // Rises from -1 to 1 over the first half and falls back over the second, meeting itself at
        // both joins.
        return t < 0.5 ? 4 * t - 1 : 3 - 4 * t;
    case WAVE_SAW:
        return 2 * t - 1;
    default:
        return Sine(t);
    }
}

// 2^(n/12) for n = 0..11.
constexpr double SEMITONES[12] = {1.0,
                                  1.0594630943592953,
                                  1.122462048309373,
                                  1.189207115002721,
                                  1.2599210498948732,
                                  1.3348398541700344,
                                  1.4142135623730951,
                                  1.4983070768766815,
                                  1.5874010519682994,
                                  1.681792830507429,
                                  1.7817974362806785,
                                  1.8877486253633868};

double NoteFrequency(int32_t midinote)
{
    int32_t octave = midinote / 12;
    // Starts from the frequency of note 0 and doubles once per octave. Note 69 is semitone 9 of
    // octave 5: 8.1758 * 1.6818 * 32 = 440. Negative notes would index before the table.
    double f = 8.175798915643707 * SEMITONES[midinote % 12];
    while (octave-- > 0)
    {
        f *= 2;
    }
    return f;
}

int32_t Samples(double seconds)
{
    // Fractions of a sample are dropped, so equal durations give equal counts wherever they are
    // computed.
    return static_cast<int32_t>(seconds * MKSOUNDRATE);
}

// The per-sample factor of a decay with this time constant in seconds.
double DecayFactor(double seconds)
{
    // Multiplied in once per sample, this leaves about 37 percent after `seconds`. The time must
    // span more than one sample, or the factor is no longer positive.
    return 1.0 - 1.0 / (seconds * MKSOUNDRATE);
}

void Normalise(std::vector<double> *s, double peak)
{
    double most = 0;
    for (double v : *s)
    {
        most = std::max(most, v < 0 ? -v : v);
    }
    // Silence is left alone, as there is no peak to divide by.
    if (most > 0)
    {
        for (double &v : *s)
        {
            v = v * peak / most;
        }
    }
}

// A few ms of fade at both ends keeps every sample free of clicks it was not meant to have.
void FadeEnds(std::vector<double> *s)
{
    const int32_t n = static_cast<int32_t>(s->size());
    const int32_t fade = std::min(n / 4, 40);
    for (int32_t i = 0; i < fade; i++)
    {
        (*s)[n - 1 - i] *= static_cast<double>(i) / fade;
    }
}

std::vector<double> Click(rng_t &r)
{
    const int32_t clicks = 1 + r.Pick(3);
    const int32_t spacing = Samples(r.Between(0.025, 0.06));
    const double tone = r.Between(1800, 3600);
    const double tau = r.Between(0.0008, 0.002);
    // Room for the start of the last click plus 0.03 seconds, while each click writes 0.02. The
    // spacing is at least 0.025, so clicks do not overlap.
    std::vector<double> s(spacing * (clicks - 1) + Samples(0.03), 0.0);
    for (int32_t c = 0; c < clicks; c++)
    {
        // Each repeat starts weaker: 1, 0.75, then 0.5.
        double env = 1.0 - 0.25 * c;
        const double k = DecayFactor(tau);
        for (int32_t i = 0; i < Samples(0.02); i++)
        {
            const double noise = r.Unit() * 2 - 1;
            // The noise is drawn anew per sample while the tone restarts at phase zero for each
            // click.
            s[c * spacing + i] += env * (0.6 * noise + 0.6 * Sine(tone * i / MKSOUNDRATE));
            env *= k;
        }
    }
    return s;
}

std::vector<double> Thump(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.12, 0.35));
    const double f0 = r.Between(55, 130);
    const double drop = r.Between(0.4, 0.7);
    const double k = DecayFactor(r.Between(0.04, 0.12));
    std::vector<double> s(n);
    double phase = 0, env = 1, noisy = 0;
    for (int32_t i = 0; i < n; i++)
    {
        // The frequency slides down by the share `drop`. Adding it into a running phase avoids the
        // jumps that multiplying a changing frequency by time would cause.
        const double f = f0 * (1 - drop * i / n);
        phase += f / MKSOUNDRATE;
        // A one-pole low-pass: the value moves 30 percent of the way to each new noise sample. The
        // other generators filter the same way, and a smaller factor sounds duller.
        noisy += 0.3 * ((r.Unit() * 2 - 1) - noisy);
        // The noise is heard for the first 0.01 seconds, yet it is drawn throughout.
        const double attack = i < Samples(0.01) ? 0.5 * noisy : 0;
        s[i] = env * (Sine(phase) + attack);
        env *= k;
    }
    return s;
}

std::vector<double> Beeps(rng_t &r)
{
    // Semitone offsets of a major pentatonic scale, in which neighbouring steps fit together in
    // whatever order they come.
    static constexpr int32_t scale[] = {0, 2, 4, 7, 9, 12, 14, 16};
    const int32_t notes = 1 + r.Pick(3);
    const int32_t root = 67 + r.Pick(14);
    const wave_t wave = static_cast<wave_t>(r.Pick(3));
    const int32_t length = Samples(r.Between(0.04, 0.11));
    std::vector<double> s;
    double phase = 0;
    int32_t step = r.Pick(4);
    for (int32_t note = 0; note < notes; note++)
    {
        const double f = NoteFrequency(root + scale[step]);
        for (int32_t i = 0; i < length; i++)
        {
            phase += f / MKSOUNDRATE;
            // Each note rises over 30 samples and sinks to about 0.4. The phase runs on from note
            // to note, so the wave has no break there.
            const double env = i < 30 ? i / 30.0 : 1.0 - 0.6 * (i - 30) / length;
            s.push_back(env * Wave(wave, phase));
        }
        // Moves two steps up or one down, held within the eight entries of the scale.
        step = std::min(7, std::max(0, step + (r.Pick(2) ? 2 : -1)));
    }
    return s;
}

std::vector<double> NoiseBurst(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.15, 0.6));
    double cutoff = r.Between(0.25, 0.9);
    const double closing = DecayFactor(r.Between(0.05, 0.3));
    // The time constant is a third of the length, so about 5 percent of the level is left at the
    // end.
    const double k = DecayFactor(n / 3.0 / MKSOUNDRATE);
    // In half the cases the rate is 0, which makes the sine below zero and leaves pure noise.
    const double rumble = r.Unit() < 0.5 ? r.Between(40, 70) : 0;
    std::vector<double> s(n);
    double low = 0, env = 1;
    for (int32_t i = 0; i < n; i++)
    {
        low += cutoff * ((r.Unit() * 2 - 1) - low);
        // The filter closes toward 0.02 as it goes, so the burst starts bright and ends dull
        // without ever going fully shut.
        cutoff = 0.02 + (cutoff - 0.02) * closing;
        const double attack = i < 25 ? i / 25.0 : 1.0;
        s[i] = attack * env * (low + 0.5 * Sine(rumble * i / MKSOUNDRATE));
        env *= k;
    }
    return s;
}

std::vector<double> Sweep(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.12, 0.35));
    double f0 = r.Between(200, 700);
    double f1 = r.Between(900, 1700);
    // Half of the sweeps fall instead of rise.
    if (r.Pick(2))
    {
        std::swap(f0, f1);
    }
    const wave_t wave = r.Pick(2) ? WAVE_TRIANGLE : WAVE_SINE;
    std::vector<double> s(n);
    double phase = 0;
    for (int32_t i = 0; i < n; i++)
    {
        phase += (f0 + (f1 - f0) * i / n) / MKSOUNDRATE;
        // Full level for seven tenths, then a straight line to zero: at 85 percent of the length
        // the factor is 0.5.
        const double release = i > n * 7 / 10 ? (n - i) / (n * 0.3) : 1.0;
        s[i] = (i < 55 ? i / 55.0 : 1.0) * release * Wave(wave, phase);
    }
    return s;
}

std::vector<double> Zap(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.1, 0.28));
    double f = r.Between(900, 2200);
    // Applied n times, this brings the pitch down to between e^-2 and e^-5 of its start, about 14
    // to 0.7 percent, whatever the length.
    const double fall = 1.0 - r.Between(2.0, 5.0) / n;
    const double wobble = r.Between(20, 40);
    std::vector<double> s(n);
    double phase = 0;
    for (int32_t i = 0; i < n; i++)
    {
        // Vibrato of 5 percent either way, applied to the step but not to `f`, so it does not
        // build up.
        const double vibrato = 1 + 0.05 * Sine(wobble * i / MKSOUNDRATE);
        phase += f * vibrato / MKSOUNDRATE;
        f *= fall;
        s[i] = (1.0 - static_cast<double>(i) / n) * Wave(WAVE_SQUARE, phase);
    }
    return s;
}

std::vector<double> Clang(rng_t &r)
{
    // The upper partials are not whole multiples of the base, which the ear takes for struck metal
    // rather than a musical note.
    static constexpr double ratios[] = {1.0, 2.76, 5.40, 8.93};
    static constexpr double amps[] = {1.0, 0.6, 0.4, 0.25};
    const int32_t n = Samples(r.Between(0.25, 0.6));
    const double base = r.Between(180, 650);
    const double tau = r.Between(0.08, 0.2);
    std::vector<double> s(n, 0.0);
    for (int32_t p = 0; p < 4; p++)
    {
        // Higher partials die sooner: the fourth decays four times as fast as the first, so the
        // ring grows purer with time.
        const double k = DecayFactor(tau / (1 + p));
        double env = amps[p];
        for (int32_t i = 0; i < n; i++)
        {
            s[i] += env * Sine(base * ratios[p] * i / MKSOUNDRATE);
            env *= k;
        }
    }
    return s;
}

// The sounds of things a player takes and uses: each says what happened without a look.

// Three or four quick pings of small metal: a key.
std::vector<double> Jingle(rng_t &r)
{
    const int32_t pings = 3 + r.Pick(2);
    const int32_t gap = Samples(r.Between(0.05, 0.08));
    const int32_t ring = Samples(0.18);
    // The last ping starts at gap * (pings - 1) and fills exactly `ring` samples. The gap is
    // shorter than the ring, so pings overlap and have to be added, not assigned.
    std::vector<double> s(gap * (pings - 1) + ring, 0.0);
    for (int32_t p = 0; p < pings; p++)
    {
        // Every ping draws its own pitch and decay, so the pieces of metal sound different.
        const double base = r.Between(1900, 3300);
        const double k = DecayFactor(r.Between(0.03, 0.06));
        double env = 1.0 - 0.15 * p;
        for (int32_t i = 0; i < ring; i++)
        {
            const double t = static_cast<double>(i) / MKSOUNDRATE;
            s[p * gap + i] += env * (Sine(base * t) + 0.5 * Sine(base * 2.76 * t));
            env *= k;
        }
    }
    return s;
}

// Two bell notes, the second above the first: treasure and small finds.
std::vector<double> Chime(rng_t &r)
{
    static constexpr int32_t steps[] = {4, 5, 7, 12};
    const int32_t root = 74 + r.Pick(10);
    // The second note lies 4, 5, 7 or 12 semitones higher.
    const int32_t second = root + steps[r.Pick(4)];
    const int32_t delay = Samples(r.Between(0.06, 0.1));
    const int32_t n = delay + Samples(r.Between(0.3, 0.45));
    std::vector<double> s(n, 0.0);
    for (int32_t part = 0; part < 2; part++)
    {
        const double f = NoteFrequency(part ? second : root);
        const double k = DecayFactor(r.Between(0.08, 0.15));
        double env = 1.0;
        for (int32_t i = part * delay; i < n; i++)
        {
            // Time counts from the note's own start, so the second bell also begins at phase zero
            // and enters without a step.
            const double t = static_cast<double>(i - part * delay) / MKSOUNDRATE;
            s[i] += env * (Sine(f * t) + 0.3 * Sine(3 * f * t));
            env *= k;
        }
    }
    return s;
}

// Two or three soft bites: food.
std::vector<double> Munch(rng_t &r)
{
    const int32_t bites = 2 + r.Pick(2);
    const int32_t spacing = Samples(r.Between(0.1, 0.14));
    const int32_t bite = Samples(0.08);
    // Bites start at least 0.1 seconds apart and last 0.08, so there is a short silence between
    // them.
    std::vector<double> s(spacing * (bites - 1) + bite, 0.0);
    for (int32_t b = 0; b < bites; b++)
    {
        // Serves as the low-pass factor, so each bite has its own dullness.
        const double crunch = r.Between(0.1, 0.25);
        const double f = r.Between(90, 150);
        double low = 0;
        for (int32_t i = 0; i < bite; i++)
        {
            low += crunch * ((r.Unit() * 2 - 1) - low);
            const double env = i < 40 ? i / 40.0 : 1.0 - static_cast<double>(i - 40) / bite;
            s[b * spacing + i] += env * (low + 0.4 * Sine(f * i / MKSOUNDRATE));
        }
    }
    return s;
}

// A rising shimmer: health and healing water.
std::vector<double> Sparkle(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.35, 0.55));
    const double f0 = r.Between(350, 600);
    // The pitch ends 2.5 to 3.5 times higher than it began.
    const double f1 = f0 * r.Between(2.5, 3.5);
    const double tremolo = r.Between(14, 22);
    std::vector<double> s(n);
    double phase = 0;
    for (int32_t i = 0; i < n; i++)
    {
        phase += (f0 + (f1 - f0) * i / n) / MKSOUNDRATE;
        // The level trembles between 0.2 and 1, which gives the shimmer.
        const double shimmer = 0.6 + 0.4 * Sine(tremolo * i / MKSOUNDRATE);
        const double env = i < 200 ? i / 200.0 : 1.0 - 0.8 * (i - 200) / n;
        s[i] = env * shimmer * (Sine(phase) + 0.25 * Sine(2 * phase));
    }
    return s;
}

// A catch and a clack of metal: a weapon taken up.
std::vector<double> Clack(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.2, 0.3));
    const int32_t second = Samples(r.Between(0.06, 0.1));
    const double base = r.Between(700, 1300);
    std::vector<double> s(n, 0.0);
    for (int32_t hit = 0; hit < 2; hit++)
    {
        const int32_t start = hit * second;
        // The first hit is short and quieter, the second louder and longer. Their sums overlap, as
        // the first rings on under the second.
        const double k = DecayFactor(hit ? 0.05 : 0.02);
        double env = hit ? 1.0 : 0.7;
        for (int32_t i = start; i < n; i++)
        {
            const double t = static_cast<double>(i - start) / MKSOUNDRATE;
            // Noise is drawn just for the first 60 samples of a hit; after that the random state
            // stands still.
            const double noise = i - start < 60 ? r.Unit() * 2 - 1 : 0;
            s[i] += env * (0.6 * noise + Sine(base * t) + 0.5 * Sine(base * 2.3 * t));
            env *= k;
        }
    }
    return s;
}

// A climbing run of notes that holds its last: a power-up.
std::vector<double> Rise(rng_t &r)
{
    static constexpr int32_t arpeggio[] = {0, 4, 7, 12, 16};
    const int32_t root = 60 + r.Pick(10);
    // Four or five notes; the table holds five, so this must not grow without it.
    const int32_t notes = 4 + r.Pick(2);
    const int32_t length = Samples(r.Between(0.045, 0.07));
    const wave_t wave = r.Pick(2) ? WAVE_SQUARE : WAVE_TRIANGLE;
    std::vector<double> s;
    double phase = 0;
    for (int32_t note = 0; note < notes; note++)
    {
        const bool last = note == notes - 1;
        const double f = NoteFrequency(root + arpeggio[note]);
        // The final note lasts five times as long and is the one that fades, while the earlier
        // ones run straight into each other at full level.
        const int32_t count = last ? length * 5 : length;
        for (int32_t i = 0; i < count; i++)
        {
            phase += f * (1 + 0.01 * Sine(6.0 * i / MKSOUNDRATE)) / MKSOUNDRATE;
            const double env = last ? 1.0 - static_cast<double>(i) / count : 1.0;
            s.push_back(env * Wave(wave, phase));
        }
    }
    return s;
}

// A heavy pat and a rustle of cloth: armour and masks put on.
std::vector<double> Don(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.3, 0.45));
    const double f = r.Between(60, 95);
    const double kthump = DecayFactor(0.05);
    const double krustle = DecayFactor(r.Between(0.08, 0.14));
    std::vector<double> s(n);
    // Two separate envelopes: the low tone dies in 0.05 seconds, the filtered noise takes longer
    // and so outlasts it.
    double thump = 1, rustle = 0.8, low = 0, phase = 0;
    for (int32_t i = 0; i < n; i++)
    {
        phase += f / MKSOUNDRATE;
        low += 0.35 * ((r.Unit() * 2 - 1) - low);
        s[i] = thump * Sine(phase) + rustle * low;
        thump *= kthump;
        rustle *= krustle;
    }
    return s;
}

// Three notes up and a held octave: an extra life.
std::vector<double> Fanfare(rng_t &r)
{
    static constexpr int32_t notes[] = {0, 4, 7, 12};
    const int32_t root = 67 + r.Pick(6);
    const int32_t length = Samples(r.Between(0.08, 0.1));
    std::vector<double> s;
    double phase = 0;
    for (int32_t note = 0; note < 4; note++)
    {
        const double f = NoteFrequency(root + notes[note]);
        const int32_t count = note == 3 ? length * 4 : length;
        for (int32_t i = 0; i < count; i++)
        {
            phase += f / MKSOUNDRATE;
            const double env = note == 3 ? 1.0 - 0.9 * i / count : (i < 30 ? i / 30.0 : 1.0);
            // A quieter square one octave up sharpens the triangle. Both use the same phase and
            // stay locked together.
            s.push_back(env * (Wave(WAVE_TRIANGLE, phase) + 0.3 * Wave(WAVE_SQUARE, phase * 2)));
        }
    }
    return s;
}

// A low buzz that stops short: the refusal of a locked door or a dead switch.
std::vector<double> Buzz(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.18, 0.28));
    const double f = r.Between(95, 140);
    std::vector<double> s(n);
    double phase = 0;
    for (int32_t i = 0; i < n; i++)
    {
        phase += f * (1 + 0.03 * Sine(25.0 * i / MKSOUNDRATE)) / MKSOUNDRATE;
        // The level holds until the last 200 samples and then drops in a straight line, which
        // makes the stop sound abrupt but free of a click.
        s[i] = (i > n - 200 ? (n - i) / 200.0 : 1.0) * Wave(WAVE_SQUARE, phase);
    }
    return s;
}

// A heavy slab on its runners, a motor's hum under the grinding: doors, push walls, lifts.
std::vector<double> Slide(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.5, 0.9));
    const double hum = r.Between(45, 75);
    const double grit = r.Between(0.03, 0.08);
    const int32_t ramp = Samples(0.08);
    std::vector<double> s(n);
    double low = 0, phase = 0;
    for (int32_t i = 0; i < n; i++)
    {
        low += grit * ((r.Unit() * 2 - 1) - low);
        phase += hum / MKSOUNDRATE;
        // Rises over 0.08 seconds, holds, and falls over the same time. The shortest slide is 0.5
        // seconds, so the two ramps never meet.
        const double env = i < ramp ? static_cast<double>(i) / ramp
                                    : (i > n - ramp ? static_cast<double>(n - i) / ramp : 1.0);
        // So strong a low-pass leaves little of the noise, hence the factor of 3.
        s[i] = env * (3 * low + 0.5 * Wave(WAVE_SAW, phase));
    }
    return s;
}

// An explosion: a crack of bright noise over a falling rumble that dies away slowly.
std::vector<double> Boom(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.7, 1.1));
    const double f0 = r.Between(45, 70);
    const double k = DecayFactor(r.Between(0.18, 0.3));
    std::vector<double> s(n);
    double low = 0, bright = 0, phase = 0, env = 1;
    for (int32_t i = 0; i < n; i++)
    {
        const double noise = r.Unit() * 2 - 1;
        // The same noise feeds two filters: the slow one becomes the rumble, the fast one the
        // opening crack.
        low += 0.04 * (noise - low);
        bright += 0.5 * (noise - bright);
        phase += f0 * (1 - 0.5 * i / n) / MKSOUNDRATE;
        // Falls from 1 to 0 over the first 0.06 seconds. The crack is added outside the main
        // envelope, so it is heard at once while the rumble still rises.
        const double crack = i < Samples(0.06) ? 1.0 - static_cast<double>(i) / Samples(0.06) : 0;
        const double attack = i < 40 ? i / 40.0 : 1.0;
        s[i] = attack * env * (6 * low + 0.5 * Sine(phase)) + crack * bright;
        env *= k;
    }
    return s;
}

// A launch: noise swelling through a rising band, then gone.
std::vector<double> Whoosh(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.25, 0.45));
    double cutoff = r.Between(0.03, 0.08);
    // Divided by the sample count, so the filter opens by the same total whether the sound is
    // short or long.
    const double rise = r.Between(0.2, 0.45) / n;
    std::vector<double> s(n);
    double low = 0, lower = 0;
    for (int32_t i = 0; i < n; i++)
    {
        low += cutoff * ((r.Unit() * 2 - 1) - low);
        lower += cutoff * (low - lower);
        cutoff = std::min(0.6, cutoff + rise);
        const double t = static_cast<double>(i) / n;
        // The difference of two low-passes keeps a band of the noise. It swells until 30 percent
        // of the length and fades over the rest.
        s[i] = (t < 0.3 ? t / 0.3 : (1 - t) / 0.7) * (low - lower) * 3;
    }
    return s;
}

// A flight loop: an even, rough hiss with a low flutter, the same at both ends.
std::vector<double> Roar(rng_t &r)
{
    // A fixed length and no envelope of its own, so the level at the end is like that at the
    // start.
    const int32_t n = Samples(0.6);
    const double flutter = r.Between(9, 16);
    std::vector<double> s(n);
    double low = 0;
    for (int32_t i = 0; i < n; i++)
    {
        low += 0.15 * ((r.Unit() * 2 - 1) - low);
        s[i] = low * (0.75 + 0.25 * Sine(flutter * i / MKSOUNDRATE));
    }
    return s;
}

// Something wet landing: a dull low thud with a short squelch of filtered noise.
std::vector<double> Splat(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.18, 0.3));
    const double f0 = r.Between(70, 110);
    const double k = DecayFactor(r.Between(0.04, 0.08));
    const double wet = r.Between(0.2, 0.35);
    std::vector<double> s(n);
    double low = 0, phase = 0, env = 1, squelch = 1;
    const double ks = DecayFactor(r.Between(0.02, 0.05));
    for (int32_t i = 0; i < n; i++)
    {
        low += wet * ((r.Unit() * 2 - 1) - low);
        phase += f0 * (1 - 0.6 * i / n) / MKSOUNDRATE;
        // The thud and the squelch decay separately; `ks` is the quicker range of the two.
        s[i] = env * Sine(phase) + squelch * low * 1.5;
        env *= k;
        squelch *= ks;
    }
    return s;
}

// A machine's hum: two close low tones beating, with a faint buzz.
std::vector<double> Hum(rng_t &r)
{
    const int32_t n = Samples(1.0);
    const double f = r.Between(55, 75);
    std::vector<double> s(n);
    for (int32_t i = 0; i < n; i++)
    {
        const double t = static_cast<double>(i) / MKSOUNDRATE;
        // The two tones differ by one percent, so they drift in and out of step: at 60 Hz the beat
        // comes 0.6 times a second.
        s[i] = Sine(f * t) + 0.8 * Sine(f * 1.01 * t) + 0.15 * Wave(WAVE_SAW, 2 * f * t);
    }
    return s;
}

// The menus' sounds: a page swishes over, the cursor ticks, a choice rings up, a step back
// drops, a question asks; the GLUMFINN mode swaps three of them for sillier ones.

// Soft notes of a bell-like voice one after another; the last rings longer.
std::vector<double> Notes(const int32_t *midinotes, int32_t count, double each, double last,
                          double brightness)
{
    std::vector<double> s;
    for (int32_t n = 0; n < count; n++)
    {
        const double f = NoteFrequency(midinotes[n]);
        const int32_t length = Samples(n + 1 == count ? last : each);
        // The decay follows the note's own length, so short and long notes alike end near 5
        // percent.
        const double k = DecayFactor((n + 1 == count ? last : each) / 3);
        double env = 1;
        for (int32_t i = 0; i < length; i++)
        {
            const double t = static_cast<double>(i) / MKSOUNDRATE;
            const double attack = i < 40 ? i / 40.0 : 1.0;
            // The 2.76 partial is multiplied by the envelope twice and dies faster than the rest,
            // as the strike tone of a bell does.
            s.push_back(
                attack * env *
                (Sine(f * t) + brightness * Sine(2.76 * f * t) * env + 0.2 * Sine(2 * f * t)));
            env *= k;
        }
    }
    return s;
}

// Air over paper: noise through a low-pass that opens and closes as the page turns.
std::vector<double> PageSwish(rng_t &r)
{
    const int32_t n = Samples(0.24);
    std::vector<double> s(n);
    double low = 0, lower = 0;
    for (int32_t i = 0; i < n; i++)
    {
        const double x = static_cast<double>(i) / n;
        // Climbs to 1 at 45 percent of the length and returns to 0. It drives both the loudness
        // and the filter, so the sound is brightest when loudest.
        const double swell = x < 0.45 ? x / 0.45 : (1 - x) / 0.55;
        const double cutoff = 0.04 + 0.3 * swell;
        low += cutoff * ((r.Unit() * 2 - 1) - low);
        lower += cutoff * (low - lower);
        s[i] = swell * swell * (lower + 0.3 * low);
    }
    // The page lands with a faint flick.
    for (int32_t i = 0; i < Samples(0.012); i++)
    {
        s[n - Samples(0.03) + i] +=
            0.25 * (1 - static_cast<double>(i) / Samples(0.012)) * (r.Unit() * 2 - 1);
    }
    return s;
}

std::vector<double> CursorTick(rng_t &r)
{
    const int32_t n = Samples(0.028);
    std::vector<double> s(n);
    const double k = DecayFactor(0.005);
    double env = 1;
    for (int32_t i = 0; i < n; i++)
    {
        const double t = static_cast<double>(i) / MKSOUNDRATE;
        // The noise lasts 25 samples and gives the tick its edge; the two tones carry the rest.
        const double noise = i < 25 ? (r.Unit() * 2 - 1) * 0.5 : 0;
        s[i] = env * (Sine(1900 * t) + 0.4 * Sine(3100 * t) + noise);
        env *= k;
    }
    return s;
}

// Takes the random state just to match soundfamily_t. Nothing is drawn, so the chime does not
// depend on the sound's number. The notes rise by seven semitones.
std::vector<double> ChooseChime(rng_t &)
{
    static constexpr int32_t notes[] = {79, 86};
    return Notes(notes, 2, 0.07, 0.26, 0.35);
}

// The same interval as ChooseChime, falling instead of rising, and with shorter notes.
std::vector<double> BackDrop(rng_t &)
{
    static constexpr int32_t notes[] = {76, 69};
    return Notes(notes, 2, 0.06, 0.14, 0.1);
}

std::vector<double> QuestionChime(rng_t &)
{
    static constexpr int32_t notes[] = {81, 84, 88};
    return Notes(notes, 3, 0.09, 0.36, 0.25);
}

// A short horn call: a bright saw softened by a low-pass, each note swelling in.
std::vector<double> HornCall(const int32_t *midinotes, int32_t count)
{
    std::vector<double> s;
    // Phase and filter carry over between notes, so the pitch changes within one continuous tone.
    double phase = 0, low = 0;
    for (int32_t n = 0; n < count; n++)
    {
        const double f = NoteFrequency(midinotes[n]);
        const int32_t length = Samples(n + 1 == count ? 0.3 : 0.12);
        for (int32_t i = 0; i < length; i++)
        {
            phase += f / MKSOUNDRATE;
            const double x = static_cast<double>(i) / length;
            // A rise over the first 15 percent, multiplied by a slow fall to half, keeps the notes
            // of the call apart.
            const double env = (x < 0.15 ? x / 0.15 : 1.0) * (1 - 0.5 * x);
            low += 0.25 * (Wave(WAVE_SAW, phase) - low);
            s.push_back(env * low);
        }
    }
    return s;
}

std::vector<double> VexilCallOne(rng_t &)
{
    static constexpr int32_t notes[] = {67, 72, 76};
    return HornCall(notes, 3);
}

std::vector<double> VexilCallTwo(rng_t &)
{
    static constexpr int32_t notes[] = {72, 67, 72};
    return HornCall(notes, 3);
}

// A spring let go: a tone wobbling in pitch as it dies.
std::vector<double> Boing(rng_t &)
{
    const int32_t n = Samples(0.3);
    std::vector<double> s(n);
    double phase = 0, env = 1;
    const double k = DecayFactor(0.1);
    for (int32_t i = 0; i < n; i++)
    {
        const double t = static_cast<double>(i) / MKSOUNDRATE;
        // The wobble shrinks with the loudness: it starts with up to 170 Hz either way and settles
        // on 330.
        const double f = 330 + 170 * env * Sine(14 * t);
        phase += f / MKSOUNDRATE;
        s[i] = env * Sine(phase);
        env *= k;
    }
    return s;
}

// A kazoo's toot: a buzzing saw with a wide vibrato, bending up.
std::vector<double> KazooToot(rng_t &)
{
    const int32_t n = Samples(0.32);
    std::vector<double> s(n);
    double phase = 0;
    for (int32_t i = 0; i < n; i++)
    {
        const double t = static_cast<double>(i) / MKSOUNDRATE;
        const double x = static_cast<double>(i) / n;
        const double f = (400 + 140 * x) * (1 + 0.03 * Sine(7 * t));
        phase += f / MKSOUNDRATE;
        const double env = x < 0.1 ? x / 0.1 : 1 - 0.6 * x;
        // The square runs at twice the phase, an octave above the saw, and adds the rasp.
        s[i] = env * (Wave(WAVE_SAW, phase) + 0.3 * Wave(WAVE_SQUARE, 2 * phase));
    }
    return s;
}

// A slide whistle falling.
std::vector<double> SlideDown(rng_t &)
{
    const int32_t n = Samples(0.38);
    std::vector<double> s(n);
    double phase = 0;
    for (int32_t i = 0; i < n; i++)
    {
        const double x = static_cast<double>(i) / n;
        // Falls quickly and then levels out: 1500 at the start, 675 halfway and 400 at the end.
        const double f = 1500 - 1100 * x * (2 - x);
        phase += f / MKSOUNDRATE;
        const double env = x < 0.05 ? x / 0.05 : 1 - 0.7 * x;
        s[i] = env * Sine(phase);
    }
    return s;
}

// The common shape of the generators: samples at MKSOUNDRATE at whatever level comes out.
typedef std::vector<double> (*soundfamily_t)(rng_t &r);
// FamilyOf falls back on the sound number modulo 7, so the order decides how unlisted sounds are
// made, and the number of entries has to match that divisor.
constexpr soundfamily_t families[] = {Click, Thump, Beeps, NoiseBurst, Sweep, Zap, Clang};

// The enemies' sounds by what they say, so a player hears an alert, a shot, a hurt and a fall
// apart: sight calls beep, shots burst, pain thumps, deaths sweep; the effects sound like what
// they are; every other sound takes the family of its number.
struct soundrole_t
{
    // Unused places are filled with zeros, which end the list; a row with all 16 places taken
    // needs no end mark. Sound 0 therefore cannot be listed.
    int16_t sounds[16]; // 0 ends
    soundfamily_t family;
};
constexpr soundrole_t soundroles[] = {
    {{122, 123, 124, 125, 126, 127, 134, 135, 139, 140, 145, 146, 151, 152, 160, 165}, Beeps},
    {{169, 173}, Beeps},
    {{128, 136, 141, 142, 147, 153, 161, 162, 170, 174}, NoiseBurst},
    {{129, 137, 143, 149, 155, 163, 167, 171}, Thump},
    {{130, 131, 138, 144, 150, 156, 164, 168, 172, 175}, Sweep},
    {{154, 166}, Zap},
    {{176}, Clang},
    // The dark monk: its call, the war cry of its attacks and saucer, its casts, its end.
    {{199}, Beeps},
    {{200}, Roar},
    {{201, 202, 203}, Whoosh},
    {{204}, Sweep},
    // Explosions and impacts, launches, flight loops, gore landing, the ambient hum.
    {{95, 96, 65, 66, 68, 105, 194}, Boom},
    {{54, 55, 56, 57, 58, 60, 61, 63, 74}, Whoosh},
    {{59, 64, 67, 245}, Roar},
    {{244, 255, 256}, Splat},
    {{253}, Hum},
    // The final boss: the machine's call, bolts, fall and hum; the serpent's hiss, jaws, spit,
    // death and breath.
    {{SND_ROBOBOSSSIGHT, SND_DARKSNAKESIGHT}, Beeps},
    {{SND_ROBOBOSSFIRE1, SND_ROBOBOSSFIRE2, SND_ROBOBOSSFIRE3, SND_ROBOBOSSFIRE4}, Zap},
    {{SND_ROBOBOSSDEATH, SND_DARKSNAKEDEATH}, Sweep},
    {{SND_DARKSNAKEOPEN}, Roar},
    {{SND_DARKSNAKEFIRE}, Splat},
    {{SND_ROBOBOSSAMBIENT1, SND_ROBOBOSSAMBIENT2, SND_ROBOBOSSAMBIENT3, SND_DARKSNAKEAMBIENT1,
      SND_DARKSNAKEAMBIENT2, SND_DARKSNAKEAMBIENT3},
     Hum},
    // The bosses: both roar when they see the player and when they fall. Corvel's magic
    // shimmers, rises and crackles as he calls spears and sinks; Dravos's machinery hums and
    // clanks as he turns, and his mines click down and beep.
    {{SND_CORVELSIGHT, SND_CORVELDEATH, SND_DRAVOSSIGHT, SND_DRAVOSDEATH}, Roar},
    {{SND_CORVELFIRE, SND_DRAVOSFIRE}, Whoosh},
    {{SND_CORVELAMBIENT1, SND_CORVELAMBIENT2, SND_CORVELAMBIENT3}, Sparkle},
    {{SND_CORVELSUMMON}, Rise},
    {{SND_CORVELSPEARS}, Zap},
    {{SND_CORVELSINK}, Sweep},
    {{SND_DRAVOSAMBIENT1, SND_DRAVOSAMBIENT2, SND_DRAVOSAMBIENT3}, Hum},
    {{SND_DRAVOSNEWDIRECTION, SND_DRAVOSTURN}, Clang},
    {{SND_DRAVOSMINEDROP}, Clack},
    {{SND_DRAVOSMINEBLINK}, Beeps},
};

// What the player takes, throws and opens sounds like what it is.
constexpr soundrole_t pickuproles[] = {
    {{SND_KEYPICKUP}, Jingle},
    {{SND_TREASURE, SND_OTHERPICKUP}, Chime},
    {{SND_EAT}, Munch},
    {{SND_HEAL}, Sparkle},
    {{SND_WEAPONPICKUP, SND_KNIFEPICKUP}, Clack},
    {{SND_GODPICKUP, SND_DOGPICKUP, SND_MERCURYPICKUP, SND_ELASTOPICKUP, SND_SHROOMSPICKUP}, Rise},
    {{SND_BULLETPROOFPICKUP, SND_ASBESTOSPICKUP, SND_GASMASKPICKUP}, Don},
    {{SND_EXTRALIFE, SND_THREELIVES}, Fanfare},
    {{SND_NOWAY}, Buzz},
    {{SND_TRIGGERDOWN, SND_TRIGGERUP}, Click},
    {{SND_DOOROPEN, SND_DOORCLOSE, SND_PUSHWALLSLIDE, SND_ELEVATORDEPART}, Slide},
    {{SND_DOORSHUT}, Thump},
};

// The weapons: shots crack over a thump, launches whoosh, the bat swishes and cracks, the dog
// snaps and barks, and a change of weapon clicks.

// Bright noise that dies fast, over a low thump: a shot. `length` in seconds.
std::vector<double> ShotCrack(rng_t &r, double length, double body)
{
    // The draws for crack, boom and pitch come in this order ahead of the noise; BatHit and Bite
    // go on drawing from the same state afterwards.
    const int32_t n = Samples(length);
    const double crack = DecayFactor(r.Between(0.015, 0.03));
    const double boom = DecayFactor(r.Between(0.05, 0.09));
    const double f0 = r.Between(70, 110);
    std::vector<double> s(n);
    double high = 1, low = 1, phase = 0, last = 0;
    for (int32_t i = 0; i < n; i++)
    {
        const double noise = r.Unit() * 2 - 1;
        // A first difference of the noise keeps only its hiss.
        const double hiss = noise - last;
        last = noise;
        phase += f0 * (1 - 0.5 * i / n) / MKSOUNDRATE;
        // The hiss dies with the short envelope and the thump with the longer one; `body` sets the
        // weight of the thump.
        s[i] = high * hiss * 0.8 + low * body * Sine(phase);
        high *= crack;
        low *= boom;
    }
    return s;
}

std::vector<double> PistolShot(rng_t &r)
{
    return ShotCrack(r, 0.35, 0.8);
}

std::vector<double> MachineGunShot(rng_t &r)
{
    // Less than half the length of the pistol shot and with a lighter thump.
    return ShotCrack(r, 0.16, 0.6);
}

// A tick on the stone, then the bullet whining away with a falling pitch.
std::vector<double> Ricochet(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.35, 0.55));
    double f = r.Between(2200, 3200);
    // The pitch ends at about 22 to 5 percent of its start, independent of the length.
    const double fall = 1.0 - r.Between(1.5, 3.0) / n;
    const double wobble = r.Between(25, 45);
    std::vector<double> s(n);
    double phase = 0;
    for (int32_t i = 0; i < n; i++)
    {
        const double tick = i < Samples(0.01) ? (r.Unit() * 2 - 1) : 0;
        phase += f * (1 + 0.03 * Sine(wobble * i / MKSOUNDRATE)) / MKSOUNDRATE;
        f *= fall;
        const double env = (1.0 - static_cast<double>(i) / n) * (i < 80 ? i / 80.0 : 1.0);
        // The tick stays outside the envelope, which starts from zero and would otherwise swallow
        // it.
        s[i] = tick + 0.6 * env * Sine(phase);
    }
    return s;
}

// Air parted by a swing: band noise that swells and fades.
std::vector<double> Swish(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.25, 0.35));
    std::vector<double> s(n);
    double low = 0, lower = 0;
    for (int32_t i = 0; i < n; i++)
    {
        low += 0.35 * ((r.Unit() * 2 - 1) - low);
        lower += 0.08 * (low - lower);
        // Half a sine turn over the whole length: zero at both ends and full in the middle.
        s[i] = Sine(0.5 * i / n) * (low - lower);
    }
    return s;
}

// The bat's hit: a hard crack with a ring.
std::vector<double> BatHit(rng_t &r)
{
    // The shot is built first and uses up its random draws, then the ring is laid over it at half
    // strength.
    std::vector<double> s = ShotCrack(r, 0.3, 1.0);
    const double base = r.Between(300, 500);
    const double k = DecayFactor(0.08);
    double env = 0.5;
    for (size_t i = 0; i < s.size(); i++)
    {
        s[i] += env * Sine(base * static_cast<double>(i) / MKSOUNDRATE);
        env *= k;
    }
    return s;
}

// A charge building: a buzzing tone that climbs and trembles.
std::vector<double> Charge(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.7, 0.9));
    const double f0 = r.Between(150, 250);
    const double f1 = r.Between(700, 1000);
    std::vector<double> s(n);
    double phase = 0, low = 0;
    for (int32_t i = 0; i < n; i++)
    {
        const double t = static_cast<double>(i) / n;
        // The square of t makes the climb slow at first and steep at the end: from 200 to 800 Hz,
        // the halfway point is at 350.
        phase += (f0 + (f1 - f0) * t * t) / MKSOUNDRATE;
        low += 0.4 * (Wave(WAVE_SAW, phase) - low);
        // The level swings between 0.4 and 1 twelve times a second.
        const double tremble = 0.7 + 0.3 * Sine(12.0 * i / MKSOUNDRATE);
        s[i] = (t < 0.1 ? t / 0.1 : 1.0) * tremble * low;
    }
    return s;
}

// A great blast: loud noise over a rumble, slow to die.
std::vector<double> Blast(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.9, 1.2));
    std::vector<double> s(n);
    double low = 0, phase = 0, env = 1;
    // A fixed time constant of 0.35 seconds, longer than those of the other explosions, so the
    // blast hangs on.
    const double k = DecayFactor(0.35);
    for (int32_t i = 0; i < n; i++)
    {
        low += 0.3 * ((r.Unit() * 2 - 1) - low);
        phase += 45.0 / MKSOUNDRATE;
        s[i] = env * (1.2 * low + 0.7 * Sine(phase));
        env *= k;
    }
    return s;
}

// One "woof": a low voice that drops in pitch, through a soft filter.
void AddWoof(std::vector<double> *s, int32_t at, double f0, rng_t &r)
{
    const int32_t n = Samples(0.13);
    double phase = 0, low = 0;
    // A voice that would run past the end of the buffer is cut off there. `at` must not be
    // negative.
    for (int32_t i = 0; i < n && at + i < static_cast<int32_t>(s->size()); i++)
    {
        const double t = static_cast<double>(i) / n;
        // Slides from 1.2 to 0.7 times f0 over the woof.
        phase += f0 * (1.2 - 0.5 * t) / MKSOUNDRATE;
        low += 0.3 * (Wave(WAVE_SAW, phase) + 0.3 * (r.Unit() * 2 - 1) - low);
        (*s)[static_cast<size_t>(at + i)] += (t < 0.1 ? t / 0.1 : 1.0 - t) * low;
    }
}

std::vector<double> Bark(rng_t &r)
{
    std::vector<double> s(static_cast<size_t>(Samples(0.42)), 0.0);
    const double f0 = r.Between(240, 320);
    AddWoof(&s, 0, f0, r);
    // The second woof starts at 0.22 seconds and ends at 0.35, inside the 0.42 of the buffer, and
    // is a little lower than the first.
    AddWoof(&s, Samples(0.22), f0 * 0.9, r);
    return s;
}

// Jaws snapping shut twice over a growl.
std::vector<double> Bite(rng_t &r)
{
    std::vector<double> s = ShotCrack(r, 0.4, 0.2);
    std::vector<double> snap = ShotCrack(r, 0.1, 0.2);
    const int32_t second = Samples(0.16);
    double phase = 0;
    for (size_t i = 0; i < s.size(); i++)
    {
        // The first test must come before the subtraction, which is unsigned and would wrap for
        // samples ahead of the second snap.
        if (i >= static_cast<size_t>(second) && i - second < snap.size())
        {
            s[i] += snap[i - second];
        }
        // The pitch is drawn again for each sample, which roughens the growl.
        phase += r.Between(90, 110) / MKSOUNDRATE;
        s[i] += 0.25 * Wave(WAVE_SAW, phase) * (1.0 - static_cast<double>(i) / s.size());
    }
    return s;
}

// A lick: a short wet smack.
std::vector<double> Lick(rng_t &r)
{
    const int32_t n = Samples(0.2);
    std::vector<double> s(n);
    double low = 0;
    for (int32_t i = 0; i < n; i++)
    {
        low += 0.15 * ((r.Unit() * 2 - 1) - low);
        // The half sine lets the smack swell and fade; it shapes the filtered noise and the low
        // tone together.
        s[i] = Sine(static_cast<double>(i) / n * 0.5) * (low + 0.4 * Sine(180.0 * i / MKSOUNDRATE));
    }
    return s;
}

// A weapon changing hands: the click and the clack of metal.
std::vector<double> ClickClack(rng_t &r)
{
    std::vector<double> s(static_cast<size_t>(Samples(0.2)), 0.0);
    for (int32_t c = 0; c < 2; c++)
    {
        const int32_t at = c * Samples(0.09);
        // The second strike is lowered by the factor 0.7. It starts at 0.09 seconds and lasts
        // 0.08, so it fits in the 0.2 of the buffer.
        const double tone = r.Between(1500, 2600) * (c ? 0.7 : 1.0);
        double env = 1;
        const double k = DecayFactor(0.01);
        for (int32_t i = 0; i < Samples(0.08); i++)
        {
            s[static_cast<size_t>(at + i)] +=
                env * (0.5 * (r.Unit() * 2 - 1) + 0.7 * Sine(tone * i / MKSOUNDRATE));
            env *= k;
        }
    }
    return s;
}

// FamilyOf reads this table before the hazards and the enemies, so a number listed in several
// tables takes the sound given here.
constexpr soundrole_t weaponroles[] = {
    {{SND_PISTOL, SND_TWOPISTOLS}, PistolShot},
    {{SND_MP40}, MachineGunShot},
    {{SND_RICOCHET1, SND_RICOCHET2, SND_RICOCHET3}, Ricochet},
    {{SND_EXCALIBATSWING}, Swish},
    {{SND_EXCALIBATHIT}, BatHit},
    {{SND_EXCALIBATCHARGE, SND_DOGCHARGE, SND_DARKSTAFF}, Charge},
    {{SND_EXCALIBATBLAST, SND_DOGBLAST}, Blast},
    {{SND_DOGBITE}, Bite},
    {{SND_DOGBARK}, Bark},
    {{SND_DOGLICK}, Lick},
    {{SND_WEAPONSELECT}, ClickClack},
};

// The traps: blades whir, stone grinds, springs boing, gas hisses, spears ring out.

// A saw-toothed whir that swells and fades as the blade turns past.
std::vector<double> Whir(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.35, 0.5));
    const double f = r.Between(180, 260);
    const double turn = r.Between(9, 14);
    std::vector<double> s(n);
    for (int32_t i = 0; i < n; i++)
    {
        const double t = static_cast<double>(i) / MKSOUNDRATE;
        const double swell = 0.6 + 0.4 * Sine(turn * t);
        // A straight rise to the middle and a straight fall after it, while `swell` adds the
        // quicker pulse of each turn.
        const double edge = i < n / 2 ? 2.0 * i / n : 2.0 * (n - i) / n;
        s[i] = edge * swell * (0.7 * Wave(WAVE_SAW, f * t) + 0.3 * Sine(2 * f * t));
    }
    return s;
}

// Low noise with a slow rumble: stone sliding or rolling over stone.
std::vector<double> Grind(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.5, 0.8));
    const double f = r.Between(35, 55);
    const double bump = r.Between(5, 7);
    std::vector<double> s(n);
    double low = 0;
    for (int32_t i = 0; i < n; i++)
    {
        const double t = static_cast<double>(i) / MKSOUNDRATE;
        low += 0.06 * ((r.Unit() * 2 - 1) - low);
        const double bumps = 0.7 + 0.3 * Sine(bump * t);
        // In over 0.05 seconds, out over the last fifth.
        const double edge = i < Samples(0.05) ? i / static_cast<double>(Samples(0.05))
                                              : (i > n * 4 / 5 ? (n - i) / (n * 0.2) : 1.0);
        s[i] = edge * bumps * (3.0 * low + 0.5 * Wave(WAVE_TRIANGLE, f * t));
    }
    return s;
}

// A tone that jumps and wobbles down as the coil rings out.
std::vector<double> SpringBoing(rng_t &r)
{
    const int32_t n = Samples(0.45);
    const double f0 = r.Between(140, 190);
    const double k = DecayFactor(0.18);
    std::vector<double> s(n);
    double phase = 0, env = 1;
    for (int32_t i = 0; i < n; i++)
    {
        const double t = static_cast<double>(i) / MKSOUNDRATE;
        // The pitch glides from 1.6 times f0 down to f0, with an 8 percent wobble 18 times a
        // second on top.
        const double f = f0 * (1.6 - 0.6 * i / n) * (1 + 0.08 * Sine(18 * t));
        phase += f / MKSOUNDRATE;
        s[i] = env * Sine(phase);
        env *= k;
    }
    return s;
}

// Steady bright noise: gas let out of a grate.
std::vector<double> Hiss(rng_t &r)
{
    const int32_t n = Samples(r.Between(0.4, 0.6));
    std::vector<double> s(n);
    double last = 0;
    for (int32_t i = 0; i < n; i++)
    {
        const double noise = r.Unit() * 2 - 1;
        const double edge = i < Samples(0.04) ? i / static_cast<double>(Samples(0.04))
                                              : (i > n * 3 / 4 ? (n - i) / (n * 0.25) : 1.0);
        // Subtracting half of the previous sample weakens the low part of the noise without
        // removing it, which makes the hiss brighter than plain noise.
        s[i] = 0.6 * edge * (noise - 0.5 * last);
        last = noise;
    }
    return s;
}

// A hard scrape that rings on: steel shooting out of a slot.
std::vector<double> Shing(rng_t &r)
{
    const int32_t n = Samples(0.4);
    const double f = r.Between(1400, 1900);
    const double ring = DecayFactor(0.12);
    const double scrape = DecayFactor(0.02);
    std::vector<double> s(n);
    double env = 1, hiss = 1;
    for (int32_t i = 0; i < n; i++)
    {
        const double t = static_cast<double>(i) / MKSOUNDRATE;
        // The two tones ring for a time constant of 0.12 seconds, the scrape for 0.02, so the
        // noise is gone while the steel still sounds.
        s[i] = env * (Sine(f * t) + 0.4 * Sine(2.7 * f * t)) + hiss * (r.Unit() * 2 - 1);
        env *= ring;
        hiss *= scrape;
    }
    return s;
}

constexpr soundrole_t hazardroles[] = {
    {{SND_BLADE}, Whir},
    {{SND_CRUSHCOLUMN, SND_BOULDERROLL}, Grind},
    {{SND_BOULDERFALL}, Thump},
    {{SND_BOULDERCRUMBLE}, NoiseBurst},
    {{SND_SPRING}, SpringBoing},
    {{SND_GASSTART, SND_GASHISS}, Hiss},
    {{SND_GASEND}, Sweep},
    {{SND_SPEAR}, Shing},
    {{SND_FIREJET, SND_WALLFIREFLIGHT, SND_WALLBURN}, Roar},
    {{SND_WALLFIRELAUNCH}, Whoosh},
    {{SND_WALLFIREIMPACT}, Boom},
    {{SND_PATROLGUNSHOT, SND_PATROLGUNFIRE}, MachineGunShot},
};

// By index in the digital bank: the sound number, less one past the unused 254.
soundfamily_t MenuFamilyOf(int32_t index)
{
    switch (index)
    {
    case SND_MENUFLIP:
        return PageSwish;
    case SND_MENUBACK:
        return BackDrop;
    case SND_MENUMOVE:
        return CursorTick;
    case SND_MENUCHOOSE:
        return ChooseChime;
    case SND_MENUDIALOG:
        return QuestionChime;
    case SND_MENUVEXILDIALOG1:
        return VexilCallOne;
    case SND_MENUVEXILDIALOG2:
        return VexilCallTwo;
    // These numbers lie past the unused one, so their place in the bank is one lower.
    case SND_GLUMFINNMOVE - 1:
        return Boing;
    case SND_GLUMFINNCHOOSE - 1:
        return KazooToot;
    case SND_GLUMFINNBACK - 1:
        return SlideDown;
    default:
        // Tells MakeSoundLumps to ask FamilyOf instead.
        return nullptr;
    }
}

soundfamily_t FamilyOf(int32_t sound)
{
    // The player's things first: a number in two tables takes the player's sound.
    struct roletable_t
    {
        const soundrole_t *roles;
        size_t count;
    };
    static constexpr roletable_t tables[] = {
        {pickuproles, std::size(pickuproles)},
        {weaponroles, std::size(weaponroles)},
        {hazardroles, std::size(hazardroles)},
        {soundroles, std::size(soundroles)},
    };
    // The first match wins, both between the tables and between the rows of one table.
    for (const roletable_t &table : tables)
    {
        for (size_t r = 0; r < table.count; r++)
        {
            for (int16_t n : table.roles[r].sounds)
            {
                if (n == 0)
                {
                    // Leaves just this row; the search goes on with the next.
                    break;
                }
                if (n == sound)
                {
                    return table.roles[r].family;
                }
            }
        }
    }
    // Sounds no table names still get a steady choice: number 10 gives entry 3, NoiseBurst. The
    // number must not be negative.
    return families[sound % 7];
}

// A taunt: a little tune in a buzzing, vibrato voice.
struct taunt_t
{
    // Runs in parallel with `eighths`: entry k of both describes one note. A tune of eight notes
    // would need no end mark, as the loop also stops at 8.
    int32_t notes[8]; // semitones above the root; 99 ends
    int32_t eighths[8];
    // Used as a share of the frequency: 0.3 ends each note 30 percent higher, -0.02 two percent
    // lower.
    double glide; // pitch change over each note, in semitone steps of the frequency
};

constexpr taunt_t taunts[SD_NUMREMOTE] = {
    {{7, 4, 9, 7, 4, 99}, {2, 1, 1, 2, 3}, 0},
    {{0, -1, -2, -3, 99}, {2, 2, 2, 6}, -0.02},
    {{0, 12, 99}, {1, 4}, 0.3},
    {{-12, -12, 99}, {1, 5}, 0},
    {{12, 9, 5, 99}, {1, 1, 3}, -0.05},
    {{0, 7, 0, 7, 12, 99}, {1, 1, 1, 1, 3}, 0},
    {{0, 4, 7, 12, 99}, {1, 1, 1, 4}, 0},
    {{7, 0, 99}, {2, 4}, -0.04},
    {{0, 2, 0, 2, 0, 2, 0, 99}, {1, 1, 1, 1, 1, 1, 3}, 0},
    {{0, 5, 0, 5, 99}, {2, 2, 2, 2}, 0.1},
};

std::vector<double> Taunt(const taunt_t &taunt, int32_t index)
{
    // The seed comes from the index alone, so a taunt stays the same regardless of which others
    // are made.
    rng_t r = Seeded(9000 + index);
    const int32_t root = 55 + r.Pick(10);
    const int32_t eighth = Samples(0.11);
    std::vector<double> s;
    double phase = 0, low = 0;
    for (int32_t k = 0; k < 8 && taunt.notes[k] != 99; k++)
    {
        // The root is 55 to 64 and an octave is added, so the lowest table entry of -12 still
        // gives a valid note.
        const double f = NoteFrequency(root + 12 + taunt.notes[k]);
        const int32_t n = taunt.eighths[k] * eighth;
        for (int32_t i = 0; i < n; i++)
        {
            // Counts from the start of the tune, not of the note, so the vibrato runs on smoothly
            // across notes.
            const double vibrato = 1 + 0.02 * Sine(6.0 * s.size() / MKSOUNDRATE);
            const double bend = 1 + taunt.glide * i / n;
            phase += f * vibrato * bend / MKSOUNDRATE;
            // A saw through a soft low pass sounds like a voice through a kazoo.
            low += 0.35 * (Wave(WAVE_SAW, phase) - low);
            // Each note rises over 60 samples and falls over its last 200, so repeated notes can
            // be told apart.
            const double env = std::min(1.0, i / 60.0) * std::min(1.0, (n - i) / 200.0);
            s.push_back(env * (low + 0.08 * (r.Unit() * 2 - 1)));
        }
    }
    return s;
}

// Takes its own copy of the samples because both steps change them in place.
std::vector<float> ToFloat(std::vector<double> s, double peak)
{
    Normalise(&s, peak);
    FadeEnds(&s);
    return std::vector<float>(s.begin(), s.end());
}

std::string Numbered(const char *prefix, int32_t n, int digits)
{
    // Eight characters and the end mark; longer names are cut. REMOTE with two digits fills it
    // exactly, and DSND with 7 and three digits gives DSND007.
    char name[9];
    snprintf(name, sizeof(name), "%s%0*d", prefix, digits, static_cast<int>(n));
    return name;
}

// MIDI files store their lengths with the high byte first, unlike the WAV fields further down.
void WriteBE32(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// The MIDI writer: events on absolute ticks, written as one track.
constexpr int32_t TICKS = 96; // per quarter note

struct midievent_t
{
    int32_t time;
    int32_t order; // at one time: controls, then note ends, then note starts
    // Position in which the event was added. It settles ties in the sort, since std::sort alone
    // may reorder equal elements.
    int32_t sequence;
    std::vector<uint8_t> bytes;
};

// Events can be added in any order of time. Write works on a copy, so the song itself is not
// changed by it.
struct midisong_t
{
    std::vector<midievent_t> events;
    void Add(int32_t time, int32_t order, std::vector<uint8_t> bytes)
    {
        events.push_back({time, order, static_cast<int32_t>(events.size()), std::move(bytes)});
    }
    void Note(int32_t channel, int32_t time, int32_t length, int32_t note, int32_t velocity)
    {
        // A note outside the MIDI range is dropped whole, so no start is ever left without its
        // end.
        if (note < 0 || note > 127 || length <= 0)
        {
            return;
        }
        const uint8_t c = static_cast<uint8_t>(channel);
        Add(time, 2,
            {static_cast<uint8_t>(0x90 | c), static_cast<uint8_t>(note),
             static_cast<uint8_t>(velocity)});
        // Ends sort ahead of starts on the same tick; otherwise a repeated note would be switched
        // off the moment it begins again.
        Add(time + length, 1, {static_cast<uint8_t>(0x80 | c), static_cast<uint8_t>(note), 0});
    }
    std::vector<uint8_t> Write(int32_t end) const
    {
        std::vector<midievent_t> sorted = events;
        std::sort(sorted.begin(), sorted.end(),
                  [](const midievent_t &a, const midievent_t &b)
                  {
                      if (a.time != b.time)
                      {
                          return a.time < b.time;
                      }
                      if (a.order != b.order)
                      {
                          return a.order < b.order;
                      }
                      return a.sequence < b.sequence;
                  });
        std::vector<uint8_t> track;
        int32_t now = 0;
        // MIDI's variable-length number: seven bits a byte, high group first, with the top bit set
        // on all but the last. 200 becomes 81 48. The groups are collected in reverse, and five
        // bytes hold any 32-bit value.
        auto delta = [&track](uint32_t v)
        {
            uint8_t bytes[5];
            int n = 0;
            bytes[n++] = v & 0x7F;
            while ((v >>= 7) != 0)
            {
                bytes[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
            }
            while (n > 0)
            {
                track.push_back(bytes[--n]);
            }
        };
        for (const midievent_t &e : sorted)
        {
            // Times in the track are distances from the previous event, which is why the events
            // have to be sorted first.
            delta(static_cast<uint32_t>(e.time - now));
            now = e.time;
            track.insert(track.end(), e.bytes.begin(), e.bytes.end());
        }
        // Pads the track to the full length, so a looped song keeps its last rest. The maximum
        // guards against an event later than `end`.
        delta(static_cast<uint32_t>(std::max(0, end - now)));
        track.insert(track.end(), {0xFF, 0x2F, 0x00});

        // Format 0: one track.
        const uint8_t header[22] = {'M', 'T', 'h',   'd', 0,   0,   0,   6, 0, 0, 0,
                                    1,   0,   TICKS, 'M', 'T', 'r', 'k', 0, 0, 0, 0};
        std::vector<uint8_t> file(sizeof(header) + track.size());
        memcpy(file.data(), header, sizeof(header));
        // The track length sits behind the 14-byte file header and the four letters of the track
        // mark, and is known only now.
        WriteBE32(&file[18], static_cast<uint32_t>(track.size()));
        memcpy(file.data() + sizeof(header), track.data(), track.size());
        return file;
    }
};

// Instruments the patch set of the built-in MIDI player has.
constexpr int32_t leads[] = {0, 4, 16, 24, 27, 29, 40, 56, 61, 65, 71, 73, 80, 6, 13, 21};
// MakeSong draws from the instrument lists with fixed counts of 16, 5 and 5, so a list may not
// change length without them.
constexpr int32_t basses[] = {32, 33, 34, 35, 38};
constexpr int32_t pads[] = {48, 94, 95, 19, 88};

constexpr int32_t majorscale[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int32_t minorscale[7] = {0, 2, 3, 5, 7, 8, 10};
// Chords by scale degree, four bars each.
constexpr int32_t majorprogressions[][4] = {{0, 5, 3, 4}, {0, 3, 4, 0}, {0, 4, 5, 3}, {0, 3, 0, 4}};
// Every row starts on degree 0, so each pass of four bars begins on the tonic.
constexpr int32_t minorprogressions[][4] = {{0, 5, 6, 4}, {0, 3, 4, 0}, {0, 6, 5, 4}, {0, 5, 3, 4}};
// Eighth-note onsets of a melody bar, bit 7 first.
constexpr uint8_t rhythms[] = {0xAA, 0xEE, 0xB6, 0xFF, 0x92, 0xDA, 0xAB, 0xE9};

struct songstyle_t
{
    int32_t tempo; // beats per minute
    bool minor;
    bool drums;
    bool pad;
    // Length without the closing chord, which MakeSong adds for songs played once.
    int32_t bars;
};

songstyle_t StyleOf(const song_t &song, rng_t &r)
{
    // Tempo, mode and pad are drawn for every song, even where the switch replaces them. The
    // random state is therefore the same afterwards for each type, and later choices do not shift.
    songstyle_t style = {static_cast<int32_t>(r.Between(104, 150)), r.Pick(2) == 0, true,
                         r.Pick(2) == 0, 8};
    switch (song.type)
    {
    case SONG_TRAP:
    case SONG_FINALBOSS:
        style.minor = true;
        style.tempo = 150;
        break;
    case SONG_DEATH:
    case SONG_INTROLOOP:
        style.minor = true;
        style.tempo = 76;
        style.drums = false;
        style.pad = true;
        break;
    case SONG_MENU:
    case SONG_TITLE:
    case SONG_TALLY:
    case SONG_TALLYLOOP:
        style.minor = false;
        style.tempo = 100;
        break;
    case SONG_HEADTITLE:
        style.minor = false;
        style.tempo = 152;
        break;
    case SONG_PUBLISHER:
    case SONG_BOSSDEFEATED:
    case SONG_ENDGAME:
        style.minor = false;
        style.tempo = 120;
        break;
    default:
        break;
    }
    if (song.playonce)
    {
        // With the bar of the closing chord this makes four.
        style.bars = 3;
    }
    return style;
}

std::vector<uint8_t> MakeSong(int32_t number)
{
    const song_t &song = songs[number];
    rng_t r = Seeded(5000 + number);
    const songstyle_t style = StyleOf(song, r);
    const int32_t *scale = style.minor ? minorscale : majorscale;
    const int32_t *progression =
        style.minor ? minorprogressions[r.Pick(4)] : majorprogressions[r.Pick(4)];
    // Lies between 48 and 59.
    const int32_t key = 48 + r.Pick(12); // the tonic of the bass octave
    const int32_t lead = leads[r.Pick(16)];
    const int32_t bass = basses[r.Pick(5)];
    const int32_t pad = pads[r.Pick(5)];
    const uint8_t rhythm = rhythms[r.Pick(8)];
    const int32_t bar = 4 * TICKS;
    const int32_t eighth = TICKS / 2;

    midisong_t midi;
    // MIDI states tempo as microseconds per quarter note in three bytes: 120 beats give 500000,
    // stored as 07 A1 20.
    const uint32_t microseconds = 60000000u / static_cast<uint32_t>(style.tempo);
    midi.Add(0, 0,
             {0xFF, 0x51, 0x03, static_cast<uint8_t>(microseconds >> 16),
              static_cast<uint8_t>(microseconds >> 8), static_cast<uint8_t>(microseconds)});
    // The length is written as one byte, which holds for titles of up to 127 characters.
    std::vector<uint8_t> name = {0xFF, 0x03, static_cast<uint8_t>(strlen(song.title))};
    name.insert(name.end(), song.title, song.title + strlen(song.title));
    midi.Add(0, 0, name);
    // Program changes for channels 0, 1 and 2: melody, bass and pad.
    midi.Add(0, 0, {0xC0, static_cast<uint8_t>(lead)});
    midi.Add(0, 0, {0xC1, static_cast<uint8_t>(bass)});
    midi.Add(0, 0, {0xC2, static_cast<uint8_t>(pad)});
    midi.Add(0, 0, {0xB2, 7, 70}); // the pad stays behind

    // Scale degree d (any integer) as a MIDI note above the key.
    auto degree = [&](int32_t d, int32_t octave)
    {
        // Division rounded down, so negative degrees land in the octave below: -1 gives o = -1 and
        // scale entry 6, the seventh just under the tonic.
        const int32_t o = d >= 0 ? d / 7 : -((6 - d) / 7);
        return key + 12 * (octave + o) + scale[d - 7 * o];
    };

    int32_t step = 2 + r.Pick(3); // melody position in scale degrees above the tonic
    for (int32_t b = 0; b < style.bars; b++)
    {
        const int32_t chord = progression[b % 4];
        const int32_t start = b * bar;
        // Bass: the root, with a push on the last eighth in every other bar.
        midi.Note(1, start, TICKS * 2 - 8, degree(chord, -1), 100);
        midi.Note(1, start + 2 * TICKS, TICKS - 8, degree(chord, -1), 90);
        // In every second bar the fourth beat takes the fifth of the chord, four degrees above its
        // root.
        midi.Note(1, start + 3 * TICKS, TICKS - 8, degree(chord + (b % 2 ? 4 : 0), -1), 90);
        if (style.pad)
        {
            // Root, third and fifth: every other degree of the scale starting from the chord.
            for (int32_t t = 0; t < 3; t++)
            {
                midi.Note(2, start, bar - 4, degree(chord + 2 * t, 1), 55);
            }
        }
        for (int32_t e = 0; e < 8; e++)
        {
            if (!(rhythm & (0x80 >> e)))
            {
                continue;
            }
            int32_t length = 1;
            // A note lasts until the next onset or the end of the bar. Pattern 0x92 has onsets 0,
            // 3 and 6, with lengths 3, 3 and 2.
            while (e + length < 8 && !(rhythm & (0x80 >> (e + length))))
            {
                length++;
            }
            // On the beat a chord tone, between the beats a step of the scale.
            if (e % 2 == 0)
            {
                const int32_t tones[3] = {chord, chord + 2, chord + 4};
                int32_t best = tones[0];
                for (int32_t tone : tones)
                {
                    // Seven degrees are an octave, so each chord tone is tried below, at and above
                    // its place. The nearest to the present step wins and ties keep the earlier
                    // one: step 3 over chord 0 goes to 2, not 4.
                    for (int32_t o = -7; o <= 7; o += 7)
                    {
                        const int32_t c = tone + o;
                        if ((c - step) * (c - step) < (best - step) * (best - step))
                        {
                            best = c;
                        }
                    }
                }
                step = best;
            }
            else
            {
                step += r.Pick(2) ? 1 : -1;
            }
            // Keeps the walk within about an octave and a half, or the random steps could drift
            // out of the lead's range.
            step = std::min(9, std::max(-2, step));
            midi.Note(0, start + e * eighth, length * eighth - 6, degree(step, 1),
                      e % 4 == 0 ? 104 : 88);
        }
        if (style.drums)
        {
            for (int32_t e = 0; e < 8; e++)
            {
                const int32_t t = start + e * eighth;
                // Channel 9 is the drum channel, where the note number selects the instrument. The
                // hi-hat plays all eighths, softer between the beats.
                midi.Note(9, t, 20, 42, e % 2 ? 45 : 60);
                // The kick falls on beats one and three, with an extra one right after the third
                // in every second bar; the snare below answers on two and four.
                if (e == 0 || e == 4 || (e == 5 && b % 2))
                {
                    midi.Note(9, t, 20, 36, 95);
                }
                if (e == 2 || e == 6)
                {
                    midi.Note(9, t, 20, 38, 85);
                }
            }
            if (b == 0)
            {
                midi.Note(9, start, 40, 49, 90);
            }
        }
    }
    int32_t end = style.bars * bar;
    if (song.playonce)
    {
        // A held tonic chord closes it.
        for (int32_t t = 0; t < 3; t++)
        {
            // Degrees 0, 2 and 4 form the tonic triad, here on the lead channel.
            midi.Note(0, end, bar, degree(2 * t, 1), 100);
        }
        midi.Note(1, end, bar, degree(0, -1), 100);
        if (style.drums)
        {
            midi.Note(9, end, 40, 49, 100);
        }
        // The end moves with the extra bar, so Write pads the track past the held chord.
        end += bar;
    }
    return midi.Write(end);
}

} // namespace

// Writes mono PCM. Any `bits` other than 16 gives 8-bit samples.
std::vector<uint8_t> EncodeWav(const std::vector<float> &samples, int32_t bits)
{
    const int32_t bytes = bits == 16 ? 2 : 1;
    const uint32_t datasize = static_cast<uint32_t>(samples.size() * bytes);
    std::vector<uint8_t> wav(44 + datasize);
    uint8_t *p = wav.data();
    memcpy(p, "RIFF", 4);
    // The size of everything after this field: the 44-byte header less the first 8 bytes, plus the
    // samples.
    WriteLE32(p + 4, 36 + datasize);
    memcpy(p + 8, "WAVEfmt ", 8);
    WriteLE32(p + 16, 16);
    // Format 1 is uncompressed PCM; the field after it is the channel count.
    WriteLE16(p + 20, 1);
    WriteLE16(p + 22, 1);
    WriteLE32(p + 24, MKSOUNDRATE);
    WriteLE32(p + 28, static_cast<uint32_t>(MKSOUNDRATE * bytes));
    WriteLE16(p + 32, static_cast<uint16_t>(bytes));
    WriteLE16(p + 34, static_cast<uint16_t>(bytes * 8));
    memcpy(p + 36, "data", 4);
    WriteLE32(p + 40, datasize);
    for (size_t i = 0; i < samples.size(); i++)
    {
        // Out-of-range samples are limited first, as they would not fit the integer types below.
        const float v = std::min(1.0f, std::max(-1.0f, samples[i]));
        if (bytes == 2)
        {
            WriteLE16(p + 44 + i * 2, static_cast<uint16_t>(static_cast<int16_t>(v * 32767)));
        }
        else
        {
            // 8-bit WAV samples are unsigned around 128, so -1 becomes 1 and +1 becomes 255, while
            // 16-bit ones are signed.
            p[44 + i] = static_cast<uint8_t>(128 + static_cast<int32_t>(v * 127));
        }
    }
    return wav;
}

std::vector<MkLump> MakeSoundLumps()
{
    std::vector<MkLump> lumps;
    // An empty lump that marks where the digital sounds begin.
    lumps.push_back({"DIGISTRT", {}});
    for (int32_t i = 0; i < SD_NUMDIGITAL; i++)
    {
        // Each sound has its own seed, so changing one generator leaves the sounds of the others
        // as they were.
        rng_t r = Seeded(static_cast<uint32_t>(i));
        soundfamily_t family = MenuFamilyOf(i);
        const std::vector<double> samples = (family != nullptr ? family : FamilyOf(i))(r);
        // Odd numbers are written with 16 bits and even ones with 8, so the set contains both
        // formats.
        lumps.push_back(
            {Numbered("DSND", i, 3), EncodeWav(ToFloat(samples, 0.85), i % 2 ? 16 : 8)});
    }
    lumps.push_back({"ADSTART", {}});
    lumps.push_back({"PCSTART", {}});
    return lumps;
}

std::vector<MkLump> MakeSongLumps()
{
    std::vector<MkLump> lumps;
    for (int32_t n = 0; n < NUMSONGS; n++)
    {
        // The songs keep the order of the `songs` table, and each number is also the seed of its
        // song.
        lumps.push_back({songs[n].lumpname, MakeSong(n)});
    }
    // A text that maps program and drum numbers to patch names. Its drum section lists the four
    // notes MakeSong plays on channel 9.
    const std::string patches = "[Melodic Patches]\n"
                                "0=acpiano\n4=epiano1\n16=organ1\n24=nyguitar\n32=acbass\n"
                                "40=violin\n48=strings\n56=trumpet\n73=flute\n80=square\n"
                                "[Drum Patches]\n36=kick1\n38=snare1\n42=hihatcl\n49=crash1\n";
    lumps.push_back({"GUSMIDI", std::vector<uint8_t>(patches.begin(), patches.end())});
    return lumps;
}

std::vector<MkLump> MakeRemoteSoundLumps()
{
    std::vector<MkLump> lumps;
    lumps.push_back({"REMOSTRT", {}});
    for (int32_t i = 0; i < SD_NUMREMOTE; i++)
    {
        // Names count from 1 while the table counts from 0. Taunts are set to a slightly lower
        // peak than the other sounds.
        lumps.push_back(
            {Numbered("REMOTE", i + 1, 2), EncodeWav(ToFloat(Taunt(taunts[i], i), 0.8), 8)});
    }
    return lumps;
}
