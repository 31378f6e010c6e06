// The mixer on plain buffers: pitch, pan, slides, channel limits, stale handles and streams.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/AudioMixer.h"
#include "platform/PcmSource.h"
#include "platform/StreamSource.h"
#include "support/OggEncoder.h"

// The allocations and frees made on this thread while counting: under AddressSanitizer every one
// (its allocator's hooks see malloc and operator new alike), otherwise those made through
// operator new.
namespace {
thread_local bool countingAllocations = false;
thread_local int allocations = 0;
}  // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_COUNT_WITH_SANITIZER_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VESK_COUNT_WITH_SANITIZER_HOOKS 1
#endif

#ifdef VESK_COUNT_WITH_SANITIZER_HOOKS
#include <sanitizer/allocator_interface.h>
namespace {
void countAllocation(const volatile void*, size_t) {
    if (countingAllocations) ++allocations;
}
void countFree(const volatile void* p) {
    if (countingAllocations && p) ++allocations;
}
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(countAllocation, countFree);
}  // namespace
#else
void* operator new(size_t size) {
    if (countingAllocations) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    if (countingAllocations && p) ++allocations;
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    if (countingAllocations && p) ++allocations;
    std::free(p);
}
#endif

using platform::AudioMixer;
using platform::PcmData;
using platform::PcmSource;

namespace {

std::shared_ptr<PcmData> pcm(std::vector<float> samples, int channels, int rate) {
    auto p = std::make_shared<PcmData>();
    for (float v : samples) p->samples.push_back(PcmData::quantise(v));
    p->channels = channels;
    p->rate = rate;
    return p;
}

std::shared_ptr<PcmData> constant(float value, int frames, int rate = 8000) {
    return pcm(std::vector<float>(static_cast<size_t>(frames), value), 1, rate);
}

// A ramp whose every frame is distinct: frame i holds (i + 1) / 4096.
std::shared_ptr<PcmData> ramp(int frames, int rate = 8000) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) s[i] = static_cast<float>(i + 1) / 4096.0f;
    return pcm(std::move(s), 1, rate);
}

std::vector<int16_t> mix(AudioMixer& mixer, int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    mixer.mix(out.data(), frames);
    return out;
}

int16_t level(float v) { return static_cast<int16_t>(std::lround(v * 32767.0f)); }

int zeroCrossings(const std::vector<int16_t>& stereo, int side) {
    int n = 0;
    for (size_t i = 2 + side; i < stereo.size(); i += 2)
        if ((stereo[i - 2] < 0) != (stereo[i] < 0)) ++n;
    return n;
}

struct Fixture {
    explicit Fixture(std::shared_ptr<PcmData> data, DWORD max = 4, DWORD flags = BASS_SAMPLE_OVER_POS, int rate = 8000)
        : mixer(rate) {
        EXPECT_EQ(mixer.addSample(std::move(data), max, flags, sample), BASS_OK);
    }
    HCHANNEL start() {
        HCHANNEL c = 0;
        EXPECT_EQ(mixer.getChannel(sample, false, c), BASS_OK);
        EXPECT_EQ(mixer.play(c, false), BASS_OK);
        return c;
    }
    AudioMixer mixer;
    HSAMPLE sample = 0;
};

}  // namespace

TEST(AudioMixer, PitchFollowsTheFrequencyAttribute) {
    struct Case {
        int sampleRate;
        float frequency;
        double expectedHz;
    } cases[] = {
        {44100, 0, 441},       // 0: the sample's own rate
        {44100, 88200, 882},   // twice the rate: an octave up
        {44100, 22050, 220.5}, // half the rate
        {22050, 0, 441},       // a slower sample at its own rate keeps its pitch
        {22050, 44100, 882},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.frequency);
        // A tone of 441 Hz at the sample's rate, long enough not to end.
        Fixture f(pcm(makeTone(441.0, k.sampleRate, k.sampleRate * 4), 1,
                      k.sampleRate),
                  4, BASS_SAMPLE_OVER_POS, 44100);
        HCHANNEL c = f.start();
        ASSERT_EQ(f.mixer.setAttribute(c, BASS_ATTRIB_FREQ, k.frequency), BASS_OK);
        auto out = mix(f.mixer, 44100);  // one second
        EXPECT_NEAR(zeroCrossings(out, 0) / 2.0, k.expectedHz, 2.0);
        EXPECT_NEAR(zeroCrossings(out, 1) / 2.0, k.expectedHz, 2.0);
    }
}

TEST(AudioMixer, PanAndVolumeGains) {
    struct Case {
        float pan, volume, left, right;
    } cases[] = {
        {-1, 1, 0.5f, 0},     {-0.5f, 1, 0.5f, 0.25f}, {0, 1, 0.5f, 0.5f},
        {0.5f, 1, 0.25f, 0.5f}, {1, 1, 0, 0.5f},       {0, 0.5f, 0.25f, 0.25f},
        {3, 1, 0, 0.5f},      // clamped to the right edge
        {0, 7, 0.5f, 0.5f},   // clamped to full volume
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pan);
        Fixture f(constant(0.5f, 1000));
        HCHANNEL c = f.start();
        ASSERT_EQ(f.mixer.setAttribute(c, BASS_ATTRIB_PAN, k.pan), BASS_OK);
        ASSERT_EQ(f.mixer.setAttribute(c, BASS_ATTRIB_VOL, k.volume), BASS_OK);
        auto out = mix(f.mixer, 10);
        EXPECT_EQ(out[10], level(k.left));
        EXPECT_EQ(out[11], level(k.right));
    }
}

TEST(AudioMixer, GlobalSampleVolumeScalesSamplesOnly) {
    Fixture f(constant(0.5f, 1000));
    f.start();
    auto stream = std::make_unique<PcmSource>(constant(0.25f, 1000));
    HSTREAM s = 0;
    ASSERT_EQ(f.mixer.addStream(std::move(stream), 0, s), BASS_OK);
    ASSERT_EQ(f.mixer.play(s, true), BASS_OK);
    ASSERT_EQ(f.mixer.setGlobalVolume(BASS_CONFIG_GVOL_SAMPLE, 5000), BASS_OK);
    EXPECT_EQ(f.mixer.setGlobalVolume(BASS_CONFIG_GVOL_STREAM, 10001), BASS_ERROR_ILLPARAM);
    auto out = mix(f.mixer, 4);
    EXPECT_EQ(out[0], level(0.25f + 0.25f));
}

TEST(AudioMixer, SlidesMoveInAStraightLine) {
    struct Case {
        DWORD attrib;
        float from, to;
    } cases[] = {
        {BASS_ATTRIB_VOL, 1, 0.2f},
        {BASS_ATTRIB_PAN, -1, 1},
        {BASS_ATTRIB_FREQ, 8000, 16000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.attrib);
        Fixture f(constant(0.5f, 100000));
        HCHANNEL c = f.start();
        ASSERT_EQ(f.mixer.setAttribute(c, k.attrib, k.from), BASS_OK);
        ASSERT_EQ(f.mixer.slideAttribute(c, k.attrib, k.to, 1000), BASS_OK);  // 8000 output frames
        for (int quarter = 1; quarter <= 4; ++quarter) {
            mix(f.mixer, 2000);
            float value = 0;
            ASSERT_EQ(f.mixer.getAttribute(c, k.attrib, value), BASS_OK);
            EXPECT_NEAR(value, k.from + (k.to - k.from) * quarter / 4.0f, std::fabs(k.to - k.from) * 1e-4f);
        }
        mix(f.mixer, 100);  // the slide is over: the value stays
        float value = 0;
        f.mixer.getAttribute(c, k.attrib, value);
        EXPECT_FLOAT_EQ(value, k.to);
    }
}

TEST(AudioMixer, VolumeSlideShapesTheOutputFrameByFrame) {
    Fixture f(constant(0.5f, 100000));
    HCHANNEL c = f.start();
    ASSERT_EQ(f.mixer.slideAttribute(c, BASS_ATTRIB_VOL, 0, 100), BASS_OK);  // 800 frames
    auto out = mix(f.mixer, 1000);
    for (int i : {0, 199, 399, 599, 798})
        EXPECT_NEAR(out[2 * i], 0.5f * (1.0f - (i + 1) / 800.0f) * 32767.0f, 1.0) << i;
    EXPECT_EQ(out[2 * 900], 0);
    DWORD state = 0;
    EXPECT_EQ(f.mixer.isActive(c, state), BASS_OK);  // a slide to 0 keeps the channel
    EXPECT_EQ(state, BASS_ACTIVE_PLAYING);
}

TEST(AudioMixer, NegativeVolumeSlideFadesOutAndStops) {
    Fixture f(constant(0.5f, 100000));
    HCHANNEL c = f.start();
    ASSERT_EQ(f.mixer.slideAttribute(c, BASS_ATTRIB_VOL, -0.001f, 100), BASS_OK);
    auto out = mix(f.mixer, 400);
    EXPECT_NEAR(out[2 * 399], 0.5f * (1.0f - 400 / 800.0f) * 32767.0f, 1.0);
    mix(f.mixer, 400);
    DWORD state = 1;
    EXPECT_EQ(f.mixer.isActive(c, state), BASS_ERROR_HANDLE);  // a stopped sample channel is released
    std::vector<HCHANNEL> left;
    f.mixer.sampleChannels(f.sample, left);
    EXPECT_TRUE(left.empty());

    // A stream stops and stays.
    HSTREAM s = 0;
    ASSERT_EQ(f.mixer.addStream(std::make_unique<PcmSource>(constant(0.5f, 100000)), 0, s), BASS_OK);
    f.mixer.play(s, true);
    f.mixer.slideAttribute(s, BASS_ATTRIB_VOL, -1, 50);
    mix(f.mixer, 401);
    EXPECT_EQ(f.mixer.isActive(s, state), BASS_OK);
    EXPECT_EQ(state, BASS_ACTIVE_STOPPED);
    EXPECT_EQ(mix(f.mixer, 4)[0], 0);
}

TEST(AudioMixer, ChannelLimitTakesOverTheChannelFurthestIntoTheSample) {
    Fixture f(ramp(100000), 2, BASS_SAMPLE_OVER_POS | BASS_SAMPLE_VAM);
    HCHANNEL first = f.start();
    mix(f.mixer, 500);
    HCHANNEL second = f.start();
    mix(f.mixer, 100);
    HCHANNEL third = f.start();
    EXPECT_NE(third, first);
    DWORD state = 0;
    EXPECT_EQ(f.mixer.isActive(first, state), BASS_ERROR_HANDLE);
    EXPECT_EQ(f.mixer.isActive(second, state), BASS_OK);
    QWORD pos = 0;
    f.mixer.position(second, pos);
    EXPECT_EQ(pos, 100u * 2);
    std::vector<HCHANNEL> list;
    f.mixer.sampleChannels(f.sample, list);
    EXPECT_EQ(list.size(), 2u);

    // Without the take-over flag a full sample refuses, and nothing is cut off.
    Fixture g(ramp(1000), 1, 0);
    HCHANNEL only = g.start();
    HCHANNEL none = 1;
    EXPECT_EQ(g.mixer.getChannel(g.sample, false, none), BASS_ERROR_NOCHAN);
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(g.mixer.isActive(only, state), BASS_OK);
}

TEST(AudioMixer, StaleHandlesFailWithoutEffect) {
    Fixture f(constant(0.5f, 100));
    HCHANNEL finished = f.start();
    HCHANNEL stopped = f.start();
    ASSERT_EQ(f.mixer.stop(stopped), BASS_OK);
    mix(f.mixer, 150);  // 'finished' runs out
    HCHANNEL live = f.start();
    HSAMPLE freedSample = 0;
    ASSERT_EQ(f.mixer.addSample(constant(0.1f, 10), 1, 0, freedSample), BASS_OK);
    ASSERT_EQ(f.mixer.freeSample(freedSample), BASS_OK);
    f.mixer.setAttribute(live, BASS_ATTRIB_VOL, 0.5f);

    for (DWORD stale : {finished, stopped, freedSample, DWORD{0}, DWORD{999999}}) {
        SCOPED_TRACE(stale);
        float value = 0;
        QWORD bytes = 0;
        DWORD state = 0;
        HCHANNEL c = 0;
        BASS_SAMPLE info{};
        EXPECT_EQ(f.mixer.play(stale, true), BASS_ERROR_HANDLE);
        EXPECT_EQ(f.mixer.stop(stale), BASS_ERROR_HANDLE);
        EXPECT_EQ(f.mixer.setAttribute(stale, BASS_ATTRIB_VOL, 0), BASS_ERROR_HANDLE);
        EXPECT_EQ(f.mixer.slideAttribute(stale, BASS_ATTRIB_VOL, -1, 10), BASS_ERROR_HANDLE);
        EXPECT_EQ(f.mixer.getAttribute(stale, BASS_ATTRIB_VOL, value), BASS_ERROR_HANDLE);
        EXPECT_EQ(f.mixer.position(stale, bytes), BASS_ERROR_HANDLE);
        EXPECT_EQ(f.mixer.setPosition(stale, 0), BASS_ERROR_HANDLE);
        EXPECT_EQ(f.mixer.isActive(stale, state), BASS_ERROR_HANDLE);
        EXPECT_EQ(f.mixer.freeStream(stale), BASS_ERROR_HANDLE);
        EXPECT_EQ(f.mixer.freeSample(stale), BASS_ERROR_HANDLE);
        EXPECT_EQ(f.mixer.getChannel(stale, false, c), BASS_ERROR_HANDLE);
        EXPECT_EQ(f.mixer.sampleInfo(stale, info), BASS_ERROR_HANDLE);
    }
    // The live channel is untouched.
    float volume = 0;
    ASSERT_EQ(f.mixer.getAttribute(live, BASS_ATTRIB_VOL, volume), BASS_OK);
    EXPECT_FLOAT_EQ(volume, 0.5f);
    EXPECT_EQ(mix(f.mixer, 2)[0], level(0.25f));
    // A sample's handle is not a stream's.
    EXPECT_EQ(f.mixer.freeStream(live), BASS_ERROR_HANDLE);
}

TEST(AudioMixer, LoopingStreamIsSeamlessAndReportsItsPosition) {
    const int n = 1000;
    auto data = ramp(n);
    AudioMixer mixer(8000);
    HSTREAM s = 0;
    ASSERT_EQ(mixer.addStream(std::make_unique<PcmSource>(data), BASS_SAMPLE_LOOP, s), BASS_OK);
    QWORD length = 0;
    mixer.length(s, length);
    EXPECT_EQ(length, QWORD{n} * 2);
    ASSERT_EQ(mixer.play(s, true), BASS_OK);
    int played = 0;
    for (int block : {700, 700, 700, 401}) {
        auto out = mix(mixer, block);
        for (int i = 0; i < block; ++i) {
            ASSERT_EQ(out[2 * i], level(data->sample((played + i) % n))) << played + i;
        }
        played += block;
        QWORD pos = 0;
        mixer.position(s, pos);
        EXPECT_EQ(pos, QWORD(played % n) * 2) << played;
    }
    DWORD state = 0;
    mixer.isActive(s, state);
    EXPECT_EQ(state, BASS_ACTIVE_PLAYING);
}

TEST(AudioMixer, StreamEndsSeeksAndPlaysAgain) {
    const int n = 1000;
    auto data = ramp(n);
    AudioMixer mixer(8000);
    HSTREAM s = 0;
    ASSERT_EQ(mixer.addStream(std::make_unique<PcmSource>(data), 0, s), BASS_OK);
    ASSERT_EQ(mixer.setPosition(s, 600 * 2), BASS_OK);
    EXPECT_EQ(mixer.setPosition(s, QWORD{n + 1} * 2), BASS_ERROR_POSITION);
    mixer.play(s, false);
    auto out = mix(mixer, 500);
    EXPECT_EQ(out[0], level(data->sample(600)));
    EXPECT_EQ(out[2 * 399], level(data->sample(999)));
    EXPECT_EQ(out[2 * 400], 0);
    DWORD state = 1;
    mixer.isActive(s, state);
    EXPECT_EQ(state, BASS_ACTIVE_STOPPED);
    // A stream that ran out starts again from the beginning.
    mixer.play(s, false);
    EXPECT_EQ(mix(mixer, 1)[0], level(data->sample(0)));
    // A stopped stream keeps its place (while what it last played fades out).
    mix(mixer, 99);
    mixer.stop(s);
    mix(mixer, 400);
    mixer.play(s, false);
    EXPECT_EQ(mix(mixer, 1)[0], level(data->sample(100)));
    // The very end is a valid place: the stream ends there at once, a looping one goes on at 0.
    ASSERT_EQ(mixer.setPosition(s, QWORD{n} * 2), BASS_OK);
    EXPECT_EQ(mix(mixer, 1)[0], 0);
    mixer.isActive(s, state);
    EXPECT_EQ(state, BASS_ACTIVE_STOPPED);
    HSTREAM looping = 0;
    mixer.addStream(std::make_unique<PcmSource>(data), BASS_SAMPLE_LOOP, looping);
    ASSERT_EQ(mixer.setPosition(looping, QWORD{n} * 2), BASS_OK);
    mixer.play(looping, false);
    EXPECT_EQ(mix(mixer, 1)[0], level(data->sample(0)));
}

TEST(AudioMixer, PausingFadesOutThenNothingMovesAndResumingFadesIn) {
    Fixture f(ramp(10000));
    HCHANNEL c = f.start();
    f.mixer.slideAttribute(c, BASS_ATTRIB_VOL, 0, 1000);
    // Frame k of the channel, at full output gain.
    const auto heard = [](int k) { return (k + 1) / 4096.0f * (1.0f - (k + 1) / 8000.0f); };
    mix(f.mixer, 100);
    f.mixer.setRunning(false);
    const int fade = f.mixer.rampFrames();
    EXPECT_EQ(fade, 40);  // 5 ms
    auto out = mix(f.mixer, 1000);
    // The output plays on for the fade, its gain falling to 0 in a straight line; then silence.
    for (int j = 0; j < fade; ++j)
        ASSERT_NEAR(out[2 * j], heard(100 + j) * (1.0f - (j + 1.0f) / fade) * 32767.0f, 1.0) << j;
    for (int j = fade; j < 1000; ++j) ASSERT_EQ(out[2 * j], 0) << j;
    for (int16_t v : mix(f.mixer, 500)) ASSERT_EQ(v, 0);
    // Nothing moved after the fade: the channel's place and its slide.
    QWORD pos = 0;
    f.mixer.position(c, pos);
    EXPECT_EQ(pos, QWORD(100 + fade) * 2);
    float volume = 0;
    f.mixer.getAttribute(c, BASS_ATTRIB_VOL, volume);
    EXPECT_NEAR(volume, 1.0f - (100 + fade) / 8000.0f, 1e-5f);
    DWORD state = 0;
    f.mixer.isActive(c, state);
    EXPECT_EQ(state, BASS_ACTIVE_PLAYING);
    // It resumes where it stopped, fading in.
    f.mixer.setRunning(true);
    out = mix(f.mixer, fade + 1);
    for (int j = 0; j <= fade; ++j)
        ASSERT_NEAR(out[2 * j], heard(100 + fade + j) * std::min(1.0f, (j + 1.0f) / fade) * 32767.0f, 1.0) << j;
}

// A pause, a resume, and every way a playing channel is cut off (stopped, all stopped, taken over,
// its sample or stream freed) at the crest of a loud tone: no step between two output samples
// is larger than the tone's own largest step, and the output comes to silence.
TEST(AudioMixer, NoCutOrPauseStepsTheOutput) {
    enum Cut { PAUSE, RESUME, STOP, STOP_ALL, TAKE_OVER, FREE_SAMPLE, FREE_STREAM };
    const int rate = 22050;
    const float amplitude = 0.8f;
    const double hz = 441;  // 50 frames a cycle: crests at 12.5 and 37.5
    const double toneStep = amplitude * 6.2832 * hz / rate * 32767.0;
    for (Cut cut : {PAUSE, RESUME, STOP, STOP_ALL, TAKE_OVER, FREE_SAMPLE, FREE_STREAM}) {
        SCOPED_TRACE(cut);
        Fixture f(pcm(makeTone(hz, rate, rate * 2, 1, amplitude), 1, rate), 1, BASS_SAMPLE_OVER_POS, rate);
        HCHANNEL channel = 0;
        HSTREAM stream = 0;
        if (cut == FREE_STREAM) {
            ASSERT_EQ(f.mixer.addStream(std::make_unique<PcmSource>(pcm(makeTone(hz, rate, rate * 2, 1, amplitude), 1, rate)), 0, stream), BASS_OK);
            f.mixer.play(stream, true);
        } else {
            channel = f.start();
        }
        std::vector<int16_t> out;
        if (cut == RESUME) {
            // Paused so that it resumes at a crest: the fade-out plays on for its 110 frames.
            out = mix(f.mixer, 1013 - 110);
            f.mixer.setRunning(false);
            const std::vector<int16_t> paused = mix(f.mixer, 1000);
            out.insert(out.end(), paused.begin(), paused.end());
            QWORD at = 0;
            f.mixer.position(channel, at);
            EXPECT_EQ(at, 1013u * 2);
        } else {
            out = mix(f.mixer, 1013);  // ends at a crest
        }
        switch (cut) {
            case PAUSE: f.mixer.setRunning(false); break;
            case RESUME: f.mixer.setRunning(true); break;
            case STOP: f.mixer.stop(channel); break;
            case STOP_ALL: f.mixer.stopAll(); break;
            case TAKE_OVER: {
                HCHANNEL quiet = 0;
                ASSERT_EQ(f.mixer.getChannel(f.sample, false, quiet), BASS_OK);
                break;
            }
            case FREE_SAMPLE: f.mixer.freeSample(f.sample); break;
            case FREE_STREAM: f.mixer.freeStream(stream); break;
        }
        const std::vector<int16_t> after = mix(f.mixer, 2000);
        out.insert(out.end(), after.begin(), after.end());
        int largest = 0;
        for (size_t i = 2; i < out.size(); i += 2) largest = std::max(largest, std::abs(out[i] - out[i - 2]));
        EXPECT_LE(largest, toneStep * 1.02);
        if (cut != RESUME) {
            EXPECT_GT(std::abs(int{out[2 * 1012]}), 0.75 * 32767) << "cut at a crest";
            EXPECT_EQ(out.back(), 0) << "silent in the end";
        }
    }
}

TEST(AudioMixer, StopAllStopsEveryChannel) {
    Fixture f(constant(0.5f, 10000));
    HCHANNEL c = f.start();
    HSTREAM s = 0;
    f.mixer.addStream(std::make_unique<PcmSource>(constant(0.5f, 10000)), 0, s);
    f.mixer.play(s, true);
    mix(f.mixer, 10);
    f.mixer.stopAll();
    DWORD state = 1;
    EXPECT_EQ(f.mixer.isActive(c, state), BASS_ERROR_HANDLE);
    EXPECT_EQ(f.mixer.isActive(s, state), BASS_OK);
    EXPECT_EQ(state, BASS_ACTIVE_STOPPED);
    EXPECT_EQ(f.mixer.playingCount(), 0);
}

TEST(AudioMixer, RefusesUnusableSamplesAndValues) {
    AudioMixer mixer(8000);
    HSAMPLE s = 0;
    EXPECT_EQ(mixer.addSample(pcm({}, 1, 8000), 1, 0, s), BASS_ERROR_EMPTY);
    EXPECT_EQ(mixer.addSample(pcm({0, 0, 0}, 3, 8000), 1, 0, s), BASS_ERROR_FORMAT);
    EXPECT_EQ(mixer.addSample(pcm({0}, 1, 0), 1, 0, s), BASS_ERROR_FORMAT);
    EXPECT_EQ(mixer.addSample(pcm({0}, 1, 8000), 0, 0, s), BASS_ERROR_ILLPARAM);
    ASSERT_EQ(mixer.addSample(pcm({0}, 1, 8000), 1, 0, s), BASS_OK);
    HCHANNEL c = 0;
    mixer.getChannel(s, false, c);
    EXPECT_EQ(mixer.setAttribute(c, 99, 1), BASS_ERROR_ILLTYPE);
    EXPECT_EQ(mixer.setAttribute(c, BASS_ATTRIB_FREQ, -1), BASS_ERROR_ILLPARAM);
    EXPECT_EQ(mixer.setAttribute(c, BASS_ATTRIB_VOL, NAN), BASS_ERROR_ILLPARAM);
    ASSERT_EQ(mixer.setAttribute(c, BASS_ATTRIB_FREQ, 5), BASS_OK);
    float f = 0;
    mixer.getAttribute(c, BASS_ATTRIB_FREQ, f);
    EXPECT_EQ(f, 100.0f);  // clamped to the lowest rate
}

// Four loud tones at once sum to over three times full scale. The limiter turns the mix down with
// a gain that moves smoothly: no sample reaches full scale, the mix settles at its threshold
// (-1 dBFS, a little over it between the gain's steps at a coarse rate) within a few milliseconds,
// and from then on no step between two samples is larger than the tone itself makes at that level.
TEST(AudioMixer, ALoudMixIsTurnedDownSmoothlyUnderFullScale) {
    Fixture f(pcm(makeTone(200.0, 8000, 16000, 1, 0.8f), 1, 8000), 4);
    for (int i = 0; i < 4; ++i) f.start();
    auto out = mix(f.mixer, 8000);
    int peak = 0, settledPeak = 0, largestStep = 0;
    for (int i = 0; i < 8000; ++i) {
        const int v = std::abs(int{out[2 * i]});
        peak = std::max(peak, v);
        if (i < 400) continue;
        settledPeak = std::max(settledPeak, v);
        largestStep = std::max(largestStep, std::abs(out[2 * i] - out[2 * i - 2]));
    }
    EXPECT_LT(peak, 32767);
    EXPECT_GT(settledPeak, 0.87 * 32767);
    EXPECT_LT(settledPeak, 0.95 * 32767);
    // A 200 Hz sine at the threshold moves by at most 2 pi 200 / 8000 of its peak a sample.
    EXPECT_LT(largestStep, 0.89 * 32767 * 6.2832 * 200 / 8000 * 1.1);
}

namespace {

// The level of a channel of the output in dB of full scale: its RMS over frames [from, to) at the
// given frequency (a Hann-windowed DFT bin), or over all frequencies when hz is 0.
double levelDb(const std::vector<int16_t>& stereo, size_t from, size_t to, double hz, int rate) {
    double re = 0, im = 0, weights = 0, energy = 0;
    for (size_t i = from; i < to; ++i) {
        const double v = stereo[2 * i] / 32767.0;
        energy += v * v;
        const double w = 0.5 - 0.5 * std::cos(6.283185307 * double(i - from) / double(to - from - 1));
        re += w * v * std::cos(6.283185307 * hz * double(i) / rate);
        im += w * v * std::sin(6.283185307 * hz * double(i) / rate);
        weights += w;
    }
    const double rms = hz > 0 ? std::sqrt(re * re + im * im) / weights * 2 / std::sqrt(2.0) : std::sqrt(energy / double(to - from));
    return 20 * std::log10(rms + 1e-12);
}

}  // namespace

// Sounds made at 44,100 Hz play at the output's 22,050 Hz (the settings' default), and at pitches
// of their own. What would lie above the output's Nyquist frequency (11,025 Hz) is filtered out
// instead of folding back: at least 50 dB down, at the sound's own pitch, an octave up, a few
// semitones up and through a pitch slide. A tone well below it keeps its level within 0.5 dB.
TEST(AudioMixer, ResamplingIsBandLimited) {
    struct Case {
        const char* what;
        double hz;          // the tone in the sound
        float pitch;        // the channel's frequency over the sound's rate
        float slideTo;      // a pitch slide to this over the measured second, or 0
        double heardHz;     // where the tone is heard (0: above Nyquist, nowhere)
    } cases[] = {
        {"15 kHz at its pitch", 15000, 1, 0, 0},
        {"12 kHz at its pitch", 12000, 1, 0, 0},
        {"7 kHz an octave up", 7000, 2, 0, 0},
        {"10 kHz five semitones up", 10000, 1.3348f, 0, 0},
        {"6 kHz sliding an octave up", 6000, 2, 2.4f, 0},
        {"1 kHz at its pitch", 1000, 1, 0, 1000},
        {"4 kHz at its pitch", 4000, 1, 0, 4000},
        {"1 kHz an octave up", 1000, 2, 0, 2000},
        {"3 kHz a semitone down", 3000, 1 / 1.0595f, 0, 3000 / 1.0595},
    };
    const int rate = 22050, soundRate = 44100;
    const double toneDb = 20 * std::log10(0.5 / std::sqrt(2.0));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Fixture f(pcm(makeTone(k.hz, soundRate, soundRate * 4, 1, 0.5f), 1, soundRate), 1, BASS_SAMPLE_OVER_POS, rate);
        HCHANNEL c = f.start();
        ASSERT_EQ(f.mixer.setAttribute(c, BASS_ATTRIB_FREQ, soundRate * k.pitch), BASS_OK);
        if (k.slideTo > 0) {
            ASSERT_EQ(f.mixer.slideAttribute(c, BASS_ATTRIB_FREQ, soundRate * k.slideTo, 1200), BASS_OK);
        }
        const auto out = mix(f.mixer, rate);
        // The middle of the second, clear of the sound's start.
        const double level = levelDb(out, rate / 10, rate - rate / 10, k.heardHz, rate);
        if (k.heardHz > 0) {
            EXPECT_NEAR(level, toneDb, 0.5);
        } else {
            EXPECT_LT(level, toneDb - 50);
        }
    }
}

// A channel that plays at the output's rate is mixed frame for frame; when its pitch starts to
// slide, the resampler takes over in step with what was heard: no step in the output and no jump
// in its place.
TEST(AudioMixer, ResamplerTakesOverInStep) {
    const int rate = 22050;
    Fixture f(pcm(makeTone(441, rate, rate * 4, 1, 0.8f), 1, rate), 1, BASS_SAMPLE_OVER_POS, rate);
    HCHANNEL c = f.start();
    std::vector<int16_t> out = mix(f.mixer, 1012);  // at a crest
    ASSERT_EQ(f.mixer.slideAttribute(c, BASS_ATTRIB_FREQ, rate * 1.5f, 500), BASS_OK);
    const std::vector<int16_t> after = mix(f.mixer, 2000);
    out.insert(out.end(), after.begin(), after.end());
    int largest = 0;
    for (size_t i = 2; i < out.size(); i += 2) largest = std::max(largest, std::abs(out[i] - out[i - 2]));
    // The tone's largest step, at most 9% higher by the end of the measured stretch.
    EXPECT_LT(largest, 0.8 * 6.2832 * 441 / rate * 32767 * 1.12);
    QWORD at = 0;
    f.mixer.position(c, at);
    const double expected = 1012 + 2000 + 0.5 * 2000.0 * 2000.0 / (rate * 0.5) * 0.5;  // 1 + 0.5 t / T
    EXPECT_NEAR(at / 2.0, expected, 3);
}

// The audio thread only mixes: with samples that start, end and are taken over, pitches that are
// set and slide, and a music stream decoded ahead of it (as the library's thread does, between
// the device's buffers), mixing allocates and frees nothing.
TEST(AudioMixer, MixingAllocatesNothing) {
    const int rate = 22050;
    AudioMixer mixer(rate);
    HSAMPLE sample = 0;
    ASSERT_EQ(mixer.addSample(pcm(makeTone(500, 44100, 4410, 1, 0.3f), 1, 44100), 2, BASS_SAMPLE_OVER_POS, sample), BASS_OK);
    const std::string ogg = encodeOgg(makeTone(300, 44100, 44100, 2, 0.3f), 2, 44100);
    auto owned = std::make_unique<platform::StreamSource>(ogg.data(), ogg.size());
    platform::StreamSource* stream = owned.get();
    HSTREAM music = 0;
    ASSERT_EQ(mixer.addStream(std::move(owned), BASS_SAMPLE_LOOP, music), BASS_OK);
    ASSERT_EQ(mixer.play(music, true), BASS_OK);
    std::vector<int16_t> out(2048);
    for (int block = 0; block < 60; ++block) {
        if (block % 10 == 0) {
            // A sound at a pitch of its own, one that slides, and (the third time) a take-over.
            HCHANNEL c = 0;
            ASSERT_EQ(mixer.getChannel(sample, false, c), BASS_OK);
            mixer.setAttribute(c, BASS_ATTRIB_FREQ, 44100 * (1.0f + block / 100.0f));
            if (block % 20 == 0) mixer.slideAttribute(c, BASS_ATTRIB_FREQ, 60000, 300);
            mixer.play(c, false);
        }
        stream->decodeAhead(size_t{1} << 20);
        countingAllocations = true;
        mixer.mix(out.data(), 1024);
        countingAllocations = false;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(mixer.playingCount(), 1);  // the sounds ended, the music plays on
}
