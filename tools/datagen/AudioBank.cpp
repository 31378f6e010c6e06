/*
 * Synthesizes the game's sound effects and music loops from primitive sounds. Each effect layers
 * tones, noise bursts and filters into a float vector and passes it to monoOf, which turns it into
 * a mono Buffer with DC removed, a peak of its level times kEffectHeadroom, and faded ends. Each
 * music function describes a Song and passes it to render, which builds a stereo loop normalized
 * to kMusicPeak. audioFiles maps each output path to the function that makes that sound.
 */
#include "datagen/AudioBank.h"

#include <algorithm>
#include <cmath>

namespace datagen {

using namespace synth;

namespace {

// Advancing the phase by kTwoPi × f / kRate on each sample yields frequency f even while f changes
// from sample to sample.
constexpr double kTwoPi = 6.283185307179586;

// Levels. Each sound effect has a level of its own, set by ear against the others: the peak it
// would have on a scale where 1 is full scale. The mixer adds the playing sounds at full gain (the
// sound volume's default is the top of its scale), and busy play sounds several of them at once
// over the engine and the music. Every effect is made 6 dB under its level: the loudest (0.9)
// peaks at -6.9 dBFS, two of them at their peaks together stay under full scale, and the sounds
// keep their loudness relative to each other.
constexpr float kEffectHeadroom = 0.5f;
// The music plays at the music volume, 15 of 24 by default (-4.1 dB). Its peak of -2.5 dBFS lies
// at -6.6 dBFS there, under the effects' ceiling, and its loudness about 5 dB under theirs.
constexpr float kMusicPeak = 0.75f;

// The buffer's length is the sample count divided by kRate, so it holds s exactly, mixed in at
// time 0 with gain 1. The level is halved by the headroom before normalizing, so the default of
// 0.8 peaks at 0.4.
Buffer monoOf(const std::vector<float>& s, float level = 0.8f) {
    Buffer b(1, static_cast<double>(s.size()) / kRate);
    b.mix(s, 0, 1.0f);
    b.removeDc(false);
    b.normalize(level * kEffectHeadroom);
    b.fadeEnds(0.001, 0.01);
    return b;
}

// --- interface -------------------------------------------------------------------------------

Buffer mouseClick() {
    std::vector<float> s = noiseBurst(0.03, 11, 260.0f);
    bandPass(s, 3200.0f, 2.0f);
    addInto(s, sine(1800, 900, 0.012), 0, 0.5f);
    return monoOf(s, 0.6f);
}

Buffer pop() {
    std::vector<float> s = sine(900, 260, 0.07);
    envelope(s, 0.003, 40.0);
    std::vector<float> n = noiseBurst(0.01, 3, 400.0f);
    highPass(n, 2000);
    // The high-passed noise is laid over the start of the enveloped sine at 0.3 gain.
    addInto(s, n, 0, 0.3f);
    return monoOf(s, 0.7f);
}

Buffer typewriter() {
    std::vector<float> s = noiseBurst(0.05, 17, 120.0f);
    bandPass(s, 2400.0f, 3.0f);
    std::vector<float> thunk = sine(220, 140, 0.04);
    envelope(thunk, 0.001, 90.0);
    // The low thunk enters 4 ms after the noise.
    addInto(s, thunk, 0.004, 0.6f);
    return monoOf(s, 0.6f);
}

// --- the launcher and cargo --------------------------------------------------------------------

Buffer bowSound() {
    // A slack string let go: a low twang bending down.
    std::vector<float> s(static_cast<size_t>(0.45 * kRate));
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The pitch falls linearly from 150 Hz at the start to 110 Hz at 0.45 s, and accumulating
        // the phase keeps the bend free of clicks.
        phase += kTwoPi * (150.0 - 40.0 * t / 0.45) / kRate;
        // The second and third harmonics are added at 0.4 and 0.2 of the fundamental, and exp(−9t)
        // has dropped to about 0.017 by the end.
        s[i] = static_cast<float>((std::sin(phase) + 0.4 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase)) * std::exp(-t * 9.0));
    }
    std::vector<float> snap = noiseBurst(0.02, 21, 200.0f);
    bandPass(snap, 1500.0f, 2.0f);
    addInto(s, snap, 0, 0.5f);
    return monoOf(s, 0.75f);
}

Buffer segmentImpact() {
    // A coupling closing: a dull knock and a short metallic ring.
    std::vector<float> s = noiseBurst(0.25, 31, 30.0f);
    lowPass(s, 700.0f);
    std::vector<float> ring = bell(620, 0.25, 0.6f);
    addInto(s, ring, 0.002, 0.8f);
    // The ring enters 2 ms after the knock and the kick is added at the start, so all three layers
    // sound as one strike.
    addInto(s, kick(0.12), 0, 0.7f);
    return monoOf(s, 0.8f);
}

Buffer chainClick() {
    std::vector<float> s = bell(2900, 0.08, 1.5f);
    envelope(s, 0.0005, 60.0);
    std::vector<float> n = noiseBurst(0.015, 41, 300.0f);
    highPass(n, 3500);
    addInto(s, n, 0, 0.6f);
    return monoOf(s, 0.55f);
}

Buffer stardust() {
    // Sparkles rising in a pentatonic scale.
    std::vector<float> s;
    const int notes[] = {84, 86, 88, 91, 93, 96, 98, 100};
    // The eight bells start 50 ms apart, so the last one starts at 0.35 s and rings on to about
    // 0.95 s.
    for (int i = 0; i < 8; ++i) addInto(s, bell(noteHz(notes[i]), 0.6, 1.3f), i * 0.05, 0.5f);
    std::vector<float> air = noiseBurst(0.8, 43, 4.0f);
    highPass(air, 6000);
    addInto(s, air, 0, 0.08f);
    return monoOf(s, 0.7f);
}

Buffer boom() {
    std::vector<float> s = noiseBurst(1.2, 51, 4.0f);
    lowPass(s, 220.0f);
    addInto(s, sine(90, 30, 0.8), 0, 0.9f);
    std::vector<float> crack = noiseBurst(0.08, 52, 50.0f);
    addInto(s, crack, 0, 0.3f);
    // The envelope is applied after summing, so the rumble, the low sine and the crack all share
    // one attack and decay.
    envelope(s, 0.002, 2.5);
    return monoOf(s, 0.9f);
}

Buffer fireballLaunch() {
    // A rushing whoosh: noise swept through a rising band.
    std::vector<float> s(static_cast<size_t>(0.7 * kRate));
    Noise noise(61);
    float low = 0, band = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / s.size();
        const double fc = 300 + 2500 * t;
        // This is the tuning coefficient of a state-variable filter, 2·sin(π·fc/kRate), recomputed
        // on every sample as fc rises from 300 Hz to 2800 Hz.
        const float f = static_cast<float>(2.0 * std::sin(3.141592653589793 * fc / kRate));
        const float x = noise.next();
        low += f * band;
        // The damping of 0.4 sets the width of the band, and band is the band-pass output that is
        // kept.
        const float high = x - low - 0.4f * band;
        band += f * high;
        // Here t is the fraction of the buffer rather than seconds, so sin(π t) swells from
        // silence to a peak at the midpoint and back to silence.
        s[i] = band * static_cast<float>(std::sin(3.141592653589793 * t));
    }
    return monoOf(s, 0.8f);
}

Buffer fireballSound() {
    // A bright guitar strum (E major).
    std::vector<float> s;
    const int chord[] = {40, 47, 52, 56, 59, 64};
    // The six strings are plucked 18 ms apart with seeds 70 to 75, so each string gets different
    // noise.
    for (int i = 0; i < 6; ++i) addInto(s, pluck(noteHz(chord[i]), 1.6, 70 + i), i * 0.018, 0.4f);
    return monoOf(s, 0.8f);
}

Buffer guitar() {
    // A little riff: G - C - D - G.
    std::vector<float> s;
    const int riff[][3] = {{43, 50, 55}, {48, 52, 55}, {50, 54, 57}, {43, 50, 59}};
    for (int c = 0; c < 4; ++c)
        for (int n = 0; n < 3; ++n) addInto(s, pluck(noteHz(riff[c][n]), 1.0, 80 + c * 3 + n), c * 0.28 + n * 0.015, 0.45f);
    return monoOf(s, 0.8f);
}

Buffer vibe() {
    std::vector<float> s = bell(noteHz(76), 1.4, 0.5f);
    // The amplitude swings between 0.5 and 1.0 six times a second, and only this first bell
    // carries that tremolo.
    for (size_t i = 0; i < s.size(); ++i) s[i] *= static_cast<float>(0.75 + 0.25 * std::sin(kTwoPi * 6.0 * i / kRate));
    std::vector<float> fifth = bell(noteHz(83), 1.4, 0.5f);
    addInto(s, fifth, 0.08, 0.6f);
    return monoOf(s, 0.7f);
}

// --- the train ---------------------------------------------------------------------------------

Buffer trainBell() {
    std::vector<float> s;
    addInto(s, bell(1180, 0.7, 1.1f), 0, 1.0f);
    // The second strike comes 0.22 s later and slightly softer.
    addInto(s, bell(1180, 0.7, 1.1f), 0.22, 0.9f);
    return monoOf(s, 0.75f);
}

Buffer toot() { return monoOf(steamWhistle(1.3, 392, 91), 0.8f); }

Buffer toot2() {
    std::vector<float> s;
    addInto(s, steamWhistle(0.28, 392, 92), 0, 1.0f);
    // The first toot lasts 0.28 s, so the second one, at 0.36 s, follows after a gap of 0.08 s.
    addInto(s, steamWhistle(0.4, 392, 93), 0.36, 1.0f);
    return monoOf(s, 0.8f);
}

Buffer whistle() {
    // Departure: one long, rising, slightly louder whistle.
    std::vector<float> s = steamWhistle(2.0, 349, 94);
    std::vector<float> hiss = noiseBurst(2.0, 95, 0.8f);
    highPass(hiss, 2500);
    addInto(s, hiss, 0, 0.15f);
    return monoOf(s, 0.85f);
}

Buffer engineChug() {
    // Four chuffs per loop, placed so the loop repeats without a seam.
    const double loop = 0.8;
    Buffer b(1, loop);
    for (int k = 0; k < 4; ++k) {
        std::vector<float> chuff = noiseBurst(0.3, 100 + k, 14.0f);
        bandPass(chuff, k % 2 ? 900.0f : 650.0f, 1.5f);
        // The chuffs start at 0, 0.2, 0.4 and 0.6 s, and the last one runs 0.1 s past the 0.8 s
        // end. These mixes pass true as the final argument, which is the form render uses so that
        // tails wrap to the start. The first chuff is accented, and the band centres alternate
        // between 650 and 900 Hz.
        b.mix(chuff, k * loop / 4, k == 0 ? 1.0f : 0.75f, 0, true);
        std::vector<float> thump = kick(0.1);
        b.mix(thump, k * loop / 4, 0.25f, 0, true);
    }
    b.removeDc(true);
    // The loop is normalized here directly rather than through monoOf, so it skips monoOf's
    // fadeEnds step.
    b.normalize(0.7f * kEffectHeadroom);
    return b;
}

Buffer steam() {
    std::vector<float> s(static_cast<size_t>(1.1 * kRate));
    Noise noise(111);
    for (float& v : s) v = noise.next();
    highPass(s, 1800);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The sound ramps in over 30 ms, and exp(−2.5t) leaves about 0.064 of the level at 1.1 s.
        s[i] *= static_cast<float>(std::min(1.0, t / 0.03) * std::exp(-t * 2.5));
    }
    return monoOf(s, 0.6f);
}

Buffer railSqueak() {
    std::vector<float> s(static_cast<size_t>(0.9 * kRate));
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The pitch wobbles by ±60 Hz seven times a second around 2350 Hz and drifts up by 120 Hz
        // per second.
        const double f = 2350 + 60 * std::sin(kTwoPi * 7 * t) + 120 * t;
        phase += kTwoPi * f / kRate;
        // The envelope rises over the first 0.1 s, stays at 1, then falls linearly from 0.65 s to
        // reach zero exactly at the 0.9 s end.
        const double env = std::min({1.0, t / 0.1, (0.9 - t) / 0.25});
        s[i] = static_cast<float>((std::sin(phase) + 0.3 * std::sin(3.01 * phase)) * env);
    }
    return monoOf(s, 0.45f);
}

// --- clocks and bells --------------------------------------------------------------------------

Buffer tick() {
    std::vector<float> s = bell(3400, 0.05, 2.0f);
    envelope(s, 0.0003, 90.0);
    return monoOf(s, 0.5f);
}

Buffer trainSlow() {
    // A slow tick-tock, one second long.
    std::vector<float> s;
    std::vector<float> tk = bell(3000, 0.06, 2.0f);
    envelope(tk, 0.0003, 80.0);
    std::vector<float> tock = bell(2100, 0.06, 2.0f);
    envelope(tock, 0.0003, 80.0);
    addInto(s, tk, 0, 1.0f);
    addInto(s, tock, 0.5, 0.9f);
    // The length is fixed at exactly one second, kRate samples, whatever the tails of the bells,
    // with the tock at the halfway point.
    s.resize(static_cast<size_t>(kRate));
    return monoOf(s, 0.5f);
}

Buffer bigBell() { return monoOf(bell(noteHz(62), 2.5, 0.8f), 0.8f); }
Buffer smallBell() { return monoOf(bell(noteHz(86), 1.0, 1.2f), 0.7f); }

// --- jingles -----------------------------------------------------------------------------------

std::vector<float> melody(const int* notes, const double* beats, int count, double secondsPerBeat, double ring, uint32_t seed, bool plucked) {
    std::vector<float> s;
    double t = 0;
    for (int i = 0; i < count; ++i) {
        // A note of 0 or below is a rest: nothing is mixed, but the time still advances. For
        // streak at 0.07 s per beat, the notes start at 0, 0.07, 0.14, 0.21, 0.35, 0.42 and 0.49
        // s.
        if (notes[i] > 0) {
            // Plucked notes take seed + i so that repeated pitches still sound different.
            std::vector<float> n = plucked ? pluck(noteHz(notes[i]), ring, seed + i) : bell(noteHz(notes[i]), ring, 1.0f);
            addInto(s, n, t, 0.6f);
        }
        t += beats[i] * secondsPerBeat;
    }
    return s;
}

Buffer streak() {
    const int n[] = {72, 76, 79, 84, 79, 84, 88};
    const double b[] = {1, 1, 1, 2, 1, 1, 3};
    std::vector<float> s = melody(n, b, 7, 0.07, 0.7, 300, false);
    addInto(s, sleighBells(0.4, 301), 0, 0.5f);
    return monoOf(s, 0.8f);
}

Buffer extraLife() {
    const int n[] = {67, 72, 76, 79, 84};
    const double b[] = {1, 1, 1, 1, 3};
    std::vector<float> s = melody(n, b, 5, 0.09, 0.9, 310, false);
    addInto(s, sleighBells(0.5, 311), 0.36, 0.5f);
    return monoOf(s, 0.8f);
}

Buffer loseRound() {
    const int n[] = {67, 66, 65, 64, 63, 62};
    const double b[] = {1.5, 1.5, 1.5, 1.5, 1.5, 4};
    std::vector<float> s = melody(n, b, 6, 0.16, 1.2, 320, true);
    return monoOf(s, 0.8f);
}

Buffer winRound() {
    const int n[] = {60, 64, 67, 72, 67, 72, 76, 79};
    const double b[] = {1, 1, 1, 2, 1, 1, 1, 4};
    std::vector<float> s = melody(n, b, 8, 0.1, 1.0, 330, false);
    std::vector<float> chord;
    for (int note : {60, 64, 67, 72}) addInto(chord, softSquare(noteHz(note), 0.9, 0.02f, 0.4f), 0, 0.25f);
    addInto(s, chord, 1.2, 1.0f);
    addInto(s, sleighBells(0.6, 331), 1.2, 0.6f);
    return monoOf(s, 0.8f);
}

Buffer wrong() {
    std::vector<float> s;
    addInto(s, softSquare(noteHz(58), 0.18, 0.005f, 0.05f), 0, 1.0f);
    addInto(s, softSquare(noteHz(52), 0.3, 0.005f, 0.1f), 0.2, 1.0f);
    lowPass(s, 2500);
    return monoOf(s, 0.6f);
}

// --- fireworks and the crowd -------------------------------------------------------------------

Buffer fireworkBang(double seconds, uint32_t seed) {
    std::vector<float> s = noiseBurst(seconds, seed, 6.0f);
    lowPass(s, 1800.0f);
    addInto(s, sine(120, 40, 0.4), 0, 0.8f);
    Noise noise(seed + 1);
    // Crackles after the bang.
    for (int k = 0; k < static_cast<int>(seconds * 40); ++k) {
        std::vector<float> c = noiseBurst(0.01, seed + 10 + k, 300.0f);
        highPass(c, 3000);
        addInto(s, c, 0.15 + noise.unit() * (seconds - 0.2), 0.15f + noise.unit() * 0.2f);
    }
    // The resize fixes the length at exactly the requested duration, cutting off any crackle that
    // would run past it.
    s.resize(static_cast<size_t>(seconds * kRate));
    return monoOf(s, 0.85f);
}

Buffer fireworkBangShort() { return fireworkBang(0.6, 400); }
Buffer fireworkBangLong() { return fireworkBang(1.6, 420); }

Buffer handClap() { return monoOf(clap(500), 0.8f); }

Buffer applause(double seconds, int clappers, uint32_t seed) {
    // The buffer is two channels wide, so each clapper can keep its own pan across the stereo
    // field.
    Buffer b(2, seconds);
    Noise noise(seed);
    for (int c = 0; c < clappers; ++c) {
        const double rate = 3.5 + noise.unit() * 2.0;
        const float pan = noise.next() * 0.9f;
        const float level = 0.3f + noise.unit() * 0.5f;
        // Gaps between claps vary by a factor of 0.9 + 0.2·unit, and the claps stop 0.2 s before
        // the end.
        for (double t = noise.unit() * 0.3; t < seconds - 0.2; t += 1.0 / rate * (0.9 + 0.2 * noise.unit())) {
            // The fade stays at full until the last 40 %: for 2.5 s it starts at 1.5 s and is 0.5
            // at 2.0 s.
            const double fade = std::min(1.0, (seconds - t) / (seconds * 0.4));
            // The clap's seed combines its time in milliseconds with the clapper index, so no two
            // claps share noise.
            b.mix(clap(seed + static_cast<uint32_t>(t * 1000) + c), t, static_cast<float>(level * fade), pan);
        }
    }
    b.removeDc(false);
    b.normalize(0.75f * kEffectHeadroom);
    b.fadeEnds(0.05, 0.3);
    return b;
}

Buffer applause1() { return applause(2.5, 12, 600); }
Buffer applause2() { return applause(3.5, 20, 700); }
Buffer applause3() { return applause(5.0, 32, 800); }

// --- music -------------------------------------------------------------------------------------

struct Note {
    int midi;  // 0 = rest
    double beats;
};

// The bass roots are taken per bar and cycled when the tune has more bars than the list, and minor
// chooses the third of the pad chord.
struct Song {
    double bpm;
    int beatsPerBar;
    std::vector<Note> tune;
    std::vector<int> barRoots;  // bass root per bar
    int passes;                 // the tune is played this many times per loop
    bool minor;
};

// Renders a seamless loop: the melody on bells (and an octave-up pluck on the repeat), a walking
// bass, sleigh bells on the beat and a soft pad; tails wrap around to the start.
Buffer render(const Song& song, uint32_t seed) {
    // At 150 bpm a beat lasts 0.4 s, and the loop spans passes × tuneBeats beats.
    const double spb = 60.0 / song.bpm;
    double tuneBeats = 0;
    for (const Note& n : song.tune) tuneBeats += n.beats;
    const double loopSeconds = tuneBeats * spb * song.passes;
    Buffer b(2, loopSeconds);
    Noise noise(seed);
    for (int pass = 0; pass < song.passes; ++pass) {
        const double base = pass * tuneBeats * spb;
        double t = base;
        for (const Note& n : song.tune) {
            if (n.midi > 0) {
                const double len = n.beats * spb;
                // Every melody note rings on a bell placed slightly left, lasting at least 0.6 s
                // or 2.5 times the note's length.
                b.mix(bell(noteHz(n.midi), std::max(0.6, len * 2.5), 1.0f), t, 0.55f, -0.15f, true);
                // On odd passes an octave-up pluck doubles the note, and on even passes a soft
                // square lasting 95 % of the note takes its place.
                if (pass % 2 == 1) b.mix(pluck(noteHz(n.midi + 12), std::max(0.5, len * 2), seed + static_cast<uint32_t>(t * 100)), t, 0.25f, 0.3f, true);
                else b.mix(softSquare(noteHz(n.midi), len * 0.95, 0.01f, std::min(0.08, len * 0.4)), t, 0.12f, 0.1f, true);
            }
            t += n.beats * spb;
        }
        // Bass and pad by bar.
        const int bars = static_cast<int>(tuneBeats / song.beatsPerBar + 0.5);
        for (int bar = 0; bar < bars; ++bar) {
            const int root = song.barRoots[static_cast<size_t>(bar) % song.barRoots.size()];
            const double barStart = base + bar * song.beatsPerBar * spb;
            for (int beat = 0; beat < song.beatsPerBar; ++beat) {
                // The bass plays the root two octaves down on even beats and its fifth, 17
                // semitones under the root, on odd beats.
                const int note = root - 24 + (beat % 2 == 1 ? 7 : 0);
                b.mix(pluck(noteHz(note), spb * 1.5, seed + bar * 8 + beat, 0.993f), barStart + beat * spb, 0.55f, 0.0f, true);
                std::vector<float> jingle = sleighBells(0.2, seed + 1000 + bar * 8 + beat);
                b.mix(jingle, barStart + beat * spb, beat == 0 ? 0.35f : 0.22f, 0.4f, true);
                // The off-beat bells play only above 150 bpm, which covers game2 at 160 and hurry
                // at 196 but not the theme at exactly 150.
                if (song.bpm > 150) b.mix(sleighBells(0.15, seed + 2000 + bar * 8 + beat), barStart + (beat + 0.5) * spb, 0.12f, 0.5f, true);
            }
            const int third = song.minor ? 3 : 4;
            // The pad is a triad one octave under the root that lasts the whole bar, and a kick
            // marks each downbeat.
            for (int interval : {0, third, 7}) b.mix(softSquare(noteHz(root - 12 + interval), song.beatsPerBar * spb, 0.15f, 0.2f), barStart, 0.05f, -0.4f, true);
            b.mix(kick(0.25), barStart, 0.35f, 0.0f, true);
        }
    }
    (void)noise;
    b.removeDc(true);
    b.normalize(kMusicPeak);
    return b;
}

Buffer theme() {
    // Jingle Bells (traditional), chorus twice.
    const Song song{150, 4,
                    {{64, 1}, {64, 1}, {64, 2}, {64, 1}, {64, 1}, {64, 2}, {64, 1}, {67, 1}, {60, 1.5}, {62, 0.5}, {64, 4},
                     {65, 1}, {65, 1}, {65, 1.5}, {65, 0.5}, {65, 1}, {64, 1}, {64, 1}, {64, 0.5}, {64, 0.5},
                     {64, 1}, {62, 1}, {62, 1}, {64, 1}, {62, 2}, {67, 2},
                     {64, 1}, {64, 1}, {64, 2}, {64, 1}, {64, 1}, {64, 2}, {64, 1}, {67, 1}, {60, 1.5}, {62, 0.5}, {64, 4},
                     {65, 1}, {65, 1}, {65, 1.5}, {65, 0.5}, {65, 1}, {64, 1}, {64, 1}, {64, 0.5}, {64, 0.5},
                     {67, 1}, {67, 1}, {65, 1}, {62, 1}, {60, 4}},
                    {60, 60, 60, 60, 65, 60, 67, 67, 60, 60, 60, 60, 65, 60, 67, 60},
                    2,
                    false};
    // The tune is 64 beats, which at 0.4 s per beat over two passes gives a loop of 51.2 s, and
    // its 16 bars match the 16 roots.
    return render(song, 7000);
}

Buffer game1() {
    // Deck the Halls (traditional).
    const Song song{140, 4,
                    {{67, 1.5}, {65, 0.5}, {64, 1}, {62, 1}, {60, 1}, {62, 1}, {64, 1}, {60, 1},
                     {62, 0.5}, {64, 0.5}, {65, 0.5}, {62, 0.5}, {64, 1.5}, {62, 0.5}, {60, 1}, {59, 1}, {60, 2},
                     {67, 1.5}, {65, 0.5}, {64, 1}, {62, 1}, {60, 1}, {62, 1}, {64, 1}, {60, 1},
                     {62, 0.5}, {64, 0.5}, {65, 0.5}, {62, 0.5}, {64, 1.5}, {62, 0.5}, {60, 1}, {59, 1}, {60, 2},
                     {62, 1.5}, {64, 0.5}, {65, 1}, {62, 1}, {64, 1.5}, {65, 0.5}, {67, 1}, {62, 1},
                     {64, 0.5}, {66, 0.5}, {67, 1}, {69, 0.5}, {71, 0.5}, {72, 1}, {71, 1}, {69, 1}, {67, 2},
                     {67, 1.5}, {65, 0.5}, {64, 1}, {62, 1}, {60, 1}, {62, 1}, {64, 1}, {60, 1},
                     {69, 0.5}, {69, 0.5}, {69, 0.5}, {69, 0.5}, {67, 1.5}, {65, 0.5}, {64, 1}, {62, 1}, {60, 2}},
                    {60, 60, 67, 60, 60, 60, 67, 60, 67, 60, 62, 67, 60, 60, 65, 60},
                    2,
                    false};
    return render(song, 7100);
}

Buffer game2() {
    // We Wish You a Merry Christmas (traditional), in 3/4.
    const Song song{160, 3,
                    {{67, 1}, {67, 0.5}, {69, 0.5}, {67, 0.5}, {66, 0.5}, {64, 1}, {64, 1}, {64, 1},
                     {69, 1}, {69, 0.5}, {71, 0.5}, {69, 0.5}, {67, 0.5}, {66, 1}, {62, 1}, {62, 1},
                     {71, 1}, {71, 0.5}, {72, 0.5}, {71, 0.5}, {69, 0.5}, {67, 1}, {64, 1}, {62, 0.5}, {62, 0.5},
                     {64, 1}, {69, 1}, {66, 1}, {67, 2}, {62, 1}},
                    {67, 60, 69, 62, 71, 60, 62, 67},
                    4,
                    false};
    // The tune is 24 beats of 0.375 s over four passes, which makes a loop of 36 s with eight bars
    // per pass for the eight roots.
    return render(song, 7200);
}

Buffer game3() {
    // God Rest Ye Merry Gentlemen (traditional), in E minor.
    const Song song{150, 4,
                    {{64, 1}, {64, 1}, {71, 1}, {71, 1}, {69, 1}, {67, 1}, {66, 1}, {64, 1}, {62, 1}, {64, 1}, {66, 1}, {67, 1}, {69, 1}, {71, 3},
                     {64, 1}, {64, 1}, {71, 1}, {71, 1}, {69, 1}, {67, 1}, {66, 1}, {64, 1}, {62, 1}, {64, 1}, {66, 1}, {67, 1}, {69, 1}, {71, 3},
                     {71, 1}, {72, 1}, {69, 1}, {71, 1}, {72, 1}, {74, 1}, {76, 1}, {71, 1}, {69, 1}, {67, 1}, {64, 1}, {66, 1}, {67, 2}, {69, 1}, {71, 1},
                     {72, 2}, {71, 1}, {69, 1}, {67, 1}, {66, 1}, {64, 1}, {67, 1}, {66, 1}, {64, 1}, {62, 1}, {64, 4}},
                    {64, 64, 62, 71, 64, 64, 62, 71, 67, 60, 64, 60, 69, 64, 71, 64},
                    2,
                    true};
    return render(song, 7300);
}

Buffer hurry() {
    // An urgent riff of our own in A minor, fast.
    const Song song{196, 4,
                    {{69, 0.5}, {72, 0.5}, {76, 0.5}, {72, 0.5}, {69, 0.5}, {72, 0.5}, {76, 0.5}, {79, 0.5},
                     {77, 0.5}, {76, 0.5}, {74, 0.5}, {72, 0.5}, {71, 0.5}, {72, 0.5}, {74, 1},
                     {69, 0.5}, {72, 0.5}, {76, 0.5}, {72, 0.5}, {69, 0.5}, {72, 0.5}, {76, 0.5}, {81, 0.5},
                     {79, 0.5}, {77, 0.5}, {76, 0.5}, {74, 0.5}, {72, 0.5}, {71, 0.5}, {69, 1}},
                    {69, 65, 69, 64},
                    4,
                    true};
    // The tune is 16 beats of about 0.306 s over four passes, which makes about 19.6 s, and its
    // four bars use the four roots in turn.
    return render(song, 7400);
}

}  // namespace

const std::vector<AudioFile>& audioFiles() {
    // The list is built once, on the first call, and returned by reference. It holds the sound
    // functions without calling them, so nothing is rendered until a caller invokes an entry. The
    // flag is true for exactly the five loops made by render.
    static const std::vector<AudioFile> files = {
        {"xmas-edition/sfx/music/theme.ogg", true, theme},
        {"xmas-edition/sfx/music/game1.ogg", true, game1},
        {"xmas-edition/sfx/music/game2.ogg", true, game2},
        {"xmas-edition/sfx/music/game3.ogg", true, game3},
        {"sfx/music/hurry.ogg", true, hurry},
        {"sfx/clickXP.ogg", false, mouseClick},
        {"sfx/pop.ogg", false, pop},
        {"sfx/typewriter.ogg", false, typewriter},
        {"sfx/bow.ogg", false, bowSound},
        {"sfx/coupling.ogg", false, segmentImpact},
        {"sfx/trainBell-short.ogg", false, trainBell},
        {"sfx/tootLong.ogg", false, toot},
        {"sfx/tootShortx2.ogg", false, toot2},
        {"sfx/chugcontinuous2.ogg", false, engineChug},
        {"sfx/stardust.ogg", false, stardust},
        {"sfx/boom.ogg", false, boom},
        {"sfx/chainclick.ogg", false, chainClick},
        {"sfx/guitar1.ogg", false, fireballSound},
        {"sfx/clock-tick.ogg", false, tick},
        {"sfx/vibe.ogg", false, vibe},
        {"sfx/fireworkbang-short.ogg", false, fireworkBangShort},
        {"sfx/fireworkbang.ogg", false, fireworkBangLong},
        {"sfx/airbrake.ogg", false, steam},
        {"sfx/railsqueak.ogg", false, railSqueak},
        {"sfx/depart.ogg", false, whistle},
        {"sfx/guitar2.ogg", false, guitar},
        {"sfx/bell.ogg", false, bigBell},
        {"sfx/bellsmall.ogg", false, smallBell},
        {"sfx/clocktick.slow.ogg", false, trainSlow},
        {"sfx/jingleX3part.ogg", false, streak},
        {"sfx/jingle03.ogg", false, extraLife},
        {"sfx/jinglelose.ogg", false, loseRound},
        {"sfx/jinglewin.ogg", false, winRound},
        {"sfx/jingle06.ogg", false, wrong},
        {"sfx/fireball.ogg", false, fireballLaunch},
        {"sfx/hclap60.ogg", false, handClap},
        {"sfx/applause-1.ogg", false, applause1},
        {"sfx/applause-2.ogg", false, applause2},
        {"sfx/applause-3.ogg", false, applause3},
    };
    return files;
}

}  // namespace datagen
